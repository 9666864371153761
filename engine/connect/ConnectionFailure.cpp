#include "engine/connect/ConnectionFailure.h"

#include "engine/base/TextFormat.h"
#include "engine/model/Messages.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace larchway {

namespace {

// From the client library's errmsg.h, which not every installation ships.
constexpr unsigned kSocketError = 2002; // CR_CONNECTION_ERROR: local socket
constexpr unsigned kHostError = 2003;   // CR_CONN_HOST_ERROR: TCP
constexpr unsigned kUnknownHost = 2005; // CR_UNKNOWN_HOST
constexpr unsigned kServerLost = 2013;  // CR_SERVER_LOST: e.g. no greeting in time

enum class Probe
{
    Connected,
    Refused,
    TimedOut,
    Unreachable,
    NoSuchHost,
    Other,
};

/// One TCP connect of our own to the place the library could not reach.
Probe ProbeTcp(const std::string& host, unsigned port, unsigned timeoutSeconds)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int lookup = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (lookup == EAI_NONAME || lookup == EAI_NODATA)
        return Probe::NoSuchHost;
    if (lookup != 0 || found == nullptr)
        return Probe::Other;
    Probe result = Probe::Other;
    const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            found->ai_protocol);
    if (fd >= 0) {
        int error = 0;
        if (::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS) {
                pollfd waiting = {fd, POLLOUT, 0};
                const int ready = ::poll(&waiting, 1, static_cast<int>(timeoutSeconds * 1000));
                socklen_t length = sizeof error;
                if (ready == 0)
                    error = ETIMEDOUT;
                else if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                    error = EIO;
            }
        }
        if (error == 0)
            result = Probe::Connected;
        else if (error == ECONNREFUSED)
            result = Probe::Refused;
        else if (error == ETIMEDOUT)
            result = Probe::TimedOut;
        else if (error == EHOSTUNREACH || error == ENETUNREACH)
            result = Probe::Unreachable;
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return result;
}

} // namespace

std::string ConnectFailureWords(const ConnectFailure& failure)
{
    const std::string port = std::to_string(failure.port);
    const std::string seconds = std::to_string(failure.timeoutSeconds);
    // Close to the whole time allowed: the server did not answer.
    const bool tookTheTimeout = failure.seconds + 0.5 >= failure.timeoutSeconds;
    // The client library takes "localhost" (and no host) to mean its default socket.
    const bool local =
        !failure.socket.empty() || failure.host.empty() || failure.host == "localhost";
    if (local) {
        if (failure.errorNumber == kSocketError)
            return FormatText(message::kNoSocketListens,
                              {failure.socket.empty() ? message::kDefaultSocket : failure.socket});
        return std::string();
    }
    if (failure.errorNumber == kUnknownHost)
        return FormatText(message::kNoSuchHost, {failure.host});
    if (failure.errorNumber == kServerLost)
        return tookTheTimeout ? FormatText(message::kConnectTimedOut, {seconds}) : std::string();
    // Over TCP the library says 2002 or 2003, with a system code that need not be the cause.
    if (failure.errorNumber != kHostError && failure.errorNumber != kSocketError)
        return std::string();
    if (tookTheTimeout)
        return FormatText(message::kConnectTimedOut, {seconds});
    switch (ProbeTcp(failure.host, failure.port, std::min(failure.timeoutSeconds, 3u))) {
    case Probe::Refused:
        return FormatText(message::kNothingListens, {failure.host, port});
    case Probe::TimedOut:
        return FormatText(message::kConnectTimedOut, {seconds});
    case Probe::Unreachable:
        return FormatText(message::kHostUnreachable, {failure.host});
    case Probe::NoSuchHost:
        return FormatText(message::kNoSuchHost, {failure.host});
    case Probe::Connected:
    case Probe::Other:
        break;
    }
    return std::string();
}

} // namespace larchway
