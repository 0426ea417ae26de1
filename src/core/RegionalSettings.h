#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace zendral::core {

// The user's regional settings as the program uses them: the decimal separator written into texts and
// files, and the short date and long time formats of the dates and times it records. The windows fill
// it from the desktop's locale; tests and drivers set it as they need.
struct RegionalSettings {
    using TimePoint = std::chrono::system_clock::time_point;

    char decimalSeparator = '.';
    // Local date and time of day as texts; by default dd/MM/yyyy and HH:mm:ss.
    std::function<std::string(TimePoint)> shortDate = defaultShortDate;
    std::function<std::string(TimePoint)> longTime = defaultLongTime;

    static std::string defaultShortDate(TimePoint t);
    static std::string defaultLongTime(TimePoint t);
};

} // namespace zendral::core
