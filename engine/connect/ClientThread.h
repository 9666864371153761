#pragma once

#include <future>
#include <mysql++/mysql++.h>
#include <utility>

namespace larchway {

/// Runs \a work on a thread of its own, as std::async does, with the client library told
/// of the thread for as long as it runs: a thread that uses a connection of its own.
template <typename Work> auto StartClientThread(Work work)
{
    return std::async(std::launch::async, [work = std::move(work)]() mutable {
        struct Registered
        {
            Registered() { mysqlpp::Connection::thread_start(); }
            ~Registered() { mysqlpp::Connection::thread_end(); }
        } registered;
        return work();
    });
}

} // namespace larchway
