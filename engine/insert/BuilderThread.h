#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace larchway {

/// One thread that runs jobs, one after the other, for as long as the object lives: a
/// session's statement builder, which makes the next statement's rows while the session
/// sends the current one, without a thread started for every statement.
class BuilderThread
{
public:
    BuilderThread();
    ~BuilderThread();
    BuilderThread(const BuilderThread&) = delete;
    BuilderThread& operator=(const BuilderThread&) = delete;

    /// Queues \a job; the future is ready when it has run, with its exception if it threw.
    std::future<void> Run(std::function<void()> job);

private:
    void Loop();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_; ///< last: it starts once the rest is there
};

} // namespace larchway
