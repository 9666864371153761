/*
 * Creates throwaway databases on the private test server, fills them from SQL text and reads rows
 * back as strings. The environment supplies the server's address, and the port variable alone
 * decides whether a server counts as present. Execute replaces placeholders, splits the text into
 * statements and sends them one by one; LoadFixture feeds it a file. Connections are made without
 * exceptions, so each result is checked by hand and mostly turned into a std::runtime_error.
 */
#include "TestDatabase.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace larchway::test {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

namespace {

// Goes through the keys in map order and resumes each search behind the inserted value, so a value
// that contains its own placeholder cannot loop forever. With prefix = emlog_, "{prefix}blog"
// becomes "emlog_blog".
std::string Substitute(std::string text, const std::map<std::string, std::string>& substitutions)
{
    for (const auto& [key, value] : substitutions) {
        const std::string placeholder = "{" + key + "}";
        for (std::size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + value.size()))
            text.replace(at, placeholder.size(), value);
    }
    return text;
}

} // namespace

bool TestServer::Available()
{
    return !Environment("LARCHWAY_TEST_DB_PORT").empty();
}

bool TestServer::Required()
{
    return Environment("LARCHWAY_REQUIRE_TEST_DB") == "1";
}

TestServer TestServer::FromEnvironment()
{
    TestServer server;
    server.host = Environment("LARCHWAY_TEST_DB_HOST");
    // atoi gives 0 for an unset variable as well as for text that is no number, so the test for 0
    // below covers both.
    server.port = std::atoi(Environment("LARCHWAY_TEST_DB_PORT").c_str());
    server.user = Environment("LARCHWAY_TEST_DB_USER");
    server.password = Environment("LARCHWAY_TEST_DB_PASSWORD");
    if (server.port == 0)
        throw std::runtime_error(
            "no test server: run the tests through scripts/with-private-mariadb");
    return server;
}

std::unique_ptr<mysqlpp::Connection> ConnectToTestServer(const std::string& database)
{
    const TestServer server = TestServer::FromEnvironment();
    // The argument false turns MySQL++ exceptions off, so connect reports failure through its
    // return value.
    auto connection = std::make_unique<mysqlpp::Connection>(false);
    connection->set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
    // A failed connect is recorded against the running test, but the unconnected object is still
    // returned and the caller carries on.
    if (!connection->connect(database.c_str(), server.host.c_str(), server.user.c_str(),
                             server.password.c_str(), static_cast<unsigned int>(server.port)))
        ADD_FAILURE() << connection->error();
    return connection;
}

TestDatabase::TestDatabase(const std::string& purpose)
    : server_(TestServer::FromEnvironment()), connection_(false)
{
    static std::atomic<int> counter{0};
    // Process id and counter keep parallel processes and several databases of one test apart, as
    // in t_src_4711_0 and t_dst_4711_1.
    name_ = "t_" + purpose + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    connection_.set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
    // No database is named here, because it is only created by the next statement and selected
    // after that.
    if (!connection_.connect(nullptr, server_.host.c_str(), server_.user.c_str(),
                             server_.password.c_str(), static_cast<unsigned int>(server_.port)))
        throw std::runtime_error("cannot reach the test server: " +
                                 std::string(connection_.error()));
    // A process that died earlier may have left a database under the same process id, so the name
    // is cleared first.
    Execute("DROP DATABASE IF EXISTS `" + name_ + "`;\nCREATE DATABASE `" + name_ +
            "` CHARACTER SET utf8mb4");
    if (!connection_.select_db(name_))
        throw std::runtime_error("cannot use " + name_);
}

TestDatabase::~TestDatabase()
{
    // The query takes over the connection's setting for exceptions, so a failed drop does not
    // throw out of the destructor.
    mysqlpp::Query query = connection_.query();
    query << "DROP DATABASE IF EXISTS `" << name_ << "`";
    query.execute();
}

ConnectionSettings TestDatabase::Settings(const std::string& prefix,
                                          const std::string& charset) const
{
    ConnectionSettings settings;
    settings.host = server_.host;
    settings.port = server_.port;
    settings.user = server_.user;
    settings.password = server_.password;
    settings.database = name_;
    settings.tablePrefix = prefix;
    settings.charset = charset;
    return settings;
}

void TestDatabase::Execute(const std::string& statements,
                           const std::map<std::string, std::string>& substitutions)
{
    const std::string text = Substitute(statements, substitutions);
    std::size_t start = 0;
    while (start < text.size()) {
        // Only a semicolon directly before a line break separates statements; one in the middle of
        // a line stays. A quoted value must therefore not contain that pair. The last statement
        // needs no semicolon.
        std::size_t end = text.find(";\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string statement = text.substr(start, end - start);
        start = end + 2;
        // Drop comment lines and blank lines around the statement.
        std::istringstream lines(statement);
        std::string line, kept;
        while (std::getline(lines, line)) {
            // Only lines that begin with two dashes in the first column are dropped; indented
            // comments go to the server with the statement.
            if (line.rfind("--", 0) == 0)
                continue;
            kept += line + "\n";
        }
        // A piece left with nothing but blanks and semicolons is passed over, since the server
        // rejects an empty statement.
        if (kept.find_first_not_of(" \t\r\n;") == std::string::npos)
            continue;
        mysqlpp::Query query = connection_.query();
        query << kept;
        if (!query.exec())
            throw std::runtime_error("fixture statement failed: " + std::string(query.error()) +
                                     "\n" + kept);
    }
}

void TestDatabase::LoadFixture(const std::string& file,
                               const std::map<std::string, std::string>& substitutions)
{
    Execute(ReadFixture(file), substitutions);
}

Rows TestDatabase::Query(const std::string& statement)
{
    mysqlpp::Query query = connection_.query();
    query << statement;
    const mysqlpp::StoreQueryResult result = query.store();
    if (!result)
        throw std::runtime_error("query failed: " + std::string(query.error()) + "\n" + statement);
    Rows rows;
    for (const mysqlpp::Row& row : result) {
        std::vector<std::string> values;
        // Building the string from pointer and length keeps zero bytes inside a value, and the
        // marker keeps NULL apart from an empty string.
        for (std::size_t i = 0; i < row.size(); ++i)
            values.push_back(
                row.at(i).is_null() ? "<NULL>" : std::string(row.at(i).data(), row.at(i).length()));
        rows.push_back(std::move(values));
    }
    return rows;
}

std::string TestDatabase::Scalar(const std::string& statement)
{
    // Takes the first column of the first row. An aggregate such as group_concat over no rows
    // yields one NULL, which comes back as "<NULL>" and does not throw.
    const Rows rows = Query(statement);
    if (rows.empty() || rows[0].empty())
        throw std::runtime_error("no value: " + statement);
    return rows[0][0];
}

std::string ReadFixture(const std::string& file)
{
    const std::string path = std::string(LARCHWAY_FIXTURES_DIR) + "/" + file;
    // ReadFile returns empty text for a missing file, and Execute would run that as no statements
    // at all, so the absence has to be caught here.
    if (!FileExists(path))
        throw std::runtime_error("missing fixture " + path);
    return ReadFile(path);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool FileExists(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace larchway::test
