#pragma once

#include "engine/model/ConversionPage.h"

#include <optional>

/// A page that answers the settings of the sides it was given (a private server that holds a
/// file side) and hands every other call to \a page.
class FixedSidesPage final : public larchway::ConversionPage
{
public:
    explicit FixedSidesPage(larchway::ConversionPage& page) : page_(page) {}

    void SetSource(const larchway::ConnectionSettings& settings) { source_ = settings; }
    void SetTarget(const larchway::ConnectionSettings& settings) { target_ = settings; }

    larchway::ConnectionSettings ReadSourceSettings() override;
    larchway::ConnectionSettings ReadTargetSettings() override;
    void ProgressSink(int position) override { page_.ProgressSink(position); }
    void ShowProgressDetail(const larchway::ProgressDetail& detail) override
    {
        page_.ShowProgressDetail(detail);
    }
    larchway::MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                                       larchway::MessageButtons buttons) override
    {
        return page_.MessageBox(text, caption, buttons);
    }
    larchway::ConversionLog& Log() override { return page_.Log(); }
    void OpenWithDesktop(const std::string& path) override { page_.OpenWithDesktop(path); }

private:
    larchway::ConversionPage& page_;
    std::optional<larchway::ConnectionSettings> source_;
    std::optional<larchway::ConnectionSettings> target_;
};
