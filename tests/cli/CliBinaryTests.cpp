// A few runs of the real larchway-cli program against the private MariaDB, one of them on
// a pseudo-terminal where the confirmation is declined.
#include "RunFixture.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace larchway::test {
namespace {

struct ProcessResult
{
    int status = -1;
    std::string out;
    std::string err;
};

std::string Program()
{
    const char* program = std::getenv("LARCHWAY_CLI");
    return program ? program : "";
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

/// Runs the program with standard input from /dev/null and both outputs captured.
ProcessResult RunProgram(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {Program()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    int outPipe[2], errPipe[2];
    EXPECT_EQ(::pipe(outPipe), 0);
    EXPECT_EQ(::pipe(errPipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    ProcessResult result;
    // The outputs are small; stderr stays below the pipe's capacity while stdout is read.
    result.out = ReadAll(outPipe[0]);
    result.err = ReadAll(errPipe[0]);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class CliBinary : public RunFixture
{
protected:
    void SetUp() override
    {
        if (Program().empty()) {
            if (TestServer::Required())
                FAIL() << "LARCHWAY_CLI not set";
            GTEST_SKIP() << "LARCHWAY_CLI not set";
        }
        RunFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateSource(SourceGeneration::Classic);
        CreateTarget();
        source_->Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (1, '分类', 'c', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid) VALUES (1, '文章', 1, '正文', '', 'p', 1);
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES (1, 1, 0, 1, 'p', '评论')
)SQL");
        ::setenv("LARCHWAY_SOURCE_PASSWORD", page_.source.password.c_str(), 1);
        ::setenv("LARCHWAY_TARGET_PASSWORD", page_.target.password.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("LARCHWAY_SOURCE_PASSWORD");
        ::unsetenv("LARCHWAY_TARGET_PASSWORD");
        RunFixture::TearDown();
    }

    std::vector<std::string> Flags(std::vector<std::string> extra = {})
    {
        std::vector<std::string> flags = {"--source-port",
                                          std::to_string(page_.source.port),
                                          "--source-database",
                                          source_->Name(),
                                          "--target-port",
                                          std::to_string(page_.target.port),
                                          "--target-database",
                                          target_->Name(),
                                          "--log",
                                          LogPath()};
        flags.insert(flags.end(), extra.begin(), extra.end());
        return flags;
    }
};

TEST_F(CliBinary, CompleteConversion)
{
    const ProcessResult result = RunProgram(Flags());

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("转换完成。"), std::string::npos);
    EXPECT_NE(result.err.find("日志文件：" + LogPath() + "（0 行）\n"), std::string::npos);
    EXPECT_NE(result.out.find("typecho_contents"), std::string::npos);
    EXPECT_TRUE(FileExists(LogPath()));
    EXPECT_EQ(LogText(), "");
    EXPECT_EQ(target_->Scalar("SELECT concat(title, '/', text) FROM typecho_contents"),
              "文章/正文");
    EXPECT_EQ(target_->Scalar("SELECT text FROM typecho_comments"), "评论");
}

TEST_F(CliBinary, RefusedSourceAndRejectedPrefixEndEarly)
{
    const Rows before = TargetState();
    ::setenv("LARCHWAY_SOURCE_PASSWORD", "wrong", 1);
    const ProcessResult refused = RunProgram(Flags());
    EXPECT_EQ(refused.status, 3);
    EXPECT_NE(refused.err.find("Access denied"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("wrong"), std::string::npos) << "the password must not be shown";

    ::setenv("LARCHWAY_SOURCE_PASSWORD", page_.source.password.c_str(), 1);
    const ProcessResult prefix = RunProgram(Flags({"--source-prefix", "emlog_`x"}));
    EXPECT_EQ(prefix.status, 3);
    EXPECT_NE(prefix.err.find("Emlog的表前缀“emlog_`x”无效"), std::string::npos) << prefix.err;
    EXPECT_EQ(TargetState(), before);

    const ProcessResult usage = RunProgram({"--target-port", "99999"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("--target-port"), std::string::npos);
}

TEST_F(CliBinary, DryRunLeavesBothDatabasesUnchanged)
{
    const Rows targetBefore = TargetState();
    const Rows sourceBefore =
        source_->Query("CHECKSUM TABLE emlog_blog, emlog_comment, emlog_sort, emlog_tag");

    const ProcessResult result = RunProgram(Flags({"--dry-run"}));

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("试运行"), std::string::npos);
    EXPECT_EQ(TargetState(), targetBefore);
    EXPECT_EQ(source_->Query("CHECKSUM TABLE emlog_blog, emlog_comment, emlog_sort, emlog_tag"),
              sourceBefore);
}

TEST_F(CliBinary, DeclinedConfirmationOnATerminalWritesNothing)
{
    const Rows before = TargetState();
    std::vector<std::string> argv = {Program()};
    for (std::string& flag : Flags())
        argv.push_back(flag);
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    // Read what the program says until it asks, then answer no.
    std::string screen;
    char buffer[1024];
    for (int waited = 0; screen.find("[y/N]") == std::string::npos && waited < 100; ++waited) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 100) > 0) {
            const ssize_t got = ::read(terminal, buffer, sizeof buffer);
            if (got <= 0)
                break;
            screen.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ASSERT_NE(screen.find("继续吗？[y/N]"), std::string::npos) << screen;
    EXPECT_NE(screen.find(target_->Name()), std::string::npos);
    ASSERT_EQ(::write(terminal, "n\n", 2), 2);
    for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 5000) <= 0)
            break;
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got <= 0)
            break;
        screen.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(terminal);

    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << screen;
    EXPECT_NE(screen.find("已取消"), std::string::npos);
    EXPECT_EQ(TargetState(), before);
}

} // namespace
} // namespace larchway::test
