// Large tables go over several sessions at once on the new-tables road: the same rows and log
// as one session, fewer sessions where the account may open fewer, and a stop while they write
// leaves the target as it was.
#include "RunFixture.h"

#include <atomic>
#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace larchway::test {
namespace {

using ::testing::StartsWith;

// 60 posts and 4,000 comments: rejected ones (an address too long), held ones, comments on a
// post that is not there and replies, spread over every key range; every comment's URL names
// the old site, which the sessions rewrite side by side.
constexpr char kManyComments[] = R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, hide)
  SELECT seq, concat('post ', seq), 1600000000 + seq, 'text', '', concat('p', seq),
         IF(seq % 9 = 0, 'y', 'n')
  FROM seq_1_to_60;
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment, mail, url, ip, hide)
  SELECT seq, seq % 61 + 1, IF(seq % 4 = 0, seq - 1, 0), 1600100000 + seq, concat('reader <', seq, '>'),
         concat('comment ', seq, ' & it''s'), '', concat('http://old.example/', seq),
         IF(seq IN (7, 1999, 2000, 3998), repeat('9', 100), '127.0.0.1'), IF(seq % 6 = 0, 'y', 'n')
  FROM seq_1_to_4000
)SQL";

class ParallelWrite : public RunFixture
{
protected:
    /// Runs \a run while another thread counts the sessions on the target database; returns
    /// the most seen at once. \a whenSeveral is called once, on that thread, when there are
    /// two or more.
    template <typename Run>
    std::size_t CountingSessions(Run run, const std::function<void()>& whenSeveral = {})
    {
        std::atomic<bool> done{false};
        std::atomic<std::size_t> most{0};
        const std::string name = target_->Name();
        // The test's own session on the target is not the run's.
        const std::string own = target_->Scalar("SELECT connection_id()");
        std::thread counter([&] {
            mysqlpp::Connection::thread_start();
            {
                std::unique_ptr<mysqlpp::Connection> watch = ConnectToTestServer("mysql");
                bool told = false;
                while (!done) {
                    mysqlpp::Query query = watch->query(
                        "SELECT count(*) FROM information_schema.PROCESSLIST WHERE db = '" + name +
                        "' AND id <> " + own);
                    const mysqlpp::StoreQueryResult answer = query.store();
                    const std::size_t now =
                        answer.num_rows() > 0 ? std::stoul(answer[0][0].c_str()) : 0;
                    most = std::max<std::size_t>(most, now);
                    if (now >= 2 && !told && whenSeveral) {
                        told = true;
                        whenSeveral();
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
            mysqlpp::Connection::thread_end();
        });
        run();
        done = true;
        counter.join();
        return most;
    }
};

TEST_F(ParallelWrite, SeveralSessionsWriteTheSameRowsAndLogAsOne)
{
    LARCHWAY_REQUIRE_TEST_SERVER();
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(kManyComments);
    urlRewrites_ = {{"http://old.example/", "https://new.example/"}};

    ASSERT_EQ(Run(WriteMode::RowByRow).ending, RunEnding::Completed);
    const Rows oneByOne = TargetState();
    const std::string oneByOneLog = LogText();
    ASSERT_NE(oneByOneLog, "");
    // The rewrites' line, whose counts the sessions must add up to the same.
    ASSERT_THAT(oneByOneLog, ::testing::HasSubstr("网址替换“http://old.example/”"));

    page_.ClearRecords();
    RunOutcome batched;
    const std::size_t sessions = CountingSessions([&] { batched = Run(WriteMode::Batched); });

    EXPECT_EQ(batched.ending, RunEnding::Completed);
    EXPECT_GE(sessions, 2u) << "the comments are meant to go over several sessions";
    EXPECT_EQ(batched.report[TargetTable::Comments].failed, 4u);
    EXPECT_EQ(LogText(), oneByOneLog);
    EXPECT_EQ(TargetState(), oneByOne);
}

// An account allowed fewer connections than the run would take still converts, over the
// sessions it may open: with two, the run's own and its quoting one; with three, one more.
TEST_F(ParallelWrite, AnAccountAllowedFewConnectionsWritesOverTheSessionsItMayOpen)
{
    LARCHWAY_REQUIRE_TEST_SERVER();
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(kManyComments);
    ASSERT_EQ(Run(WriteMode::Batched).ending, RunEnding::Completed);
    const Rows expected = TargetState();
    const std::string expectedLog = LogText();

    for (const int connections : {2, 3}) {
        SCOPED_TRACE(connections);
        UseAccountWithConnections(connections);
        page_.ClearRecords();
        RunOutcome outcome;
        const std::size_t sessions = CountingSessions([&] { outcome = Run(WriteMode::Batched); });
        EXPECT_EQ(outcome.ending, RunEnding::Completed) << LogText();
        EXPECT_LE(sessions, static_cast<std::size_t>(connections - 1));
        EXPECT_EQ(LogText(), expectedLog);
        EXPECT_EQ(TargetState(), expected);
    }
}

TEST_F(ParallelWrite, AStopWhileSeveralSessionsWriteLeavesTheTargetAsItWas)
{
    LARCHWAY_REQUIRE_TEST_SERVER();
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    // Enough rows that the sessions are still writing when the stop comes.
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES (1, 'a', 1, '', '', 'a');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment, mail, url, ip)
  SELECT seq, 1, 0, 1, 'p', repeat('long comment ', 30), '', '', '::1' FROM seq_1_to_30000
)SQL");
    const Rows before = TargetState();

    std::atomic<bool> cancel{false};
    RunOptions options;
    options.logPath = LogPath();
    options.cancel = &cancel;
    options.backup = false;
    options.writeMode = WriteMode::Batched;
    RunOutcome stopped;
    const std::size_t sessions = CountingSessions([&] { stopped = RunConversion(page_, options); },
                                                  [&cancel] { cancel = true; });

    EXPECT_GE(sessions, 2u);
    EXPECT_EQ(stopped.ending, RunEnding::Interrupted);
    EXPECT_TRUE(stopped.report.nothingKept) << LogText();
    EXPECT_EQ(stopped.report[TargetTable::Comments].written, 0u);
    EXPECT_THAT(LogText(), StartsWith("转换被中断：目标数据库没有改变；")) << LogText();
    EXPECT_EQ(TargetState(), before);
    // The new tables went, and no session of the run is left.
    EXPECT_EQ(
        target_->Scalar("SELECT count(*) FROM information_schema.TABLES WHERE "
                        "table_schema = database() AND table_name LIKE 'typecho\\_lwnew\\_%'"),
        "0");
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM information_schema.PROCESSLIST WHERE db = '" +
                              target_->Name() + "' AND id <> connection_id()"),
              "0");
}

// Slugs that meet each other, each case's posts spread over the key ranges of 2,400 posts
// whose other slugs are all distinct. "{first}" stands for the id of the case's first post,
// whose own alias is empty, so that its slug is that id.
struct SlugCase
{
    const char* name;
    std::vector<std::string> aliases;
};

const std::vector<SlugCase>& SlugCases()
{
    static const std::vector<SlugCase> cases = {
        {"letter case", {"Same", "same", "SAME"}},
        {"accents", {"café", "cafe", "CAFÉ", "cafe-1"}},
        {"trailing spaces", {"sp ", "sp", "sp  ", "sp -1"}},
        {"taken, numbered, taken", {"x", "x-1", "x"}},
        {"numbered before taken", {"w-1", "w", "w", "w-2"}},
        {"a numbered slug taken twice", {"y", "y", "y-1", "y-1", "y-1-1"}},
        {"numbered forms of other slugs", {"n-1", "n-2", "n-3"}},
        {"an id as a slug", {"", "{first}", "{first}-1"}},
        {"cut to the column",
         {std::string(150, 'c'), std::string(150, 'c'), std::string(149, 'd'),
          std::string(149, 'd') + "-1", std::string(148, 'd')}},
        {"too long for the column", {std::string(151, 'e'), std::string(150, 'e')}},
        {"ss and sharp s", {"straße", "strasse", "STRASSE-1", "strase"}},
        {"dash lookalikes", {"z", "z‐1", "z－1", "z"}},
    };
    return cases;
}

constexpr int kSlugPosts = 2400;

/// The id of a case's k-th post: the cases' posts are interleaved, each case spread from
/// the first key range to the last.
int SlugCasePost(std::size_t caseIndex, std::size_t k)
{
    return 5 + static_cast<int>(k) * 470 + static_cast<int>(caseIndex) * 17;
}

/// Fills the source with kSlugPosts posts, the cases' aliases on theirs.
void LoadClashingSlugs(TestDatabase& source)
{
    source.Execute("INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) "
                   "SELECT seq, concat('post ', seq), 1600000000 + seq, 'text', '', "
                   "concat('p', seq) FROM seq_1_to_" +
                   std::to_string(kSlugPosts));
    const std::vector<SlugCase>& cases = SlugCases();
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const std::string first = std::to_string(SlugCasePost(c, 0));
        for (std::size_t k = 0; k < cases[c].aliases.size(); ++k) {
            std::string alias = cases[c].aliases[k];
            const std::size_t at = alias.find("{first}");
            if (at != std::string::npos)
                alias.replace(at, 7, first);
            ASSERT_LT(SlugCasePost(c, k), kSlugPosts);
            // No case's alias holds a quote or a backslash.
            source.Execute("UPDATE emlog_blog SET alias = '" + alias +
                           "' WHERE gid = " + std::to_string(SlugCasePost(c, k)));
        }
    }
}

class SlugClashes : public ParallelWrite, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(SlugClashes, PostsOverSeveralSessionsGetTheSlugsAndLogOfOne)
{
    LARCHWAY_REQUIRE_TEST_SERVER();
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    if (*GetParam() != '\0')
        target_->Execute(std::string("ALTER TABLE typecho_contents MODIFY `slug` varchar(150) ") +
                         "CHARACTER SET utf8mb4 COLLATE " + GetParam() + " DEFAULT NULL");
    LoadClashingSlugs(*source_);
    const std::vector<SlugCase>& cases = SlugCases();

    ASSERT_EQ(Run(WriteMode::RowByRow).ending, RunEnding::Completed);
    const Rows oneByOne = TargetState();
    const Rows oneByOneContents = Contents();
    const std::string oneByOneLog = LogText();
    // Renamed slugs and refused ones: the order decided something.
    ASSERT_THAT(oneByOneLog, ::testing::HasSubstr("已被占用，改用"));
    ASSERT_THAT(oneByOneLog, ::testing::HasSubstr("插入表typecho_contents出错"));

    page_.ClearRecords();
    RunOutcome batched;
    const std::size_t sessions = CountingSessions([&] { batched = Run(WriteMode::Batched); });
    EXPECT_EQ(batched.ending, RunEnding::Completed);
    EXPECT_GE(sessions, 2u) << "the posts are meant to go over several sessions";
    // Each case's posts first, to tell which case differs.
    const Rows contents = Contents();
    ASSERT_EQ(contents.size(), oneByOneContents.size());
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(cases[c].name);
        for (std::size_t k = 0; k < cases[c].aliases.size(); ++k) {
            const std::string cid = std::to_string(SlugCasePost(c, k));
            auto find = [&cid](const Rows& rows) {
                for (const auto& row : rows) {
                    if (!row.empty() && row.front() == cid)
                        return row;
                }
                return typename Rows::value_type{};
            };
            EXPECT_EQ(find(contents), find(oneByOneContents)) << "post " << cid;
        }
    }
    EXPECT_EQ(LogText(), oneByOneLog);
    EXPECT_EQ(TargetState(), oneByOne);
}

// Without temporary tables the server cannot tell which slugs meet: the posts then keep the
// source's order on the run's own session, with the same slugs and log.
TEST_F(ParallelWrite, PostsWhoseSlugsTheServerCannotCheckKeepTheirOrderOnOneSession)
{
    LARCHWAY_REQUIRE_TEST_SERVER();
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    LoadClashingSlugs(*source_);
    ASSERT_EQ(Run(WriteMode::RowByRow).ending, RunEnding::Completed);
    const Rows oneByOne = TargetState();
    const std::string oneByOneLog = LogText();
    ASSERT_THAT(oneByOneLog, ::testing::HasSubstr("已被占用，改用"));

    const std::string account = UseAccountWithConnections(20);
    target_->Execute("REVOKE CREATE TEMPORARY TABLES ON `" + target_->Name() + "`.* FROM '" +
                     account + "'@'%'");
    page_.ClearRecords();
    RunOutcome batched;
    const std::size_t sessions = CountingSessions([&] { batched = Run(WriteMode::Batched); });
    EXPECT_EQ(batched.ending, RunEnding::Completed) << LogText();
    EXPECT_EQ(sessions, 1u);
    EXPECT_EQ(LogText(), oneByOneLog);
    EXPECT_EQ(TargetState(), oneByOne);
}

INSTANTIATE_TEST_SUITE_P(Collations, SlugClashes,
                         ::testing::Values("", "utf8mb4_unicode_ci", "utf8mb4_unicode_520_ci",
                                           "utf8mb4_bin"),
                         [](const auto& instance) {
                             return *instance.param == '\0' ? std::string("TableDefault")
                                                            : std::string(instance.param);
                         });

} // namespace
} // namespace larchway::test
