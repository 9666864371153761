// The rules that make the written rows mean what the source's rows meant: escaping, slugs
// made from names, post texts of the two generations, the category tree, the slug clash.
#include "engine/base/HtmlEscape.h"
#include "engine/base/PostText.h"
#include "engine/base/SlugName.h"
#include "engine/convert/CategoryTree.h"
#include "engine/insert/SlugClash.h"

#include <gtest/gtest.h>

namespace larchway {
namespace {

TEST(EscapeHtml, EscapesTheFiveCharactersLikeTheTargetsEditor)
{
    // Each ampersand in the result starts one entity. The input's & must be replaced before the
    // other characters or in the same pass, or the &lt; written for < would itself turn into
    // &amp;lt;.
    EXPECT_EQ(EscapeHtml(R"(<b>Tom & "Jerry"</b> it's)"),
              "&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt; it&#039;s");
    // An entity already in the text is text: it is escaped again, as the source showed it.
    EXPECT_EQ(EscapeHtml("&amp; 中文 🔥"), "&amp;amp; 中文 🔥");
    EXPECT_EQ(EscapeHtml(""), "");
}

// Names and settings go in as the target's own forms store them: as typed, unless the text
// holds what those forms refuse, which then reads the same but is no markup.
TEST(FormSafeText, KeepsWhatTheTargetsFormsTakeAndMakesTheRestSafe)
{
    // Refused characters become their fullwidth forms, while the apostrophe and a lone ampersand
    // stay. An ampersand changes only where it begins something shaped like a reference: "R&D;"
    // does, but "R&D" has no semicolon and "100% & more;" has a space after the ampersand. Tab,
    // newline and \x19 each become one space, even at the end, yet \x1f is kept.
    const struct
    {
        const char* text;
        const char* stored;
    } cases[] = {
        {"C++", "C++"},
        {"生活 随笔", "生活 随笔"},
        {"R&D", "R&D"},
        {"it's", "it's"},
        {"100% & more;", "100% & more;"},
        {"a<b", "a＜b"},
        {"<script>x</script>", "＜script＞x＜/script＞"},
        {"say \"hi\"", "say ＂hi＂"},
        {"C (lang)", "C （lang）"},
        {"a\\b", "a＼b"},
        {"tab\there\nand\x19", "tab here and "},
        {"\x1f kept", "\x1f kept"},
        // A character reference would be read as the character it names.
        {"&lt;b&gt;", "＆lt;b＆gt;"},
        {"&#60; &#x3c;", "＆#60; ＆#x3c;"},
        {"R&D;", "R＆D;"},
        {"&", "&"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormSafeText(c.text), c.stored) << c.text;
}

TEST(TargetTagName, IsFormSafeWithoutTheSpacesAtItsEnds)
{
    EXPECT_EQ(TargetTagName("  C++ "), "C++");
    // The tab and the newline go entirely, though FormSafeText alone would leave a space for each.
    EXPECT_EQ(TargetTagName("\ta<b\n"), "a＜b");
    // Inner spaces are not collapsed, unlike in SlugName.
    EXPECT_EQ(TargetTagName("two  words"), "two  words");
    // A name made of spaces alone comes out empty, so a caller has to expect that.
    EXPECT_EQ(TargetTagName("   "), "");
}

TEST(SlugName, KeepsRunsOfWordCharactersJoinedWithDashes)
{
    // A run of other characters becomes one dash, so "C/C++" gives "C-C" and its trailing pluses
    // leave nothing. Dashes and underscores that were typed count as word characters, which is why
    // "a--b" keeps both, but they are stripped from the ends: "-_x_-" gives "x". Emoji and circled
    // digits are no word characters, and an invalid UTF-8 byte separates words as a space does.
    // The result can be empty.
    const struct
    {
        std::string name;
        std::string slug;
    } cases[] = {
        {"C/C++", "C-C"},
        {"C#", "C"},
        {"Hello World", "Hello-World"},
        {"  spaced  out  ", "spaced-out"},
        {"中文 标签", "中文-标签"},
        {"技术，笔记。", "技术-笔记"},
        {"《三体》读后感", "三体-读后感"},
        {"日本語・テスト", "日本語-テスト"},
        {"Ünïcödé café", "Ünïcödé-café"},
        {"火 🔥", "火"},
        {"ta'g\\", "ta-g"},
        {"a--b", "a--b"},
        {"-_x_-", "x"},
        {"a_b-c", "a_b-c"},
        {"100%纯", "100-纯"},
        {"!!!", ""},
        {"🔥🎉", ""},
        {"①②", ""},
        {"", ""},
        {"bad \xFF byte", "bad-byte"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlugName(c.name), c.slug) << c.name;
}

TEST(SlugName, CutsAt128BytesWithoutSplittingACharacter)
{
    // Fifty characters of three bytes make 150 bytes. The 43rd would end at byte 129, so the cut
    // falls after the 42nd.
    std::string chinese;
    for (int i = 0; i < 50; ++i)
        chinese += "长";
    EXPECT_EQ(SlugName(chinese), chinese.substr(0, 42 * 3)); // 126 bytes
    // One byte of room is left for a character of three, so it is dropped whole and the slug ends
    // one byte short of the limit.
    EXPECT_EQ(SlugName(std::string(127, 'a') + "中"), std::string(127, 'a'));
    EXPECT_EQ(SlugName(std::string(200, 'a')), std::string(128, 'a'));
}

TEST(UniqueSlugs, NumbersTakenSlugsWithoutRegardToAsciiCase)
{
    // The object remembers what it has handed out, so the order of the claims below decides the
    // results.
    UniqueSlugs slugs;
    EXPECT_EQ(slugs.Claim("C-C"), "C-C");
    // The claim meets "C-C" but keeps its own letter case when it gets a number.
    EXPECT_EQ(slugs.Claim("c-c"), "c-c-1");
    EXPECT_EQ(slugs.Claim("C-C-2"), "C-C-2");
    // Number 1 is taken by "c-c-1" and number 2 by the slug claimed as such just before, so the
    // search goes on to 3.
    EXPECT_EQ(slugs.Claim("C-C"), "C-C-3");
    EXPECT_EQ(slugs.Claim("中文"), "中文");
    EXPECT_EQ(slugs.Claim("中文"), "中文-1");
    // Numbered slugs count as taken too, not just the texts that were asked for.
    EXPECT_TRUE(slugs.Taken("c-C-3"));
    EXPECT_FALSE(slugs.Taken("C-C-4"));
}

TEST(TargetPostText, MarksMarkdownAndReplacesTheClassicReadMoreMark)
{
    EXPECT_EQ(TargetPostText("# Title\n\n- item", TextGeneration::Current),
              "<!--markdown--># Title\n\n- item");
    // In Current text [break] is ordinary text and stays; only the Classic generation uses it as a
    // mark.
    EXPECT_EQ(TargetPostText("a [break] b", TextGeneration::Current), "<!--markdown-->a [break] b");
    // Every mark is replaced, not just the first, and Classic text gets no Markdown prefix.
    EXPECT_EQ(TargetPostText("<p>intro</p>[break]<p>rest</p>[break]", TextGeneration::Classic),
              "<p>intro</p><!--more--><p>rest</p><!--more-->");
    // The mark has to match exactly, letter case included.
    EXPECT_EQ(TargetPostText("[brea k] [Break]", TextGeneration::Classic), "[brea k] [Break]");
    EXPECT_EQ(TargetPostText("", TextGeneration::Classic), "");
}

TEST(TargetPostText, JoinsClassicLinesOutsideElementsThatKeepTheirBreaks)
{
    // A CR LF pair counts as one break and gives one space. Inside pre, script, style and textarea
    // the breaks stay, but the one right after the closing tag is joined again. Tag names match in
    // either letter case and only as a whole, so "preview" is not taken for "pre". An element that
    // is never closed keeps its breaks to the end of the text.
    const struct
    {
        const char* html;
        const char* stored;
    } cases[] = {
        {"<p>one line\ncontinued</p>\r\n<p>two</p>", "<p>one line continued</p> <p>two</p>"},
        {"<ul>\n<li>a</li>\n</ul>", "<ul> <li>a</li> </ul>"},
        {"<p>x</p>\n<pre class=\"code\">int a;\n\nint b;\n</pre>\n<p>y</p>",
         "<p>x</p> <pre class=\"code\">int a;\n\nint b;\n</pre> <p>y</p>"},
        {"<PRE>a\nb</PRE>\nc", "<PRE>a\nb</PRE> c"},
        {"<script>// note\nrun();</script>\n<style>\np {}\n</style>",
         "<script>// note\nrun();</script> <style>\np {}\n</style>"},
        {"<textarea>a\nb</textarea>", "<textarea>a\nb</textarea>"},
        {"<preview>a\nb</preview>", "<preview>a b</preview>"},
        {"a\n<pre>never closed\nstays</p>", "a <pre>never closed\nstays</p>"},
        {"text [break]\nmore", "text <!--more--> more"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TargetPostText(c.html, TextGeneration::Classic), c.stored) << c.html;
    // Markdown needs its line breaks.
    EXPECT_EQ(TargetPostText("a\nb", TextGeneration::Current), "<!--markdown-->a\nb");
}

TEST(KeptParents, KeepsKnownParentsAndBreaksCycles)
{
    // "0" stands for no parent. An unknown parent (99), the category itself (4) and an empty
    // parent (7) all fall back to it. In the loop of 5 and 6 only one link is cut: 5 stays under
    // 6, and 6 moves to the top.
    const ParentMap kept = KeptParents({{"1", "0"},
                                        {"2", "1"},
                                        {"3", "99"},
                                        {"4", "4"},
                                        {"5", "6"},
                                        {"6", "5"},
                                        {"7", ""},
                                        {"8", "2"}});
    EXPECT_EQ(kept, (ParentMap{{"1", "0"},
                               {"2", "1"},
                               {"3", "0"},
                               {"4", "0"},
                               {"5", "6"},
                               {"6", "0"},
                               {"7", "0"},
                               {"8", "2"}}));
}

TEST(IsSlugClash, NamesOnlyADuplicateOfTheSlugKey)
{
    // Error number and key name must both fit. The key may come with its table's name in front or
    // without it.
    EXPECT_TRUE(IsSlugClash(1062, "Duplicate entry 'same' for key 'slug'"));
    EXPECT_TRUE(IsSlugClash(1062, "Duplicate entry 'same' for key 'typecho_contents.slug'"));
    // Same error number, but another key: a new slug would not help here.
    EXPECT_FALSE(IsSlugClash(1062, "Duplicate entry '3' for key 'PRIMARY'"));
    // The slug is named, but as a column that is too long, not as a duplicate.
    EXPECT_FALSE(IsSlugClash(1406, "Data too long for column 'slug' at row 1"));
}

} // namespace
} // namespace larchway
