// What a fallible step's result says: a value or why it failed, never one mistaken for the
// other, and a value handed back without a copy.
#include "engine/base/Outcome.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace larchway {
namespace {

Outcome<std::string> Text(bool fails, const std::string& text)
{
    if (fails)
        return Fail(text);
    return text;
}

TEST(Outcome, AFailureIsAFailureWhateverItsTextAndAValueIsAValue)
{
    struct Case
    {
        const char* name;
        Outcome<std::string> outcome;
        bool ok;
        std::string text;
    } cases[] = {
        // An empty text once meant success: as a failure it stays one.
        {"failure without text", Text(true, ""), false, ""},
        {"failure", Text(true, "无法连接"), false, "无法连接"},
        // A value that reads like an error is still the value.
        {"value that reads like an error", Text(false, "无法连接"), true, "无法连接"},
        {"empty value", Text(false, ""), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.outcome.Ok(), c.ok);
        EXPECT_EQ(static_cast<bool>(c.outcome), c.ok);
        EXPECT_EQ(c.ok ? c.outcome.Value() : c.outcome.Error(), c.text);
    }

    const Outcome<> done;
    EXPECT_TRUE(done);
    const Outcome<> failed = Fail(std::string());
    EXPECT_FALSE(failed);
}

/// Counts its copies, so that a value handed back through an Outcome shows whether it was
/// copied: a snapshot of a whole blog must not be.
struct Counted
{
    Counted() = default;
    Counted(const Counted& other) : rows(other.rows) { ++copies; }
    Counted(Counted&&) = default;
    Counted& operator=(const Counted&) = delete;
    Counted& operator=(Counted&&) = default;
    ~Counted() = default;

    static int copies;
    std::vector<int> rows;
};
int Counted::copies = 0;

Outcome<Counted> Rows(bool fails)
{
    Counted rows;
    rows.rows = {1, 2, 3};
    if (fails)
        return Fail("读取失败");
    return rows;
}

TEST(Outcome, AValueIsMovedInAndOutNotCopied)
{
    Counted::copies = 0;
    Outcome<Counted> read = Rows(false);
    ASSERT_TRUE(read);
    const Counted taken = std::move(read).Value();
    EXPECT_EQ(taken.rows, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Counted::copies, 0);

    const Outcome<Counted> failed = Rows(true);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.Error(), "读取失败");

    // A value that cannot be copied at all goes through as well.
    Outcome<std::unique_ptr<int>> owned = std::make_unique<int>(7);
    ASSERT_TRUE(owned);
    EXPECT_EQ(*owned.Value(), 7);
}

} // namespace
} // namespace larchway
