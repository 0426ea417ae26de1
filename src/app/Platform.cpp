#include "app/Platform.h"

#include <QByteArray>

namespace zendral::app {

namespace {

char platformOption[] = "-platform";
char platformValue[] = "xcb;wayland";

} // namespace

ApplicationArguments::ApplicationArguments(int argc, char** argv)
    : values_(argv, argv + argc) {
    // A platform named in the environment is the user's choice; one named with -platform (or --platform)
    // comes after ours and wins.
    if (argc > 0 && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        values_.insert(values_.begin() + 1, {platformOption, platformValue});
    count_ = static_cast<int>(values_.size());
    values_.push_back(nullptr);
}

QString platformShortfall(const QString& platformName) {
    if (platformName == QLatin1String("xcb")) return {};
    return QStringLiteral(
               "Zendral runs on the \"%1\" platform, not on X11. Here it lacks: progress windows during a "
               "computation (windows it opens appear when it ends), input given during a computation "
               "dropped (it acts afterwards), owned windows kept above their owners, and border icons as "
               "each window asks. Start Zendral without QT_QPA_PLATFORM or -platform, with an X server "
               "or XWayland, to have them.")
        .arg(platformName);
}

} // namespace zendral::app
