#pragma once

#include <string>

namespace larchway {

/// What a failed connect to a server was, as the client library reported it.
struct ConnectFailure
{
    unsigned errorNumber = 0; ///< the client library's error number
    std::string error;        ///< its text
    std::string host;         ///< the host name asked for; empty with a socket
    std::string socket;       ///< the socket path asked for, if any
    unsigned port = 3306;
    unsigned timeoutSeconds = 10;
    double seconds = 0; ///< how long the connect tried
};

/// Says in words whether nothing listens there (refused), nothing answered in time (timed
/// out), the host name has no address (no such host), the network has no way there, or the
/// socket is not there; empty when it was none of these (a refused login, say). The
/// library's own text says "(115)" for a refused port, the code of a connect still under
/// way, so a TCP failure is tried once more here to learn which it was.
std::string ConnectFailureWords(const ConnectFailure& failure);

} // namespace larchway
