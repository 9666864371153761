#include "VerifyCommand.h"

#include "CliPage.h"
#include "CliTexts.h"
#include "Summary.h"
#include "SummaryJson.h"
#include "engine/base/TextFormat.h"
#include "engine/model/LogLocation.h"
#include "engine/model/Messages.h"
#include "engine/run/ConversionRun.h"
#include "engine/verify/Verify.h"

#include <ostream>

namespace larchway::cli {

namespace {

/// Beside the run's default log, so that checking never overwrites what a run logged.
std::string DefaultVerifyLogPath()
{
    const std::string runLog = DefaultLogPath();
    const std::size_t slash = runLog.rfind('/');
    return runLog.substr(0, slash == std::string::npos ? 0 : slash + 1) + "verify-log.txt";
}

} // namespace

int RunVerifyCommand(const CliOptions& options, std::ostream& out, std::ostream& err,
                     bool errIsTerminal, std::string& json)
{
    CliPage page(options, err, errIsTerminal);
    RunOutcome outcome;
    outcome.logPath = options.logPath.empty() ? DefaultVerifyLogPath() : options.logPath;
    // The comparison changes nothing, so a log that cannot be opened costs only its lines.
    if (const Outcome<> opened = page.Log().Open(outcome.logPath); !opened) {
        err << FormatText(message::kLogNotCreated, {outcome.logPath, opened.Error()})
            << text::kVerifyResultsOnlyHere;
        outcome.logPath.clear();
    }

    VerifyOptions verifyOptions;
    verifyOptions.siteRoot = options.siteRoot;
    verifyOptions.urlRewrites = options.urlRewrites;
    verifyOptions.connectTimeoutSeconds = options.connectTimeoutSeconds;
    const VerifyReport report = VerifyMove(page, verifyOptions);
    outcome.logLines = page.Log().LinesWritten();
    page.Log().Close();

    out << FormatVerifyReport(report);
    int status = kExitCompleted;
    if (report.ending != VerifyEnding::Verified) {
        err << FormatText(message::kVerifyFailed, {report.error}) << '\n';
        outcome.endingText = report.error;
        status = kExitEndedEarly;
    } else if (report.Differing() > 0) {
        err << FormatText(text::kVerifyDiffering, {std::to_string(report.Differing())});
        status = kExitRowsNotWritten;
    } else {
        err << message::kVerifyAllFound << '\n';
    }
    if (!outcome.logPath.empty())
        err << FormatText(text::kLogFileLine, {outcome.logPath, std::to_string(outcome.logLines)})
            << '\n';
    outcome.verification = report;
    json = SummaryJson(outcome, status == kExitEndedEarly ? "verify-failed" : "verified", status,
                       false, options.target.tablePrefix);
    return status;
}

} // namespace larchway::cli
