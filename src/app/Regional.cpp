/*
 * Builds the program's regional settings from the system QLocale: a one-byte decimal separator,
 * and short-date and long-time formatters that work on the local time of a time point.
 * longTimeFormat strips the time-zone fields from the locale's long time format, and the long-time
 * formatter works it out once and captures it.
 */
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
        // fromMSecsSinceEpoch gives local time, so dates and times show as the desktop shows them.
        return QDateTime::fromMSecsSinceEpoch(ms);
    };
    settings.shortDate = [local, locale](auto t) {
        return locale.toString(local(t).date(), QLocale::ShortFormat).toStdString();
    };
    settings.longTime = [local, locale, format = longTimeFormat(locale)](auto t) {
        return locale.toString(local(t).time(), format).toStdString();
    };
    return settings;
}

QString longTimeFormat(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    // Drop the time-zone fields ("t", "tt", …), outside quoted text, with the blanks before them.
    QString kept;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // The quote character itself is still copied, so quoted literals in the format stay
        // intact.
        if (c == QLatin1Char('\'')) quoted = !quoted;
        // Each unquoted 't' is dropped along with the blanks just before it: "h:mm:ss AP t" gives
        // "h:mm:ss AP", and "tt" goes with its leading blank as well.
        if (!quoted && c == QLatin1Char('t')) {
            while (!kept.isEmpty() && kept.back().isSpace())
                kept.chop(1);
            continue;
        }
        kept += c;
    }
    // Trimming removes the blanks left after a 't' that began the format.
    return kept.trimmed();
}

} // namespace zendral::app
