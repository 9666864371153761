// A blog that stays live while it is read: every source connection reads the blog as it was
// when the reading began, so a post or comment written (or removed) meanwhile is in none of
// the reads, and the comment counts agree with the comments.
#include "RunFixture.h"

#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace larchway::test {
namespace {

struct ReadCase
{
    const char* name;
    SourceGeneration generation; ///< classic: MyISAM tables; current: InnoDB
    bool selectOnly;             ///< a blog's usual account: no global read lock, no LOCK TABLES
};

class SourceSnapshot : public RunFixture, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(SourceSnapshot, AWriterDuringTheReadChangesNothingThatIsRead)
{
    CreateSource(GetParam().generation);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES (1, 'one', 1, '', '', 'one');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES
  (1, 1, 0, 1, 'p', 'first'), (2, 1, 0, 1, 'p', 'second')
)SQL");
    const std::string user = "snap" + std::to_string(::getpid());
    if (GetParam().selectOnly) {
        source_->Execute("CREATE USER '" + user + "'@'%' IDENTIFIED BY 'pw';\nGRANT SELECT ON `" +
                         source_->Name() + "`.* TO '" + user + "'@'%'");
        page_.source.user = user;
        page_.source.password = "pw";
    }
    // Once the categories are read, and before the posts are, the live blog gets a post with
    // a comment, a comment on the first post, and loses a comment. On tables without
    // transactions these writes wait until the reading ends, so they run beside it.
    std::thread writer;
    const std::string database = source_->Name();
    page_.atProgress[20] = [&] {
        writer = std::thread([database] {
            std::unique_ptr<mysqlpp::Connection> connection = ConnectToTestServer(database);
            mysqlpp::Query query = connection->query();
            for (const char* statement :
                 {"INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES (2, "
                  "'two', 1, '', '', 'two')",
                  "INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES (3, 2, "
                  "0, 1, 'p', 'on two'), (4, 1, 0, 1, 'p', 'third')",
                  "DELETE FROM emlog_comment WHERE cid = 1"}) {
                query << statement;
                EXPECT_TRUE(query.exec()) << query.error();
                query.reset();
            }
        });
        // Long enough for the writes to be done, or to be waiting for the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };

    const RunOutcome outcome = Run(WriteMode::Batched);
    if (writer.joinable())
        writer.join();
    if (GetParam().selectOnly)
        source_->Execute("DROP USER '" + user + "'@'%'");

    EXPECT_EQ(outcome.ending, RunEnding::Completed) << page_.MessageTexts()[0];
    EXPECT_EQ(target_->Query("SELECT cid, commentsNum FROM typecho_contents ORDER BY cid"),
              (Rows{{"1", "2"}}));
    EXPECT_EQ(target_->Query("SELECT coid, text FROM typecho_comments ORDER BY coid"),
              (Rows{{"1", "first"}, {"2", "second"}}));
    EXPECT_EQ(LogText(), "");
    // The blog's writes all went in, after the reading or beside it.
    EXPECT_EQ(source_->Scalar("SELECT count(*) FROM emlog_comment"), "3");
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SourceSnapshot,
    ::testing::Values(ReadCase{"TransactionalTwoConnections", SourceGeneration::Current, false},
                      ReadCase{"TransactionalOneConnection", SourceGeneration::Current, true},
                      ReadCase{"MyIsamUnderReadLock", SourceGeneration::Classic, false}),
    [](const ::testing::TestParamInfo<ReadCase>& instance) { return instance.param.name; });

} // namespace
} // namespace larchway::test
