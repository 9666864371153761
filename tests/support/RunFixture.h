#pragma once

#include "RecordingPage.h"
#include "TestDatabase.h"
#include "engine/run/ConversionRun.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

/// Ends a test that needs the private server: a skip when run by hand without one, a failure
/// under scripts/test.
#define LARCHWAY_REQUIRE_TEST_SERVER()                                                             \
    do {                                                                                           \
        if (!::larchway::test::TestServer::Available()) {                                          \
            if (::larchway::test::TestServer::Required())                                          \
                FAIL() << "no test server, but LARCHWAY_REQUIRE_TEST_DB is set";                   \
            GTEST_SKIP() << "no test server: run through scripts/with-private-mariadb";            \
        }                                                                                          \
    } while (false)

namespace larchway::test {

enum class SourceGeneration
{
    Classic,
    Current,
};

/// A source and a target database with the real schemas, a recording page and a log file
/// of its own, ready for whole runs.
/// A small Emlog blog: one category, two posts in it, one tag on both, a comment on each.
inline constexpr char kTwoPosts[] = R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (1, 'a', 'a', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid) VALUES
  (1, 'one', 1, '', '', 'one', 1), (2, 'two', 1, '', '', 'two', 1);
INSERT INTO emlog_tag (tid, tagname, gid) VALUES (1, 't', ',1,2,');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES (1, 1, 0, 1, 'p', 'c'), (2, 2, 0, 1, 'p', 'c')
)SQL";

class RunFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Creates the source tables of one generation behind \a prefix.
    void CreateSource(SourceGeneration generation, const std::string& prefix = "emlog_");
    /// Creates the target tables as the installer does, with its sample rows.
    void CreateTarget(const std::string& engine = "InnoDB", const std::string& charset = "utf8mb4",
                      const std::string& prefix = "typecho_");

    /// Both sides through a new account that may hold at most \a connections at once, with
    /// every right on the target database and SELECT on the source; dropped at the test's end.
    /// Returns its name.
    std::string UseAccountWithConnections(int connections);

    /// A whole run into the fixture's log. Without a backup unless \a backup_ is set, and
    /// without the closing verification unless \a verify_ is, so that the log holds only the
    /// lines the rows give.
    RunOutcome Run(WriteMode mode = WriteMode::RowByRow);

    /// Every row of a target table in primary-key order.
    Rows Metas();
    Rows Contents();
    Rows Relationships();
    Rows Comments();
    /// All four tables, for comparing two runs.
    Rows TargetState();

    std::string LogText() const { return ReadFile(logPath_); }
    const std::string& LogPath() const { return logPath_; }
    const std::string& Folder() const { return folder_; }

    std::unique_ptr<TestDatabase> source_;
    std::unique_ptr<TestDatabase> target_;
    RecordingPage page_;
    std::string targetPrefix_ = "typecho_";
    bool backup_ = false;
    bool verify_ = false;
    /// --rewrite-url rules for Run().
    std::vector<UrlRewriteRule> urlRewrites_;

private:
    std::vector<std::string> accounts_;
    std::string folder_;
    std::string logPath_;
};

/// A fresh, empty folder under the temporary directory, removed with its files by Remove.
std::string MakeTemporaryFolder(const std::string& name);
void RemoveFolder(const std::string& folder);

} // namespace larchway::test
