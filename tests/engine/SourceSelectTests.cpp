// The source's rows land at their columns' roles: every column read by name, whatever the
// generation's own column order, and the stand-in value where a source lacks a column.
#include "RunFixture.h"
#include "engine/connect/ServerConnection.h"
#include "engine/source/SourceReader.h"

#include <gtest/gtest.h>

namespace larchway::test {
namespace {

template <typename Role> std::vector<std::string> RowTexts(const RoleRow<Role>& row)
{
    const SourceRow& values = row.Values();
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < values.size(); ++i)
        texts.push_back(values[i].is_null() ? "<NULL>" : ValueText(values[i]));
    return texts;
}

struct ColumnCase
{
    const char* name;
    SourceGeneration generation;
    /// Statements that take a column away, as older sources lack it.
    const char* older;
    std::vector<std::string> category; ///< by column::Category
    std::vector<std::string> comment;  ///< by column::Comment
};

void PrintTo(const ColumnCase& each, std::ostream* out)
{
    *out << each.name;
}

class SourceColumnRoles : public RunFixture, public ::testing::WithParamInterface<ColumnCase>
{
};

// Each value differs from every other one, so that a column read in another's place shows.
constexpr char kOneOfEach[] = R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, taxis, pid, description) VALUES (4, 'Name', 'sort-alias', 9, 2, 'About');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid, type, allow_remark, hide, checked, password)
  VALUES (7, 'Title', 1700000000, 'Body', 'Short', 'post-alias', 4, 'page', 'n', 'y', 'n', 'secret');
INSERT INTO emlog_tag (tid, tagname, gid) VALUES (5, 'Tag', ',7,8,');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment, mail, url, ip, hide)
  VALUES (11, 7, 3, 1700000001, 'Poster', 'Words', 'a@b.c', 'http://u.example', '10.0.0.1', 'y')
)SQL";

TEST_P(SourceColumnRoles, EachValueSitsAtItsColumnsRole)
{
    CreateSource(GetParam().generation);
    source_->Execute(kOneOfEach);
    if (GetParam().generation == SourceGeneration::Current)
        source_->Execute("UPDATE emlog_comment SET uid = 6, agent = 'Browser' WHERE cid = 11");
    if (*GetParam().older)
        source_->Execute(GetParam().older);

    const std::unique_ptr<mysqlpp::Connection> connection = ConnectToTestServer(source_->Name());
    const Outcome<SourceSnapshot, SourceReadFailure> read =
        ReadSource(*connection, "emlog_", [](int) {});

    ASSERT_TRUE(read) << read.Error().table << ": " << read.Error().error;
    const SourceSnapshot& snapshot = read.Value();
    ASSERT_EQ(snapshot.categoryRows.size(), 1u);
    EXPECT_EQ(RowTexts(snapshot.categoryRows[0]), GetParam().category);
    ASSERT_EQ(snapshot.postRows.size(), 1u);
    EXPECT_EQ(RowTexts(snapshot.postRows[0]),
              (std::vector<std::string>{"7", "Title", "1700000000", "Body", "Short", "post-alias",
                                        "4", "page", "n", "y", "n", "secret"}));
    ASSERT_EQ(snapshot.commentRows.size(), 1u);
    EXPECT_EQ(RowTexts(snapshot.commentRows[0]), GetParam().comment);
    ASSERT_EQ(snapshot.tagRecords.size(), 1u);
    EXPECT_EQ(ValueText(snapshot.tagRecords[0].tagName), "Tag");
    std::vector<std::string> postIds;
    for (const mysqlpp::String& id : snapshot.tagRecords[0].postIds)
        postIds.push_back(ValueText(id));
    EXPECT_EQ(postIds, (std::vector<std::string>{"7", "8"}));
}

const std::vector<std::string> kFullCategory = {"4", "Name", "sort-alias", "2", "9", "About"};
const std::vector<std::string> kClassicComment = {"11",       "7",     "3",     "1700000001",
                                                  "Poster",   "Words", "a@b.c", "http://u.example",
                                                  "10.0.0.1", "y",     "0",     ""};

INSTANTIATE_TEST_SUITE_P(
    Generations, SourceColumnRoles,
    ::testing::Values(
        ColumnCase{"Current",
                   SourceGeneration::Current,
                   "",
                   kFullCategory,
                   {"11", "7", "3", "1700000001", "Poster", "Words", "a@b.c", "http://u.example",
                    "10.0.0.1", "y", "6", "Browser"}},
        ColumnCase{"Classic", SourceGeneration::Classic, "", kFullCategory, kClassicComment},
        // The first classic versions had categories without parent, order or description.
        ColumnCase{"ClassicWithoutCategoryTree",
                   SourceGeneration::Classic,
                   "ALTER TABLE emlog_sort DROP COLUMN pid, DROP COLUMN taxis, DROP COLUMN "
                   "description",
                   {"4", "Name", "sort-alias", "0", "0", "<NULL>"},
                   kClassicComment}),
    [](const ::testing::TestParamInfo<ColumnCase>& each) { return each.param.name; });

class SourceRead : public RunFixture
{
protected:
    /// The posts' and the comments' rows, as the snapshot holds them.
    std::vector<std::vector<std::string>> Rows(const OpenSession& openFurther)
    {
        const std::unique_ptr<mysqlpp::Connection> connection =
            ConnectToTestServer(source_->Name());
        const auto read = ReadSource(
            *connection, "emlog_", [](int) {}, openFurther);
        EXPECT_TRUE(read) << read.Error().table << ": " << read.Error().error;
        std::vector<std::vector<std::string>> rows;
        if (!read)
            return rows;
        for (const PostRow& post : read.Value().postRows)
            rows.push_back(RowTexts(post));
        for (const CommentRow& comment : read.Value().commentRows)
            rows.push_back(RowTexts(comment));
        return rows;
    }
};

// Ids far apart, as on a blog that deleted much: over further connections the posts and the
// comments are read side by side (in key ranges, in one snapshot, where the tables keep
// transactions; whole where they do not), and the snapshot holds the same rows in the same
// order as one connection reads them.
TEST_F(SourceRead, SeveralConnectionsReadTheSameRowsInTheSameOrder)
{
    LARCHWAY_REQUIRE_TEST_SERVER();
    CreateSource(SourceGeneration::Classic);
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias)
  SELECT seq * 1999, concat('post ', seq), seq, concat('text ', seq), '', '' FROM seq_1_to_15;
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment, mail, url, ip, hide)
  SELECT seq * 2999, 1999 * (1 + seq % 15), 0, seq, 'p', concat('said ', seq), '', '', '', 'n'
  FROM seq_1_to_15
)SQL");
    const OpenSession further =
        FurtherSessionsTo(source_->Settings("emlog_"), "Emlog", ConnectionTimeouts());

    for (const char* engine : {"InnoDB", "MyISAM"}) {
        SCOPED_TRACE(engine);
        std::string statements;
        for (const char* table :
             {"blog", "comment", "sort", "tag", "user", "options", "attachment"})
            statements += std::string("ALTER TABLE emlog_") + table + " ENGINE = " + engine + ";\n";
        source_->Execute(statements);
        const auto alone = Rows({});
        ASSERT_EQ(alone.size(), 30u);
        EXPECT_EQ(Rows(further), alone);
    }
}

} // namespace
} // namespace larchway::test
