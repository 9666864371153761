// The command line driving whole runs in-process against the private MariaDB.
#include "CliMain.h"
#include "RunFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace larchway::test {
namespace {

// Each row feeds an outcome checked below. Post 2 carries date -1, which the target's `created`
// column refuses, and comment 2 hangs on that post, so it is skipped in turn. Category 4 holds
// nothing but post 2, so its count drops to 0. Post 3 has sortid -1 and gets no category link.
// Changing a row shifts the expected counts, log lines and dry run figures of several tests.
const char kBlog[] = R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (1, 'a', 'a', ''), (4, 'b', '', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid) VALUES
  (1, 'one', 1, '', '', 'one', 1), (2, 't', -1, '', '', 'two', 4), (3, 'three', 1, '', '', 'three', -1);
INSERT INTO emlog_tag (tid, tagname, gid) VALUES (1, 't', ',1,3,');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES
  (1, 1, 0, 1, 'p', 'c'), (2, 2, 0, 1, 'p', 'c'), (3, 3, 0, 1, 'p', 'c')
)SQL";

// Runs the command line through CliMain inside the test process, with string streams in place of
// the standard ones. A test creates the source and target, fills the source, builds arguments with
// Flags or FlagsWithoutYes, passes them to Cli, and then checks the status, both outputs, the log
// and the databases.
class CliRun : public RunFixture
{
protected:
    struct Result
    {
        // Holds -1 until CliMain's return value replaces it.
        int status = -1;
        std::string out;
        std::string err;
    };

    // Appends --yes after the extra flags, so the run replaces the target without asking. Tests
    // about the question itself use FlagsWithoutYes instead.
    std::vector<std::string> Flags(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> flags = FlagsWithoutYes(extra);
        flags.push_back("--yes");
        return flags;
    }

    /// Flags that leave the question before the target is replaced to the terminal.
    std::vector<std::string> FlagsWithoutYes(const std::vector<std::string>& extra = {})
    {
        // Building the flags also exports both passwords to the environment, because the argument
        // list carries none. Call this before Cli; the variables belong to the whole process and
        // stay set until TearDown.
        const ConnectionSettings& s = page_.source;
        const ConnectionSettings& t = page_.target;
        ::setenv("LARCHWAY_SOURCE_PASSWORD", s.password.c_str(), 1);
        ::setenv("LARCHWAY_TARGET_PASSWORD", t.password.c_str(), 1);
        std::vector<std::string> flags = {
            "--source-host", s.host,    "--source-port",     std::to_string(s.port),
            "--source-user", s.user,    "--source-database", s.database,
            "--target-host", t.host,    "--target-port",     std::to_string(t.port),
            "--target-user", t.user,    "--target-database", t.database,
            "--log",         LogPath(), "--no-backup"};
        // The extras come last so that a test can repeat a flag and override the default: with
        // --source-port given twice, the tests rely on the later value taking effect.
        flags.insert(flags.end(), extra.begin(), extra.end());
        return flags;
    }

    // By default neither input nor error output counts as a terminal and the input is empty. In
    // the tests, Terminal{true, false} makes the input a terminal that can be asked, and
    // Terminal{true, true} also makes progress redraw in place.
    Result Cli(const std::vector<std::string>& arguments, cli::Terminal terminal = {},
               const std::string& input = "")
    {
        std::istringstream in(input);
        std::ostringstream out, err;
        Result result;
        result.status = cli::CliMain(arguments, in, out, err, terminal);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    /// The whitespace-separated fields of the output line that starts with \a name.
    static std::vector<std::string> Row(const std::string& text, const std::string& name)
    {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            // The space after the name keeps a table from matching a longer name that begins the
            // same way. The first matching line wins.
            if (line.rfind(name + " ", 0) != 0)
                continue;
            std::istringstream words(line);
            std::vector<std::string> fields;
            for (std::string word; words >> word;)
                fields.push_back(word);
            return fields;
        }
        // No matching line gives an empty vector, which is why callers assert the size before
        // doing iterator arithmetic on the result.
        return {};
    }

    // Returns the last line that has text, without its line break. For "a\nbc\n", end is 3 and
    // start is 1, so two characters from position 2 give "bc". With a single line, start is npos
    // and end - start wraps around to end + 1, which is the full length. Empty text gives an empty
    // string.
    static std::string LastLine(const std::string& text)
    {
        const std::size_t end = text.find_last_not_of('\n');
        const std::size_t start = text.rfind('\n', end);
        return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
    }

    // Clears the exported passwords so that they don't carry over into later tests in the same
    // process.
    void TearDown() override
    {
        ::unsetenv("LARCHWAY_SOURCE_PASSWORD");
        ::unsetenv("LARCHWAY_TARGET_PASSWORD");
        RunFixture::TearDown();
    }
};

TEST_F(CliRun, RowsTheTargetRejectsGiveStatusOneAndTheSummaryCountsThem)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(kBlog);

    const Result result = Cli(Flags());

    // One refused post and one skipped comment are enough for this status; the run still goes
    // through to its closing summary.
    EXPECT_EQ(result.status, cli::kExitRowsNotWritten) << result.err;
    using Fields = std::vector<std::string>;
    const Fields contents = Row(result.out, "typecho_contents");
    ASSERT_EQ(contents.size(), 6u) << result.out;
    // After the name come the rows read, written, refused and skipped: 3 posts, 2 written, 1
    // refused, 0 skipped. The sixth field is left out of the comparison.
    EXPECT_EQ(Fields(contents.begin(), contents.begin() + 5),
              (Fields{"typecho_contents", "3", "2", "1", "0"}));
    const Fields comments = Row(result.out, "typecho_comments");
    ASSERT_EQ(comments.size(), 6u) << result.out;
    // Comment 2 counts as skipped, not refused, because its post is absent from the target and no
    // insert is tried.
    EXPECT_EQ(Fields(comments.begin(), comments.begin() + 5),
              (Fields{"typecho_comments", "3", "2", "0", "1"}));
    const Fields total = Row(result.out, "合计");
    ASSERT_EQ(total.size(), 6u) << result.out;
    // The failed post's category link is not written, nor counted.
    EXPECT_EQ(Fields(total.begin(), total.begin() + 5), (Fields{"合计", "12", "10", "1", "1"}));
    EXPECT_THAT(result.err, HasSubstr("进度   0%"));
    EXPECT_THAT(result.err, HasSubstr("进度 100%  完成"));
    EXPECT_THAT(result.err, HasSubstr("转换完成。\n有2条记录未能写入目标数据库"));
    // The number in brackets is the log's line count, matching the nine lines compared next.
    EXPECT_EQ(LastLine(result.err), "日志文件：" + LogPath() + "（9 行）");
    // The closing check names what the refused post costs the new blog.
    EXPECT_EQ(LogText(),
              "插入表typecho_contents出错，错误Out of range value for column 'created' at row 1\n"
              "跳过评论2：文章2不在表typecho_contents中\n"
              "校验：检查9项，不一致3项，转换后在新博客中的改动0项\n"
              "校验文章：检查3项，一致2项，不一致1项，转换后在新博客中的改动0项\n"
              "校验文章不一致：2 的 row，原博客为“（有这一行）”，新博客为“（没有这一行）”\n"
              "校验评论：检查3项，一致2项，不一致1项，转换后在新博客中的改动0项\n"
              "校验评论不一致：2 的 row，原博客为“（有这一行）”，新博客为“（没有这一行）”\n"
              "校验分类：检查2项，一致1项，不一致1项，转换后在新博客中的改动0项\n"
              "校验分类不一致：4 的 count，原博客为“1”，新博客为“0”\n");
}

TEST_F(CliRun, CleanRunExitsWithZeroAndQuietLeavesOutProgress)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute("INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES "
                     "(1, 'x', 1, '', '', 'x')");

    const Result result = Cli(Flags({"--quiet", "--batch"}));

    EXPECT_EQ(result.status, cli::kExitCompleted) << result.err;
    // Quiet drops the progress lines only; the closing message and the log's path still appear.
    // The exact comparison would catch any extra output.
    EXPECT_EQ(result.err, "转换完成。\n日志文件：" + LogPath() + "（1 行）\n");
    EXPECT_EQ(LogText(), "校验：检查1项，不一致0项，转换后在新博客中的改动0项\n");
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM typecho_contents"), "1");
}

TEST_F(CliRun, EarlyEndingsExitWithThree)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(kBlog);
    // Taken once and compared after all three failures, so a write by any of them would show.
    const Rows before = TargetState();

    Result refused = Cli(Flags({"--source-port", "1"}));
    EXPECT_EQ(refused.status, cli::kExitEndedEarly);
    EXPECT_THAT(refused.err, HasSubstr("Can't connect")) << refused.err;
    // The log is already created when the connection fails, hence a path with 0 lines.
    EXPECT_EQ(LastLine(refused.err), "日志文件：" + LogPath() + "（0 行）");

    Result prefix = Cli(Flags({"--target-prefix", "typecho_;"}));
    EXPECT_EQ(prefix.status, cli::kExitEndedEarly);
    EXPECT_THAT(prefix.err, HasSubstr("Typecho的表前缀“typecho_;”无效")) << prefix.err;
    EXPECT_EQ(prefix.out, "");

    Result noLog = Cli(Flags({"--log", "/nonexistent-folder-of-larchway/log.txt"}));
    EXPECT_EQ(noLog.status, cli::kExitEndedEarly);
    EXPECT_THAT(
        noLog.err,
        HasSubstr(
            "无法创建日志文件/nonexistent-folder-of-larchway/log.txt：No such file or directory"))
        << noLog.err;

    EXPECT_EQ(TargetState(), before);
}

TEST_F(CliRun, DryRunWritesNothingAndTellsWhatItWouldWrite)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(kBlog);
    // The checksums cover row contents, so a changed value would show even if the row counts
    // stayed the same.
    const Rows sourceBefore =
        source_->Query("CHECKSUM TABLE emlog_blog, emlog_comment, emlog_sort, emlog_tag");
    const Rows targetBefore = TargetState();

    const Result result = Cli(Flags({"--dry-run"}), cli::Terminal{true, false});

    EXPECT_EQ(result.status, cli::kExitCompleted) << result.err;
    EXPECT_THAT(result.err, Not(HasSubstr("继续吗")));
    using Fields = std::vector<std::string>;
    // A dry run row has just the name and the number of rows to write, so whole rows are compared.
    // Here 3 is two categories plus one tag.
    EXPECT_EQ(Row(result.out, "typecho_metas"), (Fields{"typecho_metas", "3"})) << result.out;
    EXPECT_EQ(Row(result.out, "typecho_contents"), (Fields{"typecho_contents", "3"}));
    // Category links of posts 1 and 2 plus the tag's links to posts 1 and 3. The real run writes
    // 3, since post 2 is refused only when its insert is tried.
    EXPECT_EQ(Row(result.out, "typecho_relationships"), (Fields{"typecho_relationships", "4"}));
    EXPECT_EQ(Row(result.out, "typecho_comments"), (Fields{"typecho_comments", "3"}));
    // Tag ids start after the highest category id, 4, and not after the number of categories, 2.
    EXPECT_THAT(result.out, HasSubstr("第一个标签的 mid：5"));
    EXPECT_EQ(TargetState(), targetBefore);
    EXPECT_EQ(source_->Query("CHECKSUM TABLE emlog_blog, emlog_comment, emlog_sort, emlog_tag"),
              sourceBefore);

    // Missing target tables are named and end the dry run with status 3.
    target_->Execute("DROP TABLE typecho_relationships");
    const Result missing = Cli(Flags({"--dry-run"}));
    EXPECT_EQ(missing.status, cli::kExitEndedEarly);
    EXPECT_THAT(missing.out, HasSubstr("目标数据库缺少表：typecho_relationships"));
}

TEST_F(CliRun, AuthorsAreCountedInTheDryRunAndUrlsRewrittenInTheRun)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_user (uid, username, password, role, email) VALUES
  (1, 'founder', '', 'admin', ''), (2, 'new', '', 'writer', 'n@example.org'),
  (3, 'admin', '', 'writer', 'taken@example.org');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, author) VALUES
  (1, 'one', 1, '<a href="http://old.example/x">http://old.example/</a>', '', 'one', 2)
)SQL");

    const Result dry = Cli(Flags({"--dry-run"}));
    // The taken account doesn't affect a dry run's status, whereas the same data makes the real
    // run below end with kExitRowsNotWritten.
    EXPECT_EQ(dry.status, cli::kExitCompleted) << dry.err;
    using Fields = std::vector<std::string>;
    EXPECT_EQ(Row(dry.out, "typecho_users"), (Fields{"typecho_users", "1"})) << dry.out;
    EXPECT_THAT(dry.out, HasSubstr("将不写入的作者账户（uid、用户名或邮箱已被占用）：1"));
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM typecho_users"), "1");

    const Result run =
        Cli(Flags({"--yes", "--rewrite-url", "http://old.example/=https://new.example/"}));
    EXPECT_EQ(run.status, cli::kExitRowsNotWritten) << run.err; // the taken account
    const Fields users = Row(run.out, "typecho_users");
    ASSERT_EQ(users.size(), 6u) << run.out;
    // Users 2 and 3 are read; `new` is written and `admin` is skipped. The founder, uid 1, is not
    // part of the count.
    EXPECT_EQ(Fields(users.begin(), users.begin() + 5),
              (Fields{"typecho_users", "2", "1", "0", "1"}));
    // The post keeps author 2, and the address changes both in the attribute and in the link text.
    // The log therefore reports 2 replacements although only one row is involved.
    EXPECT_EQ(target_->Scalar("SELECT concat(authorId, ' ', text) FROM typecho_contents"),
              "2 <a href=\"https://new.example/x\">https://new.example/</a>");
    EXPECT_THAT(LogText(),
                HasSubstr("网址替换“http://old.example/”→“https://new.example/”：文章正文中2处"))
        << LogText();
}

TEST_F(CliRun, TerminalInputIsAskedBeforeTheRunAndCanDecline)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(kBlog);
    const Rows before = TargetState();

    // Asked after the target was reached: what it holds, before anything is replaced.
    const Result declined = Cli(FlagsWithoutYes(), cli::Terminal{true, false}, "n\n");
    EXPECT_EQ(declined.status, cli::kExitEndedEarly);
    EXPECT_THAT(declined.err, HasSubstr("目标数据库" + target_->Name() +
                                        "（表前缀typecho_）现有：文章1篇、页面1个、评论1条、分类1"
                                        "个、标签0个，安装时的管理员以外的账户0个。看起来是刚安装"
                                        "的Typecho。\n转换将替换这些内容。"))
        << declined.err;
    EXPECT_THAT(declined.err, HasSubstr("确定要继续吗？\n[y/N] 已取消，目标数据库没有改变。"))
        << declined.err;
    EXPECT_EQ(TargetState(), before);
    EXPECT_EQ(ReadFile(LogPath()), "");

    // A wrong target password is found before anything is asked.
    const Result refused =
        Cli(FlagsWithoutYes({"--target-user", "nobody-at-all"}), cli::Terminal{true, false}, "y\n");
    EXPECT_EQ(refused.status, cli::kExitEndedEarly);
    EXPECT_THAT(refused.err, Not(HasSubstr("[y/N]"))) << refused.err;

    const Result accepted = Cli(FlagsWithoutYes(), cli::Terminal{true, false}, "y\n");
    // This status, rather than kExitEndedEarly, shows that the answer let the run proceed; the
    // refused post in kBlog accounts for it.
    EXPECT_EQ(accepted.status, cli::kExitRowsNotWritten) << accepted.err;

    // The target now holds the converted blog, which the next question tells.
    const Result withoutTerminal = Cli(FlagsWithoutYes());
    EXPECT_EQ(withoutTerminal.status, cli::kExitEndedEarly);
    EXPECT_THAT(withoutTerminal.err, HasSubstr("这不是刚安装的Typecho")) << withoutTerminal.err;
    EXPECT_THAT(withoutTerminal.err, HasSubstr("标准输入不是终端，无法确认是否替换目标数据库的"
                                               "内容，已取消。确认要替换时请加 --yes。"));
}

TEST_F(CliRun, TerminalProgressRedrawsOneLine)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();

    const Result result = Cli(Flags({"--yes"}), cli::Terminal{true, true});

    EXPECT_EQ(result.status, cli::kExitCompleted);
    // The bar has 30 cells, so 50% fills 15. The carriage return goes back to the start of the
    // line and the escape sequence erases what a longer earlier text left behind.
    EXPECT_THAT(
        result.err,
        HasSubstr("\r[###############...............]  50%  连接目标数据库，写入分类…\033[K"))
        << result.err;
    EXPECT_THAT(result.err, HasSubstr("\r[##############################] 100%  完成\033[K\n"));
    // The word opens the plain progress lines, so its absence shows that the two styles don't mix.
    EXPECT_THAT(result.err, Not(HasSubstr("进度")));
}

} // namespace
} // namespace larchway::test

namespace larchway::test {
namespace {

TEST_F(CliRun, ThreeByteTargetTablesAreNamedWithTheirFixBeforeAndAfterTheRun)
{
    CreateSource(SourceGeneration::Current);
    // utf8mb3 stores at most three bytes per character, while the emoji in the first title takes
    // four in UTF-8. Only that post fails, hence the 1 row in the expected line.
    CreateTarget("InnoDB", "utf8mb3");
    source_->Execute("INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES\n"
                     "  (1, 'fire 🔥', 1, '', '', 'one'), (2, 'plain', 1, '', '', 'two')");
    const std::string line =
        "目标表typecho_contents的字符集是utf8mb3，存不下4字节字符（如表情符号）"
        "：其中1行将写入失败。修复方法：ALTER TABLE `typecho_contents` "
        "CONVERT TO CHARACTER SET utf8mb4;\n";

    const Result dry = Cli(Flags({"--dry-run"}));
    EXPECT_THAT(dry.out, HasSubstr(line)) << dry.out;

    const Result run = Cli(Flags());
    EXPECT_EQ(run.status, cli::kExitRowsNotWritten) << run.err;
    // The same line goes to standard output in the dry run and to standard error after the real
    // one.
    EXPECT_THAT(run.err, HasSubstr(line)) << run.err;
    EXPECT_THAT(LogText(), StartsWith("插入表typecho_contents出错，错误Incorrect string value"));
}

} // namespace
} // namespace larchway::test
