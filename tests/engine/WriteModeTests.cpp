// The batched write mode gives the same target and the same log, byte for byte, as the
// row-by-row mode: on the whole-run fixtures, on rejected rows inside large batches and on
// the tag edge cases, for transactional and non-transactional targets.
#include "RunFixture.h"

#include <gtest/gtest.h>

namespace larchway::test {
namespace {

// One source blog and the storage engine of the target it is written to. `name` is also the test's
// suffix and is compared in the test body, so renaming "CompleteBlog" means changing it there too.
struct Scenario
{
    const char* name;
    const char* engine;
    const char* rows;
};

// The large scenarios put bad rows well inside the data: the alias 'taken' at posts 700 and 1500
// with 'Taken' at 1800, and 100-character addresses at comments 1200 and 2999. Comments also point
// at posts 2301 to 2400, which do not exist. MyISAM cannot roll back, so rows stored before a
// batch fails stay there. The tag lists hold repeated, empty and non-numeric ids.
const Scenario kScenarios[] = {
    {"CompleteBlog", "InnoDB", R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (1, '技术', 'tech', ''), (2, '生活', '', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid, type, allow_remark) VALUES
  (1, 'Hello 世界', 1600000000, '<p>it''s</p>', 'ex', 'hello', 1, 'blog', 'y'),
  (2, 'About', 1600000100, 'about \\ page', '', '', -1, 'page', 'n'),
  (3, 'Life', 1600000200, 'life', '', 'life', 2, 'blog', 'y');
INSERT INTO emlog_tag (tid, tagname, gid) VALUES (1, 'C++', ',1,3,'), (2, '空', '');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment, mail, url, ip) VALUES
  (1, 1, 0, 1600001000, 'Alice', 'Nice!', 'a@x', 'http://a', '1.2.3.4'),
  (2, 1, 1, 1600001100, 'Bob', 'Thanks', '', '', '5.6.7.8')
)SQL"},
    {"RejectedRowsInsideLargeBatches", "InnoDB", R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description)
  SELECT seq, concat('category ', seq), concat('c', seq), '' FROM seq_1_to_30;
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid, hide)
  SELECT seq, concat('post <', seq, '>'), 1600000000 + seq, repeat('正文 text ', 40), '',
         CASE WHEN seq IN (700, 1500) THEN 'taken' WHEN seq = 1800 THEN 'Taken'
              ELSE concat('p', seq) END, IF(seq % 7 = 0, -1, seq % 30 + 1),
         IF(seq % 11 = 0, 'y', 'n')
  FROM seq_1_to_2300;
INSERT INTO emlog_tag (tid, tagname, gid) VALUES (1, 'many', ',1,2,3,2,4,'), (2, 'dup twice', ',5,5,5,');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment, mail, url, ip, hide)
  SELECT seq, seq % 2400 + 1, IF(seq % 3 = 0, seq - 1, 0), 1600100000 + seq, concat('user', seq),
         concat('comment ', seq, ' it''s'), '', '',
         IF(seq IN (1200, 2999), repeat('9', 100), '127.0.0.1'), IF(seq % 5 = 0, 'y', 'n')
  FROM seq_1_to_3100
)SQL"},
    {"NonTransactionalTarget", "MyISAM", R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias)
  SELECT seq, concat('post ', seq), 1, '', '', IF(seq IN (10, 1400), 'taken', concat('p', seq))
  FROM seq_1_to_1500;
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment, ip)
  SELECT seq, seq, 0, 1, 'p', 'c', IF(seq = 1100, repeat('9', 100), '::1') FROM seq_1_to_1500
)SQL"},
    {"TagEdgeCases", "InnoDB", R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (1, 'a', 'a', ''), (2, 'b', 'b', ''), (5, 'c', 'c', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid) VALUES
  (3, 'three', 1, '', '', 'three', -1), (17, 'seventeen', 1, '', '', 'seventeen', -1),
  (20, 't', -1, '', '', 'rejected', 1);
INSERT INTO emlog_tag (tid, tagname, gid) VALUES
  (1, 'edges', ',3,17,'), (2, 'doubled', '3,,17'), (3, 'bare', '17'), (4, 'nothing', ''),
  (5, 'commas only', ',,,'), (6, 'duplicate', ',3,3,'), (7, 'not a number', ',x,'),
  (8, 'after failures', ',17,20,'), (9, 'C/C++', ',3,'), (10, 'c c++', ',17,')
)SQL"},
};

std::string WithoutName(std::string text, const std::string& name)
{
    // The search goes on from the start of the placeholder just written, so `name` must be neither
    // empty nor part of "<target>", or the loop would not end.
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at))
        text.replace(at, name.size(), "<target>");
    return text;
}

// Holds nothing itself. GoogleTest sets up one fixture per test and this one needs two side by
// side, so the test body makes them.
class WriteModes : public ::testing::TestWithParam<Scenario>
{
};

// Lets a test create a RunFixture as an ordinary object. The empty TestBody() is what makes the
// class concrete, and the using lines open the members that the fixture keeps for its own tests.
// The framework does not drive such objects, so SetUp() and TearDown() have to be called by hand.
class ModeFixture : public RunFixture
{
public:
    void TestBody() override {}
    using RunFixture::CreateSource;
    using RunFixture::CreateTarget;
    using RunFixture::LogText;
    using RunFixture::Run;
    using RunFixture::SetUp;
    using RunFixture::TargetState;
    using RunFixture::TearDown;
    TestDatabase& Source() { return *source_; }
    TestDatabase& Target() { return *target_; }
    RecordingPage& Page() { return page_; }
};

TEST_P(WriteModes, BatchedRunMatchesRowByRowRunByteForByte)
{
    // Comes before the fixtures, because leaving their SetUp() early would not leave this test.
    LARCHWAY_REQUIRE_TEST_SERVER();
    const Scenario& scenario = GetParam();
    ModeFixture rowByRow, batched;
    rowByRow.SetUp();
    batched.SetUp();
    for (ModeFixture* fixture : {&rowByRow, &batched}) {
        fixture->CreateSource(SourceGeneration::Classic);
        fixture->CreateTarget(scenario.engine, "utf8mb4");
        fixture->Source().Execute(scenario.rows);
    }

    const RunOutcome rowOutcome = rowByRow.Run(WriteMode::RowByRow);
    const RunOutcome batchOutcome = batched.Run(WriteMode::Batched);

    EXPECT_EQ(rowByRow.Page().positions, batched.Page().positions);
    EXPECT_EQ(rowOutcome.report.RowsNotWritten(), batchOutcome.report.RowsNotWritten());
    // Compared per table, as equal totals could hide a row that failed in one table in one mode
    // and in another table in the other.
    for (std::size_t table = 0; table < kTargetTableCount; ++table) {
        EXPECT_EQ(rowOutcome.report.tables[table].written,
                  batchOutcome.report.tables[table].written);
        EXPECT_EQ(rowOutcome.report.tables[table].failed, batchOutcome.report.tables[table].failed);
    }
    // Error texts may name the database, which differs between the two targets.
    const std::string rowLog = WithoutName(rowByRow.LogText(), rowByRow.Target().Name());
    EXPECT_EQ(rowLog, WithoutName(batched.LogText(), batched.Target().Name()));
    EXPECT_EQ(rowByRow.TargetState(), batched.TargetState());
    // Two empty logs are equal as well, so without this a scenario whose rows were all accepted
    // would pass without testing any rejection.
    if (std::string(scenario.name) != "CompleteBlog") {
        EXPECT_NE(rowLog, "") << "the scenario is meant to have rejected rows";
    }
    rowByRow.TearDown();
    batched.TearDown();
}

INSTANTIATE_TEST_SUITE_P(Scenarios, WriteModes, ::testing::ValuesIn(kScenarios),
                         [](const auto& instance) { return std::string(instance.param.name); });

} // namespace
} // namespace larchway::test
