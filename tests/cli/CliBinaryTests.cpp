// A few runs of the real larchway-cli program against the private MariaDB, one of them on
// a pseudo-terminal where the confirmation is declined.
#include "ProcessRunner.h"
#include "RunFixture.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace larchway::test {
namespace {

/// The program under test with these flags after its name.
std::vector<std::string> ProgramWith(const std::vector<std::string>& flags)
{
    // The program's path comes first, as argv[0], and the flags follow in the order given.
    std::vector<std::string> argv = {CliProgram()};
    argv.insert(argv.end(), flags.begin(), flags.end());
    return argv;
}

ProcessResult RunProgram(const std::vector<std::string>& flags)
{
    return RunProcess(ProgramWith(flags));
}

RunningProcess StartProgram(const std::vector<std::string>& flags)
{
    return StartProcess(ProgramWith(flags));
}

// Gives each test a small old blog, a fresh target and the passwords in the environment, then runs
// the program as a separate process. The tests judge it by exit status, output, log and the state
// of the databases.
class CliBinary : public RunFixture
{
protected:
    void SetUp() override
    {
        // Without a program to run, the tests are skipped, but where the test server is required a
        // missing setting is a failure, so that it can't go unnoticed.
        if (CliProgram().empty()) {
            if (TestServer::Required())
                FAIL() << "LARCHWAY_CLI not set";
            GTEST_SKIP() << "LARCHWAY_CLI not set";
        }
        RunFixture::SetUp();
        // A skip or fatal failure in the base's SetUp returns only from that method. Without this
        // check the lines below would go on with databases that were never set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateSource(SourceGeneration::Classic);
        CreateTarget();
        // One category, one post in it and one comment on that post: the smallest blog that
        // touches these three tables. Tests that need more add rows with other ids.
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

    /// Waits until the run has made its new comments table beside the live one, then locks
    /// it in this session, so that the run waits at its first comment until UNLOCK TABLES.
    bool HoldTheNewCommentsTable()
    {
        // At least 10 seconds in steps of 2 ms. The steps are short because the lock has to be
        // taken before the run gets to its comments.
        for (int i = 0; i < 5000; ++i) {
            if (target_->Scalar("SELECT count(*) FROM information_schema.TABLES WHERE "
                                "TABLE_SCHEMA = database() AND TABLE_NAME = "
                                "'typecho_lwnew_comments'") != "0") {
                // While it holds this lock the session can use no other ordinary table, only
                // information_schema. Tests must run UNLOCK TABLES before they look at the
                // target's state again.
                target_->Execute("LOCK TABLES typecho_lwnew_comments WRITE");
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    /// The id of the run's session once it waits to insert its comments; empty if it never does.
    std::string WaitingCommentInsert()
    {
        // Up to a minute: row by row on a loaded machine takes a while to reach the comments.
        for (int i = 0; i < 3000; ++i) {
            // The pattern starts with INSERT, so this query, which is itself in the process list,
            // does not find itself.
            const Rows waiting =
                // This test's database only: tests beside it run the same statements.
                target_->Query("SELECT id FROM information_schema.PROCESSLIST WHERE db = "
                               "database() AND info LIKE 'INSERT INTO `typecho_lwnew_comments`%'");
            if (!waiting.empty())
                return waiting[0][0];
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::string();
    }

    // The extra flags go last. Some tests repeat a flag that is already here, such as
    // --source-port, and rely on the later value being used.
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
                                          LogPath(),
                                          "--yes"};
        flags.insert(flags.end(), extra.begin(), extra.end());
        return flags;
    }

    /// Flags that leave the question before the target is replaced to the terminal.
    std::vector<std::string> FlagsWithoutYes()
    {
        std::vector<std::string> flags = Flags();
        // Drops --yes, which must therefore stay the last of the flags that Flags sets by itself.
        flags.pop_back();
        return flags;
    }
};

TEST_F(CliBinary, CompleteConversion)
{
    const ProcessResult result = RunProgram(Flags());

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr("转换完成。"));
    // The installer's rows were saved beside the log before the target was emptied; the
    // backup is the log's one line and named in the last lines.
    const std::string backupStart =
        "备份文件：" + Folder() + "/larchway-backup-" + target_->Name() + "-";
    // Fatal, because the path is cut out from this position below, and a position that was not
    // found would make substr throw.
    ASSERT_THAT(result.err, HasSubstr(backupStart)) << result.err;
    const std::size_t backupAt = result.err.find(backupStart);
    // Takes what stands between the label and the opening bracket. All positions count bytes, and
    // the label has 15 of them in UTF-8: with the label at 100 and the bracket at 160, this is
    // substr(115, 45).
    const std::string backup = result.err.substr(backupAt + std::string("备份文件：").size(),
                                                 result.err.find("（", backupAt) - backupAt -
                                                     std::string("备份文件：").size());
    EXPECT_TRUE(FileExists(backup)) << backup;
    // The two lines are the backup's and the verification's, both compared in full below.
    EXPECT_THAT(result.err, HasSubstr("日志文件：" + LogPath() + "（2 行）\n"));
    EXPECT_THAT(result.out, HasSubstr("typecho_contents"));
    EXPECT_TRUE(FileExists(LogPath()));
    EXPECT_EQ(LogText(), "目标表原有的数据已备份到" + backup +
                             "\n校验：检查3项，不一致0项，转换后在新博客中的改动0项\n");
    EXPECT_EQ(target_->Scalar("SELECT concat(title, '/', text) FROM typecho_contents"),
              "文章/正文");
    EXPECT_EQ(target_->Scalar("SELECT text FROM typecho_comments"), "评论");
}

TEST_F(CliBinary, RefusedSourceAndRejectedPrefixEndEarly)
{
    const Rows before = TargetState();
    ::setenv("LARCHWAY_SOURCE_PASSWORD", "wrong", 1);
    // Only the source's password is wrong, so the run ends at the first server. A refusal gives
    // status 3, unlike the 2 for a usage error.
    const ProcessResult refused = RunProgram(Flags());
    EXPECT_EQ(refused.status, 3);
    EXPECT_THAT(refused.err, HasSubstr("Access denied")) << refused.err;
    // The wrong password is also the text searched for, so the word must not appear anywhere in
    // the error output.
    EXPECT_THAT(refused.err, Not(HasSubstr("wrong"))) << "the password must not be shown";

    ::setenv("LARCHWAY_SOURCE_PASSWORD", page_.source.password.c_str(), 1);
    // The right password is back, so only the prefix can be at fault. Its backtick would end a
    // quoted table name in a statement.
    const ProcessResult prefix = RunProgram(Flags({"--source-prefix", "emlog_`x"}));
    EXPECT_EQ(prefix.status, 3);
    EXPECT_THAT(prefix.err, HasSubstr("Emlog的表前缀“emlog_`x”无效")) << prefix.err;
    EXPECT_EQ(TargetState(), before);

    // The port is above 65535. The other flags are left out, and the message must still name this
    // one.
    const ProcessResult usage = RunProgram({"--target-port", "99999"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_THAT(usage.err, HasSubstr("--target-port"));
}

TEST_F(CliBinary, VerifyEndsWithZeroWhenAllMatchesOneForADifferenceAndThreeWithoutAComparison)
{
    // A comment on a post that is gone is left out on purpose: no failure of the run.
    source_->Execute("INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES "
                     "(2, 9, 0, 1, 'p', 'x')");
    const std::string json = Folder() + "/summary.json";
    // The extra comment is on post 9, which the source does not have. The run must still end with
    // 0 and its own verification with \"verified\".
    const ProcessResult run = RunProgram(Flags({"--no-backup", "--summary-json", json}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(ReadFile(json), HasSubstr("\"error\": null"));
    EXPECT_THAT(ReadFile(json), HasSubstr("\"verify\": {\"ending\": \"verified\""));

    // Nothing has changed since the run, so a separate check must agree with the verification the
    // run made itself.
    const ProcessResult clean = RunProgram(Flags({"--verify", "--summary-json", json}));
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_THAT(clean.err, HasSubstr("校验完成"));

    target_->Execute("UPDATE typecho_contents SET title = 'changed' WHERE cid = 1");
    // Taken after the title was changed, so that the comparison below shows that the check reports
    // the difference without repairing it.
    const Rows broken = TargetState();
    const ProcessResult differs = RunProgram(Flags({"--verify", "--summary-json", json}));
    // Status 1 means the comparison was made and found something; 3, further down, means that it
    // could not be made.
    EXPECT_EQ(differs.status, 1) << differs.err;
    EXPECT_THAT(differs.out,
                HasSubstr("不一致：文章 1 的 title，原博客为“文章”，新博客为“changed”"));
    EXPECT_THAT(ReadFile(json), HasSubstr("\"exit_status\": 1"));
    EXPECT_THAT(ReadFile(json),
                HasSubstr(R"({"id": "1", "field": "title", "old": "文章", "new": "changed"})"));
    EXPECT_THAT(LogText(),
                HasSubstr("校验文章不一致：1 的 title，原博客为“文章”，新博客为“changed”\n"));
    EXPECT_EQ(TargetState(), broken) << "the check writes nothing";

    ::setenv("LARCHWAY_TARGET_PASSWORD", "wrong", 1);
    // The same summary file is used again, so the texts expected below must come from this run and
    // not from the one before.
    const ProcessResult refused = RunProgram(Flags({"--verify", "--summary-json", json}));
    EXPECT_EQ(refused.status, 3);
    EXPECT_THAT(ReadFile(json), HasSubstr("\"ending\": \"verify-failed\""));
    EXPECT_THAT(ReadFile(json), HasSubstr("Access denied"));
    // A run that ends early carries the server's text too.
    const ProcessResult runRefused = RunProgram(Flags({"--summary-json", json}));
    EXPECT_EQ(runRefused.status, 3);
    EXPECT_THAT(ReadFile(json), HasSubstr("\"ending\": \"target-refused\""));
    EXPECT_THAT(ReadFile(json), HasSubstr("Access denied"));
}

TEST_F(CliBinary, DryRunLeavesBothDatabasesUnchanged)
{
    const Rows targetBefore = TargetState();
    // The checksums cover the tables' contents, so a changed row would show even if the number of
    // rows stayed the same.
    const Rows sourceBefore =
        source_->Query("CHECKSUM TABLE emlog_blog, emlog_comment, emlog_sort, emlog_tag");

    const ProcessResult result = RunProgram(Flags({"--dry-run"}));

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("试运行"));
    EXPECT_EQ(TargetState(), targetBefore);
    EXPECT_EQ(source_->Query("CHECKSUM TABLE emlog_blog, emlog_comment, emlog_sort, emlog_tag"),
              sourceBefore);
}

TEST_F(CliBinary, DeclinedConfirmationOnATerminalWritesNothing)
{
    const Rows before = TargetState();
    // StartOnTerminal sets this to the test's end of the terminal, which is then used to read the
    // screen and to type the answer.
    int terminal = -1;
    const pid_t pid = StartOnTerminal(ProgramWith(FlagsWithoutYes()), terminal);
    ASSERT_GE(pid, 0);
    // Read what the program says until it asks, then answer no. It asks once it knows what
    // the target holds: the installer's post, page, comment and category.
    std::string screen;
    // The answer is typed only after the question has appeared, so that it is surely the reply to
    // it.
    ReadTerminalUntil(terminal, screen, "[y/N]");
    // The terminal shows each line break as \r\n.
    ASSERT_THAT(screen, HasSubstr("确定要继续吗？\r\n[y/N]")) << screen;
    EXPECT_THAT(screen, HasSubstr("目标数据库" + target_->Name() +
                                  "（表前缀typecho_）现有：文章1篇、页面1个、评论1条、分类1个"))
        << screen;
    EXPECT_THAT(screen, HasSubstr("看起来是刚安装的Typecho。"));
    // Two bytes, the letter and the line break; a terminal passes input on by the line, so the
    // break is needed.
    ASSERT_EQ(::write(terminal, "n\n", 2), 2);
    // This is the raw status from waiting for the process, hence the macros below: the program
    // must have ended by itself and not through a signal.
    const int status = FinishOnTerminal(pid, terminal, screen);

    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << screen;
    EXPECT_THAT(screen, HasSubstr("已取消"));
    EXPECT_EQ(TargetState(), before);
}

TEST_F(CliBinary, AWrongSourcePrefixOrDatabaseEndsWithThreeAndLeavesTheTarget)
{
    const Rows before = TargetState();
    // This prefix is well formed, unlike the one with a backtick above, so the run gets as far as
    // reading and fails at the first table it asks for.
    const ProcessResult prefix = RunProgram(Flags({"--source-prefix", "wrong_"}));
    EXPECT_EQ(prefix.status, 3) << prefix.err;
    EXPECT_THAT(prefix.err, HasSubstr("读取Emlog数据库的表wrong_sort出错")) << prefix.err;
    EXPECT_THAT(LogText(), StartsWith("读取表wrong_sort出错，错误")) << LogText();

    // The target's database exists but holds no tables with the source's prefix, so the connection
    // succeeds and the first read fails.
    const ProcessResult database = RunProgram(Flags({"--source-database", target_->Name()}));
    EXPECT_EQ(database.status, 3) << database.err;
    EXPECT_THAT(database.err, HasSubstr("读取Emlog数据库的表emlog_sort出错"));
    EXPECT_EQ(TargetState(), before);
}

TEST_F(CliBinary, AFlagWhereAValueBelongsIsAUsageError)
{
    // The next flag must not be swallowed as the host's name: that would drop --dry-run and start
    // a real run against a host of that name.
    const ProcessResult result = RunProgram(Flags({"--source-host", "--dry-run"}));
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.err, HasSubstr("选项 --source-host 缺少值")) << result.err;
}

TEST_F(CliBinary, ConnectingToAListenerThatNeverAnswersTimesOut)
{
    // A listening socket on 127.0.0.1 whose accept queue is full: the connect's SYN is
    // never answered, as with a host that is down.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the system picks a free one; getsockname below reads back which.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Even with a backlog of 0, Linux lets a connection into the queue, so the fillers below are
    // needed to take up the room.
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, since a connect that finds the queue full would otherwise hold up the test
        // itself.
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    // Gives the fillers time to take their places before the program tries to connect.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string port = std::to_string(ntohs(address.sin_port));

    const auto start = std::chrono::steady_clock::now();
    // This --source-port comes after the one from Flags and replaces it, so the program meets the
    // full queue instead of the real server.
    const ProcessResult result =
        RunProgram(Flags({"--source-port", port, "--connect-timeout", "2"}));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Closed only after the run has ended, so that the fillers hold the queue for as long as the
    // program is trying.
    for (const int filler : fillers)
        ::close(filler);
    ::close(listener);

    EXPECT_EQ(result.status, 3) << result.err;
    // The lower bound shows that the program waited for about its 2 seconds and was not simply
    // refused; the upper one leaves room for a slow machine.
    EXPECT_GE(seconds, 1.5);
    EXPECT_LT(seconds, 15.0);
    EXPECT_THAT(result.err, HasSubstr("无法连接Emlog数据库（127.0.0.1，端口" + port + "）：\n"))
        << result.err;
    EXPECT_THAT(result.err, HasSubstr("\n连接超时：2秒内没有得到服务器的应答")) << result.err;
}

// Enough posts that the run is still writing them when the test holds its comments.
const char kManyPostsAndComments[] = R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias)
  SELECT seq + 1, concat('post ', seq), 1, 'text', '', concat('p', seq) FROM seq_1_to_3000;
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment)
  SELECT seq + 1, seq % 3000 + 1, 0, 1, 'p', 'c' FROM seq_1_to_5000
)SQL";

TEST_F(CliBinary, SigintDuringTheWritePhaseLeavesTheTargetUnchangedAndExits130)
{
    // Adds posts 2 to 3001 and 5000 comments beside the fixture's rows, 3001 posts and 5001
    // comments in all. The comments' posts are seq % 3000 + 1, so 1 to 3000, and all of them
    // exist.
    source_->Execute(kManyPostsAndComments);
    const Rows before = TargetState();
    RunningProcess running = StartProgram(Flags({"--batch", "--no-backup"}));
    std::string err;
    // The run's comments wait for this session's lock, so that the signal comes while the
    // posts are written and the comments are not, however fast the machine.
    EXPECT_TRUE(HoldTheNewCommentsTable());
    // Not fatal, so that after a failure the test still sends the signal, releases the lock and
    // waits for the program.
    EXPECT_NE(WaitingCommentInsert(), "");
    ::kill(running.pid, SIGINT);
    // Time for the program to notice the signal while its insert is still blocked. If the lock
    // went first, the run could get further than the test means it to.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Must come before FinishProcess: the insert waits for this lock, and the program may not end
    // until it returns.
    target_->Execute("UNLOCK TABLES");
    const ProcessResult result = FinishProcess(running, err);

    // 130 is 128 plus SIGINT's number 2, the usual shell convention.
    EXPECT_EQ(result.status, 130) << result.err;
    // The posts written into the new tables went with them.
    EXPECT_EQ(TargetState(), before);
    // None of the new tables may be left either, which comparing the live tables alone might not
    // show.
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM information_schema.TABLES WHERE "
                              "TABLE_SCHEMA = database() AND TABLE_NAME LIKE '%lwnew%'"),
              "0");
    const std::string log = LogText();
    EXPECT_THAT(log, StartsWith("转换被中断：目标数据库没有改变；有")) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_THAT(result.err, HasSubstr("转换被中断，没有完成，目标数据库没有改变")) << result.err;
    EXPECT_THAT(result.err, HasSubstr("日志文件：" + LogPath() + "（1 行）"));
    std::istringstream summary(result.out);
    std::string line;
    bool contentsRow = false;
    // Finds the table's row in the printed summary and reads its first three fields: name, rows
    // read, rows written.
    while (std::getline(summary, line)) {
        // The space after the name keeps out other names that begin the same way; rfind from
        // position 0 tests only the start of the line.
        if (line.rfind("typecho_contents ", 0) == 0) {
            contentsRow = true;
            std::istringstream fields(line);
            std::string name, read, written;
            fields >> name >> read >> written;
            // The fixture's post and the 3000 added ones were read, yet none counts as written,
            // because the new tables were dropped.
            EXPECT_EQ(read, "3001");
            EXPECT_EQ(written, "0");
        }
    }
    // Without this the test would pass even if the summary had no such row, as the checks in the
    // loop would never run.
    EXPECT_TRUE(contentsRow) << result.out;
}

TEST_F(CliBinary, ALostTargetConnectionEndsTheWritePhaseWithStatusThree)
{
    source_->Execute(kManyPostsAndComments);
    const Rows before = TargetState();
    // Both ways of writing must handle a lost connection alike; the trace below names the mode
    // that failed.
    for (const char* mode : {"--batch", "--row-by-row"}) {
        SCOPED_TRACE(mode);
        // What the cut connection could not drop; the next run would, but here each run
        // must make its own.
        target_->Execute("DROP TABLE IF EXISTS typecho_lwnew_metas, typecho_lwnew_contents, "
                         "typecho_lwnew_relationships, typecho_lwnew_comments, "
                         "typecho_lwnew_users, typecho_lwnew_options, typecho_lwnew_fields");
        RunningProcess running = StartProgram(Flags({mode, "--yes", "--no-backup"}));
        std::string err;
        // Looks only for a table of that name. One left over from the first mode would be locked
        // at once, before the second run had made its own, hence the drop above.
        ASSERT_TRUE(HoldTheNewCommentsTable());
        const std::string session = WaitingCommentInsert();
        ASSERT_NE(session, "");
        // The session is ended by the server in the middle of a waiting statement, so the program
        // learns of it only through the error it gets back.
        target_->Execute("KILL CONNECTION " + session);
        target_->Execute("UNLOCK TABLES");
        const ProcessResult result = FinishProcess(running, err);

        EXPECT_EQ(result.status, 3) << result.err;
        const std::string log = LogText();
        // The second mode writes to the same path, so a single line also shows that each run
        // starts its log afresh.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_THAT(log, StartsWith("写入中止：与目标数据库的连接已断开（")) << log;
        EXPECT_THAT(result.err, HasSubstr("转换没有完成：与目标数据库的连接已断开")) << result.err;
        EXPECT_THAT(result.err, HasSubstr("目标数据库没有改变。")) << result.err;
        EXPECT_THAT(result.err, Not(HasSubstr("转换完成。")));
        EXPECT_THAT(result.out, HasSubstr("typecho_contents")) << result.out;
        EXPECT_EQ(TargetState(), before);
    }
}

TEST_F(CliBinary, AKilledRunChangesNothingTheNextRunCleansUpAndUndoSwapsBack)
{
    source_->Execute(kManyPostsAndComments);
    const Rows before = TargetState();
    // No conversion has been made yet, so the whole message is compared: it must name the database
    // and say that nothing was changed.
    const std::string noUndo = RunProgram(Flags({"--undo"})).err;
    EXPECT_EQ(noUndo, "没有可以撤销的转换：数据库" + target_->Name() +
                          "中没有上次转换替换下来的表（typecho_lwold_…）。目标数据库没有改变。\n");

    RunningProcess running = StartProgram(Flags({"--no-backup"}));
    std::string err;
    ASSERT_TRUE(HoldTheNewCommentsTable());
    // Kept for later: after the kill, this id tells when the server has let go of the program's
    // session.
    const std::string session = WaitingCommentInsert();
    ASSERT_NE(session, "");
    ::kill(running.pid, SIGKILL);
    // SIGKILL can't be caught, so the program gets no chance to drop its new tables. This waits
    // for the process to be gone.
    FinishProcess(running, err);
    target_->Execute("UNLOCK TABLES");
    // The server ends the killed program's session (and its lock) once it finds the client
    // gone.
    for (int i = 0; i < 500; ++i) {
        // Waits up to about 10 seconds. The next run should not meet the old session's locks or
        // its unfinished insert.
        if (target_->Scalar("SELECT count(*) FROM information_schema.PROCESSLIST WHERE id = " +
                            session) == "0")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The new tables are still there, as the next run's log shows, but the live ones were not
    // touched.
    EXPECT_EQ(TargetState(), before);

    const ProcessResult next = RunProgram(Flags({"--no-backup"}));
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_THAT(LogText(), StartsWith("删除了上次被强行终止的转换留下的新表typecho_lwnew_"));
    // The fixture's comment and the 5000 added ones: the rows left by the killed run were neither
    // kept nor counted twice.
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM typecho_comments"), "5001");

    // There is no backup file to go back to, as the run had --no-backup; undo must work from the
    // tables the conversion put aside.
    const ProcessResult undo = RunProgram(Flags({"--undo"}));
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_THAT(undo.err, StartsWith("已撤销上次转换：数据库" + target_->Name())) << undo.err;
    EXPECT_EQ(TargetState(), before);
}

TEST_F(CliBinary, ASecondSignalEndsTheProgramAtOnce)
{
    RunningProcess running = StartProgram(Flags({"--batch", "--no-backup"}));
    std::string err;
    // Held by this session, the lock keeps the run's first look at the live tables waiting.
    target_->Execute("LOCK TABLES typecho_metas WRITE");
    // The progress line shows that the program has come far enough to meet the lock.
    ASSERT_TRUE(WaitForError(running, err, "进度  50%")) << err;
    // Up to about 6 seconds, until the process list shows the program's checksum waiting for the
    // locked table. The signals then meet a blocked statement.
    for (int i = 0; i < 300; ++i) {
        if (target_->Scalar("SELECT count(*) FROM information_schema.PROCESSLIST WHERE db = "
                            "database() AND info LIKE 'CHECKSUM TABLE `typecho_metas`%'") != "0")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(running.pid, SIGTERM);
    // Two pending signals of the same kind count as one, so the first needs time to be delivered
    // before the second is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(running.pid, SIGTERM);
    // The lock is released only after this. The program must end while its statement is still
    // blocked, which shows that the second signal does not wait for the server.
    const ProcessResult result = FinishProcess(running, err);
    target_->Execute("UNLOCK TABLES");
    // The same status as after SIGINT, although the signal here is SIGTERM.
    EXPECT_EQ(result.status, 130) << result.err;
}

} // namespace
} // namespace larchway::test
