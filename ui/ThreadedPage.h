#pragma once

#include "engine/model/ConversionPage.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <mutex>
#include <optional>

/// The page a run sees on its own thread: every call is carried over to the thread of \a
/// window's page, where the widgets live. Questions and settings wait for their answer
/// (message boxes stay modal boxes of the window, shown by its thread); progress goes without
/// waiting, and the step's detail is coalesced so that a fast table cannot flood the window.
class ThreadedPage final : public larchway::ConversionPage
{
public:
    /// \a page lives on \a owner's thread; both outlive the run or Detach() is called first.
    ThreadedPage(larchway::ConversionPage& page, QObject& owner);

    larchway::ConnectionSettings ReadSourceSettings() override;
    larchway::ConnectionSettings ReadTargetSettings() override;
    void ProgressSink(int position) override;
    void ShowProgressDetail(const larchway::ProgressDetail& detail) override;
    larchway::MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                                       larchway::MessageButtons buttons) override;
    /// Used by the run's thread alone while the run lasts.
    larchway::ConversionLog& Log() override { return page_.Log(); }
    void OpenWithDesktop(const std::string& path) override;

    /// From now on nothing reaches the window: questions get their safe answer (No), so that
    /// the window's thread can wait for the run while it goes away.
    void Detach() { detached_ = true; }

private:
    template <typename Call> void OnOwnerThread(Call call, bool wait);

    larchway::ConversionPage& page_;
    QPointer<QObject> owner_;
    std::atomic<bool> detached_{false};
    std::mutex detailMutex_;
    std::optional<larchway::ProgressDetail> pendingDetail_; ///< not yet shown
};
