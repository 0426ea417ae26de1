/*
 * Formats time points as local texts through strftime, giving RegionalSettings its default short
 * date and long time.
 */
#include "core/RegionalSettings.h"

#include <ctime>

namespace zendral::core {

namespace {

std::string localText(RegionalSettings::TimePoint t, const char* format) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[64];
    // strftime returns 0 when the text does not fit the 64 bytes, so the result is then empty.
    const size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, n);
}

} // namespace

std::string RegionalSettings::defaultShortDate(TimePoint t) {
    return localText(t, "%d/%m/%Y");
}

std::string RegionalSettings::defaultLongTime(TimePoint t) {
    return localText(t, "%H:%M:%S");
}

} // namespace zendral::core
