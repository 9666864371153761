#include "CliOptions.h"

#include <cstdlib>
#include <functional>
#include <map>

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

} // namespace

CliOptions DefaultOptions()
{
    CliOptions options;
    for (ConnectionSettings* side : {&options.source, &options.target}) {
        side->host = "127.0.0.1";
        side->port = 3306;
        side->user = "root";
        side->charset = "UTF8";
    }
    options.source.database = "emlog";
    options.source.tablePrefix = "emlog_";
    options.source.password = Environment("LARCHWAY_SOURCE_PASSWORD");
    options.target.database = "typecho";
    options.target.tablePrefix = "typecho_";
    options.target.password = Environment("LARCHWAY_TARGET_PASSWORD");
    return options;
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments)
{
    ParseResult result;
    result.options = DefaultOptions();
    CliOptions& o = result.options;

    using TextSetter = std::function<bool(const std::string&)>;
    auto text = [](std::string& field) -> TextSetter {
        return [&field](const std::string& value) {
            field = value;
            return true;
        };
    };
    auto port = [](std::int32_t& field) -> TextSetter {
        return [&field](const std::string& value) { return ParsePort(value, field); };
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
        {"--row-by-row", [&o] { o.writeMode = WriteMode::RowByRow; }},
    };

    auto fail = [&result](std::string message) {
        result.ok = false;
        result.error = std::move(message);
        return result;
    };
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
            if (i + 1 >= arguments.size())
                return fail("选项 " + flag + " 缺少值");
            value = arguments[++i];
        }
        if (!setter->second(value))
            return fail("选项 " + flag + " 的值“" + value + "”不是 0 到 65535 之间的端口号");
    }
    return result;
}

std::string HelpText()
{
    return R"(用法：larchway-cli [选项]

把 Emlog 博客的 MySQL/MariaDB 数据库转换到刚安装好的 Typecho 博客数据库：
读取源库的分类、标签、文章、评论数和评论，清空目标库的 metas、contents、
relationships 和 comments 表后写入转换后的数据。写入失败的每一行在日志中占一行。

源数据库（Emlog）：
  --source-host H        服务器地址（默认 127.0.0.1）
  --source-port N        端口，0 到 65535（默认 3306）
  --source-user U        用户名（默认 root）
  --source-database D    数据库名（默认 emlog）
  --source-prefix P      表前缀（默认 emlog_）
  --source-charset C     连接字符集（默认 UTF8，即完整的 utf8mb4）

目标数据库（Typecho）：
  --target-host H        服务器地址（默认 127.0.0.1）
  --target-port N        端口，0 到 65535（默认 3306）
  --target-user U        用户名（默认 root）
  --target-database D    数据库名（默认 typecho）
  --target-prefix P      表前缀（默认 typecho_）
  --target-charset C     连接字符集（默认 UTF8，即完整的 utf8mb4）

密码不在命令行上给出（其他用户能看到命令行），而是从环境变量读取：
  LARCHWAY_SOURCE_PASSWORD   源数据库的密码（未设置时为空）
  LARCHWAY_TARGET_PASSWORD   目标数据库的密码（未设置时为空）

其他选项：
  --log FILE     日志文件（默认为程序所在目录的 log.txt；该目录不可写时为
                 $XDG_STATE_HOME/larchway/log.txt）
  --dry-run      连接两边、读取源库、检查目标表是否存在并列出将写入的行数，
                 不向任何数据库写入
  --row-by-row   逐行写入：每行一条语句，各自提交，慢得多。默认是批量写入：
                 多行插入，事务型表（InnoDB）每张表一个事务，结果与逐行写入
                 相同；非事务型表（如 MyISAM）仍逐行写入。只有在写某张表的
                 中途断开连接时，该表尚未提交的行会被回滚（日志中会逐行列出）
  --batch        批量写入，即默认的写法（为已有的脚本保留）
  --yes          不询问，直接开始（标准输入是终端时默认会先确认）
  --quiet        不显示进度
  --help         显示本帮助
  --version      显示版本

草稿、待审核的文章和加密文章转换后仍分别是草稿、待审核和加密的。

退出状态：
  0  转换完成，所有行都已写入
  1  转换完成，但有行未能写入（见日志）
  2  命令行有误（未知选项、端口不是 0 到 65535 的数字等）
  3  转换提前结束（连接被拒绝、表前缀无效、无法创建日志、客户端库异常或取消了确认）
)";
}

} // namespace larchway::cli
