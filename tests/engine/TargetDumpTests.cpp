// The target file written from a fresh Typecho schema: statement sizes and which rows of the
// users and options tables it carries.
#include "RunFixture.h"
#include "engine/dump/TargetDump.h"
#include "engine/dump/TypechoSchema.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

using ::testing::HasSubstr;
using ::testing::Not;

namespace larchway::test {
namespace {

class TargetDumpFile : public RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        // A skip or a fatal failure in the base's SetUp only returns from that function. Without
        // this check the lines below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        connection_ = ConnectToTestServer(target_->Name());
        std::string error;
        ASSERT_TRUE(CreateTypechoSchema(*connection_, "tc_", error)) << error;
        path_ = Folder() + "/typecho.sql";
    }

    // Reads path_ at the time of the call, so a test can point it elsewhere first.
    TargetDumpResult Write() { return WriteTargetDump(*connection_, "tc_", path_); }

    /// The file's statements: text up to a line that ends with ';'.
    std::vector<std::string> Statements() const
    {
        std::vector<std::string> statements;
        std::istringstream lines(ReadFile(path_));
        std::string statement;
        for (std::string line; std::getline(lines, line);) {
            // Comment lines are skipped only between statements; within one, a line that starts
            // with two hyphens can belong to a text value and is kept.
            if (line.rfind("--", 0) == 0 && statement.empty())
                continue;
            // getline removes the line break. It is put back so that the size of a statement
            // counts every byte of the file.
            statement += line + "\n";
            // This holds as long as no value has a line that ends in a semicolon, which a test
            // using this helper must observe.
            if (!line.empty() && line.back() == ';') {
                statements.push_back(statement);
                statement.clear();
            }
        }
        return statements;
    }

    std::unique_ptr<mysqlpp::Connection> connection_;
    std::string path_;
};

// The character takes three bytes in UTF-8, so each text has 340 * 3 = 1020 bytes and all 3000
// have 3,060,000. The seq_ table comes from MariaDB's sequence engine, which the test server must
// offer.
TEST_F(TargetDumpFile, ManyRowsAreSplitIntoStatementsBelowTheHostsPacketLimit)
{
    // 3000 comments of about a kilobyte: three megabytes of values.
    target_->Execute("INSERT INTO tc_comments (coid, cid, text) SELECT seq, 1, REPEAT('评', 340) "
                     "FROM seq_2_to_3001");
    const TargetDumpResult result = Write();
    ASSERT_TRUE(result.written) << result.error;
    EXPECT_EQ(result.largeStatements, 0u);
    std::size_t inserts = 0;
    for (const std::string& statement : Statements()) {
        EXPECT_LT(statement.size(), kTargetDumpStatementBytes);
        // The comparison is true or false and adds 1 or 0, which counts the statements that begin
        // with this INSERT.
        inserts += statement.rfind("INSERT INTO `tc_comments`", 0) == 0;
    }
    EXPECT_GE(inserts, 3u);
    // No file under the .part name may be left beside the finished one.
    EXPECT_FALSE(FileExists(path_ + ".part"));
}

TEST_F(TargetDumpFile, ARowAboveTheLimitIsWrittenAndCounted)
{
    target_->Execute("UPDATE tc_contents SET text = REPEAT('x', 1500000) WHERE cid = 1");
    const TargetDumpResult result = Write();
    ASSERT_TRUE(result.written) << result.error;
    // A single row cannot be divided between statements, so it goes out whole and the result only
    // reports it; written stays true.
    EXPECT_EQ(result.largeStatements, 1u);
    EXPECT_THAT(ReadFile(path_), HasSubstr(std::string(1500000, 'x')));
}

TEST_F(TargetDumpFile, OnlySettingsARunChangedAndNeverTheSiteAddressOrTheAdministratorsLogin)
{
    // Two settings differ from the fresh schema and must appear. The description is left alone and
    // must not, and the site address must stay out although it was changed.
    target_->Execute("UPDATE tc_options SET value = '新的博客' WHERE name = 'title';\n"
                     "INSERT INTO tc_options (name, user, value) VALUES ('commentsShowUrl', 0, "
                     "'0');\n"
                     "UPDATE tc_options SET value = 'http://elsewhere' WHERE name = 'siteUrl';\n"
                     "UPDATE tc_users SET screenName = '站长' WHERE uid = 1");
    ASSERT_TRUE(Write().written);
    const std::string text = ReadFile(path_);
    EXPECT_THAT(text, HasSubstr("'新的博客'"));
    EXPECT_THAT(text, HasSubstr("'commentsShowUrl'"));
    EXPECT_THAT(text, Not(HasSubstr("'description'")));
    EXPECT_THAT(text, Not(HasSubstr("'siteUrl'")));
    // Searched apart from the setting's name, so that the address cannot slip in by another
    // statement.
    EXPECT_THAT(text, Not(HasSubstr("elsewhere")));
    // The founder's row is updated in one column by its uid, so the login name and password of the
    // site that imports the file stay as they are.
    EXPECT_THAT(text, HasSubstr("SET `screenName` = '站长' WHERE `uid` = 1;"));
    EXPECT_THAT(text, Not(HasSubstr(kFounderPlaceholderName)));
}

TEST_F(TargetDumpFile, TheFoundersScreenNameStaysWhenTheRunLeftIt)
{
    ASSERT_TRUE(Write().written);
    // The fragment with the equals sign matches an assignment only, not a mention of the column
    // elsewhere.
    EXPECT_THAT(ReadFile(path_), Not(HasSubstr("screenName` =")));
}

TEST_F(TargetDumpFile, AFileThatCannotBeWrittenIsReported)
{
    // The folder does not exist, so the file cannot be opened. The failure must come back in the
    // result with a text.
    path_ = Folder() + "/no-such-folder/typecho.sql";
    const TargetDumpResult result = Write();
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(result.error.empty());
}

} // namespace
} // namespace larchway::test
