// A connection that fails says in words what happened, the server's text below. (A listener
// that never answers is in the command line's tests: it takes the connect timeout.)
#include "RunFixture.h"
#include "engine/connect/ServerConnection.h"

#include <atomic>
#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mysql++/mysql++.h>
#include <thread>
#include <unistd.h>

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

// A connect tried again after such a refusal keeps every option of the first try: the client
// library applies them once per try, so the character set (like the timeouts, the option file
// and TLS) is set again before each.
TEST_F(ConnectFailure, AConnectThatWaitedForASlotKeepsItsOptions)
{
    LARCHWAY_REQUIRE_TEST_SERVER();
    CreateSource(SourceGeneration::Current);
    const std::string user = UseAccountWithConnections(1);
    mysqlpp::Connection holder(false);
    ASSERT_TRUE(holder.connect(source_->Name().c_str(), page_.source.host.c_str(), user.c_str(),
                               "pw", static_cast<unsigned int>(page_.source.port)))
        << holder.error();
    std::thread releaser([&] {
        mysqlpp::Connection::thread_start();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.disconnect();
        mysqlpp::Connection::thread_end();
    });
    ConnectionSettings settings = page_.source;
    settings.charset = "latin1";
    mysqlpp::Connection connection(false);
    const auto connected = ConnectToServer(connection, settings, "Emlog", ConnectionTimeouts());
    releaser.join();

    ASSERT_TRUE(connected) << connected.Error().message;
    const mysqlpp::StoreQueryResult charset =
        connection.query("SELECT @@character_set_client").store();
    ASSERT_TRUE(charset) << connection.error();
    EXPECT_EQ(std::string(charset[0][0].c_str()), "latin1");
}

// An account allowed few connections: the server frees the slot of a connection just closed
// (the run's own source connection, say) a moment after the close, and a connect in that
// moment is refused with "too many connections". The run waits a little for the slot instead
// of ending; a slot that stays taken still ends it, with the server's text.
TEST_F(ConnectFailure, AnAccountsConnectionSlotFreedMomentsLaterIsWaitedFor)
{
    LARCHWAY_REQUIRE_TEST_SERVER();
    CreateSource(SourceGeneration::Current);
    CreateTarget();
    source_->Execute(kTwoPosts);
    const std::string user = UseAccountWithConnections(1);
    const struct
    {
        const char* name;
        int heldMilliseconds; ///< how long another client holds the account's one slot
        RunEnding ending;
    } cases[] = {
        {"freed after half a second", 500, RunEnding::Completed},
        {"held throughout", 60000, RunEnding::SourceRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page_.ClearRecords();
        mysqlpp::Connection holder(false);
        ASSERT_TRUE(holder.connect(source_->Name().c_str(), page_.source.host.c_str(), user.c_str(),
                                   "pw", static_cast<unsigned int>(page_.source.port)))
            << holder.error();
        std::atomic<bool> runEnded{false};
        std::thread releaser([&] {
            mysqlpp::Connection::thread_start();
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(c.heldMilliseconds);
            while (!runEnded && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            holder.disconnect();
            mysqlpp::Connection::thread_end();
        });
        const RunOutcome outcome = Run(WriteMode::Batched);
        runEnded = true;
        releaser.join();

        EXPECT_EQ(outcome.ending, c.ending)
            << (page_.messages.empty() ? "" : page_.messages[0].text);
        if (c.ending == RunEnding::SourceRefused) {
            ASSERT_EQ(page_.messages.size(), 1u);
            EXPECT_THAT(page_.messages[0].text, HasSubstr("max_user_connections"));
        }
    }
}

} // namespace
} // namespace larchway::test
