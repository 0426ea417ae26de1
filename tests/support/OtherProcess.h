#pragma once

#include "core/Errors.h"

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// A piece of work done by another process, as a second instance of the program would do it. The work
// runs in a child and may stop at a point of its choosing (pause()), where it waits until the test lets
// it go on: the test knows it has got there without waiting for any time. The child ends with the
// message of the error that ended its work, or "done".
class OtherProcess {
public:
    template <class Work> explicit OtherProcess(Work work) {
        if (::pipe(toParent_) != 0 || ::pipe(toChild_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toParent_[0]);
            ::close(toChild_[1]);
            std::string said = "Edone"; // "E", then how the work ended
            try {
                work(*this);
            } catch (const std::exception& e) {
                said = "E" + zendral::core::describeException(e);
            }
            (void)!::write(toParent_[1], said.data(), said.size());
            ::_exit(0);
        }
        ::close(toParent_[1]);
        ::close(toChild_[0]);
        char first = 0;
        if (pid_ > 0 && ::read(toParent_[0], &first, 1) == 1) {
            paused_ = first == 'P';
            if (!paused_) said_.assign(1, first);
        }
    }
    ~OtherProcess() {
        if (pid_ > 0 && !ended_) kill();
        ::close(toParent_[0]);
        ::close(toChild_[1]);
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    // In the child: tells the test that the work got here, and waits until the test lets it go on. Only the
    // first call pauses.
    void pause() {
        if (pausedOnce_) return;
        pausedOnce_ = true;
        char byte = 'P';
        (void)!::write(toParent_[1], &byte, 1);
        (void)!::read(toChild_[0], &byte, 1);
    }

    // Whether the work paused (rather than ended at once).
    bool paused() const { return paused_; }

    // Lets the work go on to its end; what it ended with.
    std::string finish() {
        char byte = 'G';
        if (paused_) (void)!::write(toChild_[1], &byte, 1);
        std::string said = said_;
        char buffer[512];
        for (ssize_t n; (n = ::read(toParent_[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<size_t>(n));
        if (pid_ > 0) wait();
        return said.size() < 1 || said[0] != 'E' ? "no word from the other process" : said.substr(1);
    }

    // Ends the process at once, as a crash or a kill would.
    void kill() {
        if (pid_ <= 0 || ended_) return;
        ::kill(pid_, SIGKILL);
        wait();
    }

private:
    void wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ended_ = true;
    }
    int toParent_[2] = {-1, -1};
    int toChild_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool paused_ = false;
    bool pausedOnce_ = false;
    bool ended_ = false;
    std::string said_;
};
