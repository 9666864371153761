#include "ThreadedPage.h"

#include <QMetaObject>
#include <QThread>

using larchway::ConnectionSettings;
using larchway::MessageAnswer;
using larchway::MessageButtons;
using larchway::ProgressDetail;

ThreadedPage::ThreadedPage(larchway::ConversionPage& page, QObject& owner)
    : m_page(page), m_owner(&owner)
{
}

template <typename Call> void ThreadedPage::OnOwnerThread(Call call, bool wait)
{
    if (m_detached)
        return;
    QObject* owner = m_owner.data();
    if (!owner)
        return;
    if (QThread::currentThread() == owner->thread()) {
        call();
        return;
    }
    // Checked again over there: a window that detached meanwhile is no longer asked.
    QMetaObject::invokeMethod(
        owner,
        [this, call] {
            if (!m_detached)
                call();
        },
        wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

ConnectionSettings ThreadedPage::ReadSourceSettings()
{
    ConnectionSettings settings;
    OnOwnerThread([&] { settings = m_page.ReadSourceSettings(); }, true);
    return settings;
}

ConnectionSettings ThreadedPage::ReadTargetSettings()
{
    ConnectionSettings settings;
    OnOwnerThread([&] { settings = m_page.ReadTargetSettings(); }, true);
    return settings;
}

void ThreadedPage::ProgressSink(int position)
{
    OnOwnerThread([this, position] { m_page.ProgressSink(position); }, false);
}

void ThreadedPage::ShowProgressDetail(const ProgressDetail& detail)
{
    {
        std::lock_guard<std::mutex> lock(m_detailMutex);
        const bool queued = m_pendingDetail.has_value();
        m_pendingDetail = detail;
        // One call on its way carries the latest detail when it arrives.
        if (queued)
            return;
    }
    OnOwnerThread(
        [this] {
            std::optional<ProgressDetail> latest;
            {
                std::lock_guard<std::mutex> lock(m_detailMutex);
                latest.swap(m_pendingDetail);
            }
            if (latest)
                m_page.ShowProgressDetail(*latest);
        },
        false);
}

MessageAnswer ThreadedPage::MessageBox(const std::string& text, const std::string& caption,
                                       MessageButtons buttons)
{
    // The safe answer when the window can no longer ask: No to every question.
    MessageAnswer answer = buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    OnOwnerThread([&] { answer = m_page.MessageBox(text, caption, buttons); }, true);
    return answer;
}

void ThreadedPage::OpenWithDesktop(const std::string& path)
{
    OnOwnerThread([this, path] { m_page.OpenWithDesktop(path); }, false);
}
