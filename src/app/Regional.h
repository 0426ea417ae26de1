#pragma once

#include "core/RegionalSettings.h"

#include <QLocale>
#include <QString>

namespace zendral::app {

// The desktop's regional settings: its decimal separator, short date and long time formats.
core::RegionalSettings systemRegionalSettings();

// The locale's long time format without the time zone ("h:mm:ss AP" where the locale says
// "h:mm:ss AP t"): the program writes the local time of day, as the desktop shows it.
QString longTimeFormat(const QLocale& locale);

} // namespace zendral::app
