#pragma once

#include "engine/model/ConversionPage.h"

#include <optional>

/// A page that answers the settings of the sides it was given (a private server that holds a
/// file side) and hands every other call to \a page.
class FixedSidesPage final : public larchway::ConversionPage
{
public:
    explicit FixedSidesPage(larchway::ConversionPage& page) : m_page(page) {}

    void SetSource(const larchway::ConnectionSettings& settings) { m_source = settings; }
    void SetTarget(const larchway::ConnectionSettings& settings) { m_target = settings; }

    larchway::ConnectionSettings ReadSourceSettings() override;
    larchway::ConnectionSettings ReadTargetSettings() override;
    void ProgressSink(int position) override { m_page.ProgressSink(position); }
    void ShowProgressDetail(const larchway::ProgressDetail& detail) override
    {
        m_page.ShowProgressDetail(detail);
    }
    larchway::MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                                       larchway::MessageButtons buttons) override
    {
        return m_page.MessageBox(text, caption, buttons);
    }
    larchway::ConversionLog& Log() override { return m_page.Log(); }
    void OpenWithDesktop(const std::string& path) override { m_page.OpenWithDesktop(path); }

private:
    larchway::ConversionPage& m_page;
    std::optional<larchway::ConnectionSettings> m_source;
    std::optional<larchway::ConnectionSettings> m_target;
};
