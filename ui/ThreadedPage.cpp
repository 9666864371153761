/*
 * Carries a run's page calls over to the thread of the owner object. Each override wraps the real
 * page's method in a lambda and hands it to OnOwnerThread, which runs it directly, posts it, or
 * drops it once detached. Calls that return a value block until it is there, while the others are
 * posted and return at once.
 */
#include "ThreadedPage.h"

#include <QMetaObject>
#include <QThread>

using larchway::ConnectionSettings;
using larchway::MessageAnswer;
using larchway::MessageButtons;
using larchway::ProgressDetail;

ThreadedPage::ThreadedPage(larchway::ConversionPage& page, QObject& owner)
    : page_(page), owner_(&owner)
{
}

// With wait set, the caller's stack outlives the call, so its lambda may capture by reference;
// without it, captures must be copies. A dropped call leaves the caller's preset result unchanged.
template <typename Call> void ThreadedPage::OnOwnerThread(Call call, bool wait)
{
    if (detached_)
        return;
    QObject* owner = owner_.data();
    if (!owner)
        return;
    // A blocking queued call to the current thread would deadlock, hence the direct call.
    if (QThread::currentThread() == owner->thread()) {
        call();
        return;
    }
    // Checked again over there: a window that detached meanwhile is no longer asked.
    QMetaObject::invokeMethod(
        owner,
        [this, call] {
            if (!detached_)
                call();
        },
        wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

ConnectionSettings ThreadedPage::ReadSourceSettings()
{
    ConnectionSettings settings;
    OnOwnerThread([&] { settings = page_.ReadSourceSettings(); }, true);
    return settings;
}

ConnectionSettings ThreadedPage::ReadTargetSettings()
{
    ConnectionSettings settings;
    OnOwnerThread([&] { settings = page_.ReadTargetSettings(); }, true);
    return settings;
}

void ThreadedPage::ProgressSink(int position)
{
    OnOwnerThread([this, position] { page_.ProgressSink(position); }, false);
}

void ThreadedPage::ShowProgressDetail(const ProgressDetail& detail)
{
    {
        // This lock must end before OnOwnerThread, whose direct path takes the same non-recursive
        // mutex.
        std::lock_guard<std::mutex> lock(detailMutex_);
        const bool queued = pendingDetail_.has_value();
        pendingDetail_ = detail;
        // One call on its way carries the latest detail when it arrives.
        if (queued)
            return;
    }
    OnOwnerThread(
        [this] {
            std::optional<ProgressDetail> latest;
            {
                // Emptying the slot lets the next detail post a new call. If A, B and C arrive
                // before delivery, one call shows C.
                std::lock_guard<std::mutex> lock(detailMutex_);
                latest.swap(pendingDetail_);
            }
            if (latest)
                page_.ShowProgressDetail(*latest);
        },
        false);
}

MessageAnswer ThreadedPage::MessageBox(const std::string& text, const std::string& caption,
                                       MessageButtons buttons)
{
    // The safe answer when the window can no longer ask: No to every question.
    MessageAnswer answer = buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    OnOwnerThread([&] { answer = page_.MessageBox(text, caption, buttons); }, true);
    return answer;
}

void ThreadedPage::OpenWithDesktop(const std::string& path)
{
    OnOwnerThread([this, path] { page_.OpenWithDesktop(path); }, false);
}
