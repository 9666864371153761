// --summary-json: the document a script reads after a run, parsed by Python's json module and
// held against the run's own summary.
#include "CliMain.h"
#include "ProcessRunner.h"
#include "RunFixture.h"
#include "SummaryJson.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace larchway::test {
namespace {

// Prints the parts of the document one per line, so that a test compares plain text.
const char kFlatten[] = R"PY(
import json, sys
with open(sys.argv[1], encoding="utf-8") as f:
    d = json.load(f)
print("ending", d["ending"], d["exit_status"], d["dry_run"], d["backup"], d["log_lines"])
print("log", d["log"])
for t in d["tables"]:
    print(t["name"], t["read"], t["written"], t["failed"], t["skipped"], t["renamed"],
          t["seconds"] >= 0)
tot = d["totals"]
print("totals", tot["read"], tot["written"], tot["failed"], tot["skipped"], tot["renamed"])
)PY";

class CliSummaryJson : public RunFixture
{
protected:
    void SetUp() override
    {
        if (!ProgramInPath("python3"))
            GTEST_SKIP() << "python3 is needed to parse the JSON";
        RunFixture::SetUp();
    }

    int Cli(std::vector<std::string> extra, cli::Terminal terminal = {},
            const std::string& input = "")
    {
        ::setenv("LARCHWAY_SOURCE_PASSWORD", page_.source.password.c_str(), 1);
        ::setenv("LARCHWAY_TARGET_PASSWORD", page_.target.password.c_str(), 1);
        const std::string port = std::to_string(page_.source.port);
        std::vector<std::string> arguments = {
            "--source-port", port, "--source-database", source_->Name(),
            "--target-port", port, "--target-database", target_->Name(),
            "--quiet"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        std::istringstream in(input);
        std::ostringstream out, err;
        const int status = cli::CliMain(arguments, in, out, err, terminal);
        out_ = out.str();
        err_ = err.str();
        ::unsetenv("LARCHWAY_SOURCE_PASSWORD");
        ::unsetenv("LARCHWAY_TARGET_PASSWORD");
        return status;
    }

    std::vector<std::string> Parsed(const std::string& path)
    {
        const ProcessResult result = RunProcess({"python3", "-c", kFlatten, path});
        EXPECT_EQ(result.status, 0) << result.err << ReadFile(path);
        std::vector<std::string> lines;
        std::istringstream text(result.out);
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    /// The text summary's row for \a table, its first five columns.
    std::string SummaryRow(const std::string& table)
    {
        std::istringstream lines(out_);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string first, word, row;
            if (!(words >> first) || first != table)
                continue;
            row = first;
            for (int i = 0; i < 4 && words >> word; ++i)
                row += " " + word;
            return row;
        }
        return "";
    }

    std::string out_;
    std::string err_;
};

TEST_F(CliSummaryJson, DocumentMatchesTheRunAndKeepsOddPathsIntact)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (1, 'a', 'a', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid) VALUES
  (1, 'one', 1, '', '', 'one', 1), (2, 'two', 1, '', '', 'one', 1),
  (3, 'x', -1, '', '', 'three', 1);
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES
  (1, 1, 0, 1, 'p', 'c'), (2, 3, 0, 1, 'p', 'c')
)SQL");
    // Quotes, a backslash, a tab and Chinese in the paths must survive the escaping.
    const std::string folder = MakeTemporaryFolder("larchway-json");
    const std::string odd = folder + "/日志 \"a\\b\"\t";
    const std::string json = folder + "/summary.json";

    const int status = Cli({"--log", odd, "--summary-json", json, "--yes"});

    ASSERT_EQ(status, cli::kExitRowsNotWritten) << err_;
    const std::vector<std::string> lines = Parsed(json);
    ASSERT_EQ(lines.size(), 10u) << ReadFile(json); // seven tables, users and options included
    // The backup of the target's rows is named, and the log has its line besides the renamed,
    // failed and skipped rows, and the closing check's seven: its total, and the posts,
    // comments and categories that post 3's refused row changes, each with its difference.
    const std::string backupStart = "ending completed 1 False " + folder + "/larchway-backup-";
    EXPECT_THAT(lines[0], StartsWith(backupStart)) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 7), ".sql 11") << lines[0];
    EXPECT_EQ(lines[1], "log " + odd);
    for (std::size_t i = 0; i < 7; ++i) {
        const std::string name = lines[2 + i].substr(0, lines[2 + i].find(' '));
        const std::string expected = SummaryRow(name);
        ASSERT_FALSE(expected.empty()) << name << " not in\n" << out_;
        // The text summary has no renamed column: the JSON adds it after the first five.
        EXPECT_EQ(lines[2 + i].substr(0, expected.size() + 1), expected + " ") << lines[2 + i];
    }
    // Post 2's slug is taken and written as one-1; post 3's title does not fit.
    EXPECT_EQ(lines[3], "typecho_contents 3 2 1 0 1 True");
    EXPECT_EQ(lines[5], "typecho_comments 2 1 0 1 0 True");
    EXPECT_EQ(lines[6], "typecho_users 0 0 0 0 0 True");
    EXPECT_EQ(lines[8], "typecho_fields 0 0 0 0 0 True");
    // The failed post's category link is not written, nor counted.
    EXPECT_EQ(lines[9], "totals 8 6 1 1 1");
    EXPECT_THAT(ReadFile(json), Not(HasSubstr(page_.target.password)));
    RemoveFolder(folder);
}

TEST_F(CliSummaryJson, EarlyEndingsAndTheDeclinedQuestionAreWrittenToo)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    const std::string json = LogPath() + ".json";

    EXPECT_EQ(Cli({"--log", LogPath(), "--summary-json", json}, cli::Terminal{true, false}, "n\n"),
              cli::kExitEndedEarly);
    EXPECT_EQ(Parsed(json).at(0), "ending declined 3 False None 0");

    EXPECT_EQ(Cli({"--log", LogPath(), "--summary-json", json, "--target-prefix", "x;"}),
              cli::kExitEndedEarly);
    EXPECT_EQ(Parsed(json).at(0), "ending prefix-rejected 3 False None 0");

    EXPECT_EQ(Cli({"--log", LogPath(), "--summary-json", json, "--dry-run"}), cli::kExitCompleted);
    EXPECT_EQ(Parsed(json).at(0), "ending completed 0 True None 0");

    // A summary file that cannot be created ends the run before anything connects.
    EXPECT_EQ(Cli({"--log", LogPath(), "--summary-json", "/nonexistent-larchway/s.json"}),
              cli::kExitEndedEarly);
    EXPECT_THAT(
        err_, HasSubstr("无法创建摘要文件/nonexistent-larchway/s.json：No such file or directory"))
        << err_;
}

TEST(SummaryJsonText, EscapesWhatJsonRequiresAndReplacesBrokenUtf8)
{
    const std::string replacement = "\xEF\xBF\xBD"; // U+FFFD
    const struct
    {
        std::string text;
        std::string read; ///< what a JSON reader gets back
    } cases[] = {
        {"plain", "plain"},
        {"a\"b\\c", "a\"b\\c"},
        {"\n\r\t", "\n\r\t"},
        {std::string("\x01\x1f\x7f", 3), std::string("\x01\x1f\x7f", 3)},
        {"日志😀", "日志😀"},
        {"a\xff"
         "b",
         "a" + replacement + "b"},
        {"\xe6\x97", replacement + replacement},                   // cut off in a character
        {"\xc0\xaf", replacement + replacement},                   // overlong '/'
        {"\xed\xa0\x80", replacement + replacement + replacement}, // a surrogate
    };
    for (const auto& c : cases) {
        RunOutcome outcome;
        outcome.logPath = c.text;
        const std::string document = cli::SummaryJson(outcome, c.text, 0, false, "");
        // The reader refuses a document that is not valid JSON or not valid UTF-8.
        const auto parsed = nlohmann::json::parse(document, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << document;
        EXPECT_EQ(parsed["ending"], c.read) << document;
        EXPECT_EQ(parsed["log"], c.read) << document;
    }
}

} // namespace
} // namespace larchway::test
