#include "app/Regional.h"

#include <QDateTime>
#include <QLocale>

namespace zendral::app {

core::RegionalSettings systemRegionalSettings() {
    core::RegionalSettings settings;
    const QLocale locale = QLocale::system();
    const QString point = locale.decimalPoint();
    settings.decimalSeparator =
        point.size() == 1 && point.at(0).unicode() < 128 ? point.at(0).toLatin1() : '.';
    auto local = [](core::RegionalSettings::TimePoint t) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
        return QDateTime::fromMSecsSinceEpoch(ms);
    };
    settings.shortDate = [local, locale](auto t) {
        return locale.toString(local(t).date(), QLocale::ShortFormat).toStdString();
    };
    settings.longTime = [local, locale](auto t) {
        return locale.toString(local(t).time(), QLocale::LongFormat).toStdString();
    };
    return settings;
}

} // namespace zendral::app
