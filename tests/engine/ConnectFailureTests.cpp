// A connection that fails says in words what happened, the server's text below. (A listener
// that never answers is in the command line's tests: it takes the connect timeout.)
#include "RunFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace larchway::test {
namespace {

class ConnectFailure : public RunFixture
{
};

TEST_F(ConnectFailure, RefusedAndNoSuchHostAreSaidInWords)
{
    const struct
    {
        const char* name;
        std::string host;
        int port;
        std::string firstLines; ///< the side, host and port, then the words
    } cases[] = {
        // Below 1024, where no test server listens.
        {"refused", "127.0.0.1", 1,
         "无法连接Emlog数据库（127.0.0.1，端口1）：\n连接被拒绝：127.0.0."
         "1的端口1上没有数据库服务器在"
         "监听。"},
        {"no such host", "no-such-host.invalid", 3306,
         "无法连接Emlog数据库（no-such-host.invalid，端口3306）：\n找不到主机no-such-host."
         "invalid："},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page_.ClearRecords();
        page_.source = source_->Settings("emlog_");
        page_.source.host = c.host;
        page_.source.port = c.port;

        const RunOutcome outcome = Run();

        EXPECT_EQ(outcome.ending, RunEnding::SourceRefused);
        ASSERT_EQ(page_.messages.size(), 1u);
        const std::string& text = page_.messages[0].text;
        EXPECT_THAT(text, StartsWith(c.firstLines)) << text;
        // The library's own text follows on a line of its own.
        const std::size_t words = text.find('\n');
        EXPECT_NE(text.find('\n', words + 1), std::string::npos) << text;
    }
}

TEST_F(ConnectFailure, AWrongPasswordGetsNoWordsOfItsOwn)
{
    page_.source.password = "wrong";
    const RunOutcome outcome = Run();
    EXPECT_EQ(outcome.ending, RunEnding::SourceRefused);
    ASSERT_EQ(page_.messages.size(), 1u);
    EXPECT_THAT(page_.messages[0].text, HasSubstr("）：\nAccess denied")) << page_.messages[0].text;
}

} // namespace
} // namespace larchway::test
