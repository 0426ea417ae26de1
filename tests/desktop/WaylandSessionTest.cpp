// The program started as a Wayland session starts it: XDG_SESSION_TYPE=wayland, WAYLAND_DISPLAY naming a
// running compositor (weston's headless backend), Qt's Wayland platform installed, and DISPLAY naming an X
// server (the one the tests run on). Where the user chose no platform the program comes up on X11; where
// the user chose one, or no X server answers, it runs on that one and its log says what it lacks there.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Waits for a condition, looking again every few milliseconds, up to a minute.
bool waitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program started in a folder with changes to the test's environment (a variable without a value is
// removed); what it writes goes to a file. Ended with SIGTERM unless it has ended.
class Started {
public:
    Started(std::vector<std::string> argv, const std::map<std::string, std::optional<std::string>>& env,
            const fs::path& folder, const fs::path& output) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        for (const auto& [name, value] : env)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(out, 2);
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ~Started() {
        if (running()) ::kill(pid_, SIGTERM);
        if (pid_ > 0 && !status_) wait();
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    bool running() {
        if (pid_ <= 0 || status_) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
        status_ = status;
        return false;
    }
    // Its exit status once ended (-1 when a signal ended it).
    int wait() {
        if (!status_) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            status_ = status;
        }
        return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Whether the X server shows a window of that title: a window of it, or inside a window manager's frame.
bool showsWindow(xcb_connection_t* c, xcb_window_t window, const std::string& title, int depth = 0) {
    using Reply = std::unique_ptr<void, decltype(&std::free)>;
    Reply attributes(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr),
                     std::free);
    if (!attributes || static_cast<xcb_get_window_attributes_reply_t*>(attributes.get())->map_state !=
                           XCB_MAP_STATE_VIEWABLE)
        return false;
    Reply name(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr),
        std::free);
    if (name) {
        auto* reply = static_cast<xcb_get_property_reply_t*>(name.get());
        const std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                               static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        if (text == title) return true;
    }
    if (depth > 2) return false;
    Reply tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), std::free);
    if (!tree) return false;
    auto* children = static_cast<xcb_query_tree_reply_t*>(tree.get());
    const xcb_window_t* ids = xcb_query_tree_children(children);
    for (int i = 0; i < xcb_query_tree_children_length(children); ++i)
        if (showsWindow(c, ids[i], title, depth + 1)) return true;
    return false;
}

class WaylandSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the test needs an X server (xvfb-run -a ctest)";
        char pattern[] = "/tmp/zendral-wayland-XXXXXX"; // made private to us, as a session's runtime folder
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        runtime_ = pattern;
        fs::create_directory(runtime_ / "work");
        // The headless backend draws nothing: a compositor that windows map on, the size of a desktop. It is
        // not ours: what the sanitizer builds preload into the tests is kept from it.
        compositor_.emplace(
            std::vector<std::string>{"weston", "--backend=headless-backend.so", "--socket=" + socket_,
                                     "--width=1600", "--height=1000", "--no-config", "--idle-time=0"},
            std::map<std::string, std::optional<std::string>>{{"XDG_RUNTIME_DIR", runtime_.string()},
                                                              {"WAYLAND_DISPLAY", std::nullopt}},
            runtime_, runtime_ / "weston.log");
        ASSERT_TRUE(waitFor([&] { return fs::exists(runtime_ / socket_) || !compositor_->running(); }));
        ASSERT_TRUE(compositor_->running()) << "weston did not start (is it installed?):\n"
                                            << readAll(runtime_ / "weston.log");
    }
    void TearDown() override {
        compositor_.reset();
        std::error_code ignored;
        fs::remove_all(runtime_, ignored);
    }

    // The environment of a program started in a Wayland session, where the user chose no platform.
    std::map<std::string, std::optional<std::string>> session() const {
        return {{"XDG_SESSION_TYPE", "wayland"},
                {"XDG_RUNTIME_DIR", runtime_.string()},
                {"WAYLAND_DISPLAY", socket_},
                {"QT_QPA_PLATFORM", std::nullopt}};
    }

    const std::string socket_ = "wayland-zendral";
    fs::path runtime_;
    std::optional<Started> compositor_;
};

TEST_F(WaylandSession, TheProgramComesUpOnX11) {
    Started program({ZENDRAL_PROGRAM}, session(), runtime_ / "work", runtime_ / "zendral.log");
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(x));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    // On the Wayland platform it would show no window on the X server at all.
    EXPECT_TRUE(waitFor([&] { return showsWindow(x, root, "Zendral -Simulation-") || !program.running(); }));
    EXPECT_TRUE(showsWindow(x, root, "Zendral -Simulation-")) << readAll(runtime_ / "zendral.log");
    EXPECT_TRUE(program.running()) << readAll(runtime_ / "zendral.log");
    xcb_disconnect(x);
}

// The start-up of the program, its log included, on the platform each environment leads to.
TEST_F(WaylandSession, StartUpOnThePlatformEachChoiceLeadsTo) {
    struct Case {
        const char* what;
        std::map<std::string, std::optional<std::string>> env;
        std::vector<std::string> arguments;
        const char* platform;
    };
    const std::string display = std::getenv("DISPLAY");
    const Case cases[] = {
        {"no platform chosen", {}, {}, "xcb"},
        {"QT_QPA_PLATFORM empty", {{"QT_QPA_PLATFORM", ""}}, {}, "xcb"},
        {"no X server", {{"DISPLAY", std::nullopt}}, {}, "wayland"},
        {"an X server that does not answer", {{"DISPLAY", ":4095"}}, {}, "wayland"},
        {"QT_QPA_PLATFORM=wayland", {{"QT_QPA_PLATFORM", "wayland"}}, {}, "wayland"},
        {"-platform wayland", {}, {"-platform", "wayland"}, "wayland"},
        {"--platform wayland", {}, {"--platform", "wayland"}, "wayland"},
        {"QT_QPA_PLATFORM=xcb", {{"QT_QPA_PLATFORM", "xcb"}}, {}, "xcb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto env = session();
        env["ZENDRAL_EXPECTED_PLATFORM"] = c.platform;
        for (const auto& [name, value] : c.env)
            env[name] = value;
        std::vector<std::string> argv{ZENDRAL_PLATFORM_PROBE};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        Started probe(argv, env, runtime_ / "work", runtime_ / "probe.log");
        EXPECT_EQ(probe.wait(), 0) << readAll(runtime_ / "probe.log");
    }
}

} // namespace
