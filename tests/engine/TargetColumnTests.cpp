// The target's columns are checked before anything is emptied: one that the run writes and
// the table lacks, or one too narrow for what the run writes, ends the run with its name.
#include "RunFixture.h"
#include "engine/convert/TargetColumns.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace larchway::test {
namespace {

struct ColumnCase
{
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // SQL run on the fresh target before the conversion; several statements are separated by
    // semicolons.
    const char* change;
    const char* problems; ///< empty: the run completes
};

class TargetColumns : public RunFixture, public ::testing::WithParamInterface<ColumnCase>
{
protected:
    /// Every row of the six tables, whatever columns they have now.
    Rows AllRows()
    {
        Rows all;
        for (const char* table :
             {"metas", "contents", "relationships", "comments", "users", "options"}) {
            // The columns are given by position because a case may have dropped or renamed some.
            // Without an order the server could return the same rows differently the second time,
            // and the comparison would fail for no reason.
            const Rows rows =
                target_->Query(std::string("SELECT * FROM typecho_") + table + " ORDER BY 1, 2");
            all.insert(all.end(), rows.begin(), rows.end());
        }
        return all;
    }
};

TEST_P(TargetColumns, AMissingOrTooNarrowColumnEndsTheRunBeforeAnyDelete)
{
    const ColumnCase& c = GetParam();
    CreateSource(SourceGeneration::Classic);
    source_->Execute("INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) "
                     "VALUES (1, 't', 1, '', '', 'a')");
    CreateTarget();
    target_->Execute(c.change);
    // Taken after the change to the table, so that only what the run itself does can make a
    // difference.
    const Rows before = AllRows();

    const RunOutcome outcome = Run(WriteMode::Batched);

    // An empty text means that the change is harmless to the run. The checks below are for a
    // stopped run, so the test leaves here.
    if (*c.problems == '\0') {
        EXPECT_EQ(outcome.ending, RunEnding::Completed) << page_.MessageTexts()[0];
        return;
    }
    EXPECT_EQ(outcome.ending, RunEnding::TargetIncomplete);
    // Exactly one message is expected. The page and the log carry the same list of problems, but
    // only the page adds the advice on what to check.
    EXPECT_EQ(page_.MessageTexts(),
              std::vector<std::string>{
                  std::string("目标数据库的表与Typecho的不符：") + c.problems +
                  "\n转换已停止，没有删除任何数据。请检查目标数据库名和表前缀，或按Typecho"
                  "安装时建立的表结构补上这些列。"});
    EXPECT_EQ(LogText(), std::string("目标表的列与Typecho的不符：") + c.problems +
                             "；转换已停止，没有删除任何数据\n");
    EXPECT_EQ(AllRows(), before);
    // Two empty results would also be equal above; this shows that there was a row to lose.
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM typecho_users"), "1");
}

// A case with several faults expects all of them in one message, joined by a full-width semicolon,
// so the check must not stop at the first. A renamed column counts as missing: `group` changed to
// grp is reported as group.
INSTANTIATE_TEST_SUITE_P(
    Changes, TargetColumns,
    ::testing::Values(
        ColumnCase{"DroppedAllowFeed", "ALTER TABLE typecho_contents DROP COLUMN allowFeed",
                   "表typecho_contents缺少列allowFeed"},
        ColumnCase{"NarrowTitleAndTwoMissing",
                   "ALTER TABLE typecho_contents MODIFY title varchar(100) DEFAULT NULL;\n"
                   "ALTER TABLE typecho_comments DROP COLUMN agent;\n"
                   "ALTER TABLE typecho_users CHANGE `group` grp varchar(16) DEFAULT 'visitor'",
                   "表typecho_contents的列title只能存100个字符，本次转换要写入150个字符；"
                   "表typecho_comments缺少列agent；表typecho_users缺少列group"},
        // Names are compared as the server compares them, without case.
        ColumnCase{"OtherLetterCase",
                   "ALTER TABLE typecho_contents CHANGE allowFeed ALLOWFEED char(1) DEFAULT '0'",
                   ""}),
    [](const ::testing::TestParamInfo<ColumnCase>& instance) { return instance.param.name; });

TEST(ColumnsWritten, ComesFromTheInsertStatements)
{
    const std::vector<WrittenColumn> columns = ColumnsWritten();
    // Table names are compared without a prefix, as the list holds them independently of the
    // target's settings.
    const auto has = [&](const std::string& table, const std::string& column) {
        for (const WrittenColumn& c : columns) {
            if (c.table == table && c.column == column)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(has("contents", "allowFeed"));
    EXPECT_TRUE(has("contents", "text"));
    EXPECT_TRUE(has("metas", "parent"));
    EXPECT_TRUE(has("relationships", "mid"));
    EXPECT_TRUE(has("comments", "agent"));
    EXPECT_TRUE(has("users", "group"));
    EXPECT_TRUE(has("options", "value"));
    // Names must be bare, without the quotes and separators of the statement they come from. If
    // `group` kept its backquotes, it would not match the name that the server reports.
    for (const WrittenColumn& c : columns)
        EXPECT_EQ(c.column.find_first_of("` \t,()"), std::string::npos) << c.column;
}

} // namespace
} // namespace larchway::test
