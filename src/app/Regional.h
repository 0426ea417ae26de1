#pragma once

#include "core/RegionalSettings.h"

namespace zendral::app {

// The desktop's regional settings: its decimal separator, short date and long time formats.
core::RegionalSettings systemRegionalSettings();

} // namespace zendral::app
