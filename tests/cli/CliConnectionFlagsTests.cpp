// The connection flags as MariaDB users know them, on the real larchway-cli against the
// private MariaDB: option files, the password prompt on a pseudo-terminal, the socket, TLS.
#include "ProcessRunner.h"
#include "RunFixture.h"

#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace larchway::test {
namespace {

/// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment
{
public:
    // The name is kept as a pointer, not copied, so it must outlive this object; a string literal
    // does. A null value removes the variable for the scope instead of setting it.
    ScopedEnvironment(const char* name, const char* value) : name_(name)
    {
        // The old value is copied into old_ before the change below, because setenv or unsetenv
        // may invalidate the pointer that getenv returned.
        const char* old = std::getenv(name);
        // Tells an unset variable from one set to an empty string: old_ is empty in both cases,
        // but the destructor must unset the first and set the second.
        hadValue_ = old != nullptr;
        old_ = old ? old : "";
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (hadValue_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    bool hadValue_ = false;
    std::string old_;
};

// Each test gets its own source with one post, an empty folder for option files and no password
// variables, so a run has only the credentials that the test itself hands over.
class CliConnectionFlags : public RunFixture
{
protected:
    void SetUp() override
    {
        // The skip returns before any database is made. GoogleTest still calls TearDown after a
        // skipped SetUp, so TearDown has to cope with members that were never filled.
        if (CliProgram().empty())
            GTEST_SKIP() << "LARCHWAY_CLI not set";
        RunFixture::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function only. Without
        // this check the lines below would go on with a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateSource(SourceGeneration::Classic);
        CreateTarget();
        // Exactly one post goes in, which is the count that Converted() looks for on the other
        // side.
        source_->Execute("INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) "
                         "VALUES (1, '文章', 1, '正文', '', 'p')");
        folder_ = MakeTemporaryFolder("larchway-flags");
        ::unsetenv("LARCHWAY_SOURCE_PASSWORD");
        ::unsetenv("LARCHWAY_TARGET_PASSWORD");
    }
    void TearDown() override
    {
        ::unsetenv("LARCHWAY_SOURCE_PASSWORD");
        ::unsetenv("LARCHWAY_TARGET_PASSWORD");
        // The folder is still empty when SetUp ended early; then there is nothing to remove.
        if (!folder_.empty())
            RemoveFolder(folder_);
        RunFixture::TearDown();
    }

    /// The databases and the log; how to reach the server is up to each test.
    std::vector<std::string> Flags(std::vector<std::string> extra = {})
    {
        // The program path comes first because the list is the whole argument vector for the
        // child. The flags in extra follow the common ones in the order given, which matters to
        // tests about precedence.
        std::vector<std::string> flags = {CliProgram(),    "--source-database",
                                          source_->Name(), "--target-database",
                                          target_->Name(), "--log",
                                          LogPath(),       "--yes"};
        flags.insert(flags.end(), extra.begin(), extra.end());
        return flags;
    }

    // Writes the lines under a [client] heading and returns the full path. Each line must bring
    // its own newline.
    std::string OptionFile(const std::string& name, const std::string& lines)
    {
        const std::string path = folder_ + "/" + name;
        WriteTextFile(path, "[client]\n" + lines);
        return path;
    }

    // Scalar's result is compared as text. A count of 0 means that nothing was converted; 2 would
    // mean a post written twice, and is false as well.
    bool Converted() { return target_->Scalar("SELECT count(*) FROM typecho_contents") == "1"; }

    std::string folder_;
};

TEST_F(CliConnectionFlags, OptionFileGivesPortAndPasswordAndTheCommandLineWins)
{
    const std::string password = page_.source.password;
    // The quotes around the password keep a # in it from starting a comment in the option file.
    const std::string file =
        OptionFile("blog.cnf", "host=127.0.0.1\nport=" + std::to_string(page_.source.port) +
                                   "\nuser=root\npassword=\"" + password + "\"\n");
    const Rows before = TargetState();

    // A flag wins over the file: nothing listens on port 1.
    const ProcessResult portFlag = RunProcess(Flags(
        {"--source-defaults-file", file, "--target-defaults-file", file, "--source-port", "1"}));
    // These tests expect status 3 when a connection fails or is turned down, and 2 when the flags
    // themselves are unusable.
    EXPECT_EQ(portFlag.status, 3) << portFlag.err;
    EXPECT_THAT(portFlag.err, HasSubstr("Can't connect")) << portFlag.err;

    // The environment's password wins over the file's.
    ::setenv("LARCHWAY_TARGET_PASSWORD", "not-the-password", 1);
    const ProcessResult passwordVariable =
        RunProcess(Flags({"--source-defaults-file", file, "--target-defaults-file", file}));
    ::unsetenv("LARCHWAY_TARGET_PASSWORD");
    EXPECT_EQ(passwordVariable.status, 3) << passwordVariable.err;
    // "YES" shows that a password was sent and rejected. With the file's password the login would
    // have worked, so the variable must have replaced it.
    EXPECT_THAT(passwordVariable.err, HasSubstr("Access denied for user 'root'@'127.0.0.1' (using "
                                                "password: YES)"))
        << passwordVariable.err;
    // Neither failed run may touch the target, and the run below needs it unchanged for its count
    // of one.
    EXPECT_EQ(TargetState(), before);

    // Port, user and password from the file alone.
    const ProcessResult fromFile =
        RunProcess(Flags({"--source-defaults-file", file, "--target-defaults-file=" + file}));
    // The two sides spell the flag differently, one with a space and one with "=", so success
    // covers both forms.
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_TRUE(Converted());
    for (const ProcessResult* run : {&portFlag, &passwordVariable, &fromFile}) {
        EXPECT_THAT(run->out, Not(HasSubstr(password)));
        EXPECT_THAT(run->err, Not(HasSubstr(password)));
        EXPECT_THAT(run->err, Not(HasSubstr("not-the-password")));
    }
    EXPECT_THAT(LogText(), Not(HasSubstr(password)));
}

TEST_F(CliConnectionFlags, HostPortAndUserReachBothSidesAndVerboseSaysWhere)
{
    const ConnectionSettings& server = page_.source;
    const std::string port = std::to_string(server.port);
    ::setenv("LARCHWAY_SOURCE_PASSWORD", server.password.c_str(), 1);
    ::setenv("LARCHWAY_TARGET_PASSWORD", server.password.c_str(), 1);
    const std::vector<std::string> both = {"-h", server.host, "-P", port, "-u", server.user};

    // A side's own flag wins over the value for both, though it comes first: nothing listens
    // on port 1.
    std::vector<std::string> ownPort = {"--target-port", "1"};
    // The arguments become "--target-port 1 -h ... -P port -u ...". A parser where the last flag
    // simply wins would take the real port and convert, and the status check would fail.
    ownPort.insert(ownPort.end(), both.begin(), both.end());
    const ProcessResult refused = RunProcess(Flags(ownPort));
    EXPECT_EQ(refused.status, 3) << refused.err;
    EXPECT_THAT(refused.err, HasSubstr("Can't connect")) << refused.err;
    EXPECT_FALSE(Converted());

    std::vector<std::string> verbose = {"-v"};
    verbose.insert(verbose.end(), both.begin(), both.end());
    const ProcessResult run = RunProcess(Flags(verbose));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Converted());
    const std::string where = server.user + "@" + server.host + ":" + port;
    // The text ends with a newline right after the variable's name, so the line says where the
    // password came from and nothing more.
    EXPECT_THAT(run.err, HasSubstr("源数据库（Emlog）：" + where + "，数据库 " + source_->Name() +
                                   "，表前缀 emlog_，字符集 UTF8，密码来自 "
                                   "LARCHWAY_SOURCE_PASSWORD\n"))
        << run.err;
    EXPECT_THAT(run.err, HasSubstr("目标数据库（Typecho）：" + where + "，数据库 " +
                                   target_->Name() + "，表前缀 typecho_"))
        << run.err;
    // Every string contains the empty string, so with an empty password the check inside would
    // fail on correct output.
    if (!server.password.empty()) {
        EXPECT_THAT(run.err, Not(HasSubstr(server.password)));
    }
}

TEST_F(CliConnectionFlags, NoOptionFileIsReadWithoutTheFlag)
{
    // A ~/.my.cnf that would let the run in; without --*-defaults-file it must not count.
    OptionFile(".my.cnf", "password=\"" + page_.source.password + "\"\n");
    // The child inherits HOME, so ~/.my.cnf means the file just written. The old HOME comes back
    // when the test body ends, before TearDown.
    const ScopedEnvironment home("HOME", folder_.c_str());
    const std::string port = std::to_string(page_.source.port);
    const ProcessResult result = RunProcess(Flags({"--source-port", port, "--target-port", port}));
    EXPECT_EQ(result.status, 3) << result.err;
    // "NO" means that no password was sent at all; had the file been read, the login would have
    // carried one.
    EXPECT_THAT(result.err, HasSubstr("(using password: NO)")) << result.err;
    EXPECT_FALSE(Converted());
}

TEST_F(CliConnectionFlags, OptionFileCharsetThatDiffersEndsTheRunEarly)
{
    const std::string file =
        OptionFile("latin1.cnf", "host=127.0.0.1\nport=" + std::to_string(page_.source.port) +
                                     "\nuser=root\npassword=\"" + page_.source.password +
                                     "\"\ndefault-character-set=latin1\n");
    const Rows before = TargetState();
    const ProcessResult result = RunProcess(Flags({"--source-defaults-file", file}));
    EXPECT_EQ(result.status, 3) << result.err;
    // Status 3 could also come from a failed login, so the message is what proves that the
    // character set stopped the run.
    EXPECT_THAT(result.err, HasSubstr("选项文件" + file +
                                      "中的 default-character-set 把连接字符集改成了"
                                      "latin1，而这一边的设置是utf8mb4"))
        << result.err;
    EXPECT_EQ(TargetState(), before);
}

TEST_F(CliConnectionFlags, SocketConnectsWithoutTcp)
{
    const std::string socket = Environment("LARCHWAY_TEST_DB_SOCKET");
    // A missing socket is a failure here, while the TLS test skips when its authority is not set.
    if (socket.empty())
        GTEST_FAIL() << "the private server names no socket in LARCHWAY_TEST_DB_SOCKET";
    ::setenv("LARCHWAY_SOURCE_PASSWORD", page_.source.password.c_str(), 1);
    ::setenv("LARCHWAY_TARGET_PASSWORD", page_.target.password.c_str(), 1);
    // Port 1 would refuse any TCP connection, so the run shows that the socket was used.
    const ProcessResult result =
        RunProcess(Flags({"--source-socket", socket, "--source-port", "1",
                          "--target-socket=" + socket, "--target-port", "1"}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(Converted());

    // An option file's host would take the socket's place unseen; the run ends instead.
    const std::string file =
        OptionFile("tcp.cnf", "host=127.0.0.1\nport=" + std::to_string(page_.source.port) + "\n");
    const ProcessResult fileHost =
        RunProcess(Flags({"--source-defaults-file", file, "--source-socket", socket}));
    // The post is already converted by the first run, so only the status and the message can show
    // that this one stopped.
    EXPECT_EQ(fileHost.status, 3) << fileHost.err;
    EXPECT_THAT(fileHost.err,
                HasSubstr("选项文件" + file + "中的 host 使连接没有通过套接字" + socket))
        << fileHost.err;

    // The folder exists but is a directory, so this tests the kind of file, not a missing path.
    const ProcessResult notSocket = RunProcess(Flags({"--source-socket", folder_}));
    EXPECT_EQ(notSocket.status, 2);
    EXPECT_THAT(notSocket.err,
                HasSubstr("选项 --source-socket 的“" + folder_ + "”不是 Unix 套接字"))
        << notSocket.err;
}

TEST_F(CliConnectionFlags, TlsIsUsedAndTheServerCertificateChecked)
{
    const std::string authority = Environment("LARCHWAY_TEST_DB_SSL_CA");
    if (authority.empty())
        GTEST_SKIP() << "the private server offers no TLS (openssl missing)";
    // A user that the server lets in over TLS only.
    const std::string user = "tls_" + std::to_string(::getpid());
    const std::string password = "tls-secret";
    // The one user serves both sides and therefore needs rights on both databases. Its name
    // carries the process id because users belong to the whole server, where test processes
    // running together would otherwise collide.
    source_->Execute("CREATE USER '{user}'@'127.0.0.1' IDENTIFIED BY '{password}' REQUIRE SSL;\n"
                     "GRANT ALL ON `{source}`.* TO '{user}'@'127.0.0.1';\n"
                     "GRANT ALL ON `{target}`.* TO '{user}'@'127.0.0.1'",
                     {{"user", user},
                      {"password", password},
                      {"source", source_->Name()},
                      {"target", target_->Name()}});
    ::setenv("LARCHWAY_SOURCE_PASSWORD", password.c_str(), 1);
    ::setenv("LARCHWAY_TARGET_PASSWORD", password.c_str(), 1);
    const std::string port = std::to_string(page_.source.port);
    const std::vector<std::string> server = {"--source-port", port, "--source-user", user,
                                             "--target-port", port, "--target-user", user};
    // Takes its list by value because it inserts the port and user flags in front before handing
    // everything to Flags().
    auto flags = [&](std::vector<std::string> tls) {
        tls.insert(tls.begin(), server.begin(), server.end());
        return Flags(tls);
    };

    const ProcessResult plain = RunProcess(flags({}));
    // The password is right, so the refusal comes from REQUIRE SSL. That makes the success further
    // down proof that TLS was used.
    EXPECT_EQ(plain.status, 3);
    EXPECT_THAT(plain.err, HasSubstr("Access denied")) << plain.err;

    // The throw-away authority is not one the system trusts.
    const ProcessResult untrusted = RunProcess(flags({"--source-ssl", "--target-ssl"}));
    EXPECT_EQ(untrusted.status, 3);
    EXPECT_THAT(untrusted.err, HasSubstr("certificate")) << untrusted.err;
    EXPECT_FALSE(Converted());

    const ProcessResult checked = RunProcess(
        flags({"--source-ssl-ca", authority, "--target-ssl", "--target-ssl-ca", authority}));
    // The source names only an authority and no --source-ssl, yet this user gets in over TLS only:
    // naming the authority is enough to turn TLS on.
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_TRUE(Converted());
    // Dropping the databases would leave the user behind. The checks above are EXPECTs, which do
    // not leave the body, so this line is reached after a failed one too.
    source_->Execute("DROP USER '{user}'@'127.0.0.1'", {{"user", user}});
}

TEST_F(CliConnectionFlags, PasswordPromptOnATerminalDoesNotEcho)
{
    const std::string password = page_.source.password;
    const std::string port = std::to_string(page_.source.port);
    std::vector<std::string> argv =
        Flags({"--source-port", port, "--target-port", port, "--source-ask-password",
               "--target-ask-password", "--yes"});

    int terminal = -1;
    const pid_t pid = StartOnTerminal(argv, terminal);
    ASSERT_GE(pid, 0);
    std::string screen;
    // Typing must wait for the prompt: characters sent while the terminal still echoes would show
    // up in screen and fail the last password check.
    ASSERT_TRUE(ReadTerminalUntil(terminal, screen, "源数据库（Emlog）的密码：")) << screen;
    // The extra byte is the newline that ends the entry, so a password of 6 characters must report
    // 7 bytes written.
    ASSERT_EQ(::write(terminal, (password + "\n").data(), password.size() + 1),
              static_cast<ssize_t>(password.size() + 1));
    ASSERT_TRUE(ReadTerminalUntil(terminal, screen, "目标数据库（Typecho）的密码：")) << screen;
    ASSERT_EQ(::write(terminal, (password + "\n").data(), password.size() + 1),
              static_cast<ssize_t>(password.size() + 1));
    const int status = FinishOnTerminal(pid, terminal, screen);

    // The exit status means something only if the child ended by itself and not by a signal.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << screen;
    EXPECT_THAT(screen, HasSubstr("转换完成")) << screen;
    EXPECT_THAT(screen, Not(HasSubstr(password))) << "the typed password was echoed";
    EXPECT_TRUE(Converted());
}

TEST_F(CliConnectionFlags, PasswordPromptWithoutATerminalIsRefused)
{
    // Standard input is /dev/null here.
    const ProcessResult result = RunProcess(Flags({"--target-ask-password"}));
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.err,
                HasSubstr("选项 --target-ask-password 要在终端上输入密码，但标准输入不是终端"))
        << result.err;
    EXPECT_THAT(result.err, Not(HasSubstr("进度"))) << "nothing may connect";
}

} // namespace
} // namespace larchway::test
