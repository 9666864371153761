// The command line without a database: flags, defaults, exit statuses and the summary.
#include "CliMain.h"
#include "CliOptions.h"
#include "ConnectionLines.h"
#include "Summary.h"

#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace larchway::cli {
namespace {

// The password variables are read while ParseCommandLine runs, so they are set before the call.
// The target's variable is removed first, because a value left in the shell that starts the tests
// would otherwise turn up as the target password. The source value holds spaces and a single quote
// to show that it arrives unchanged. It is unset again at the end because the environment belongs
// to the whole test process and would reach the tests that follow.
TEST(ParseCommandLine, DefaultsAreTheFormsAndPasswordsComeFromTheEnvironment)
{
    ::setenv("LARCHWAY_SOURCE_PASSWORD", "from env ' 1", 1);
    ::unsetenv("LARCHWAY_TARGET_PASSWORD");
    // The list starts with the first flag, not with the program's name, so an empty list means
    // that nothing was typed.
    const ParseResult parsed = ParseCommandLine({});
    // Value() is read only after this check. ASSERT ends the test here on a parse error, where
    // EXPECT would carry on to a result that has no options.
    ASSERT_TRUE(parsed.Ok());
    const CliOptions& o = parsed.Value();
    EXPECT_EQ(o.source.host, "127.0.0.1");
    EXPECT_EQ(o.source.port, 3306);
    EXPECT_EQ(o.source.user, "root");
    EXPECT_EQ(o.source.password, "from env ' 1");
    EXPECT_EQ(o.source.database, "emlog");
    EXPECT_EQ(o.source.tablePrefix, "emlog_");
    EXPECT_EQ(o.source.charset, "UTF8");
    EXPECT_EQ(o.target.host, "127.0.0.1");
    EXPECT_EQ(o.target.port, 3306);
    // An unset variable gives an empty password, not a parse error.
    EXPECT_EQ(o.target.password, "");
    EXPECT_EQ(o.target.database, "typecho");
    EXPECT_EQ(o.target.tablePrefix, "typecho_");
    EXPECT_EQ(o.logPath, "");
    // One check covers five switches: a single one that starts out true makes the whole expression
    // true and fails the test.
    EXPECT_FALSE(o.dryRun || o.yes || o.quiet || o.help || o.version);
    EXPECT_EQ(o.writeMode, WriteMode::Batched);
    ::unsetenv("LARCHWAY_SOURCE_PASSWORD");
}

// The two flags set the same field, so the later one decides: "--batch --row-by-row" gives
// RowByRow and the reverse order gives Batched. Giving both is not an error.
TEST(ParseCommandLine, BatchedIsTheDefaultAndRowByRowIsAskedFor)
{
    struct Case
    {
        std::vector<std::string> arguments;
        WriteMode mode;
    } cases[] = {
        {{}, WriteMode::Batched},
        {{"--batch"}, WriteMode::Batched},
        {{"--row-by-row"}, WriteMode::RowByRow},
        {{"--batch", "--row-by-row"}, WriteMode::RowByRow},
        {{"--row-by-row", "--batch"}, WriteMode::Batched},
    };
    for (const Case& c : cases) {
        const ParseResult parsed = ParseCommandLine(c.arguments);
        ASSERT_TRUE(parsed.Ok()) << parsed.Error();
        // The message is the number of arguments and not the first argument, because the first
        // case has none and arguments[0] would read past the end of an empty vector.
        EXPECT_EQ(parsed.Value().writeMode, c.mode) << c.arguments.size();
    }
    // A switch with "=value" is refused even when the value looks like "yes", so a script cannot
    // believe that "=0" would turn it off.
    EXPECT_FALSE(ParseCommandLine({"--row-by-row=1"}).Ok());
}

// Mixes the "--flag value" and "--flag=value" forms in one line and repeats two flags. The source
// host goes from db1 to db3 and the target port from 0 to 65535, and the later value stays. Both
// ends of the port range have to pass, since a refused 0 would fail the parse even though it is
// replaced later.
TEST(ParseCommandLine, ReadsEveryFlagAndTheLastOneCounts)
{
    const ParseResult parsed = ParseCommandLine({"--source-host",
                                                 "db1",
                                                 "--source-port",
                                                 "3307",
                                                 "--source-user",
                                                 "u1",
                                                 "--source-database",
                                                 "d1",
                                                 "--source-prefix",
                                                 "",
                                                 "--source-charset",
                                                 "latin1",
                                                 "--target-host=db2",
                                                 "--target-port=0",
                                                 "--target-user",
                                                 "u2",
                                                 "--target-database",
                                                 "d2",
                                                 "--target-prefix",
                                                 "t_",
                                                 "--target-charset",
                                                 "utf8mb4",
                                                 "--log",
                                                 "/tmp/x.log",
                                                 "--dry-run",
                                                 "--yes",
                                                 "--quiet",
                                                 "--batch",
                                                 "--source-host",
                                                 "db3",
                                                 "--target-port",
                                                 "65535",
                                                 "--connect-timeout",
                                                 "3",
                                                 "--no-backup"});
    ASSERT_TRUE(parsed.Ok()) << parsed.Error();
    const CliOptions& o = parsed.Value();
    EXPECT_EQ(o.source.host, "db3");
    EXPECT_EQ(o.source.port, 3307);
    EXPECT_EQ(o.source.user, "u1");
    EXPECT_EQ(o.source.database, "d1");
    // An empty argument after --source-prefix is a real value meaning no prefix. It must neither
    // count as missing nor fall back to the default "emlog_".
    EXPECT_EQ(o.source.tablePrefix, "");
    EXPECT_EQ(o.source.charset, "latin1");
    EXPECT_EQ(o.target.host, "db2");
    EXPECT_EQ(o.target.port, 65535);
    EXPECT_EQ(o.target.user, "u2");
    EXPECT_EQ(o.target.database, "d2");
    EXPECT_EQ(o.target.tablePrefix, "t_");
    EXPECT_EQ(o.target.charset, "utf8mb4");
    EXPECT_EQ(o.logPath, "/tmp/x.log");
    // The three switches are joined with &&, so one that was not taken over is enough to fail.
    EXPECT_TRUE(o.dryRun && o.yes && o.quiet);
    EXPECT_EQ(o.writeMode, WriteMode::Batched);
    EXPECT_EQ(o.connectTimeoutSeconds, 3u);
    EXPECT_FALSE(o.backup);
}

// Unlike the other flags with a value, --rewrite-url collects: a second one adds to the list and
// does not replace the first. A rule is split at its first "=", so "/a/=/b/?x=1" becomes "/a/" and
// "/b/?x=1", and the "=" of the query string stays in the new address.
TEST(ParseCommandLine, EveryRewriteUrlAddsARuleInOrder)
{
    const ParseResult parsed =
        ParseCommandLine({"--rewrite-url", "http://old/=https://new/", "--rewrite-url=/a/=/b/?x=1",
                          "--rewrite-url", "gone="});
    ASSERT_TRUE(parsed.Ok()) << parsed.Error();
    const auto& rules = parsed.Value().urlRewrites;
    // This must be ASSERT: with fewer than three rules the index reads below would run past the
    // end of the vector.
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].from, "http://old/");
    EXPECT_EQ(rules[0].to, "https://new/");
    EXPECT_EQ(rules[1].from, "/a/");
    EXPECT_EQ(rules[1].to, "/b/?x=1");
    EXPECT_EQ(rules[2].from, "gone");
    // An empty new side is allowed and replaces the old text with nothing. An empty old side is
    // refused, as the "=new" case of the next test shows.
    EXPECT_EQ(rules[2].to, "");
}

// Messages are compared whole, so flag name, quoted value and wording are all fixed here and a
// changed text has to be changed in both places. Note "-1" after --source-port: it is taken as the
// value and fails the range check, whereas "--dry-run" after --source-host is seen as a flag and
// leaves the host without a value. An empty port is an error too, although an empty prefix is not.
TEST(ParseCommandLine, WrongCommandLinesSayWhatIsWrong)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--source-port", "abc"}, "选项 --source-port 的值“abc”不是 0 到 65535 之间的端口号"},
        {{"--target-port=65536"}, "选项 --target-port 的值“65536”不是 0 到 65535 之间的端口号"},
        {{"--source-port", "-1"}, "选项 --source-port 的值“-1”不是 0 到 65535 之间的端口号"},
        {{"--source-port", ""}, "选项 --source-port 的值“”不是 0 到 65535 之间的端口号"},
        {{"--source-password", "x"}, "未知的选项：--source-password"},
        {{"extra"}, "未知的选项：extra"},
        {{"--log"}, "选项 --log 缺少值"},
        {{"--yes=1"}, "选项 --yes 不接受值"},
        {{"--rewrite-url", "no-equals"},
         "选项 --rewrite-url 的值“no-equals”不是“旧网址=新网址”的形式"},
        {{"--rewrite-url==new"}, "选项 --rewrite-url 的值“=new”不是“旧网址=新网址”的形式"},
        // The next flag is not taken as the value: the dry run would be silently lost.
        {{"--source-host", "--dry-run"}, "选项 --source-host 缺少值"},
        {{"--log", "--batch", "x"}, "选项 --log 缺少值"},
        {{"--connect-timeout", "0"}, "选项 --connect-timeout 的值“0”不是 1 到 3600 之间的秒数"},
        {{"--connect-timeout=3601"}, "选项 --connect-timeout 的值“3601”不是 1 到 3600 之间的秒数"},
        {{"--connect-timeout", "1.5"}, "选项 --connect-timeout 的值“1.5”不是 1 到 3600 之间的秒数"},
    };
    for (const Case& c : cases) {
        const ParseResult parsed = ParseCommandLine(c.arguments);
        EXPECT_FALSE(parsed.Ok()) << c.arguments[0];
        // An exact match also shows that a misspelt name without a near neighbour, such as
        // "extra", gets no suggestion added to its message.
        EXPECT_EQ(parsed.Error(), c.error);
    }
}

// For the password, unset and set to nothing are two different states. The source variable is
// removed, so the source password is left to its defaults file; the target variable exists but is
// empty, which counts as a given, empty password. The test therefore needs both calls before the
// parse.
TEST(ParseCommandLine, ConnectionFlagsAsMariadbUsersKnowThem)
{
    ::unsetenv("LARCHWAY_SOURCE_PASSWORD");
    ::setenv("LARCHWAY_TARGET_PASSWORD", "", 1);
    const ParseResult parsed = ParseCommandLine(
        {"--source-defaults-file", "/etc/emlog.cnf", "--source-user", "blog", "--source-ssl",
         "--source-ask-password", "--target-defaults-file=/etc/typecho.cnf", "--target-socket",
         "/run/mysqld/mysqld.sock", "--target-ssl-ca", "/etc/ca.pem", "--summary-json",
         "out.json"});
    ASSERT_TRUE(parsed.Ok()) << parsed.Error();
    const CliOptions& o = parsed.Value();
    // With a defaults file, what the command line does not give is left to the file...
    EXPECT_EQ(o.source.defaultsFile, "/etc/emlog.cnf");
    EXPECT_EQ(o.source.host, "");
    EXPECT_EQ(o.source.port, 0);
    EXPECT_EQ(o.source.user, "blog");
    EXPECT_FALSE(o.source.passwordGiven);
    EXPECT_TRUE(o.source.tls);
    // The request to ask is only recorded while parsing. The parser has no stream or terminal to
    // read from, so the prompt is left to CliMain.
    EXPECT_TRUE(o.askSourcePassword);
    // ...but a password variable that is set, even to nothing, wins over the file.
    EXPECT_EQ(o.target.defaultsFile, "/etc/typecho.cnf");
    EXPECT_TRUE(o.target.passwordGiven);
    EXPECT_EQ(o.target.password, "");
    EXPECT_EQ(o.target.socket, "/run/mysqld/mysqld.sock");
    EXPECT_EQ(o.target.tlsCa, "/etc/ca.pem");
    // Naming a CA leaves the tls switch itself off. Code that needs to know whether encryption is
    // required has to look at both fields; the ConnectionLines test expects a CA alone to be shown
    // as an encrypted-only connection.
    EXPECT_FALSE(o.target.tls);
    EXPECT_FALSE(o.askTargetPassword);
    EXPECT_EQ(o.summaryJsonPath, "out.json");
    // Database, prefix and character set are never the file's.
    EXPECT_EQ(o.source.database, "emlog");
    EXPECT_EQ(o.target.charset, "UTF8");

    // Without a file the defaults stand and the password is always given.
    const ParseResult plain = ParseCommandLine({"--source-port", "3307"});
    ASSERT_TRUE(plain.Ok());
    EXPECT_EQ(plain.Value().source.host, "127.0.0.1");
    EXPECT_EQ(plain.Value().source.port, 3307);
    EXPECT_EQ(plain.Value().source.user, "root");
    // The source variable is still unset at this point, yet the password counts as given: without
    // a defaults file there is nowhere else for it to come from.
    EXPECT_TRUE(plain.Value().source.passwordGiven);
    EXPECT_EQ(plain.Value().source.defaultsFile, "");
    ::unsetenv("LARCHWAY_TARGET_PASSWORD");
}

// Each case names the field to read back, so one table can cover flags that end up in quite
// different members. A long flag may be shortened as long as just one flag starts that way:
// "--source-h" can only be --source-host. A name that matches in full is taken at once, which is
// why "--redirects" works although --redirects-file and others begin with it.
TEST(ParseCommandLine, ValuesAfterEqualsOrAsTheNextArgumentAndLongFlagsByAUniqueStart)
{
    using Field = std::function<std::string(const CliOptions&)>;
    const Field sourceHost = [](const CliOptions& o) { return o.source.host; };
    const Field targetPort = [](const CliOptions& o) { return std::to_string(o.target.port); };
    const Field sourcePrefix = [](const CliOptions& o) { return o.source.tablePrefix; };
    const Field log = [](const CliOptions& o) { return o.logPath; };
    // Flattens five switches into one string, in the order written here and not the order typed. A
    // case that expects "yes " thereby also proves that the other four stayed off.
    const Field switches = [](const CliOptions& o) {
        return std::string(o.dryRun ? "dry-run " : "") + (o.yes ? "yes " : "") +
               (o.verbose ? "verbose " : "") + (o.help ? "help " : "") +
               (o.redirectsOnly ? "redirects-only " : "");
    };
    const struct
    {
        std::vector<std::string> arguments;
        Field field;
        std::string value;
    } cases[] = {
        {{"--source-host=db1"}, sourceHost, "db1"},
        {{"--source-host", "db1"}, sourceHost, "db1"},
        {{"--source-ho", "db1"}, sourceHost, "db1"},
        {{"--source-h=db1"}, sourceHost, "db1"},
        {{"--target-po=3307"}, targetPort, "3307"},
        // "=" with nothing after it is an empty value, and the next argument stays a flag.
        {{"--source-prefix=", "--yes"}, sourcePrefix, ""},
        {{"--source-prefix=", "--yes"}, switches, "yes "},
        {{"--source-prefix", ""}, sourcePrefix, ""},
        // A value that starts with "-" goes after "=".
        {{"--log=-v"}, log, "-v"},
        {{"--log=--yes"}, log, "--yes"},
        {{"--dry", "--ye", "--verb"}, switches, "dry-run yes verbose "},
        {{"-v"}, switches, "verbose "},
        {{"--hel"}, switches, "help "},
        {{"-?"}, switches, "help "},
        // A whole flag is never taken for the start of a longer one.
        {{"--redirects", "nginx", "--redirects-file", "r", "--redirects-o"},
         switches,
         "redirects-only "},
    };
    for (const auto& c : cases) {
        const ParseResult parsed = ParseCommandLine(c.arguments);
        ASSERT_TRUE(parsed.Ok()) << c.arguments[0] << ": " << parsed.Error();
        // Only the chosen field is compared. Where a case has to prove two things, such as an
        // empty prefix and the "--yes" after it, its arguments appear twice with different fields.
        EXPECT_EQ(c.field(parsed.Value()), c.value) << c.arguments[0];
    }
}

// An unknown flag is quoted just as typed, "=1" included, and gets a suggestion only when a real
// flag is close. A shortened flag that was recognised is named in full: "--dry=1" complains about
// --dry-run and "--source-po x" about --source-port. "-vP3307 -x" fails at -x only, which shows
// that the bundle before it was accepted as -v plus port 3307.
TEST(ParseCommandLine, UnknownAmbiguousAndIncompleteFlagsAreNamed)
{
    const struct
    {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--source-s"},
         "选项 --source-s 不明确，可能是 --source-socket、--source-ssl、--source-ssl-ca"},
        {{"--ver"}, "选项 --ver 不明确，可能是 --verbose、--verify、--version"},
        {{"--sorce-host", "db"}, "未知的选项：--sorce-host，是不是 --source-host？"},
        {{"--target-prot=1"}, "未知的选项：--target-prot=1，是不是 --target-port？"},
        {{"--yse"}, "未知的选项：--yse，是不是 --yes？"},
        {{"--x"}, "未知的选项：--x"},
        {{"--"}, "未知的选项：--"},
        {{"-x"}, "未知的选项：-x"},
        {{"-"}, "未知的选项：-"},
        // Short switches and a short flag with its value may go together, as in mariadb.
        {{"-vP"}, "选项 -P 缺少值"},
        {{"-vP3307", "-x"}, "未知的选项：-x"},
        {{"--dry=1"}, "选项 --dry-run 不接受值"},
        {{"--verbose=1"}, "选项 --verbose 不接受值"},
        {{"-h"}, "选项 -h 缺少值（-h 是两边的服务器地址；显示帮助用 --help 或 -?）"},
        {{"--host"}, "选项 --host 缺少值"},
        // A value that looks like a flag is not taken: the flag would be lost.
        {{"-h", "-P", "3307"}, "选项 -h 缺少值（-h 是两边的服务器地址；显示帮助用 --help 或 -?）"},
        {{"--source-host", "-u", "blog"}, "选项 --source-host 缺少值"},
        {{"-u", "--yes"}, "选项 -u 缺少值"},
        {{"--log", "-v"}, "选项 --log 缺少值"},
        {{"-P", "abc"}, "选项 -P 的值“abc”不是 0 到 65535 之间的端口号"},
        {{"--port=65536"}, "选项 --port 的值“65536”不是 0 到 65535 之间的端口号"},
        {{"--source-po", "x"}, "选项 --source-port 的值“x”不是 0 到 65535 之间的端口号"},
    };
    for (const auto& c : cases) {
        const ParseResult parsed = ParseCommandLine(c.arguments);
        EXPECT_FALSE(parsed.Ok()) << c.arguments[0];
        EXPECT_EQ(parsed.Error(), c.error);
    }
}

// A flag for both sides fills in only what a side's own flag does not set, whatever their order.
// With "--target-port=3310 -P 3307" the source gets 3307 and the target keeps 3310. The socket has
// one more rule: a side with its own host drops the shared socket, since a local socket would
// otherwise take it to a different server than the one named.
TEST(ParseCommandLine, HostPortUserAndSocketSetBothSidesAndASidesOwnFlagWins)
{
    // Just the four values that can be given for both sides, so that each case spells out the full
    // expected result, untouched defaults included.
    struct Side
    {
        std::string host;
        std::int32_t port;
        std::string user;
        std::string socket;
    };
    const Side defaults{"127.0.0.1", 3306, "root", ""};
    const struct
    {
        std::vector<std::string> arguments;
        Side source;
        Side target;
    } cases[] = {
        {{"-h", "db", "-P", "3307", "-u", "blog"},
         {"db", 3307, "blog", ""},
         {"db", 3307, "blog", ""}},
        {{"--host=db", "--port", "3307", "--user", "blog", "--socket", "/s"},
         {"db", 3307, "blog", "/s"},
         {"db", 3307, "blog", "/s"}},
        {{"-hdb", "-P3307", "-ublog", "-S/s"},
         {"db", 3307, "blog", "/s"},
         {"db", 3307, "blog", "/s"}},
        // A side's own flag wins, whichever comes first.
        {{"-h", "db", "--source-host", "src"}, {"src", 3306, "root", ""}, {"db", 3306, "root", ""}},
        {{"--source-host", "src", "-h", "db"}, {"src", 3306, "root", ""}, {"db", 3306, "root", ""}},
        {{"--target-port=3310", "-P", "3307", "--target-user", "t", "-u", "blog"},
         {"127.0.0.1", 3307, "blog", ""},
         {"127.0.0.1", 3310, "t", ""}},
        {{"-S", "/both", "--source-socket", "/own"},
         {"127.0.0.1", 3306, "root", "/own"},
         {"127.0.0.1", 3306, "root", "/both"}},
        // A side's own host is where its server is, not the socket given for both.
        {{"-S", "/both", "--target-host", "remote"},
         {"127.0.0.1", 3306, "root", "/both"},
         {"remote", 3306, "root", ""}},
        // Given twice, the last one counts.
        {{"-h", "a", "--host", "b"}, {"b", 3306, "root", ""}, {"b", 3306, "root", ""}},
        {{}, defaults, defaults},
    };
    for (const auto& c : cases) {
        const ParseResult parsed = ParseCommandLine(c.arguments);
        // The last case has no arguments, so its name cannot come from arguments[0].
        const std::string name = c.arguments.empty() ? "(none)" : c.arguments[0];
        ASSERT_TRUE(parsed.Ok()) << name << ": " << parsed.Error();
        // Pairs what was parsed with what is expected for the source and then the target, so both
        // go through the same four checks. The pairs hold pointers into parsed and c, which
        // outlive this inner loop.
        for (const auto& [got, want] : {std::pair{&parsed.Value().source, &c.source},
                                        std::pair{&parsed.Value().target, &c.target}}) {
            EXPECT_EQ(got->host, want->host) << name;
            EXPECT_EQ(got->port, want->port) << name;
            EXPECT_EQ(got->user, want->user) << name;
            EXPECT_EQ(got->socket, want->socket) << name;
        }
    }
}

// A value from -h or -u counts as given on the command line for a side with a defaults file as
// well, so the file does not decide it. Only what no flag mentions, here the port, keeps its "ask
// the file" mark.
TEST(ParseCommandLine, ValuesForBothSidesAreNotLeftToADefaultsFile)
{
    ::unsetenv("LARCHWAY_SOURCE_PASSWORD");
    const ParseResult parsed =
        ParseCommandLine({"--source-defaults-file", "/etc/emlog.cnf", "-h", "db", "-u", "blog"});
    ASSERT_TRUE(parsed.Ok()) << parsed.Error();
    EXPECT_EQ(parsed.Value().source.host, "db");
    EXPECT_EQ(parsed.Value().source.user, "blog");
    EXPECT_EQ(parsed.Value().source.port, 0) << "the port is still the file's";
    EXPECT_EQ(parsed.Value().target.host, "db");
    // The target has no defaults file, so the same missing port becomes the built-in 3306 here and
    // not 0.
    EXPECT_EQ(parsed.Value().target.port, 3306);
}

// In "--rewrite=c=d" the first "=" ends the shortened flag and the second splits the rule into "c"
// and "d". The old text "a" appears in two rules and both are kept in the order given; duplicates
// are neither merged nor refused.
TEST(ParseCommandLine, RewriteUrlAddsARuleEachTimeInAnyForm)
{
    const ParseResult parsed = ParseCommandLine(
        {"--rewrite-url", "a=b", "--yes", "--rewrite=c=d", "--rewrite-url=e=", "--rewrite", "a=z"});
    ASSERT_TRUE(parsed.Ok()) << parsed.Error();
    const auto& rules = parsed.Value().urlRewrites;
    // The loop below runs to rules.size() and indexes an array of four, so a longer list has to
    // stop the test here.
    ASSERT_EQ(rules.size(), 4u);
    const std::pair<std::string, std::string> expected[] = {
        {"a", "b"}, {"c", "d"}, {"e", ""}, {"a", "z"}};
    for (std::size_t i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(rules[i].from, expected[i].first) << i;
        EXPECT_EQ(rules[i].to, expected[i].second) << i;
    }
}

// -h cannot mean help because it takes the host for both sides, as it does for the mariadb client.
// Help asked for after a complete "-h db" still wins and ends with the completed status.
TEST(CliMain, HelpIsQuestionMarkOrHelpAndMinusHIsAHost)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"-?"},
          std::vector<std::string>{"--he"}, std::vector<std::string>{"-h", "db", "-?"}}) {
        // New streams for every round: text from an earlier call would stay in them and break the
        // exact comparison with HelpText().
        std::istringstream in;
        std::ostringstream out, err;
        EXPECT_EQ(CliMain(arguments, in, out, err, {}), kExitCompleted) << arguments[0];
        EXPECT_EQ(out.str(), HelpText()) << arguments[0];
        EXPECT_EQ(err.str(), "");
    }
    std::istringstream in;
    std::ostringstream out, err;
    // A lone -h is a usage error and not a request for help, so the message explains the
    // difference and standard output stays empty.
    EXPECT_EQ(CliMain({"-h"}, in, out, err, {}), kExitUsage);
    EXPECT_EQ(err.str(),
              "larchway-cli：选项 -h 缺少值（-h 是两边的服务器地址；显示帮助用 --help 或 "
              "-?）\n用 --help 查看用法。\n");
    EXPECT_EQ(out.str(), "");
}

// The source password is set to a word that can be searched for, and the target variable is
// removed to get the "no password" wording. The text names where a password comes from: the
// variable, the terminal or the defaults file. A side that is a dump file shows only the file,
// since host, user and prefix of a connection do not apply to it.
TEST(ConnectionLines, SayWhereEachSideConnectsAndWhereItsPasswordComesFromButNeverThePassword)
{
    ::setenv("LARCHWAY_SOURCE_PASSWORD", "s3cret", 1);
    ::unsetenv("LARCHWAY_TARGET_PASSWORD");
    const struct
    {
        std::vector<std::string> arguments;
        std::string lines;
    } cases[] = {
        {{"-h", "db", "-u", "blog", "--target-port", "3310"},
         "源数据库（Emlog）：blog@db:3306，数据库 emlog，表前缀 emlog_，字符集 UTF8，密码来自 "
         "LARCHWAY_SOURCE_PASSWORD\n"
         "目标数据库（Typecho）：blog@db:3310，数据库 typecho，表前缀 typecho_，字符集 "
         "UTF8，没有密码（LARCHWAY_TARGET_PASSWORD 为空或未设置）\n"},
        {{"-S", "/run/db.sock", "--source-ssl", "--target-ssl-ca", "ca.pem",
          "--target-ask-password"},
         "源数据库（Emlog）：root@套接字 /run/db.sock，数据库 emlog，表前缀 emlog_，字符集 "
         "UTF8，只用加密连接，密码来自 LARCHWAY_SOURCE_PASSWORD\n"
         "目标数据库（Typecho）：root@套接字 /run/db.sock，数据库 typecho，表前缀 typecho_，"
         "字符集 UTF8，只用加密连接（CA ca.pem），密码已在终端输入\n"},
        // What the command line leaves to a defaults file is named as the file's.
        {{"--target-defaults-file", "/etc/t.cnf", "--source-dump", "blog.zip"},
         "源数据库（Emlog）：读取文件 blog.zip（载入本程序临时启动的 MariaDB 服务器）\n"
         "目标数据库（Typecho）：（取自选项文件）@（取自选项文件）:（取自选项文件），数据库 "
         "typecho，表前缀 typecho_，字符集 UTF8，选项文件 /etc/t.cnf，密码取自选项文件\n"},
        {{"--target-dump", "out.sql"},
         "源数据库（Emlog）：root@127.0.0.1:3306，数据库 emlog，表前缀 emlog_，字符集 "
         "UTF8，密码来自 LARCHWAY_SOURCE_PASSWORD\n"
         "目标数据库（Typecho）：写成文件 out.sql\n"},
        // --undo works on the target alone.
        {{"--undo", "-P", "3307"},
         "目标数据库（Typecho）：root@127.0.0.1:3307，数据库 typecho，表前缀 typecho_，字符集 "
         "UTF8，没有密码（LARCHWAY_TARGET_PASSWORD 为空或未设置）\n"},
    };
    for (const auto& c : cases) {
        const ParseResult parsed = ParseCommandLine(c.arguments);
        ASSERT_TRUE(parsed.Ok()) << parsed.Error();
        // Works from the parsed options alone, so no server has to be running for the sockets and
        // hosts in the cases.
        const std::string lines = ConnectionLines(parsed.Value());
        EXPECT_EQ(lines, c.lines);
        // Kept apart from the exact comparison so that the rule still holds when somebody updates
        // the expected lines to match a new output.
        EXPECT_THAT(lines, Not(HasSubstr("s3cret")));
    }
    ::unsetenv("LARCHWAY_SOURCE_PASSWORD");
}

// The parser accepts these command lines; the paths themselves are looked at in CliMain, which
// still reports them with the usage status. "/" serves as a path that exists but is neither a
// regular file nor a socket, so it gets past the "cannot be read" error and reaches the check of
// the file's kind. The end of the other messages is the system's own text for a missing file.
TEST(CliMain, UnusableConnectionPathsAndAPromptWithoutTerminalExitWithTwo)
{
    const struct
    {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--source-defaults-file", "/nonexistent/my.cnf"},
         "选项 --source-defaults-file 的文件“/nonexistent/my.cnf”无法读取：No such file or "
         "directory"},
        {{"--target-defaults-file", "/"}, "选项 --target-defaults-file 的“/”不是普通文件"},
        {{"--target-ssl-ca", "/nonexistent/ca.pem"},
         "选项 --target-ssl-ca 的文件“/nonexistent/ca.pem”无法读取：No such file or directory"},
        {{"--source-socket", "/nonexistent/mysqld.sock"},
         "选项 --source-socket 的套接字“/nonexistent/mysqld.sock”无法使用：No such file or "
         "directory"},
        {{"--target-socket", "/"}, "选项 --target-socket 的“/”不是 Unix 套接字"},
        {{"--source-ask-password"},
         "选项 --source-ask-password 要在终端上输入密码，但标准输入不是终端；请改用环境变量 "
         "LARCHWAY_SOURCE_PASSWORD 或选项文件。"},
    };
    for (const auto& c : cases) {
        std::istringstream in;
        std::ostringstream out, err;
        // The input is an empty string stream and the terminal is a default one, so the password
        // prompt has nobody to ask and must fail instead of waiting.
        EXPECT_EQ(CliMain(c.arguments, in, out, err, {}), kExitUsage) << c.error;
        // The match is exact: unlike errors in the flags themselves, these messages do not end
        // with the line pointing to --help.
        EXPECT_EQ(err.str(), "larchway-cli：" + c.error + "\n");
    }
}

TEST(CliMain, UsageErrorsExitWithTwoAndHelpDocumentsPasswordsAndStatuses)
{
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(CliMain({"--bogus"}, in, out, err, {}), kExitUsage);
    EXPECT_THAT(err.str(), HasSubstr("未知的选项：--bogus"));
    EXPECT_EQ(out.str(), "");

    // Help gets its own streams because err already holds the message about --bogus.
    std::ostringstream helpOut, helpErr;
    EXPECT_EQ(CliMain({"--help"}, in, helpOut, helpErr, {}), kExitCompleted);
    // Looks for single parts and not the whole text, so the help can be reworded as long as the
    // password variables, the main flags and the four exit statuses stay described.
    for (const char* part : {"LARCHWAY_SOURCE_PASSWORD", "LARCHWAY_TARGET_PASSWORD", "--dry-run",
                             "--batch", "--row-by-row", "回滚", "--rewrite-url OLD=NEW", "草稿",
                             "0  转换完成", "1  转换完成", "2  命令行有误", "3  转换提前结束"})
        EXPECT_THAT(helpOut.str(), HasSubstr(part)) << part;

    std::ostringstream versionOut;
    EXPECT_EQ(CliMain({"--version"}, in, versionOut, err, {}), kExitCompleted);
    // The version is written out here, so raising the program's version means changing this line
    // too.
    EXPECT_EQ(versionOut.str(), "larchway-cli 1.0.0.1\n");
}

// The refused redirects case also gives --redirects-file. Without it the parse could fail because
// of the missing file name, and the test would not show that --verify is what rules the flags out.
TEST(ParseCommandLine, VerifyTakesASiteRootAndNoFlagOfARunsWork)
{
    const ParseResult verify = ParseCommandLine({"--verify", "--site-root", "/var/www/blog"});
    ASSERT_TRUE(verify.Ok()) << verify.Error();
    EXPECT_TRUE(verify.Value().verify);
    EXPECT_EQ(verify.Value().siteRoot, "/var/www/blog");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--verify", "--dry-run"},
          std::vector<std::string>{"--verify", "--redirects", "nginx", "--redirects-file", "f"}}) {
        const ParseResult refused = ParseCommandLine(arguments);
        EXPECT_FALSE(refused.Ok()) << arguments[1];
        // Checks only that --verify is named, which leaves the rest of the wording free.
        EXPECT_THAT(refused.Error(), HasSubstr("--verify"));
    }
}

// One outcome is changed step by step, so each check sees what the earlier steps left in it and
// the order of the lines matters. A new step in the middle can change the result of those after
// it.
TEST(ExitStatusFor, FollowsHowTheRunEnded)
{
    RunOutcome outcome;
    EXPECT_EQ(ExitStatusFor(outcome, false), kExitCompleted);
    // Rows left out on purpose are no failure; a difference the check finds is.
    outcome.report[TargetTable::Comments].skipped = 1;
    outcome.report[TargetTable::Relationships].skipped = 1;
    EXPECT_EQ(ExitStatusFor(outcome, false), kExitCompleted);
    // A check that ran and found nothing is different from no check at all, but both give the
    // completed status.
    outcome.verification = VerifyReport();
    EXPECT_EQ(ExitStatusFor(outcome, false), kExitCompleted);
    // One group with a difference is enough to change the status. The group is filled by position,
    // so moving members of VerifyGroup would silently change what this case says.
    outcome.verification->groups.push_back(VerifyGroup{"posts", 1, 0, 1, {}, 0, {}});
    EXPECT_EQ(ExitStatusFor(outcome, false), kExitRowsNotWritten);
    // Takes out the difference and the skipped rows, so that the failed rows set next are the only
    // possible cause of the status.
    outcome.verification.reset();
    outcome.report = WriteReport();
    outcome.report[TargetTable::Contents].failed = 2;
    EXPECT_EQ(ExitStatusFor(outcome, false), kExitRowsNotWritten);
    // The report still holds the two failed rows, so this loop also shows that an early end
    // outranks rows not written. A new RunEnding is not covered until it is added to this list.
    for (RunEnding ending :
         {RunEnding::LogNotCreated, RunEnding::PrefixRejected, RunEnding::SourceRefused,
          RunEnding::TargetRefused, RunEnding::TargetIncomplete, RunEnding::Exception,
          RunEnding::PortRejected, RunEnding::SourceReadFailed, RunEnding::TargetLocked,
          RunEnding::BackupFailed, RunEnding::DeleteFailed, RunEnding::WriteStopped}) {
        outcome.ending = ending;
        EXPECT_EQ(ExitStatusFor(outcome, false), kExitEndedEarly);
    }
    // An interrupt has a status of its own, so a script can tell it from a run that ended early
    // for another reason.
    outcome.ending = RunEnding::Interrupted;
    EXPECT_EQ(ExitStatusFor(outcome, false), kExitInterrupted);
    // A fresh outcome, because the other one still carries failed rows and the interrupted ending.
    RunOutcome dry;
    EXPECT_EQ(ExitStatusFor(dry, true), kExitCompleted);
}

// In each filled row the first count is the sum of the next three, for example 9 = 6 + 0 + 3 for
// the comments. The totals add up by column: 5 + 3 + 7 + 9 + 2 = 26 in the first, then 20, 2 and
// 4.
TEST(FormatSummary, ShowsEachTableAndTheTotals)
{
    RunOutcome outcome;
    outcome.report[TargetTable::Metas] = {5, 4, 1, 0, 0.5};
    outcome.report[TargetTable::Contents] = {3, 3, 0, 0, 0.25};
    outcome.report[TargetTable::Relationships] = {7, 6, 1, 0, 0.125};
    outcome.report[TargetTable::Comments] = {9, 6, 0, 3, 1.0};
    outcome.report[TargetTable::Users] = {2, 1, 0, 1, 0.0};
    // The time in the total row is reading plus writing, 2 + 2 = 4.000s. It is not the sum of the
    // tables' own times, which would be 1.875s here.
    outcome.readSeconds = 2;
    outcome.writeSeconds = 2;
    const std::string summary = FormatSummary(outcome, "typecho_");
    std::istringstream lines(summary);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    // The header, seven tables, three lines in between and the total make twelve. ASSERT is needed
    // because rows[11] is read below.
    ASSERT_EQ(rows.size(), 12u) << summary;
    EXPECT_THAT(rows[0], StartsWith("目标表"));
    EXPECT_EQ(rows[1], "typecho_metas                 5       4         1       0  0.500s");
    EXPECT_EQ(rows[4], "typecho_comments              9       6         0       3  1.000s");
    EXPECT_EQ(rows[5], "typecho_users                 2       1         0       1  0.000s");
    // Tables that the run did not touch still get a line of zeros, so the position of every row
    // stays fixed.
    EXPECT_EQ(rows[6], "typecho_options               0       0         0       0  0.000s");
    EXPECT_EQ(rows[7], "typecho_fields                0       0         0       0  0.000s");
    EXPECT_EQ(rows[11], "合计                         26      20         2       4  4.000s");
    // Every data row is as wide as the header on screen.
    for (std::size_t i : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 11u})
        EXPECT_EQ(DisplayWidth(rows[i]), DisplayWidth(rows[0])) << rows[i];
}

// Three counters are set and three lines must follow each other directly, so a line for a zero
// count between them would break the match. The leading line break in the expected text makes sure
// that the first of them starts a line of its own.
TEST(FormatSummary, AddsALineForEachKindOfAdjustedRow)
{
    RunOutcome outcome;
    outcome.report.adjustments.slugsRenamed = 2;
    outcome.report.adjustments.commentsHeld = 5;
    outcome.report.adjustments.tagLinksDropped = 1;
    const std::string summary = FormatSummary(outcome, "typecho_");
    EXPECT_THAT(summary,
                HasSubstr("\n别名已被占用、改用“别名-N”的文章：2\n作为待审核写入的评论：5\n"
                          "文章不在目标中而未写入的标签关联：1\n"))
        << summary;
    // A counter left at zero gives no line at all, rather than a line ending in 0.
    EXPECT_THAT(summary, Not(HasSubstr("作为草稿写入")));

    TargetPlan plan;
    plan.adjustments.postsKeptAsDrafts = 3;
    plan.adjustments.categoryLinksDropped = 4;
    // A plan reports its adjustments the same way; this covers two kinds that the summary above
    // left at zero.
    const std::string planText = FormatPlan(plan, "typecho_");
    EXPECT_THAT(planText, HasSubstr("密码过长、作为草稿写入的文章：3\n"
                                    "分类不在目标中而未写入的分类关联：4\n"))
        << planText;
}

// Counts columns on the screen, not bytes or characters. "目标表" is three characters and nine bytes
// in UTF-8 but six columns wide, and "a合计b" is 1 + 2 + 2 + 1 = 6. The summary table depends on
// this to line up its Chinese headings with rows of plain ASCII.
TEST(DisplayWidth, CountsWideCharactersTwice)
{
    EXPECT_EQ(DisplayWidth("abc"), 3u);
    EXPECT_EQ(DisplayWidth("目标表"), 6u);
    EXPECT_EQ(DisplayWidth("a合计b"), 6u);
    EXPECT_EQ(DisplayWidth("😀"), 2u);
}

} // namespace
// --redirects and --redirects-file need each other, and the remaining redirect flags make sense
// only with --redirects. The parser checks such combinations itself, so a wrong one is refused
// before any database is involved.
TEST(ParseCommandLine, RedirectFlagsGoTogether)
{
    const ParseResult parsed =
        ParseCommandLine({"--redirects=apache", "--redirects-file", "r.conf", "--redirects-only",
                          "--target-url-rewrite", "--redirects-base", "/blog"});
    ASSERT_TRUE(parsed.Ok()) << parsed.Error();
    EXPECT_EQ(parsed.Value().redirectsFormat, "apache");
    EXPECT_EQ(parsed.Value().redirectsFile, "r.conf");
    EXPECT_TRUE(parsed.Value().redirectsOnly);
    EXPECT_TRUE(parsed.Value().targetUrlRewrite);
    EXPECT_EQ(parsed.Value().redirectsBase, "/blog");

    // Each case is complete except for one mistake. The "iis" case, for instance, does name a
    // rules file, so the format is the only thing left to complain about. The base path "/a b"
    // starts with "/" as required and fails because of the space.
    struct Case
    {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--redirects", "iis", "--redirects-file", "r"},
         "选项 --redirects 的值“iis”不是 nginx 或 apache"},
        {{"--redirects", "nginx"}, "选项 --redirects 需要 --redirects-file 指定规则文件"},
        {{"--redirects-only"},
         "--redirects-file、--redirects-only、--redirects-base 和 --target-url-rewrite 需要与 "
         "--redirects 一起使用"},
        {{"--redirects-file", "r"},
         "--redirects-file、--redirects-only、--redirects-base 和 --target-url-rewrite 需要与 "
         "--redirects 一起使用"},
        {{"--redirects-base", "/b"},
         "--redirects-file、--redirects-only、--redirects-base 和 --target-url-rewrite 需要与 "
         "--redirects 一起使用"},
        {{"--redirects", "nginx", "--redirects-file", "r", "--redirects-base", "/a b"},
         "选项 --redirects-base：博客所在的路径“/a "
         "b”不能用：它须以“/”开头，只含字母、数字和“-._~/”"},
        {{"--redirects", "nginx", "--redirects-file", "r", "--dry-run"},
         "--dry-run 不写任何东西，不能与 --redirects 一起使用"},
    };
    for (const Case& c : cases) {
        const ParseResult wrong = ParseCommandLine(c.arguments);
        EXPECT_FALSE(wrong.Ok()) << c.arguments[0];
        EXPECT_EQ(wrong.Error(), c.error);
    }
}

} // namespace larchway::cli
