#include "CliOptions.h"

#include "engine/base/TextFormat.h"
#include "engine/model/DefaultSettings.h"
#include "engine/redirect/RedirectMap.h"
#include "engine/redirect/RedirectMessages.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>

namespace larchway::cli {

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool ParsePort(const std::string& text, std::int32_t& port)
{
    if (text.empty() || text.size() > 5)
        return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value > 65535)
        return false;
    port = value;
    return true;
}

/// Whole seconds from 1 to 3600: a connect that may take longer is a typo.
bool ParseSeconds(const std::string& text, unsigned int& seconds)
{
    if (text.empty() || text.size() > 4)
        return false;
    unsigned int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned int>(c - '0');
    }
    if (value < 1 || value > 3600)
        return false;
    seconds = value;
    return true;
}

/// What is wrong with the redirect flags together, or empty.
std::string RedirectsProblem(const CliOptions& o)
{
    const std::string& format = o.redirectsFormat;
    if (!format.empty() && format != kRedirectsNginx && format != kRedirectsApache)
        return "选项 --redirects 的值“" + format + "”不是 nginx 或 apache";
    if (format.empty() && (!o.redirectsFile.empty() || o.redirectsOnly || o.targetUrlRewrite ||
                           !o.redirectsBase.empty()))
        return "--redirects-file、--redirects-only、--redirects-base 和 --target-url-rewrite "
               "需要与 --redirects 一起使用";
    if (std::string base; !NormalizeRedirectBase(o.redirectsBase, base))
        return "选项 --redirects-base：" + FormatText(message::kRedirectBadBase, {o.redirectsBase});
    if (!format.empty() && o.redirectsFile.empty())
        return "选项 --redirects 需要 --redirects-file 指定规则文件";
    if (!format.empty() && o.dryRun)
        return "--dry-run 不写任何东西，不能与 --redirects 一起使用";
    return {};
}

/// --verify converts nothing, so it goes with no flag that asks for a run's work.
std::string VerifyProblem(const CliOptions& o)
{
    if (o.verify && (o.dryRun || o.redirectsOnly || !o.redirectsFormat.empty()))
        return "--verify 只比较两个数据库，不能与 --dry-run、--redirects 或 --redirects-only "
               "一起使用";
    return {};
}

/// With a defaults file, what the command line and the environment leave out comes from the
/// file (and where the file is silent, from the client library, as for the mariadb program)
/// rather than from the defaults above.
void LeaveToDefaultsFile(ConnectionSettings& side, const std::string& flagStart,
                         const char* passwordVariable, const std::set<std::string>& given)
{
    if (side.defaultsFile.empty())
        return;
    if (!given.count(flagStart + "host"))
        side.host.clear();
    if (!given.count(flagStart + "port"))
        side.port = 0;
    if (!given.count(flagStart + "user"))
        side.user.clear();
    side.passwordGiven = std::getenv(passwordVariable) != nullptr;
}

/// What a parse builds: the options, the flags given by their full names, and what -h, -P,
/// -u and -S give both sides where a side's own flag does not.
struct Parsing
{
    CliOptions options;
    std::set<std::string> given;
    std::optional<std::string> bothHost;
    std::optional<std::int32_t> bothPort;
    std::optional<std::string> bothUser;
    std::optional<std::string> bothSocket;
};

/// Takes a flag's value (empty for a switch); returns what is wrong with it, or an empty text.
using Apply = std::function<std::string(Parsing&, const std::string& value)>;

struct Flag
{
    const char* name;
    bool takesValue;
    Apply apply;
};

constexpr auto kSource = &CliOptions::source;
constexpr auto kTarget = &CliOptions::target;

Apply Text(std::string CliOptions::*field)
{
    return [field](Parsing& p, const std::string& value) {
        p.options.*field = value;
        return std::string();
    };
}

Apply Text(ConnectionSettings CliOptions::*side, std::string ConnectionSettings::*field)
{
    return [side, field](Parsing& p, const std::string& value) {
        p.options.*side.*field = value;
        return std::string();
    };
}

constexpr char kNotAPort[] = "不是 0 到 65535 之间的端口号";

Apply Port(ConnectionSettings CliOptions::*side)
{
    return [side](Parsing& p, const std::string& value) {
        return ParsePort(value, (p.options.*side).port) ? std::string() : kNotAPort;
    };
}

Apply Both(std::optional<std::string> Parsing::*field)
{
    return [field](Parsing& p, const std::string& value) {
        p.*field = value;
        return std::string();
    };
}

Apply BothPorts()
{
    return [](Parsing& p, const std::string& value) {
        std::int32_t port = 0;
        if (!ParsePort(value, port))
            return std::string(kNotAPort);
        p.bothPort = port;
        return std::string();
    };
}

/// A side's own flag wins over the value for both sides, whichever comes first.
void TakeWhatBothSidesGet(Parsing& p, ConnectionSettings& side, const std::string& flagStart)
{
    // True when the side had no flag of its own; from now on the value counts as given, so
    // that a defaults file does not take its place.
    const auto takes = [&p, &flagStart](const char* what) {
        return p.given.insert(flagStart + what).second;
    };
    const bool ownHost = p.given.count(flagStart + "host") != 0;
    if (p.bothHost && takes("host"))
        side.host = *p.bothHost;
    if (p.bothPort && takes("port"))
        side.port = *p.bothPort;
    if (p.bothUser && takes("user"))
        side.user = *p.bothUser;
    // A socket and a host are the same choice, where the server is: a side's own host wins
    // over the socket for both (the client library takes a socket before a host).
    if (p.bothSocket && !ownHost && takes("socket"))
        side.socket = *p.bothSocket;
}

Apply Switch(bool CliOptions::*field)
{
    return [field](Parsing& p, const std::string&) {
        p.options.*field = true;
        return std::string();
    };
}

Apply Tls(ConnectionSettings CliOptions::*side)
{
    return [side](Parsing& p, const std::string&) {
        (p.options.*side).tls = true;
        return std::string();
    };
}

Apply Mode(WriteMode mode)
{
    return [mode](Parsing& p, const std::string&) {
        p.options.writeMode = mode;
        return std::string();
    };
}

/// The one table of flags: the parser and AcceptedFlags come from it; --help, the manual
/// pages and the completion are written beside it and checked against AcceptedFlags by the
/// documentation tests.
const std::vector<Flag>& Flags()
{
    static const std::vector<Flag> flags = {
        // Both sides at once, as the mariadb client reads them: the common case of both
        // databases on one server.
        {"-h", true, Both(&Parsing::bothHost)},
        {"--host", true, Both(&Parsing::bothHost)},
        {"-P", true, BothPorts()},
        {"--port", true, BothPorts()},
        {"-u", true, Both(&Parsing::bothUser)},
        {"--user", true, Both(&Parsing::bothUser)},
        {"-S", true, Both(&Parsing::bothSocket)},
        {"--socket", true, Both(&Parsing::bothSocket)},
        {"--source-host", true, Text(kSource, &ConnectionSettings::host)},
        {"--source-port", true, Port(kSource)},
        {"--source-user", true, Text(kSource, &ConnectionSettings::user)},
        {"--source-database", true, Text(kSource, &ConnectionSettings::database)},
        {"--source-prefix", true, Text(kSource, &ConnectionSettings::tablePrefix)},
        {"--source-charset", true, Text(kSource, &ConnectionSettings::charset)},
        {"--source-defaults-file", true, Text(kSource, &ConnectionSettings::defaultsFile)},
        {"--source-socket", true, Text(kSource, &ConnectionSettings::socket)},
        {"--source-ssl-ca", true, Text(kSource, &ConnectionSettings::tlsCa)},
        {"--source-ssl", false, Tls(kSource)},
        {"--source-ask-password", false, Switch(&CliOptions::askSourcePassword)},
        {"--source-dump", true, Text(&CliOptions::sourceDumpPath)},
        {"--target-host", true, Text(kTarget, &ConnectionSettings::host)},
        {"--target-port", true, Port(kTarget)},
        {"--target-user", true, Text(kTarget, &ConnectionSettings::user)},
        {"--target-database", true, Text(kTarget, &ConnectionSettings::database)},
        {"--target-prefix", true, Text(kTarget, &ConnectionSettings::tablePrefix)},
        {"--target-charset", true, Text(kTarget, &ConnectionSettings::charset)},
        {"--target-defaults-file", true, Text(kTarget, &ConnectionSettings::defaultsFile)},
        {"--target-socket", true, Text(kTarget, &ConnectionSettings::socket)},
        {"--target-ssl-ca", true, Text(kTarget, &ConnectionSettings::tlsCa)},
        {"--target-ssl", false, Tls(kTarget)},
        {"--target-ask-password", false, Switch(&CliOptions::askTargetPassword)},
        {"--target-dump", true, Text(&CliOptions::targetDumpPath)},
        {"--log", true, Text(&CliOptions::logPath)},
        {"--summary-json", true, Text(&CliOptions::summaryJsonPath)},
        {"--connect-timeout", true,
         [](Parsing& p, const std::string& value) {
             return ParseSeconds(value, p.options.connectTimeoutSeconds)
                        ? std::string()
                        : "不是 1 到 3600 之间的秒数";
         }},
        {"--rewrite-url", true,
         [](Parsing& p, const std::string& value) {
             UrlRewriteRule rule;
             if (!ParseUrlRewriteRule(value, rule))
                 return std::string("不是“旧网址=新网址”的形式");
             p.options.urlRewrites.push_back(std::move(rule));
             return std::string();
         }},
        {"--redirects", true, Text(&CliOptions::redirectsFormat)},
        {"--redirects-file", true, Text(&CliOptions::redirectsFile)},
        {"--redirects-base", true, Text(&CliOptions::redirectsBase)},
        {"--redirects-only", false, Switch(&CliOptions::redirectsOnly)},
        {"--target-url-rewrite", false, Switch(&CliOptions::targetUrlRewrite)},
        {"--site-root", true, Text(&CliOptions::siteRoot)},
        {"--dry-run", false, Switch(&CliOptions::dryRun)},
        {"--yes", false, Switch(&CliOptions::yes)},
        {"--quiet", false, Switch(&CliOptions::quiet)},
        {"-v", false, Switch(&CliOptions::verbose)},
        {"--verbose", false, Switch(&CliOptions::verbose)},
        {"--no-backup", false,
         [](Parsing& p, const std::string&) {
             p.options.backup = false;
             return std::string();
         }},
        {"--undo", false, Switch(&CliOptions::undo)},
        {"--verify", false, Switch(&CliOptions::verify)},
        {"--row-by-row", false, Mode(WriteMode::RowByRow)},
        // The default; still accepted for scripts that pass it.
        {"--batch", false, Mode(WriteMode::Batched)},
        {"--help", false, Switch(&CliOptions::help)},
        {"-?", false, Switch(&CliOptions::help)},
        {"--version", false, Switch(&CliOptions::version)},
    };
    return flags;
}

/// Edits (a character added, dropped, changed, or two swapped) that make \a a into \b b.
std::size_t EditDistance(const std::string& a, const std::string& b)
{
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

/// The long flag that \a name most likely meant, or empty: at most two edits away, and
/// fewer edits than half of what follows the "--".
std::string Suggestion(const std::string& name)
{
    std::string best;
    std::size_t bestDistance = 3;
    for (const Flag& flag : Flags()) {
        const std::string candidate = flag.name;
        if (candidate.rfind("--", 0) != 0)
            continue;
        const std::size_t distance = EditDistance(name, candidate);
        if (distance < bestDistance && distance * 2 < name.size() - 2) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

/// The flag that a long name means: its own, or the one flag it is the start of. Returns what
/// is wrong, or an empty text.
std::string FindLongFlag(const std::string& name, const Flag*& found)
{
    std::vector<const Flag*> starting;
    for (const Flag& flag : Flags()) {
        if (name == flag.name) {
            found = &flag;
            return {};
        }
        if (name.size() > 2 && std::string(flag.name).rfind(name, 0) == 0)
            starting.push_back(&flag);
    }
    if (starting.size() == 1) {
        found = starting.front();
        return {};
    }
    if (starting.size() > 1) {
        std::sort(starting.begin(), starting.end(),
                  [](const Flag* a, const Flag* b) { return std::string(a->name) < b->name; });
        std::string names;
        for (const Flag* flag : starting)
            names += (names.empty() ? "" : "、") + std::string(flag->name);
        return "选项 " + name + " 不明确，可能是 " + names;
    }
    return {};
}

/// What CLI11 hands a flag that was given without a value: no argument can hold a NUL.
const std::string kNoValue(1, '\0');

/// The arguments with every long flag under its full name (a unique start of one is enough),
/// for CLI11 to take apart.
/// Returns what is wrong, or an empty text.
std::string NameLongFlags(const std::vector<std::string>& arguments,
                          std::vector<std::string>& named)
{
    for (const std::string& argument : arguments) {
        if (argument.rfind("--", 0) != 0) {
            named.push_back(argument);
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const Flag* flag = nullptr;
        if (std::string ambiguous = FindLongFlag(name, flag); !ambiguous.empty())
            return ambiguous;
        if (flag == nullptr) {
            const std::string suggestion = Suggestion(name);
            return "未知的选项：" + argument +
                   (suggestion.empty() ? "" : "，是不是 " + suggestion + "？");
        }
        if (equals == std::string::npos) {
            named.push_back(flag->name);
            continue;
        }
        if (!flag->takesValue)
            return "选项 " + std::string(flag->name) + " 不接受值";
        // CLI11 reads "--flag=" as a flag without its value and would take the next argument.
        if (equals + 1 == argument.size()) {
            named.push_back(flag->name);
            named.emplace_back();
        } else {
            named.push_back(std::string(flag->name) + argument.substr(equals));
        }
    }
    return {};
}

/// The parser itself: CLI11 over the table of flags.
ParseResult Parse(const std::vector<std::string>& arguments)
{
    Parsing parsing;
    parsing.options = DefaultOptions();
    std::string error;
    const auto fail = [](std::string message) -> ParseResult { return Fail(std::move(message)); };

    std::vector<std::string> named;
    if (std::string wrong = NameLongFlags(arguments, named); !wrong.empty())
        return fail(std::move(wrong));

    CLI::App app;
    app.set_help_flag(); // help is one of the table's flags, with our own text
    app.allow_extras();  // what is not a flag is told in our words, below
    for (const Flag& flag : Flags()) {
        // Each occurrence is applied as it is read, so that the last one counts and
        // --rewrite-url keeps its order.
        const auto take = [&parsing, &error, &flag](const std::string& value) {
            if (!error.empty())
                return;
            if (value == kNoValue) {
                error = "选项 " + std::string(flag.name) + " 缺少值";
                // Once -h was help here, as it still is in many programs.
                if (flag.name == std::string("-h"))
                    error += "（-h 是两边的服务器地址；显示帮助用 --help 或 -?）";
                return;
            }
            if (const std::string wrong = flag.apply(parsing, value); !wrong.empty()) {
                error = "选项 " + std::string(flag.name) + " 的值“" + value + "”" + wrong;
                return;
            }
            parsing.given.insert(flag.name);
        };
        if (flag.takesValue) {
            // A value is optional to CLI11 so that it never takes the next flag as the value:
            // "--source-host --dry-run" lacks the host, and taking the flag would lose it.
            app.add_option(flag.name,
                           [take](const CLI::results_t& values) {
                               take(values.empty() ? kNoValue : values.back());
                               return true;
                           })
                ->expected(0, 1)
                ->default_str(kNoValue)
                ->trigger_on_parse();
        } else {
            app.add_flag_callback(flag.name, [take] { take(std::string()); })->trigger_on_parse();
        }
    }
    std::vector<std::string> reversed(named.rbegin(), named.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError&) {
        // Every flag takes what it is given and says itself what is wrong; CLI11's own
        // English texts never reach the operator.
        if (error.empty())
            error = "无法读取命令行";
    }
    if (!error.empty())
        return fail(error);
    if (const std::vector<std::string> extra = app.remaining(); !extra.empty())
        return fail("未知的选项：" + extra.front());

    CliOptions& o = parsing.options;
    TakeWhatBothSidesGet(parsing, o.source, "--source-");
    TakeWhatBothSidesGet(parsing, o.target, "--target-");
    if (const std::string redirects = RedirectsProblem(o); !redirects.empty())
        return fail(redirects);
    if (o.redirectsOnly && (!o.sourceDumpPath.empty() || !o.targetDumpPath.empty()))
        return fail("--redirects-only 要读取已转换的数据库，不能与 --source-dump 或 --target-dump "
                    "一起使用");
    o.sourcePrefixGiven = parsing.given.count("--source-prefix") > 0;
    if (const std::string verify = VerifyProblem(o); !verify.empty())
        return fail(verify);
    LeaveToDefaultsFile(o.source, "--source-", "LARCHWAY_SOURCE_PASSWORD", parsing.given);
    LeaveToDefaultsFile(o.target, "--target-", "LARCHWAY_TARGET_PASSWORD", parsing.given);
    return std::move(o);
}

} // namespace

CliOptions DefaultOptions()
{
    CliOptions options;
    options.source = DefaultSourceSettings();
    options.source.password = Environment("LARCHWAY_SOURCE_PASSWORD");
    options.target = DefaultTargetSettings();
    options.target.password = Environment("LARCHWAY_TARGET_PASSWORD");
    return options;
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments)
{
    return Parse(arguments);
}

std::vector<std::string> AcceptedFlags()
{
    std::vector<std::string> names;
    for (const Flag& flag : Flags())
        names.emplace_back(flag.name);
    return names;
}

std::string HelpText()
{
    return R"(用法：larchway-cli [选项]

把 Emlog 博客的 MySQL/MariaDB 数据库转换到刚安装好的 Typecho 博客数据库：
读取源库的分类、标签、文章、评论数和评论，把转换后的数据写进目标库里现有表旁边
的新表（如 typecho_lwnew_metas），完成时用一条 RENAME TABLE 一次换下 metas、
contents、relationships、comments 和 fields 表；在那之前无论因为什么停下，目标库
都保持原样。换下来的表保留为 typecho_lwold_…，直到下一次转换；--undo 把它们
换回。
账户没有建表权限时，改为在一个事务里清空并写入这些表。
写入失败的每一行在日志中占一行。
源库的作者账户（uid 1 除外）加入 users 表（不清空），站点名称、描述、
关键词、时区和每页文章数写入 options 表，附件写入 contents 表，
附件路径仍指向 content/uploadfile。
待审核的评论转换后仍是待审核的，不会被公开。

选项的值跟在选项后面，或写在“=”之后（--source-host=db1）；以“-”开头的值须写
在“=”之后。长选项只写开头也可以（--dry 即 --dry-run），只要没有别的选项这样
开头。

两边共用的连接选项（写法同 mariadb 客户端；两个数据库在同一台服务器上时用）：
  -h, --host H           两边的服务器地址
  -P, --port N           两边的端口，0 到 65535
  -u, --user U           两边的用户名
  -S, --socket PATH      两边都通过这个 Unix 套接字连接
某一边另给了自己的 --source-host、--target-port 等同类选项时，该边以它为准，
与选项的先后无关。

源数据库（Emlog）：
  --source-host H        服务器地址（默认 127.0.0.1）
  --source-port N        端口，0 到 65535（默认 3306）
  --source-user U        用户名（默认 root）
  --source-socket PATH   通过这个 Unix 套接字连接，不用 TCP
  --source-database D    数据库名（默认 emlog）
  --source-prefix P      表前缀（默认 emlog_）
  --source-charset C     连接字符集（默认 UTF8，即完整的 utf8mb4）
  --source-defaults-file FILE
                         从 MariaDB 选项文件的 [client] 组读取地址、端口、
                         用户名、密码、套接字和 TLS 设置；命令行上给出的值优先
  --source-ask-password  在终端上输入密码（不回显）
  --source-ssl           只用加密连接（TLS），用系统信任的 CA 检查服务器的证书
                         和主机名
  --source-ssl-ca FILE   同 --source-ssl，但用这个 CA 证书检查
  --source-dump FILE     不连接源服务器，改从 SQL 文件读取：Emlog 的
                         数据备份（.zip），或 mysqldump、mariadb-dump、
                         phpMyAdmin 的导出（.sql、.sql.gz）。文件载入本程序
                         临时启动的 MariaDB 服务器（需要 mariadb-server）；
                         未给出 --source-prefix 时从文件中找出表前缀

目标数据库（Typecho）：
  --target-host H        服务器地址（默认 127.0.0.1）
  --target-port N        端口，0 到 65535（默认 3306）
  --target-user U        用户名（默认 root）
  --target-socket PATH   通过这个 Unix 套接字连接，不用 TCP
  --target-database D    数据库名（默认 typecho）
  --target-prefix P      表前缀（默认 typecho_）
  --target-charset C     连接字符集（默认 UTF8，即完整的 utf8mb4）
  --target-defaults-file FILE
                         同 --source-defaults-file，用于目标数据库
  --target-ask-password  在终端上输入密码（不回显）
  --target-ssl           只用加密连接（TLS），用系统信任的 CA 检查服务器的证书
                         和主机名
  --target-ssl-ca FILE   同 --target-ssl，但用这个 CA 证书检查
  --target-dump FILE     不写入目标服务器，把结果写成一个 SQL 文件，
                         供导入刚安装好的 Typecho（phpMyAdmin 的“导入”
                         页面，或 mariadb 数据库名 < FILE）；表前缀取
                         --target-prefix，不改动管理员的密码和站点地址

密码不在命令行上给出（其他用户能看到命令行），而是从环境变量读取：
  LARCHWAY_SOURCE_PASSWORD   源数据库的密码（未设置时为空）
  LARCHWAY_TARGET_PASSWORD   目标数据库的密码（未设置时为空）
或用 --source-ask-password、--target-ask-password 在终端上输入（标准输入不是
终端时拒绝运行），或来自选项文件。

没有 --source-defaults-file、--target-defaults-file 时不读取任何选项文件（也不读
~/.my.cnf）。给出时，命令行和环境变量没有给出的地址、端口、用户名和密码取自该
文件；文件中也没有的取客户端库的默认值（本机默认套接字、3306、登录用户名），
与 mariadb --defaults-file 相同。文件中的 default-character-set 必须与连接字符集
相同，否则转换提前结束。

其他选项：
  --log FILE     日志文件（默认为程序所在目录的 log.txt；已安装的程序或该目录
                 不可写时为 $XDG_STATE_HOME/larchway/log.txt）
  --summary-json FILE
                 把摘要（每张表的行数和用时、日志路径、结束方式和退出状态）以
                 JSON 写入 FILE
  --dry-run      连接两边、读取源库、检查目标表是否存在并列出将写入的行数，
                 不向任何数据库写入，也不写日志文件
  --connect-timeout S
                 连接服务器最多等待 S 秒，1 到 3600（默认 10）
  --no-backup    不备份：替换目标表之前不把它们原有的行存成 SQL 文件（默认
                 保存到日志所在目录的 larchway-backup-数据库名-时间.sql）
  --undo         不转换，只撤销上次转换：用一条 RENAME TABLE 把它替换下来的
                 目标表换回（需要目标库的连接选项）；再执行一次即换回转换结果
  --row-by-row   逐行写入：每行一条语句，各自提交，慢得多。默认是批量写入：
                 多行插入，事务型表（InnoDB）每张表一个事务，结果与逐行写入
                 相同；非事务型表（如 MyISAM）仍逐行写入。只有在写某张表的
                 中途断开连接时，该表尚未提交的行会被回滚（日志最后一行写明
                 行数）
  --batch        批量写入，即默认的写法（为已有的脚本保留）
  --rewrite-url OLD=NEW
                 把文章正文中的每一处 OLD 换成 NEW，以 OLD 开头的附件
                 路径同样替换；可多次给出，按顺序执行，在第一个 = 处
                 分开；日志记录替换次数
  --redirects FORMAT     转换完成后为旧 Emlog 地址写出永久重定向（301）规则，
                         FORMAT 为 nginx 或 apache
  --redirects-file FILE  规则文件的路径（与 --redirects 一起使用）
  --redirects-only       不转换，只按源库和已转换的目标库写出规则文件
  --redirects-base /PATH 博客装在网站的子目录 PATH 下（旧博客和新博客都在这里）
  --target-url-rewrite   新地址一律不带 /index.php（config.inc.php 定义了
                         __TYPECHO_REWRITE__ 时）；平时由目标博客的永久链接
                         设置决定
  --verify       不转换，只校验：读取两个数据库，按 Typecho 显示的样子检查
                 新博客是否有原博客显示的一切（文章、页面、评论、分类、标签、
                 账户、设置、附件）；每次完成的转换最后也会自动校验。日志默认
                 写入日志目录中的 verify-log.txt，不覆盖转换的日志
  --site-root DIR
                 新 Typecho 网站的目录：校验时还检查每个附件的文件都在其中
  --yes          不询问，直接替换目标数据库的内容（默认在连接并检查目标库后，
                 说明其现有内容并在终端上确认；没有终端又没有 --yes 时取消）
  --quiet        不显示进度
  -v, --verbose  连接之前说明每一边连接到哪里：用户名、地址和端口（或套接字）、
                 数据库、表前缀、字符集、选项文件、加密，以及密码来自哪里
                 （从不显示密码本身）；-h、-P、-u、-S 与各边的选项合起来的结果
                 由此可以核对
  -?, --help     显示本帮助
  --version      显示版本

草稿、待审核的文章和加密文章转换后仍分别是草稿、待审核和加密的。

退出状态：
  0  转换完成，所有行都已写入，校验一致（因原博客本来就不显示而有意略过的行，
     如文章已不存在的评论、指向已删除分类的关联，只计数并记入日志）
  1  转换完成，但目标库拒绝了某些行（见日志），或校验发现新博客与原博客不一致
  2  命令行有误（未知选项、端口不是 0 到 65535 的数字、选项文件无法读取等）
  3  转换提前结束或没有完成（连接被拒绝、表前缀无效、读取源库出错、目标表
     缺失或被另一个转换占用、无法备份、清空出错、写入中途断开连接或磁盘已满、
     无法创建日志、客户端库异常或取消了确认），或 --verify 无法完成比较
  4  转换完成（或使用了 --redirects-only），但没能写出重定向规则文件
  130  被 Ctrl+C（SIGINT）或 SIGTERM 中断：未提交的事务已回滚
)";
}

} // namespace larchway::cli
