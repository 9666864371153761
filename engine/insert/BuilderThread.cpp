/*
 * Hands jobs from callers to one thread through a deque guarded by lock_. Run() wraps a job with
 * its future and queues it, and Loop() takes jobs from the front and runs each outside the lock,
 * so that others can be queued meanwhile. The destructor raises stopping_, wakes the loop and
 * joins.
 */
#include "engine/insert/BuilderThread.h"

#include <mysql++/mysql++.h>

namespace larchway {

BuilderThread::BuilderThread() : thread_([this] { Loop(); }) {}

BuilderThread::~BuilderThread()
{
    {
        const std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

std::future<void> BuilderThread::Run(std::function<void()> job)
{
    std::packaged_task<void()> task(std::move(job));
    std::future<void> done = task.get_future();
    {
        const std::lock_guard<std::mutex> hold(lock_);
        jobs_.push_back(std::move(task));
    }
    wake_.notify_one();
    return done;
}

void BuilderThread::Loop()
{
    // The client library is told of the thread, as of every thread that may use it.
    mysqlpp::Connection::thread_start();
    for (;;) {
        std::packaged_task<void()> task;
        {
            std::unique_lock<std::mutex> hold(lock_);
            wake_.wait(hold, [this] { return stopping_ || !jobs_.empty(); });
            // An empty queue ends the loop, not stopping_ alone: a stop with two jobs queued still
            // runs both.
            if (jobs_.empty())
                break;
            task = std::move(jobs_.front());
            jobs_.pop_front();
        }
        task();
    }
    mysqlpp::Connection::thread_end();
}

} // namespace larchway
