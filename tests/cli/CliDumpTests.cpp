// The file road: a source dump loaded into the program's own private server, a target written
// as a SQL file, each against a direct run between the suite's private databases.
#include "CliMain.h"
#include "ProcessRunner.h"
#include "RunFixture.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <zip.h>
#include <zlib.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace larchway::test {
namespace {

const std::string kFixtures = LARCHWAY_FIXTURES_DIR;
/// Made by Emlog pro 2.6.9's own backup code (its data page's export and zip functions) over
/// the current-generation sample blog of scripts/sample-blog.
const std::string kEmlogBackup = kFixtures + "/emlog-backup-current.zip";
const std::string kSampleBlog = kFixtures + "/../../scripts/sample-blog/emlog-sample.sql";
/// Made by Emlog 5.3.1's own backup code (dataBak and emZip) over the classic sample blog.
const std::string kClassicBackup = kFixtures + "/emlog-backup-classic.zip";
const std::string kClassicSampleBlog =
    kFixtures + "/../../scripts/sample-blog/emlog-classic-sample.sql";

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

/// The private test server's mariadb or mariadb-dump program with its connection, as a shell
/// command; the password goes through the environment.
std::string ServerCommand(const std::string& program)
{
    const TestServer server = TestServer::FromEnvironment();
    ::setenv("MYSQL_PWD", server.password.c_str(), 1);
    return program + " --no-defaults -h " + server.host + " -P " + std::to_string(server.port) +
           " -u " + server.user + " --default-character-set=utf8mb4";
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
}

void WriteGzip(const std::string& path, const std::string& text)
{
    gzFile file = ::gzopen(path.c_str(), "wb");
    ::gzwrite(file, text.data(), static_cast<unsigned int>(text.size()));
    ::gzclose(file);
}

/// A zip holding one entry per name, each with \a text.
void WriteZip(const std::string& path, const std::vector<std::string>& names,
              const std::string& text)
{
    zip_t* archive = ::zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    for (const std::string& name : names) {
        zip_source_t* source = ::zip_source_buffer(archive, text.data(), text.size(), 0);
        ::zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    }
    ::zip_close(archive);
}

class CliDumps : public RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Every private server of the run lives here, so that a test sees what it left behind.
        tmp_ = MakeTemporaryFolder("larchway-dumps-tmp");
        const char* old = std::getenv("TMPDIR");
        oldTmp_ = old ? old : "";
        ::setenv("TMPDIR", tmp_.c_str(), 1);
    }

    void TearDown() override
    {
        if (!tmp_.empty()) {
            if (oldTmp_.empty())
                ::unsetenv("TMPDIR");
            else
                ::setenv("TMPDIR", oldTmp_.c_str(), 1);
            RemoveFolder(tmp_);
        }
        RunFixture::TearDown();
    }

    /// Loads the sample blog into the source database, as the Emlog backup holds it.
    void LoadSampleBlog()
    {
        CreateSource(SourceGeneration::Current);
        Import(source_->Name(), kSampleBlog);
    }

    static void Import(const std::string& database, const std::string& file, int expected = 0)
    {
        const std::string command =
            ServerCommand("mariadb") + " " + database + " < " + Quoted(file) + " 2>/dev/null";
        const int status = std::system(command.c_str());
        ASSERT_EQ(expected == 0, status == 0) << command;
    }

    /// mariadb-dump of the source database into \a path with \a options.
    void DumpSource(const std::string& path, const std::string& options)
    {
        const std::string command = ServerCommand("mariadb-dump") + " " + options + " " +
                                    source_->Name() + " > " + Quoted(path);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    struct Result
    {
        int status = -1;
        std::string err;
    };

    Result Cli(std::vector<std::string> arguments, const std::atomic<bool>* cancel = nullptr)
    {
        arguments.insert(arguments.end(), {"--log", LogPath(), "--quiet"});
        std::istringstream in;
        std::ostringstream out, err;
        Result result;
        result.status = cli::CliMain(arguments, in, out, err, cli::Terminal{}, cancel);
        result.err = err.str();
        return result;
    }

    /// Flags for one real side of the suite's server.
    static std::vector<std::string> Side(const std::string& side, const ConnectionSettings& s)
    {
        ::setenv(side == "source" ? "LARCHWAY_SOURCE_PASSWORD" : "LARCHWAY_TARGET_PASSWORD",
                 s.password.c_str(), 1);
        return {"--" + side + "-host", s.host, "--" + side + "-port",     std::to_string(s.port),
                "--" + side + "-user", s.user, "--" + side + "-database", s.database};
    }

    static std::vector<std::string> Joined(std::vector<std::string> a,
                                           const std::vector<std::string>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    /// What a run leaves in all six target tables of \a database.
    static Rows Everything(TestDatabase& database)
    {
        Rows all;
        for (const char* statement : {"SELECT * FROM typecho_metas ORDER BY mid",
                                      "SELECT * FROM typecho_contents ORDER BY cid",
                                      "SELECT * FROM typecho_relationships ORDER BY cid, mid",
                                      "SELECT * FROM typecho_comments ORDER BY coid",
                                      "SELECT * FROM typecho_users ORDER BY uid",
                                      "SELECT * FROM typecho_options ORDER BY name, user"}) {
            all.push_back({statement});
            const Rows rows = database.Query(statement);
            all.insert(all.end(), rows.begin(), rows.end());
        }
        return all;
    }

    /// The fixture's target after a direct run from the source database.
    Rows DirectRun()
    {
        TestDatabase direct("direct");
        direct.LoadFixture("target.sql",
                           {{"prefix", "typecho_"}, {"engine", "InnoDB"}, {"charset", "utf8mb4"}});
        const Result run = Cli(
            Joined(Side("source", page_.source),
                   Joined(Side("target", direct.Settings("typecho_")), {"--yes", "--no-backup"})));
        EXPECT_LE(run.status, 1) << run.err;
        return Everything(direct);
    }

    /// Leaves no server folder behind in the test's temporary folder.
    void ExpectNoServerLeft()
    {
        for (const auto& entry : std::filesystem::directory_iterator(tmp_))
            ADD_FAILURE() << "left behind: " << entry.path();
    }

    /// Converts \a backup (of the blog in the source database) into a target file, imports it
    /// into a fresh target and compares with a direct run.
    void ExpectTargetFileLikeDirectRun(const std::string& backup)
    {
        const Rows expected = DirectRun();

        const std::string file = Folder() + "/typecho.sql";
        const Result run = Cli({"--source-dump", backup, "--target-dump", file});
        ASSERT_LE(run.status, 1) << run.err;
        EXPECT_THAT(run.err, HasSubstr(file));
        ExpectNoServerLeft();

        CreateTarget();
        Import(target_->Name(), file);
        EXPECT_EQ(Everything(*target_), expected);
        // A second import (an owner trying again) keeps the accounts of the first, as a run does.
        Import(target_->Name(), file);
        EXPECT_EQ(Everything(*target_), expected);

        // No statement of the file is above the host's packet limit.
        std::istringstream statements(ReadFile(file));
        std::size_t longest = 0, size = 0;
        for (std::string line; std::getline(statements, line);) {
            size += line.size() + 1;
            if (line.size() && line.back() == ';') {
                longest = std::max(longest, size);
                size = 0;
            }
        }
        EXPECT_LT(longest, 1000u * 1000u);
    }

    std::string tmp_;
    std::string oldTmp_;
};

TEST_F(CliDumps, EmlogBackupToTargetFileImportsLikeADirectRun)
{
    LoadSampleBlog();
    ExpectTargetFileLikeDirectRun(kEmlogBackup);
}

TEST_F(CliDumps, ClassicEmlogBackupToTargetFileImportsLikeADirectRun)
{
    CreateSource(SourceGeneration::Classic);
    Import(source_->Name(), kClassicSampleBlog);
    ExpectTargetFileLikeDirectRun(kClassicBackup);
}

TEST_F(CliDumps, TargetFileKeepsTheHostsAdministratorAndSiteAddress)
{
    LoadSampleBlog();
    const std::string file = Folder() + "/typecho.sql";
    ASSERT_LE(Cli({"--source-dump", kEmlogBackup, "--target-dump", file}).status, 1);
    CreateTarget();
    target_->Execute("UPDATE typecho_users SET name = 'boss', password = '$P$Bhostownhash', mail = "
                     "'boss@example.org' WHERE uid = 1;\nUPDATE typecho_options SET value = "
                     "'https://blog.example.org' WHERE name = 'siteUrl'");
    Import(target_->Name(), file);
    EXPECT_EQ(target_->Query("SELECT name, password, mail FROM typecho_users WHERE uid = 1"),
              (Rows{{"boss", "$P$Bhostownhash", "boss@example.org"}}));
    EXPECT_EQ(target_->Scalar("SELECT value FROM typecho_options WHERE name = 'siteUrl'"),
              "https://blog.example.org");
    // An account of the host's that holds an Emlog account's name stops the whole import.
    TestDatabase taken("taken");
    taken.LoadFixture("target.sql",
                      {{"prefix", "typecho_"}, {"engine", "InnoDB"}, {"charset", "utf8mb4"}});
    const std::string name = target_->Scalar("SELECT name FROM typecho_users WHERE uid = 2");
    ASSERT_FALSE(name.empty());
    taken.Execute("INSERT INTO typecho_users (uid, name) VALUES (9, '" + name + "')");
    const Rows before = Everything(taken);
    Import(taken.Name(), file, 1);
    EXPECT_EQ(Everything(taken), before);
    // The blog's own settings did arrive.
    EXPECT_NE(target_->Scalar("SELECT value FROM typecho_options WHERE name = 'title'"),
              "Hello World");
}

TEST_F(CliDumps, TargetFileRefusesADatabaseWithoutItsTablesAndChangesNothing)
{
    LoadSampleBlog();
    const std::string file = Folder() + "/typecho.sql";
    ASSERT_LE(Cli({"--source-dump", kEmlogBackup, "--target-dump", file, "--target-prefix", "tc_"})
                  .status,
              1);
    EXPECT_THAT(ReadFile(file), HasSubstr("tc_"));
    CreateTarget(); // typecho_ tables: not the ones the file expects
    const Rows before = Everything(*target_);
    Import(target_->Name(), file, 1);
    EXPECT_EQ(Everything(*target_), before);
}

TEST_F(CliDumps, ExportsOfEveryKindConvertIntoARealTarget)
{
    LoadSampleBlog();
    const Rows expected = DirectRun();
    const std::string extended = Folder() + "/extended.sql";
    const std::string rowByRow = Folder() + "/rows.sql";
    const std::string withDatabase = Folder() + "/database.sql";
    DumpSource(extended, "--extended-insert");
    DumpSource(rowByRow, "--skip-extended-insert");
    // "--databases" adds CREATE DATABASE and USE: the tables land in the source's own name.
    const std::string command = ServerCommand("mariadb-dump") + " --databases " + source_->Name() +
                                " > " + Quoted(withDatabase);
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string gzipped = Folder() + "/extended.sql.gz";
    WriteGzip(gzipped, ReadFile(extended));
    const std::string zipped = Folder() + "/rows.zip";
    WriteZip(zipped, {"blog.sql"}, ReadFile(rowByRow));
    // MySQL 8's collations, which MariaDB does not know; the post text naming one keeps it.
    const std::string mysql8 = Folder() + "/mysql8.sql";
    source_->Execute("UPDATE emlog_blog SET content = CONCAT(content, ' utf8mb4_0900_ai_ci') "
                     "WHERE gid = 1");
    const Rows withMention = DirectRun();
    DumpSource(mysql8, "--skip-extended-insert");
    std::string text = ReadFile(mysql8);
    for (std::size_t at; (at = text.find("utf8mb4_unicode_ci")) != std::string::npos;)
        text.replace(at, 18, "utf8mb4_0900_ai_ci");
    WriteText(mysql8, text);

    for (const std::string& file : {extended, rowByRow, withDatabase, gzipped, zipped, mysql8}) {
        SCOPED_TRACE(file);
        TestDatabase target("file");
        target.LoadFixture("target.sql",
                           {{"prefix", "typecho_"}, {"engine", "InnoDB"}, {"charset", "utf8mb4"}});
        const Result run = Cli(Joined({"--source-dump", file, "--yes", "--no-backup"},
                                      Side("target", target.Settings("typecho_"))));
        EXPECT_LE(run.status, 1) << run.err;
        if (file == mysql8) {
            EXPECT_EQ(Everything(target), withMention);
            EXPECT_THAT(target.Scalar("SELECT text FROM typecho_contents WHERE cid = 1"),
                        HasSubstr("utf8mb4_0900_ai_ci"));
        } else {
            EXPECT_EQ(Everything(target), expected);
        }
    }
    ExpectNoServerLeft();
}

TEST_F(CliDumps, ARealSourceIntoATargetFile)
{
    LoadSampleBlog();
    const Rows expected = DirectRun();
    const std::string file = Folder() + "/typecho.sql";
    const Result run = Cli(Joined(Side("source", page_.source), {"--target-dump", file}));
    ASSERT_LE(run.status, 1) << run.err;
    CreateTarget();
    Import(target_->Name(), file);
    EXPECT_EQ(Everything(*target_), expected);
}

TEST_F(CliDumps, BrokenFilesEndEarlyNamingWhatIsWrong)
{
    LoadSampleBlog();
    const std::string full = Folder() + "/full.sql";
    DumpSource(full, "--skip-extended-insert");
    const std::string text = ReadFile(full);
    // Cut inside the row of a post: the last line is not complete.
    const std::string cut = text.substr(0, text.find("INSERT INTO `emlog_blog`") + 60);
    std::string emlog;
    {
        std::unique_ptr<zip_t, decltype(&::zip_discard)> archive(
            ::zip_open(kEmlogBackup.c_str(), ZIP_RDONLY, nullptr), &::zip_discard);
        ASSERT_TRUE(archive);
        zip_file_t* entry = ::zip_fopen_index(archive.get(), 0, 0);
        char buffer[4096];
        for (zip_int64_t got; (got = ::zip_fread(entry, buffer, sizeof buffer)) > 0;)
            emlog.append(buffer, static_cast<std::size_t>(got));
        ::zip_fclose(entry);
    }
    const std::string emlogCut = emlog.substr(0, emlog.find("DROP TABLE IF EXISTS emlog_comment"));

    struct Case
    {
        std::string name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"not-sql.sql", "-- an export\nCREATE TABLE t (a int);\nthis is not SQL;\n", "第3行"},
        {"cut-export.sql", cut, "不完整"},
        {"cut-no-header.sql", cut.substr(cut.find("DROP TABLE")), "载入失败"},
        {"cut-emlog.sql", emlogCut, "不完整"},
        {"cut-phpmyadmin.sql",
         "-- phpMyAdmin SQL Dump\n-- version 5.2.1\n\nSET SQL_MODE = \"NO_AUTO_VALUE_ON_ZERO\";\n"
         "START TRANSACTION;\n\n" +
             cut.substr(cut.find("DROP TABLE"), cut.rfind(";\n") - cut.find("DROP TABLE") + 2),
         "不完整"},
        {"no-emlog.sql", "CREATE TABLE posts (id int);\nCREATE TABLE wp_blog (id int);\n",
         "没有 Emlog 的表"},
        {"empty.sql", "\n\n", "是空的"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Folder() + "/" + c.name;
        WriteText(file, c.text);
        const Result run = Cli({"--source-dump", file, "--target-dump", Folder() + "/out.sql"});
        EXPECT_EQ(run.status, cli::kExitEndedEarly);
        EXPECT_THAT(run.err, HasSubstr(c.expected));
        EXPECT_THAT(run.err, HasSubstr(file));
        EXPECT_FALSE(FileExists(Folder() + "/out.sql"));
    }
    // Zips without exactly one .sql, and a gzip stream cut short.
    const std::string two = Folder() + "/two.zip";
    WriteZip(two, {"a.sql", "b.sql"}, text);
    const std::string gz = Folder() + "/cut.sql.gz";
    WriteGzip(gz, text);
    const std::string gzText = ReadFile(gz);
    WriteText(gz, gzText.substr(0, gzText.size() / 2));
    for (const auto& [file, expected] :
         {std::pair<std::string, std::string>{two, "实际有2个"}, {gz, "无法读取"}}) {
        const Result run = Cli({"--source-dump", file, "--target-dump", Folder() + "/out.sql"});
        EXPECT_EQ(run.status, cli::kExitEndedEarly) << file;
        EXPECT_THAT(run.err, HasSubstr(expected)) << file;
    }
    // A target file that cannot be written is found before anything starts.
    const Result run =
        Cli({"--source-dump", kEmlogBackup, "--target-dump", Folder() + "/no-such-folder/out.sql"});
    EXPECT_EQ(run.status, cli::kExitEndedEarly);
    EXPECT_THAT(run.err, HasSubstr("no-such-folder/out.sql"));
    EXPECT_FALSE(FileExists(LogPath())) << "the conversion ran";
    ExpectNoServerLeft();
}

TEST_F(CliDumps, ThePrefixIsFoundInTheFileOrChosenAmongSeveral)
{
    LoadSampleBlog();
    CreateSource(SourceGeneration::Classic, "old_");
    source_->Execute("INSERT INTO old_blog (gid, title, date, content, excerpt) VALUES (7, 'old "
                     "post', 1, 'x', '')");
    const std::string file = Folder() + "/two-blogs.sql";
    DumpSource(file, "");
    const std::string out = Folder() + "/out.sql";

    Result run = Cli({"--source-dump", file, "--target-dump", out});
    EXPECT_EQ(run.status, cli::kExitEndedEarly);
    EXPECT_THAT(run.err, HasSubstr("“emlog_”"));
    EXPECT_THAT(run.err, HasSubstr("“old_”"));

    run = Cli({"--source-dump", file, "--source-prefix", "new_", "--target-dump", out});
    EXPECT_EQ(run.status, cli::kExitEndedEarly);
    EXPECT_THAT(run.err, HasSubstr("new_"));

    run = Cli({"--source-dump", file, "--source-prefix", "old_", "--target-dump", out});
    ASSERT_LE(run.status, 1) << run.err;
    EXPECT_THAT(ReadFile(out), HasSubstr("'old post'"));
    EXPECT_THAT(ReadFile(out), Not(HasSubstr("Hangzhou")));
}

TEST_F(CliDumps, AnInterruptStopsThePrivateServerAndRemovesItsFolder)
{
    // Set while the server starts: the command line's own check before it has passed.
    std::atomic<bool> cancel{false};
    std::thread signal([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    const Result run =
        Cli({"--source-dump", kEmlogBackup, "--target-dump", Folder() + "/out.sql"}, &cancel);
    signal.join();
    EXPECT_EQ(run.status, cli::kExitInterrupted) << run.err;
    EXPECT_FALSE(FileExists(Folder() + "/out.sql"));
    ExpectNoServerLeft();
}

TEST_F(CliDumps, ASecondSignalEndsAtOnceAndTheFolderStillGoes)
{
    RunningProcess cli = StartProcess({CliProgram(), "--source-dump", kEmlogBackup, "--target-dump",
                                       Folder() + "/out.sql", "--log", LogPath()});
    ASSERT_GT(cli.pid, 0);
    std::string seen;
    ASSERT_TRUE(WaitForError(cli, seen, "MariaDB")) << seen;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(cli.pid, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(cli.pid, SIGINT);
    EXPECT_EQ(FinishProcess(cli, seen).status, cli::kExitInterrupted);
    // The server stops with the program and the folder goes after it, a few seconds later.
    for (int i = 0; i < 300 && !std::filesystem::is_empty(tmp_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ExpectNoServerLeft();
}

} // namespace
} // namespace larchway::test
