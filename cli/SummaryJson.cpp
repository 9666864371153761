#include "SummaryJson.h"

#include "engine/TextCodec.h"

#include <cstdio>

namespace larchway::cli {

namespace {

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

std::string PathOrNull(const std::string& path)
{
    return path.empty() ? "null" : JsonString(path);
}

} // namespace

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text, i);
            out += length ? text.substr(i, length) : "\\ufffd";
            i += length ? length : 1;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    return out + "\"";
}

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
    std::string out = "{\n";
    out += "  \"ending\": " + JsonString(ending) + ",\n";
    out += "  \"exit_status\": " + std::to_string(exitStatus) + ",\n";
    out += std::string("  \"dry_run\": ") + (dryRun ? "true" : "false") + ",\n";
    out += "  \"log\": " + PathOrNull(outcome.logPath) + ",\n";
    out += "  \"log_lines\": " + std::to_string(outcome.logLines) + ",\n";
    out += "  \"backup\": " + PathOrNull(outcome.backupPath) + ",\n";
    out += "  \"read_seconds\": " + Number(outcome.readSeconds) + ",\n";
    out += "  \"write_seconds\": " + Number(outcome.writeSeconds) + ",\n";
    out += "  \"tables\": [";
    TableReport total;
    std::size_t totalRenamed = 0;
    for (std::size_t i = 0; i < kTargetTableCount; ++i) {
        const TableReport& t = outcome.report.tables[i];
        // Posts and pages are the rows written under another slug than the source's.
        const std::size_t renamed =
            kTargetTables[i] == TargetTable::Contents ? outcome.report.adjustments.slugsRenamed : 0;
        out += i == 0 ? "\n" : ",\n";
        out += "    {\"name\": " + JsonString(targetPrefix + TargetTableName(kTargetTables[i])) +
               ", \"read\": " + std::to_string(t.read) +
               ", \"written\": " + std::to_string(t.written) +
               ", \"failed\": " + std::to_string(t.failed) +
               ", \"skipped\": " + std::to_string(t.skipped) +
               ", \"renamed\": " + std::to_string(renamed) + ", \"seconds\": " + Number(t.seconds);
        if (outcome.plan)
            out += ", \"planned\": " + std::to_string(outcome.plan->rows[i]);
        out += "}";
        total.read += t.read;
        total.written += t.written;
        total.failed += t.failed;
        total.skipped += t.skipped;
        totalRenamed += renamed;
    }
    out += "\n  ],\n";
    out += "  \"totals\": {\"read\": " + std::to_string(total.read) +
           ", \"written\": " + std::to_string(total.written) +
           ", \"failed\": " + std::to_string(total.failed) +
           ", \"skipped\": " + std::to_string(total.skipped) +
           ", \"renamed\": " + std::to_string(totalRenamed) + "}\n";
    return out + "}\n";
}

} // namespace larchway::cli
