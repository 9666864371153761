// The platform layer: the log beside the executable (also in a folder with Chinese
// characters), the fallback for an installed program, the log file's own behaviour and
// opening a file with the desktop without a shell.
#include "RunFixture.h"
#include "engine/base/Platform.h"
#include "engine/model/ConversionLog.h"
#include "engine/model/LogLocation.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace larchway::test {
namespace {

namespace fs = std::filesystem;

struct ProbeResult
{
    int status = -1;
    std::string output;
};

ProbeResult RunProbe(const std::string& program, const std::string& environment = "")
{
    const std::string command = environment + " '" + program + "' 2>&1";
    ProbeResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, read);
    result.status = ::pclose(pipe);
    return result;
}

std::string ProbeProgram()
{
    const char* probe = std::getenv("LARCHWAY_LOG_LOCATION_PROBE");
    return probe ? probe : "";
}

class LogLocationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (ProbeProgram().empty())
            GTEST_SKIP() << "probe program not given";
        folder_ = MakeTemporaryFolder("larchway-location");
    }
    void TearDown() override
    {
        if (!folder_.empty()) {
            ::chmod(folder_.c_str(), 0700);
            for (const auto& entry : fs::recursive_directory_iterator(folder_))
                ::chmod(entry.path().c_str(), 0700);
            RemoveFolder(folder_);
        }
    }
    std::string CopyProbeTo(const std::string& folder)
    {
        fs::create_directories(folder);
        const std::string copy = folder + "/probe";
        fs::copy_file(ProbeProgram(), copy, fs::copy_options::overwrite_existing);
        return copy;
    }
    std::string folder_;
};

TEST_F(LogLocationTest, LogGoesBesideTheExecutableEvenInAChineseFolder)
{
    const std::string folder = folder_ + "/博客 迁移工具";
    const ProbeResult result = RunProbe(CopyProbeTo(folder));
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, folder + "/\n" + folder + "/log.txt\n");
    EXPECT_EQ(ReadFile(folder + "/log.txt"), "probe\n");
}

TEST_F(LogLocationTest, UnwritableProgramFolderSendsTheLogToTheStateFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";
    const std::string folder = folder_ + "/bin";
    const std::string program = CopyProbeTo(folder);
    ::chmod(folder.c_str(), 0555);
    const std::string state = folder_ + "/state";
    const ProbeResult result = RunProbe(program, "XDG_STATE_HOME='" + state + "'");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(ReadFile(state + "/larchway/log.txt"), "probe\n");
    EXPECT_FALSE(FileExists(folder + "/log.txt"));
}

TEST(LogPathFor, AnInstalledProgramUsesTheStateFolderEvenWhereItMayWrite)
{
    // As for a program installed under a prefix and run as root: its bin folder is writable.
    const std::string prefix = MakeTemporaryFolder("larchway-prefix");
    const std::string bin = prefix + "/bin/";
    fs::create_directories(bin);
    const char* oldState = std::getenv("XDG_STATE_HOME");
    const std::string savedState = oldState ? oldState : "";
    ::setenv("XDG_STATE_HOME", (prefix + "/state").c_str(), 1);

    EXPECT_EQ(LogPathFor(bin, bin), prefix + "/state/larchway/log.txt");
    // A program run from anywhere else keeps its log beside it.
    EXPECT_EQ(LogPathFor(bin, "/usr/bin/"), bin + "log.txt");

    if (oldState)
        ::setenv("XDG_STATE_HOME", savedState.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
    RemoveFolder(prefix);
}

TEST(ConversionLog, WritesLineBreaksInsideALineVisibly)
{
    EXPECT_EQ(OneLogLine("a\nb\r\nc\n"), "a\\nb\\r\\nc\n");
    EXPECT_EQ(OneLogLine("no end\nhere"), "no end\\nhere");
    EXPECT_EQ(OneLogLine("plain\n"), "plain\n");
}

TEST(UserStateFolder, DefaultsToLocalStateUnderHome)
{
    const std::string home = MakeTemporaryFolder("larchway-home");
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    const char* oldState = std::getenv("XDG_STATE_HOME");
    const std::string savedState = oldState ? oldState : "";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_STATE_HOME", "relative/is/ignored", 1);
    std::string reason;
    const std::string folder = platform::UserStateFolder(&reason);
    EXPECT_EQ(folder, home + "/.local/state/larchway/");
    struct stat info
    {
    };
    EXPECT_EQ(::stat(folder.c_str(), &info), 0) << reason;
    ::setenv("HOME", savedHome.c_str(), 1);
    if (oldState)
        ::setenv("XDG_STATE_HOME", savedState.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
    RemoveFolder(home);
}

TEST(ConversionLog, TruncatesWritesLineByLineAndCloses)
{
    const std::string folder = MakeTemporaryFolder("larchway-log");
    const std::string path = folder + "/log.txt";
    {
        std::FILE* old = std::fopen(path.c_str(), "w");
        std::fputs("a line of an earlier run\n", old);
        std::fclose(old);
    }
    ConversionLog log;
    std::string reason;
    ASSERT_TRUE(log.Open(path, &reason)) << reason;
    EXPECT_EQ(ReadFile(path), "");
    log.Write("插入表typecho_metas出错，错误x\n");
    // Unbuffered: the line is in the file before the log is closed.
    EXPECT_EQ(ReadFile(path), "插入表typecho_metas出错，错误x\n");
    log.Write("second\n");
    EXPECT_EQ(log.LinesWritten(), 2u);
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    log.Write("after close\n");
    EXPECT_EQ(ReadFile(path), "插入表typecho_metas出错，错误x\nsecond\n");
    RemoveFolder(folder);
}

TEST(ConversionLog, ReportsWhyItCannotBeCreated)
{
    ConversionLog log;
    std::string reason;
    EXPECT_FALSE(log.Open("/nonexistent-folder-of-larchway/log.txt", &reason));
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_FALSE(log.IsOpen());
}

TEST(OpenWithDesktop, PassesThePathAsOneArgumentWithoutAShell)
{
    const std::string folder = MakeTemporaryFolder("larchway-open");
    const std::string record = folder + "/arguments";
    // A stand-in for xdg-open that records its arguments, one per line.
    const std::string fake = folder + "/xdg-open";
    {
        std::FILE* script = std::fopen(fake.c_str(), "w");
        std::fprintf(script,
                     "#!/bin/sh\nfor a in \"$@\"; do printf '%%s\\n' \"$a\"; done > '%s.tmp'\n"
                     "mv '%s.tmp' '%s'\n",
                     record.c_str(), record.c_str(), record.c_str());
        std::fclose(script);
        ::chmod(fake.c_str(), 0755);
    }
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", (folder + ":" + savedPath).c_str(), 1);

    const std::string tricky = folder + "/日志 $(touch pwned) ; 'x'.txt";
    platform::OpenWithDesktop(tricky);
    ::setenv("PATH", savedPath.c_str(), 1);

    // The viewer runs on its own; wait for its record to appear.
    for (int i = 0; i < 500 && !FileExists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(record), tricky + "\n");
    EXPECT_FALSE(FileExists("pwned"));
    EXPECT_FALSE(FileExists(folder + "/pwned"));
    // No child is left for the caller to reap.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    RemoveFolder(folder);
}

} // namespace
} // namespace larchway::test
