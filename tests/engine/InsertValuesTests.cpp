// Each insert's values come from its table of columns, by slot: the table names the statement
// head's columns in its order, and a row's texts reach the server byte for byte.
#include "RunFixture.h"
#include "engine/convert/TargetColumns.h"
#include "engine/insert/InsertValues.h"

#include <gtest/gtest.h>
#include <set>
#include <stdexcept>

namespace larchway::test {
namespace {

struct NamedInsert
{
    const char* name;
    const sql::InsertTemplate* statement;
};

// The column test below checks just the inserts listed here, so a new template needs its own
// entry.
const NamedInsert kInserts[] = {
    {"category", &sql::kInsertCategory},         {"content", &sql::kInsertContent},
    {"relationship", &sql::kInsertRelationship}, {"tag", &sql::kInsertTag},
    {"comment", &sql::kInsertComment},           {"field", &sql::kInsertTextField},
    {"attachment", &sql::kInsertAttachment},
};

TEST(InsertColumns, NameTheHeadsColumnsInItsOrderAndUseEverySlot)
{
    for (const NamedInsert& insert : kInserts) {
        SCOPED_TRACE(insert.name);
        std::vector<std::string> head;
        for (const WrittenColumn& column : ColumnsOf(insert.statement->head))
            head.push_back(column.column);
        std::vector<std::string> table;
        std::set<int> slots;
        for (std::size_t i = 0; i < insert.statement->columnCount; ++i) {
            const sql::InsertColumn& column = insert.statement->columns[i];
            table.push_back(column.name);
            // A fixed column carries its own SQL text and takes no slot. It has to stay out of the
            // set, or the slot count below would be wrong.
            if (column.value == sql::kFixed)
                EXPECT_NE(column.fixed, nullptr) << column.name;
            else
                slots.insert(column.value);
        }
        // Names are compared in order, since a swapped pair would put values into the wrong
        // columns.
        EXPECT_EQ(table, head);
        // Slots 0 to N-1, each written by some column: none is set for nothing.
        ASSERT_FALSE(slots.empty());
        // The assertion above makes sure there is a first and a last slot to read.
        EXPECT_EQ(*slots.begin(), 0);
        // The set is sorted and holds each slot once, so a gap shows in the count: slots 0, 1 and
        // 3 would give 4 against a size of 3.
        EXPECT_EQ(static_cast<std::size_t>(*slots.rbegin()) + 1, slots.size());
    }
}

class InsertRows : public RunFixture
{
};

TEST_F(InsertRows, TextsReachTheServerByteForByteAndNullAndNumbersAsSuch)
{
    LARCHWAY_REQUIRE_TEST_SERVER();
    CreateTarget();
    // The text with a NUL byte needs its length of 8, or the string would end after "nul". The
    // last text looks like query placeholders and must still arrive as plain text.
    const std::string texts[] = {
        "plain",       "it's \"quoted\"", "back\\slash\\",    std::string("nul\0byte", 8),
        "new\nline\r", "\x1a control",    "中文 and emoji 😀", "",
        "%1q %0 ?",
    };
    std::unique_ptr<mysqlpp::Connection> connection = ConnectToTestServer(target_->Name());
    mysqlpp::Query query = connection->query();
    int cid = 100;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        InsertValues values;
        // The id is raised before use, so the nine texts get 101 to 109 and each SELECT finds just
        // its own row.
        values.Number(sql::field::kCid, std::to_string(++cid));
        values.Text(sql::field::kName, "name " + text);
        values.Text(sql::field::kText, text);
        const std::string statement = SingleRowStatement(
            "insert into `typecho_fields` (`cid`, `name`, `type`, `str_value`, `int_value`, "
            "`float_value`) VALUES ",
            sql::kInsertTextField, values, query);
        // The length is passed along, so the statement does not depend on a terminating NUL.
        ASSERT_EQ(query.execute(statement.data(), statement.size()).rows(), 1u) << query.error();
        const Rows stored = target_->Query("SELECT name, str_value FROM "
                                           "typecho_fields WHERE cid = " +
                                           std::to_string(cid));
        // Checked with ASSERT because the next lines index the first row.
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0][0], "name " + text);
        EXPECT_EQ(stored[0][1], text);
    }

    InsertValues nullable;
    nullable.Number(sql::field::kCid, "7");
    nullable.NullIfEmpty(sql::field::kName, "");
    nullable.Text(sql::field::kText, "x");
    std::string row;
    nullable.AppendRow(row, sql::kInsertTextField, query);
    // The number stands bare, the empty name became NULL and the text is quoted. 'str' and the two
    // zeros were never set above: they are the template's fixed columns.
    EXPECT_EQ(row, "(7, NULL, 'str', 'x', 0, 0)");
}

TEST_F(InsertRows, ARowWithoutAValueForAColumnIsAFaultOfTheProgram)
{
    LARCHWAY_REQUIRE_TEST_SERVER();
    CreateTarget();
    std::unique_ptr<mysqlpp::Connection> connection = ConnectToTestServer(target_->Name());
    mysqlpp::Query query = connection->query();
    InsertValues values;
    // Only one of the two slots is set, so AppendRow has nothing to write for kMid and throws.
    values.Text(sql::relationship::kCid, "1");
    std::string row;
    EXPECT_THROW(values.AppendRow(row, sql::kInsertRelationship, query), std::logic_error);
    // The kCid set before the exception still counts, so adding kMid completes the row.
    values.Text(sql::relationship::kMid, "2");
    // AppendRow adds to the string it is given. Clearing it keeps the comparison free of whatever
    // the failed call left there.
    row.clear();
    values.AppendRow(row, sql::kInsertRelationship, query);
    // Both ids are quoted although they are digits, because they were set with Text and not with
    // Number.
    EXPECT_EQ(row, "('1', '2')");
    // Cleared values keep nothing of the row before.
    values.Clear();
    row.clear();
    // Both slots count as unset again, so a reused object cannot slip an old value into the next
    // row.
    EXPECT_THROW(values.AppendRow(row, sql::kInsertRelationship, query), std::logic_error);
}

} // namespace
} // namespace larchway::test
