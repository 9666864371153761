/*
 * Gives each test an empty source and an empty target database, a log folder and a recording page,
 * then drives whole conversions between them and reads the target back. CreateSource and
 * CreateTarget load the tables and must come before Run, because SetUp makes the databases without
 * any tables. Both also store their prefix in the page's settings, from which the run takes its
 * connections. The reading methods build their table names from targetPrefix_, which CreateTarget
 * keeps in step.
 */
#include "RunFixture.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace larchway::test {

std::string MakeTemporaryFolder(const std::string& name)
{
    const char* base = std::getenv("TMPDIR");
    // mkdtemp needs the six X at the end and overwrites them in place, hence a writable string.
    // With no TMPDIR and the name "larchway-run" the result looks like /tmp/larchway-run.a1B2c3.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + name + ".XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

void RemoveFolder(const std::string& folder)
{
    // The overload with an error code does not throw on a file system error, so TearDown can go on
    // to drop the accounts.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void RunFixture::SetUp()
{
    // The macro returns from SetUp on a skip or a failure. GoogleTest still calls TearDown then,
    // with an empty folder_ and no accounts, so target_ is not touched while null.
    LARCHWAY_REQUIRE_TEST_SERVER();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    source_ = std::make_unique<TestDatabase>("src");
    target_ = std::make_unique<TestDatabase>("dst");
    folder_ = MakeTemporaryFolder("larchway-run");
    logPath_ = folder_ + "/log.txt";
    page_.source = source_->Settings("emlog_");
    page_.target = target_->Settings("typecho_");
}

void RunFixture::TearDown()
{
    // The folder first: a statement that throws must not leave it behind.
    if (!folder_.empty())
        RemoveFolder(folder_);
    for (const std::string& account : accounts_)
        target_->Execute("DROP USER IF EXISTS '" + account + "'@'%'");
}

std::string RunFixture::UseAccountWithConnections(int connections)
{
    // Accounts belong to the whole server, not to one database, so the process id and the index
    // keep them apart: the first account with limit 3 in process 4711 is conn3_4711_0.
    const std::string account = "conn" + std::to_string(connections) + "_" +
                                std::to_string(::getpid()) + "_" + std::to_string(accounts_.size());
    target_->Execute("CREATE USER '" + account + "'@'%' IDENTIFIED BY 'pw' WITH " +
                     "MAX_USER_CONNECTIONS " + std::to_string(connections) + ";\nGRANT ALL ON `" +
                     target_->Name() + "`.* TO '" + account + "'@'%';\nGRANT SELECT ON `" +
                     source_->Name() + "`.* TO '" + account + "'@'%'");
    accounts_.push_back(account);
    // Both sides log in as the same account, so source and target connections count together
    // against the one limit.
    for (ConnectionSettings* side : {&page_.source, &page_.target}) {
        side->user = account;
        side->password = "pw";
    }
    return account;
}

void RunFixture::CreateSource(SourceGeneration generation, const std::string& prefix)
{
    source_->LoadFixture(generation == SourceGeneration::Classic ? "source_classic.sql"
                                                                 : "source_current.sql",
                         {{"prefix", prefix}});
    page_.source.tablePrefix = prefix;
}

void RunFixture::CreateTarget(const std::string& engine, const std::string& charset,
                              const std::string& prefix)
{
    target_->LoadFixture("target.sql",
                         {{"prefix", prefix}, {"engine", engine}, {"charset", charset}});
    page_.target.tablePrefix = prefix;
    // Without this the reading methods would still look for typecho_ tables after a test chose
    // another prefix.
    targetPrefix_ = prefix;
}

RunOutcome RunFixture::Run(WriteMode mode)
{
    RunOptions options;
    options.logPath = logPath_;
    options.writeMode = mode;
    options.backup = backup_;
    options.verify = verify_;
    options.urlRewrites = urlRewrites_;
    return RunConversion(page_, options);
}

Rows RunFixture::Metas()
{
    return target_->Query(
        "SELECT mid, name, slug, type, description, `count`, `order`, parent FROM `" +
        targetPrefix_ + "metas` ORDER BY mid");
}

Rows RunFixture::Contents()
{
    return target_->Query("SELECT cid, title, slug, created, modified, text, `order`, authorId, "
                          "template, type, status, password, commentsNum, allowComment, "
                          "allowPing, allowFeed, parent FROM `" +
                          targetPrefix_ + "contents` ORDER BY cid");
}

Rows RunFixture::Relationships()
{
    return target_->Query("SELECT cid, mid FROM `" + targetPrefix_ +
                          "relationships` ORDER BY cid, mid");
}

Rows RunFixture::Comments()
{
    return target_->Query("SELECT coid, cid, created, author, authorId, ownerId, mail, url, ip, "
                          "agent, text, type, status, parent FROM `" +
                          targetPrefix_ + "comments` ORDER BY coid");
}

Rows RunFixture::TargetState()
{
    Rows all;
    // A marker row goes before each table, so rows of one table cannot pass for rows of the next.
    // Four empty tables still give four marker rows.
    for (Rows part : {Metas(), Contents(), Relationships(), Comments()}) {
        all.push_back({"--"});
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

} // namespace larchway::test
