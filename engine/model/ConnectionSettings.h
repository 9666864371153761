#pragma once

#include <cstdint>
#include <string>

namespace larchway {

/// One side's connection parameters, taken from the front end when the run needs that side.
/// Texts are handed on as the front end gives them; only the table prefix is checked
/// (see TablePrefix.h) before it goes into a statement. An empty host or user, port 0 and a
/// password not given are left to the defaults file, then to the client library's defaults.
struct ConnectionSettings
{
    std::string host;
    std::int32_t port = 0; ///< handed to the client library's unsigned port parameter as is
    std::string user;
    std::string password; ///< used for the connect call only; never logged or shown
    std::string database;
    std::string tablePrefix;
    std::string charset;
    bool passwordGiven = true; ///< false: the defaults file's password, or none
    std::string socket;        ///< a Unix socket to connect through instead of TCP
    /// A MariaDB option file whose [client] group fills in what is not given here; empty: no
    /// option file is read at all.
    std::string defaultsFile;
    /// Refuse a connection that is not encrypted or whose server certificate (host name
    /// included) is not signed by tlsCa, or by an authority the system trusts when it is empty.
    bool tls = false;
    std::string tlsCa; ///< a certificate authority file; given alone, it means tls as well
};

/// How long the client library waits for one server, in seconds.
struct ConnectionTimeouts
{
    unsigned int connectSeconds = 10;
    /// Waiting for one answer or for one send to drain. The slowest single statement the run
    /// sends is a delete of a whole target table or a commit of one table's rows; on a blog
    /// of a few hundred thousand rows these take seconds, so five minutes is ample, while a
    /// server that stops answering still ends the run instead of freezing it.
    unsigned int readSeconds = 300;
    unsigned int writeSeconds = 300;
};

} // namespace larchway
