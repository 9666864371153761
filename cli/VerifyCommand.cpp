/*
 * Runs the comparison of the two blogs and turns its report into terminal text, an exit status and
 * summary JSON. The log is opened first because VerifyMove receives the page that owns it, then
 * the report goes to the output stream and the verdict to the error stream. One RunOutcome gathers
 * the log path, line count and report on the way and is what SummaryJson finally reads.
 */
#include "VerifyCommand.h"

#include "CliPage.h"
#include "Summary.h"
#include "SummaryJson.h"
#include "engine/model/LogLocation.h"
#include "engine/run/ConversionRun.h"
#include "engine/verify/Verify.h"

#include <ostream>

namespace larchway::cli {

namespace {

/// Beside the run's default log, so that checking never overwrites what a run logged.
std::string DefaultVerifyLogPath()
{
    const std::string runLog = DefaultLogPath();
    // Keeps the directory with its slash: "/a/b/run.txt" gives "/a/b/verify-log.txt". A path
    // without a slash keeps nothing, so the result is the bare file name.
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
    std::string reason;
    // The comparison changes nothing, so a log that cannot be opened costs only its lines.
    if (!page.Log().Open(outcome.logPath, &reason)) {
        err << "无法创建日志文件" << outcome.logPath << "：" << reason
            << "；校验结果只在这里显示。\n";
        // The empty path also suppresses the closing log line below and tells the summary that
        // there is no log.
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
        err << "校验没有完成：" << report.error << "\n";
        outcome.endingText = report.error;
        status = kExitEndedEarly;
    } else if (report.Differing() > 0) {
        err << "校验发现" << report.Differing()
            << "行与原博客不一致（见上面列出的前几处和日志）。\n";
        status = kExitRowsNotWritten;
    } else {
        err << "校验完成：新博客有原博客显示的一切。\n";
    }
    if (!outcome.logPath.empty())
        err << "日志文件：" << outcome.logPath << "（" << outcome.logLines << " 行）\n";
    outcome.verification = report;
    // Differing rows still count as "verified" here; only the exit status tells them from a full
    // match. "verify-failed" is kept for a comparison that did not finish.
    json = SummaryJson(outcome, status == kExitEndedEarly ? "verify-failed" : "verified", status,
                       false, options.target.tablePrefix);
    return status;
}

} // namespace larchway::cli
