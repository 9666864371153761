/*
 * Uses a side's own settings once they were set, and asks the wrapped page until then.
 */
#include "FixedSidesPage.h"

larchway::ConnectionSettings FixedSidesPage::ReadSourceSettings()
{
    return source_ ? *source_ : page_.ReadSourceSettings();
}

larchway::ConnectionSettings FixedSidesPage::ReadTargetSettings()
{
    return target_ ? *target_ : page_.ReadTargetSettings();
}
