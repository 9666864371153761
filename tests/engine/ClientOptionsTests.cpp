// Whole runs whose sides reach the server through the client library's own options: an option
// file that fills in what the settings leave out, a socket, TLS with a checked certificate.
#include "RunFixture.h"
#include "engine/run/UndoRun.h"
#include "engine/verify/Verify.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace larchway::test {
namespace {

class ClientOptions : public RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateSource(SourceGeneration::Current);
        CreateTarget();
        source_->Execute("INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) "
                         "VALUES (1, 't', 1, '', '', 'p')");
        folder_ = MakeTemporaryFolder("larchway-client-options");
    }
    void TearDown() override
    {
        if (!folder_.empty())
            RemoveFolder(folder_);
        RunFixture::TearDown();
    }

    bool Converted() { return target_->Scalar("SELECT count(*) FROM typecho_contents") == "1"; }

    std::string folder_;
};

TEST_F(ClientOptions, OptionFileFillsInWhatTheSettingsLeaveOut)
{
    const std::string file = folder_ + "/client.cnf";
    std::ofstream(file) << "[client]\nhost=127.0.0.1\nport=" << page_.source.port
                        << "\nuser=" << page_.source.user << "\npassword=\""
                        << page_.source.password << "\"\n";
    for (ConnectionSettings* side : {&page_.source, &page_.target}) {
        side->host.clear();
        side->port = 0;
        side->user.clear();
        side->passwordGiven = false;
        side->defaultsFile = file;
    }
    const RunOutcome outcome = Run();
    EXPECT_EQ(outcome.ending, RunEnding::Completed) << page_.messages.front().text;
    EXPECT_TRUE(Converted());
}

TEST_F(ClientOptions, SocketAndTlsReachTheServer)
{
    const std::string socket = Environment("LARCHWAY_TEST_DB_SOCKET");
    const std::string authority = Environment("LARCHWAY_TEST_DB_SSL_CA");
    if (authority.empty())
        GTEST_SKIP() << "the private server offers no TLS (openssl missing)";
    page_.source.socket = socket;
    page_.source.tlsCa = authority;
    page_.target.tls = true; // the system does not trust the throw-away authority

    RunOutcome outcome = Run();
    EXPECT_EQ(outcome.ending, RunEnding::TargetRefused);
    ASSERT_FALSE(page_.messages.empty());
    EXPECT_THAT(page_.messages.front().text, HasSubstr("certificate"))
        << page_.messages.front().text;

    page_.messages.clear();
    page_.target.tlsCa = authority;
    outcome = Run();
    EXPECT_EQ(outcome.ending, RunEnding::Completed) << page_.messages.front().text;
    EXPECT_TRUE(Converted());
}

// The client library reads the option file last, so a default-character-set there would
// change the encoding under the run; the connection is refused by the run itself, not the
// server, and ends each road as a client library error does.
TEST_F(ClientOptions, AnOptionFileThatChangesTheCharsetEndsRunCheckAndUndo)
{
    const std::string file = folder_ + "/latin1.cnf";
    std::ofstream(file) << "[client]\ndefault-character-set=latin1\n";
    const Rows before = TargetState();
    for (ConnectionSettings* side : {&page_.source, &page_.target}) {
        SCOPED_TRACE(side == &page_.source ? "source" : "target");
        page_.source.defaultsFile.clear();
        page_.target.defaultsFile.clear();
        side->defaultsFile = file;
        const std::string text = "选项文件" + file +
                                 "中的 default-character-set 把连接字符集改成了latin1，而这一边的"
                                 "设置是";
        page_.ClearRecords();

        const RunOutcome outcome = Run();
        EXPECT_EQ(outcome.ending, RunEnding::Exception);
        ASSERT_FALSE(page_.messages.empty());
        EXPECT_THAT(page_.messages.front().text, StartsWith(text)) << page_.messages.front().text;
        EXPECT_EQ(TargetState(), before);

        const VerifyReport report = VerifyMove(page_);
        EXPECT_EQ(report.ending, VerifyEnding::Exception);
        EXPECT_THAT(report.error, StartsWith(text)) << report.error;
    }
    const Outcome<std::string> undo = UndoLastRun(page_.target);
    ASSERT_FALSE(undo);
    EXPECT_THAT(undo.Error(), StartsWith("撤销上次转换出错，目标数据库没有改变：\n" +
                                         std::string("选项文件") + file))
        << undo.Error();
}

} // namespace
} // namespace larchway::test
