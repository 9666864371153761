#include "SummaryJson.h"

#include "engine/base/TextCodec.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

namespace larchway::cli {

namespace {

// Keys keep the order they are written in.
using Json = nlohmann::ordered_json;

/// \a text with every byte that is not part of a UTF-8 character replaced by U+FFFD, so that
/// the document stays valid whatever a path holds.
std::string ValidUtf8(const std::string& text)
{
    std::string valid;
    valid.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            valid += text[i++];
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text, i);
        valid += length ? text.substr(i, length) : "\xEF\xBF\xBD";
        i += length ? length : 1;
    }
    return valid;
}

Json PathOrNull(const std::string& path)
{
    return path.empty() ? Json(nullptr) : Json(ValidUtf8(path));
}

/// Seconds to the microsecond, as the summary has always given them.
double Seconds(double value)
{
    return std::round(value * 1e6) / 1e6;
}

/// \a value on one line, with a space after each ':' and ',' as people write it.
std::string OneLine(const Json& value)
{
    if (value.is_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < value.size(); ++i)
            out += (i == 0 ? "" : ", ") + OneLine(value[i]);
        return out + "]";
    }
    if (!value.is_object())
        return value.dump();
    std::string out = "{";
    for (const auto& [key, member] : value.items())
        out += (out.size() > 1 ? ", " : "") + Json(key).dump() + ": " + OneLine(member);
    return out + "}";
}

/// The summary's layout: a member a line, and each table of the list on a line of its own.
std::string Laid(const Json& document)
{
    std::string out = "{\n";
    std::size_t written = 0;
    for (const auto& [key, value] : document.items()) {
        out += "  " + Json(key).dump() + ": ";
        if (value.is_array()) {
            out += "[";
            for (std::size_t i = 0; i < value.size(); ++i)
                out += (i == 0 ? "\n    " : ",\n    ") + OneLine(value[i]);
            out += "\n  ]";
        } else {
            out += OneLine(value);
        }
        out += ++written < document.size() ? ",\n" : "\n";
    }
    return out + "}\n";
}

/// The verification: whether it compared ("verified") or why not, the seconds it took and
/// per group the counts with the first differences and changes named.
Json VerifyDocument(const VerifyReport& report)
{
    static const char* const endings[] = {
        "verified",       "prefix-rejected",    "source-refused", "source-read-failed",
        "target-refused", "target-read-failed", "exception"};
    Json document;
    document["ending"] = endings[static_cast<int>(report.ending)];
    document["error"] = PathOrNull(report.error);
    document["seconds"] = Seconds(report.seconds);
    document["differing"] = report.Differing();
    document["changes"] = report.Changes();
    Json groups = Json::array();
    for (const VerifyGroup& group : report.groups) {
        Json differences = Json::array();
        for (const VerifyDifference& d : group.differences)
            differences.push_back(Json{{"id", ValidUtf8(d.id)},
                                       {"field", ValidUtf8(d.field)},
                                       {"old", ValidUtf8(d.expected)},
                                       {"new", ValidUtf8(d.found)}});
        Json changes = Json::array();
        for (const auto& change : group.namedChanges)
            changes.push_back(Json{{"id", ValidUtf8(change.id)}, {"what", ValidUtf8(change.what)}});
        groups.push_back(Json{{"name", ValidUtf8(group.name)},
                              {"checked", group.checked},
                              {"matching", group.matching},
                              {"differing", group.differing},
                              {"changes", group.changes},
                              {"differences", std::move(differences)},
                              {"changed_by_owner", std::move(changes)}});
    }
    document["groups"] = std::move(groups);
    return document;
}

} // namespace

const char* EndingName(RunEnding ending)
{
    switch (ending) {
    case RunEnding::Completed:
        return "completed";
    case RunEnding::LogNotCreated:
        return "log-not-created";
    case RunEnding::PrefixRejected:
        return "prefix-rejected";
    case RunEnding::SourceRefused:
        return "source-refused";
    case RunEnding::TargetRefused:
        return "target-refused";
    case RunEnding::TargetIncomplete:
        return "target-incomplete";
    case RunEnding::Exception:
        return "exception";
    case RunEnding::PortRejected:
        return "port-rejected";
    case RunEnding::SourceReadFailed:
        return "source-read-failed";
    case RunEnding::TargetLocked:
        return "target-locked";
    case RunEnding::BackupFailed:
        return "backup-failed";
    case RunEnding::DeleteFailed:
        return "delete-failed";
    case RunEnding::WriteStopped:
        return "write-stopped";
    case RunEnding::Interrupted:
        return "interrupted";
    case RunEnding::TargetChanged:
        return "target-changed";
    case RunEnding::Declined:
        return "declined";
    }
    return "exception";
}

std::string SummaryJson(const RunOutcome& outcome, const std::string& ending, int exitStatus,
                        bool dryRun, const std::string& targetPrefix)
{
    Json document;
    document["ending"] = ValidUtf8(ending);
    document["exit_status"] = exitStatus;
    document["dry_run"] = dryRun;
    document["log"] = PathOrNull(outcome.logPath);
    document["log_lines"] = outcome.logLines;
    // Why the log holds fewer lines than the run wrote, or null.
    document["log_error"] = PathOrNull(outcome.logWriteError);
    document["backup"] = PathOrNull(outcome.backupPath);
    // What ended a run that did not complete, the server's text included.
    document["error"] = PathOrNull(outcome.endingText);
    document["read_seconds"] = Seconds(outcome.readSeconds);
    document["write_seconds"] = Seconds(outcome.writeSeconds);
    Json tables = Json::array();
    TableReport total;
    std::size_t totalRenamed = 0;
    for (std::size_t i = 0; i < kTargetTableCount; ++i) {
        const TableReport& t = outcome.report.tables[i];
        // Posts and pages are the rows written under another slug than the source's.
        const std::size_t renamed =
            kTargetTables[i] == TargetTable::Contents ? outcome.report.adjustments.slugsRenamed : 0;
        Json table;
        table["name"] = ValidUtf8(targetPrefix + TargetTableName(kTargetTables[i]));
        table["read"] = t.read;
        table["written"] = t.written;
        table["failed"] = t.failed;
        table["skipped"] = t.skipped;
        table["renamed"] = renamed;
        table["seconds"] = Seconds(t.seconds);
        if (outcome.plan)
            table["planned"] = outcome.plan->rows[i];
        tables.push_back(std::move(table));
        total.read += t.read;
        total.written += t.written;
        total.failed += t.failed;
        total.skipped += t.skipped;
        totalRenamed += renamed;
    }
    document["tables"] = std::move(tables);
    document["totals"] = Json{{"read", total.read},
                              {"written", total.written},
                              {"failed", total.failed},
                              {"skipped", total.skipped},
                              {"renamed", totalRenamed}};
    if (outcome.verification)
        document["verify"] = VerifyDocument(*outcome.verification);
    return Laid(document);
}

} // namespace larchway::cli
