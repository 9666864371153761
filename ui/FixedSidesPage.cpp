#include "FixedSidesPage.h"

larchway::ConnectionSettings FixedSidesPage::ReadSourceSettings()
{
    return m_source ? *m_source : m_page.ReadSourceSettings();
}

larchway::ConnectionSettings FixedSidesPage::ReadTargetSettings()
{
    return m_target ? *m_target : m_page.ReadTargetSettings();
}
