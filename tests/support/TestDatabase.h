#pragma once

#include "engine/model/ConnectionSettings.h"

#include <map>
#include <memory>
#include <mysql++/mysql++.h>
#include <string>
#include <vector>

namespace larchway::test {

/// The private test server that scripts/with-private-mariadb started, from the environment.
struct TestServer
{
    std::string host;
    int port = 0;
    std::string user;
    std::string password;

    static bool Available();
    /// True when the suite runs under scripts/test, where a missing server is a fault of the
    /// set-up and must fail the database tests instead of skipping them.
    static bool Required();
    static TestServer FromEnvironment();
};

/// A variable of the environment, empty when it is not set.
std::string Environment(const char* name);

/// A connection of the test's own to a database of the private server (utf8mb4), for a second
/// session beside the run; a failed connect fails the test.
std::unique_ptr<mysqlpp::Connection> ConnectToTestServer(const std::string& database);

using Rows = std::vector<std::vector<std::string>>;

/// A database of its own for one test, dropped when the object goes.
class TestDatabase
{
public:
    explicit TestDatabase(const std::string& purpose);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& Name() const { return name_; }

    /// Settings that reach this database, with the given prefix and character set.
    ConnectionSettings Settings(const std::string& prefix,
                                const std::string& charset = "UTF8") const;

    /// Runs statements separated by ";" at line ends; {name} placeholders are replaced.
    void Execute(const std::string& statements,
                 const std::map<std::string, std::string>& substitutions = {});
    void LoadFixture(const std::string& file,
                     const std::map<std::string, std::string>& substitutions);

    /// Every row of a query, NULL as "<NULL>".
    Rows Query(const std::string& statement);
    std::string Scalar(const std::string& statement);

private:
    TestServer server_;
    std::string name_;
    mysqlpp::Connection connection_;
};

/// Text of a fixture file under tests/fixtures.
std::string ReadFixture(const std::string& file);
/// A whole file's bytes; empty when it does not exist.
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

} // namespace larchway::test
