#include "CliOptions.h"

#include "engine/base/TextFormat.h"
#include "engine/model/DefaultSettings.h"
#include "engine/redirect/RedirectMap.h"
#include "engine/redirect/RedirectMessages.h"

#include <cstdlib>
#include <functional>
#include <map>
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

namespace {

/// The parser itself; with \a flags it lists the flags of its tables instead of parsing.
ParseResult Parse(const std::vector<std::string>& arguments, std::vector<std::string>* flags)
{
    ParseResult result;
    result.options = DefaultOptions();
    CliOptions& o = result.options;

    // A setter returns what is wrong with the value, or an empty text.
    using TextSetter = std::function<std::string(const std::string&)>;
    auto text = [](std::string& field) -> TextSetter {
        return [&field](const std::string& value) {
            field = value;
            return std::string();
        };
    };
    auto port = [](std::int32_t& field) -> TextSetter {
        return [&field](const std::string& value) {
            return ParsePort(value, field) ? std::string() : "不是 0 到 65535 之间的端口号";
        };
    };
    auto seconds = [](unsigned int& field) -> TextSetter {
        return [&field](const std::string& value) {
            return ParseSeconds(value, field) ? std::string() : "不是 1 到 3600 之间的秒数";
        };
    };
    const std::map<std::string, TextSetter> valued = {
        {"--source-host", text(o.source.host)},
        {"--source-port", port(o.source.port)},
        {"--source-user", text(o.source.user)},
        {"--source-database", text(o.source.database)},
        {"--source-prefix", text(o.source.tablePrefix)},
        {"--source-charset", text(o.source.charset)},
        {"--target-host", text(o.target.host)},
        {"--target-port", port(o.target.port)},
        {"--target-user", text(o.target.user)},
        {"--target-database", text(o.target.database)},
        {"--target-prefix", text(o.target.tablePrefix)},
        {"--target-charset", text(o.target.charset)},
        {"--log", text(o.logPath)},
        {"--rewrite-url",
         [&o](const std::string& value) {
             UrlRewriteRule rule;
             if (!ParseUrlRewriteRule(value, rule))
                 return std::string("不是“旧网址=新网址”的形式");
             o.urlRewrites.push_back(std::move(rule));
             return std::string();
         }},
        {"--redirects", text(o.redirectsFormat)},
        {"--redirects-file", text(o.redirectsFile)},
        {"--redirects-base", text(o.redirectsBase)},
        {"--source-defaults-file", text(o.source.defaultsFile)},
        {"--target-defaults-file", text(o.target.defaultsFile)},
        {"--source-socket", text(o.source.socket)},
        {"--target-socket", text(o.target.socket)},
        {"--source-ssl-ca", text(o.source.tlsCa)},
        {"--target-ssl-ca", text(o.target.tlsCa)},
        {"--summary-json", text(o.summaryJsonPath)},
        {"--connect-timeout", seconds(o.connectTimeoutSeconds)},
        {"--source-dump", text(o.sourceDumpPath)},
        {"--target-dump", text(o.targetDumpPath)},
        {"--site-root", text(o.siteRoot)},
    };
    const std::map<std::string, std::function<void()>> switches = {
        {"--dry-run", [&o] { o.dryRun = true; }},
        {"--yes", [&o] { o.yes = true; }},
        {"--quiet", [&o] { o.quiet = true; }},
        {"--help", [&o] { o.help = true; }},
        {"-h", [&o] { o.help = true; }},
        {"--version", [&o] { o.version = true; }},
        // The default; still accepted for scripts that pass it.
        {"--batch", [&o] { o.writeMode = WriteMode::Batched; }},
        {"--redirects-only", [&o] { o.redirectsOnly = true; }},
        {"--target-url-rewrite", [&o] { o.targetUrlRewrite = true; }},
        {"--source-ask-password", [&o] { o.askSourcePassword = true; }},
        {"--target-ask-password", [&o] { o.askTargetPassword = true; }},
        {"--source-ssl", [&o] { o.source.tls = true; }},
        {"--target-ssl", [&o] { o.target.tls = true; }},
        {"--no-backup", [&o] { o.backup = false; }},
        {"--undo", [&o] { o.undo = true; }},
        {"--row-by-row", [&o] { o.writeMode = WriteMode::RowByRow; }},
        {"--verify", [&o] { o.verify = true; }},
    };
    if (flags) {
        for (const auto& entry : valued)
            flags->push_back(entry.first);
        for (const auto& entry : switches)
            flags->push_back(entry.first);
        return result;
    }

    auto fail = [&result](std::string message) {
        result.ok = false;
        result.error = std::move(message);
        return result;
    };
    std::set<std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string flag = arguments[i];
        std::string value;
        bool hasValue = false;
        const std::size_t equals = flag.find('=');
        if (flag.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = flag.substr(equals + 1);
            flag.resize(equals);
            hasValue = true;
        }
        if (const auto sw = switches.find(flag); sw != switches.end()) {
            if (hasValue)
                return fail("选项 " + flag + " 不接受值");
            sw->second();
            continue;
        }
        const auto setter = valued.find(flag);
        if (setter == valued.end())
            return fail("未知的选项：" + arguments[i]);
        if (!hasValue) {
            // "--source-host --dry-run" lacks the host; taking the flag as it would lose it.
            if (i + 1 >= arguments.size() || arguments[i + 1].rfind("--", 0) == 0)
                return fail("选项 " + flag + " 缺少值");
            value = arguments[++i];
        }
        if (const std::string wrong = setter->second(value); !wrong.empty())
            return fail("选项 " + flag + " 的值“" + value + "”" + wrong);
        given.insert(flag);
    }
    if (const std::string redirects = RedirectsProblem(o); !redirects.empty())
        return fail(redirects);
    if (o.redirectsOnly && (!o.sourceDumpPath.empty() || !o.targetDumpPath.empty()))
        return fail("--redirects-only 要读取已转换的数据库，不能与 --source-dump 或 --target-dump "
                    "一起使用");
    o.sourcePrefixGiven = given.count("--source-prefix") > 0;
    if (const std::string verify = VerifyProblem(o); !verify.empty())
        return fail(verify);
    LeaveToDefaultsFile(o.source, "--source-", "LARCHWAY_SOURCE_PASSWORD", given);
    LeaveToDefaultsFile(o.target, "--target-", "LARCHWAY_TARGET_PASSWORD", given);
    return result;
}

} // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& arguments)
{
    return Parse(arguments, nullptr);
}

std::vector<std::string> AcceptedFlags()
{
    std::vector<std::string> flags;
    Parse({}, &flags);
    return flags;
}

std::string HelpText()
{
    return R"(用法：larchway-cli [选项]

把 Emlog 博客的 MySQL/MariaDB 数据库转换到刚安装好的 Typecho 博客数据库：
读取源库的分类、标签、文章、评论数和评论，清空目标库的 metas、contents、
relationships 和 comments 表后写入转换后的数据。写入失败的每一行在日志中占一行。
源库的作者账户（uid 1 除外）加入 users 表（不清空），站点名称、描述、
关键词、时区和每页文章数写入 options 表，附件写入 contents 表，
附件路径仍指向 content/uploadfile。
待审核的评论转换后仍是待审核的，不会被公开。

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
  --no-backup    不备份：清空目标表之前不保存它们原有的行（默认保存到日志
                 所在目录的 larchway-backup-数据库名-时间.sql）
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
  -h, --help     显示本帮助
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
