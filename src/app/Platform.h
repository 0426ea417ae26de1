#pragma once

#include <QString>

#include <vector>

namespace zendral::app {

// The program paints during computations, keeps owned windows above their owners and asks for its
// border icons through the X server. Where the user chose no platform (QT_QPA_PLATFORM unset or empty,
// no -platform argument), it runs on Qt's X11 platform: on a Wayland session through XWayland. Only when
// no X server answers does Qt go on to its Wayland platform.

// The arguments the application object is made with: the program's own, with that choice where the user
// made none. The environment is left as it is, for the programs the program starts.
class ApplicationArguments {
public:
    ApplicationArguments(int argc, char** argv);
    ApplicationArguments(const ApplicationArguments&) = delete;
    ApplicationArguments& operator=(const ApplicationArguments&) = delete;

    // What QApplication takes; it keeps both for its lifetime and removes the arguments it reads.
    int& count() { return count_; }
    char** values() { return values_.data(); }

private:
    int count_ = 0;
    std::vector<char*> values_;
};

// What the program lacks on the platform it runs on, for its log window: empty on X11.
QString platformShortfall(const QString& platformName);

} // namespace zendral::app
