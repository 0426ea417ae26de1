// zendral_bench_startup: how long the program takes from exec until its main window is on the screen, the
// processor time it spends on the way, and its resident size at rest. Needs a display (xvfb-run, or
// scripts/desktop.sh with a window manager).
//
//   zendral_bench_startup [--runs N] [--rest SECONDS] PROGRAM...
//
// Each run starts every PROGRAM once, in turn, in an empty folder of its own; so several builds of the
// program are measured side by side under the same load. The main window counts as shown when a window
// titled "Zendral -Simulation-" becomes viewable; the resident size is read --rest seconds after that
// (default 3), then the program is ended. Prints the median, the smallest and the largest value of each.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kMainWindowTitle = "Zendral -Simulation-";

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The bytes of a text property of a window, of whatever type.
std::string textProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success ||
        !data)
        return {};
    std::string text(reinterpret_cast<const char*>(data), format == 8 ? count : 0);
    XFree(data);
    return text;
}

bool isMainWindow(Display* display, Window window) {
    static const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    return textProperty(display, window, XA_WM_NAME) == kMainWindowTitle ||
           textProperty(display, window, netName) == kMainWindowTitle;
}

// Whether the window or a window inside it (a window manager's frame holds the program's window) is the
// main window and viewable.
bool holdsShownMainWindow(Display* display, Window window, int depth = 0) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    if (isMainWindow(display, window)) return true;
    if (depth == 3) return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = holdsShownMainWindow(display, children[i], depth + 1);
    if (children) XFree(children);
    return found;
}

// A window error (a window gone before it was looked at) is no reason to stop.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// The processor time of a process so far, in seconds.
double processorSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int k = 3; fields >> field; ++k) {
        if (k == 14) utime = std::stoull(field);
        if (k == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The resident size of a process, in MB.
double residentMegabytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

struct Measure {
    double shown = 0, processor = 0, resident = 0;
};

// Starts the program in folder and measures it; false when its main window did not come within a minute.
bool measure(Display* display, const std::string& program, const std::filesystem::path& folder, double rest,
             Measure& m) {
    // Events of windows mapped from now on, so that none is missed between the start and the first look.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    bool shown = false;
    const int fd = ConnectionNumber(display);
    while (!shown && secondsSince(start) < 60) {
        // The screen is looked at whenever a window comes or goes, and at least every 5 ms.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        if ((shown = holdsShownMainWindow(display, DefaultRootWindow(display)))) break;
        fd_set read;
        FD_ZERO(&read);
        FD_SET(fd, &read);
        timeval wait{0, 5000};
        select(fd + 1, &read, nullptr, nullptr, &wait);
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
    }
    if (shown) {
        m.shown = secondsSince(start);
        m.processor = processorSeconds(pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(rest));
        m.resident = residentMegabytes(pid);
    }
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return shown;
}

std::string summary(std::vector<double> v, const char* format) {
    std::sort(v.begin(), v.end());
    char text[160];
    const double median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    std::snprintf(text, sizeof text, format, median, v.front(), v.back());
    return text;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    double rest = 3;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--rest" && i + 1 < argc)
            rest = std::max(0.0, std::atof(argv[++i]));
        else
            programs.push_back(std::filesystem::absolute(arg).string());
    }
    if (programs.empty()) {
        std::fprintf(stderr, "usage: zendral_bench_startup [--runs N] [--rest SECONDS] PROGRAM...\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display: run under xvfb-run or scripts/desktop.sh\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const std::filesystem::path folders =
        std::filesystem::temp_directory_path() / ("zendral-bench-startup-" + std::to_string(getpid()));
    std::vector<std::vector<Measure>> measures(programs.size());
    for (int r = 0; r < runs; ++r)
        for (size_t p = 0; p < programs.size(); ++p) {
            const std::filesystem::path folder = folders / (std::to_string(p) + "-" + std::to_string(r));
            std::filesystem::create_directories(folder);
            Measure m;
            if (!measure(display, programs[p], folder, rest, m)) {
                std::fprintf(stderr, "%s: no main window within a minute\n", programs[p].c_str());
                return 1;
            }
            measures[p].push_back(m);
        }
    std::filesystem::remove_all(folders);
    XCloseDisplay(display);
    for (size_t p = 0; p < programs.size(); ++p) {
        std::vector<double> shown, processor, resident;
        for (const Measure& m : measures[p]) {
            shown.push_back(m.shown);
            processor.push_back(m.processor);
            resident.push_back(m.resident);
        }
        std::printf("%s (%d runs, median [smallest, largest]):\n", programs[p].c_str(), runs);
        std::printf("  exec -> main window shown %s\n", summary(shown, "%.3f s [%.3f, %.3f]").c_str());
        std::printf("  processor time until then %s\n", summary(processor, "%.2f s [%.2f, %.2f]").c_str());
        std::printf("  resident at rest          %s\n", summary(resident, "%.1f MB [%.1f, %.1f]").c_str());
    }
    return 0;
}
