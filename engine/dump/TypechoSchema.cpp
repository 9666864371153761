/*
 * Fills an empty database with the tables and rows of a new Typecho blog, the starting state of a
 * conversion that is later written to a file. CreateTypechoSchema sends its statements in a fixed
 * order, tables first, then the sample rows, the administrator and the settings, and stops at the
 * first one the server refuses. The settings come from InstallerOptions, which WriteBody in
 * TargetDump.cpp reads again to tell which of them a run has changed, so one list serves both as
 * initial data and as the measure.
 */
#include "engine/dump/TypechoSchema.h"

#include "engine/base/TextFormat.h"

namespace larchway {

namespace {

// Column for column as Typecho 1.3's installer makes them; "%s" is the table prefix.
constexpr const char* kCreateTables[] = {
    "CREATE TABLE `%scomments` (`coid` int(10) unsigned NOT NULL AUTO_INCREMENT, `cid` "
    "int(10) unsigned DEFAULT '0', `created` int(10) unsigned DEFAULT '0', `author` varchar(150) "
    "DEFAULT NULL, `authorId` int(10) unsigned DEFAULT '0', `ownerId` int(10) unsigned DEFAULT "
    "'0', `mail` varchar(150) DEFAULT NULL, `url` varchar(255) DEFAULT NULL, `ip` varchar(64) "
    "DEFAULT NULL, `agent` varchar(511) DEFAULT NULL, `text` text, `type` varchar(16) DEFAULT "
    "'comment', `status` varchar(16) DEFAULT 'approved', `parent` int(10) unsigned DEFAULT '0', "
    "PRIMARY KEY (`coid`), KEY `cid` (`cid`), KEY `created` (`created`)) ENGINE=InnoDB DEFAULT "
    "CHARSET=utf8mb4",
    "CREATE TABLE `%scontents` (`cid` int(10) unsigned NOT NULL AUTO_INCREMENT, `title` "
    "varchar(150) DEFAULT NULL, `slug` varchar(150) DEFAULT NULL, `created` int(10) unsigned "
    "DEFAULT '0', `modified` int(10) unsigned DEFAULT '0', `text` longtext, `order` int(10) "
    "unsigned DEFAULT '0', `authorId` int(10) unsigned DEFAULT '0', `template` varchar(32) "
    "DEFAULT NULL, `type` varchar(16) DEFAULT 'post', `status` varchar(16) DEFAULT 'publish', "
    "`password` varchar(32) DEFAULT NULL, `commentsNum` int(10) unsigned DEFAULT '0', "
    "`allowComment` char(1) DEFAULT '0', `allowPing` char(1) DEFAULT '0', `allowFeed` char(1) "
    "DEFAULT '0', `parent` int(10) unsigned DEFAULT '0', PRIMARY KEY (`cid`), UNIQUE KEY `slug` "
    "(`slug`), KEY `created` (`created`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4",
    "CREATE TABLE `%sfields` (`cid` int(10) unsigned NOT NULL, `name` varchar(150) NOT NULL, "
    "`type` varchar(8) DEFAULT 'str', `str_value` text, `int_value` int(10) DEFAULT '0', "
    "`float_value` float DEFAULT '0', PRIMARY KEY (`cid`, `name`), KEY `int_value` "
    "(`int_value`), KEY `float_value` (`float_value`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4",
    "CREATE TABLE `%smetas` (`mid` int(10) unsigned NOT NULL AUTO_INCREMENT, `name` varchar(150) "
    "DEFAULT NULL, `slug` varchar(150) DEFAULT NULL, `type` varchar(32) NOT NULL, `description` "
    "varchar(150) DEFAULT NULL, `count` int(10) unsigned DEFAULT '0', `order` int(10) unsigned "
    "DEFAULT '0', `parent` int(10) unsigned DEFAULT '0', PRIMARY KEY (`mid`), KEY `slug` "
    "(`slug`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4",
    "CREATE TABLE `%soptions` (`name` varchar(32) NOT NULL, `user` int(10) unsigned NOT NULL "
    "DEFAULT '0', `value` text, PRIMARY KEY (`name`, `user`)) ENGINE=InnoDB DEFAULT "
    "CHARSET=utf8mb4",
    "CREATE TABLE `%srelationships` (`cid` int(10) unsigned NOT NULL, `mid` int(10) unsigned NOT "
    "NULL, PRIMARY KEY (`cid`, `mid`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4",
    "CREATE TABLE `%susers` (`uid` int(10) unsigned NOT NULL AUTO_INCREMENT, `name` varchar(32) "
    "DEFAULT NULL, `password` varchar(64) DEFAULT NULL, `mail` varchar(150) DEFAULT NULL, `url` "
    "varchar(150) DEFAULT NULL, `screenName` varchar(32) DEFAULT NULL, `created` int(10) "
    "unsigned DEFAULT '0', `activated` int(10) unsigned DEFAULT '0', `logged` int(10) unsigned "
    "DEFAULT '0', `group` varchar(16) DEFAULT 'visitor', `authCode` varchar(64) DEFAULT NULL, "
    "PRIMARY KEY (`uid`), UNIQUE KEY `name` (`name`), UNIQUE KEY `mail` (`mail`)) ENGINE=InnoDB "
    "DEFAULT CHARSET=utf8mb4",
};

// The installer's sample rows: a category, a post with its comment, a page.
constexpr const char* kSampleRows[] = {
    "INSERT INTO `%smetas` (`mid`, `name`, `slug`, `type`, `description`, `count`, `order`, "
    "`parent`) VALUES (1, '默认分类', 'default', 'category', '只是一个默认分类', 1, 1, 0)",
    "INSERT INTO `%scontents` (`cid`, `title`, `slug`, `created`, `modified`, `text`, `order`, "
    "`authorId`, `type`, `status`, `commentsNum`, `allowComment`, `allowPing`, `allowFeed`, "
    "`parent`) VALUES (1, '欢迎使用 Typecho', 'start', UNIX_TIMESTAMP(), UNIX_TIMESTAMP(), "
    "'<!--markdown-->如果您看到这篇文章,表示您的 blog 已经安装成功.', 0, 1, 'post', 'publish', 1, "
    "'1', '1', '1', 0), (2, '关于', 'start-page', UNIX_TIMESTAMP(), UNIX_TIMESTAMP(), "
    "'<!--markdown-->本页面由 Typecho 创建, 这只是个测试页面.', 0, 1, 'page', 'publish', 0, '1', "
    "'1', '1', 0)",
    "INSERT INTO `%srelationships` (`cid`, `mid`) VALUES (1, 1)",
    "INSERT INTO `%scomments` (`coid`, `cid`, `created`, `author`, `authorId`, `ownerId`, `url`, "
    "`ip`, `agent`, `text`, `type`, `status`, `parent`) VALUES (1, 1, UNIX_TIMESTAMP(), "
    "'Typecho', 0, 1, 'https://typecho.org', '127.0.0.1', 'Typecho 1.3', '欢迎加入 Typecho "
    "大家族', "
    "'comment', 'approved', 0)",
};

// Sets the error text only on failure and otherwise leaves it as it was. exec reports success or
// failure without a result set, which suits the CREATE and INSERT statements passed here.
bool Execute(mysqlpp::Connection& connection, const std::string& statement, std::string& error)
{
    mysqlpp::Query query = connection.query();
    if (query.exec(statement))
        return true;
    error = query.error();
    return false;
}

} // namespace

const std::vector<std::pair<std::string, std::string>>& InstallerOptions()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The values are strings because the column is text and WriteBody compares them as
    // text. They have to match the host's fresh install: WriteBody leaves a row out when it still
    // has the value given here, so the host then keeps whatever it has. defaultCategory is "1"
    // because the sample category is inserted with mid 1.
    static const std::vector<std::pair<std::string, std::string>> options = {
        {"title", "Hello World"},
        {"description", "Your description here."},
        {"keywords", "typecho,php,blog"},
        {"timezone", "28800"},
        {"pageSize", "5"},
        {"rewrite", "0"},
        {"defaultCategory", "1"},
        {"commentsRequireModeration", "0"},
        {"commentsPageBreak", "0"},
        {"commentsPageSize", "20"},
        {"commentsPageDisplay", "last"},
        {"commentsOrder", "ASC"},
        {"commentsThreaded", "1"},
        {"commentsMaxNestingLevels", "5"},
        {kSiteUrlOption, "http://localhost"},
    };
    return options;
}

bool CreateTypechoSchema(mysqlpp::Connection& connection, const std::string& prefix,
                         std::string& error)
{
    // Plain CREATE TABLE without IF NOT EXISTS: a table already there under this prefix fails the
    // call. The server commits each CREATE TABLE at once, so tables made before a failure stay in
    // the database.
    for (const char* statement : kCreateTables)
        if (!Execute(connection, FormatText(statement, {prefix}), error))
            return false;
    // These rows name their ids themselves: category 1, post 1, page 2, and a relationship and a
    // comment that both point at post 1. The tables declare no foreign keys, so a changed id has
    // to be carried through all the statements by hand.
    for (const char* statement : kSampleRows)
        if (!Execute(connection, FormatText(statement, {prefix}), error))
            return false;
    // In a MySQL++ template %0 inserts the parameter as it stands, here inside backticks as part
    // of the table name, so the prefix must not contain a backtick; %1q and %2q quote and escape
    // theirs. The uid is given as 1 because Accounts and WriteBody find the administrator by it. A
    // NULL mail cannot clash with an account's, since a unique key admits many NULLs.
    mysqlpp::Query founder = connection.query(
        "INSERT INTO `%0users` (`uid`, `name`, `password`, `mail`, `url`, `screenName`, "
        "`created`, `activated`, `logged`, `group`) VALUES (1, %1q, NULL, NULL, NULL, %2q, "
        "UNIX_TIMESTAMP(), UNIX_TIMESTAMP(), 0, 'administrator')");
    // Until parse() has run, the % markers are ordinary text and execute() has no places for its
    // parameters.
    founder.parse();
    // The parameters go in by position, prefix first, then login and screen name. Both of those
    // columns hold 32 characters; the placeholder has 27.
    if (!founder.execute(mysqlpp::SQLQueryParms()
                         << prefix << kFounderPlaceholderName << kFounderPlaceholderScreenName)) {
        error = founder.error();
        return false;
    }
    // The user is fixed at 0, the one WriteBody tests for when it leaves out unchanged settings.
    // The site URL is inserted as well, though WriteBody skips it whatever its value.
    for (const auto& [name, value] : InstallerOptions()) {
        mysqlpp::Query option = connection.query(
            "INSERT INTO `%0options` (`name`, `user`, `value`) VALUES (%1q, 0, %2q)");
        option.parse();
        if (!option.execute(mysqlpp::SQLQueryParms() << prefix << name << value)) {
            // The rows inserted so far stay, so after a false result the database holds only part
            // of a blog and a second call would already fail at the first table.
            error = option.error();
            return false;
        }
    }
    return true;
}

} // namespace larchway
