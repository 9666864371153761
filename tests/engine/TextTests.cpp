// Pure functions of the engine: post-list splitting, UTF-8 clean-up, the prefix rule, the
// character-set mapping and the number readers.
#include "engine/base/TablePrefix.h"
#include "engine/base/TextCodec.h"
#include "engine/base/TextFormat.h"
#include "engine/connect/ConnectionCharset.h"
#include "engine/convert/TargetWriter.h"
#include "engine/source/SourceReader.h"

#include <gtest/gtest.h>

namespace larchway {
namespace {

std::vector<std::string> Texts(const std::vector<mysqlpp::String>& values)
{
    std::vector<std::string> texts;
    // Built from data and length rather than from a C string, so a zero byte within a value would
    // not cut it short.
    for (const mysqlpp::String& value : values)
        texts.emplace_back(value.data(), value.length());
    return texts;
}

TEST(SplitPostIds, SplitsAtEveryCommaAndDropsEmptyPieces)
{
    // Pieces are neither trimmed nor checked for being numbers: ",3, 17 ," keeps the blanks around
    // 17. Repeated ids stay repeated, so removing them is left to the caller.
    struct Case
    {
        const char* text;
        std::vector<std::string> ids;
    } cases[] = {
        {",3,17,42,", {"3", "17", "42"}},
        {"3,,17", {"3", "17"}},
        {"42", {"42"}},
        {"", {}},
        {",,,", {}},
        {",3, 17 ,", {"3", " 17 "}},
        {",3,3,", {"3", "3"}},
        {"中文,\xEF\xBF\xBD", {"中文", "\xEF\xBF\xBD"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texts(SplitPostIds(c.text)), c.ids) << "text: \"" << c.text << "\"";
}

TEST(SplitPostIds, PiecesAreStringTypedSoTheyAreQuoted)
{
    const std::vector<mysqlpp::String> ids = SplitPostIds(",7,");
    ASSERT_EQ(ids.size(), 1u);
    // In MySQL++ the type of a String decides whether a query puts quotes around it. A piece typed
    // as a number would be inserted bare, whatever text it holds.
    EXPECT_TRUE(ids[0].type().quote_q());
    EXPECT_FALSE(ids[0].is_null());
}

TEST(Utf8ToAnsi, KeepsValidTextAndReplacesMalformedSequences)
{
    // U+FFFD, the replacement character, in UTF-8.
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case
    {
        std::string input;
        std::string output;
    } cases[] = {
        {",1,2,", ",1,2,"},
        {"标签😀", "标签😀"},
        {"a\xFF"
         "b",
         "a" + replacement + "b"},
        {"\xC3", replacement}, // truncated two-byte sequence
        {"\xE4\xB8"
         ",1",
         replacement + ",1"},                                      // truncated three-byte sequence
        {"\xC0\xAF", replacement + replacement},                   // overlong '/'
        {"\xED\xA0\x80", replacement + replacement + replacement}, // surrogate half
        {"\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},
        {std::string("12\0"
                     "34",
                     5),
         "12"}, // ends at NUL like the C string
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToAnsi(c.input), c.output);
}

TEST(TablePrefix, AcceptsOnlyPlainIdentifierCharacters)
{
    // An empty prefix is valid: the tables then have their plain names.
    for (const char* good : {"", "typecho_", "emlog_", "Blog2$", "_"})
        EXPECT_TRUE(IsValidTablePrefix(good)) << good;
    // Letters outside ASCII are refused too, and so is a line break at the very end, which a
    // pattern's end mark can overlook.
    for (const char* bad : {"a b", "x;drop table y;", "a`b", "a'b", "a.b", "前缀_", "a-b", "a\n"})
        EXPECT_FALSE(IsValidTablePrefix(bad)) << bad;
}

TEST(ConnectionCharset, Utf8MeansTheCompleteUtf8)
{
    // MySQL's own utf8 holds at most three bytes a character, so an emoji would not fit; the name
    // is therefore mapped in any letter case. utf8mb3 asks for the short form by name and is kept.
    EXPECT_EQ(ConnectionCharset("UTF8"), "utf8mb4");
    EXPECT_EQ(ConnectionCharset("utf8"), "utf8mb4");
    EXPECT_EQ(ConnectionCharset("Utf8"), "utf8mb4");
    EXPECT_EQ(ConnectionCharset("utf8mb3"), "utf8mb3");
    EXPECT_EQ(ConnectionCharset("latin1"), "latin1");
    EXPECT_EQ(ConnectionCharset(""), "");
}

TEST(CheckedCommentCount, WritesOnlyDecimalNumbers)
{
    // The whole text must be a decimal number that fits, or the count is 0: "1) or (1=1" does not
    // give its leading 1, and the last value overflows. A post without an entry also has 0.
    const CommentCountMap counts = {{"1", "12"}, {"2", "0"},  {"3", "1) or (1=1"},
                                    {"4", ""},   {"5", "-3"}, {"6", "99999999999999999999999"}};
    EXPECT_EQ(CheckedCommentCount(counts, "1"), 12u);
    EXPECT_EQ(CheckedCommentCount(counts, "2"), 0u);
    EXPECT_EQ(CheckedCommentCount(counts, "3"), 0u);
    EXPECT_EQ(CheckedCommentCount(counts, "4"), 0u);
    EXPECT_EQ(CheckedCommentCount(counts, "5"), 0u);
    EXPECT_EQ(CheckedCommentCount(counts, "6"), 0u);
    EXPECT_EQ(CheckedCommentCount(counts, "missing"), 0u);
}

TEST(LeadingInteger, ReadsLikeTheMaximumOfAColumn)
{
    EXPECT_EQ(LeadingInteger("5"), 5);
    // Blanks before the number and text after it are ignored here, unlike in CheckedCommentCount,
    // which would turn the same text into 0.
    EXPECT_EQ(LeadingInteger("  -7x"), -7);
    EXPECT_EQ(LeadingInteger("NULL"), 0);
    EXPECT_EQ(LeadingInteger(""), 0);
    // The largest unsigned 32-bit id must come through whole, so the result needs 64 bits.
    EXPECT_EQ(LeadingInteger("4294967295"), 4294967295LL);
}

TEST(FormatText, FillsEachPlaceholderInOrder)
{
    EXPECT_EQ(FormatText("插入表%smetas出错，错误%s\n", {"typecho_", "Duplicate"}),
              "插入表typecho_metas出错，错误Duplicate\n");
    // A placeholder without a value becomes empty instead of staying in the text. A percent sign
    // that is not followed by s is kept, as in "100%".
    EXPECT_EQ(FormatText("a%sb%sc", {"1"}), "a1bc");
    EXPECT_EQ(FormatText("100%", {}), "100%");
}

} // namespace
} // namespace larchway
