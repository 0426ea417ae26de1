#pragma once

#include "core/NumberText.h"

#include <functional>
#include <string>
#include <string_view>

namespace zendral::simulation {

// The text of the run log as a run writes it, line by line with CR LF. Every append hands the whole text
// to the watcher, as the main window's log shows it.
class RunLog {
public:
    explicit RunLog(char decimalSeparator = '.', std::function<void(const std::string&)> watcher = {})
        : decimalSeparator_(decimalSeparator)
        , watcher_(std::move(watcher)) {}

    char decimalSeparator() const { return decimalSeparator_; }
    const std::string& text() const { return text_; }

    void clear() { text_.clear(); }
    // Adds the pieces at the end and shows the whole text.
    void append(std::string_view piece) {
        text_ += piece;
        if (watcher_) watcher_(text_);
    }
    // The general real text of v, with the log's decimal separator.
    std::string number(double v) const { return core::realToText(v, decimalSeparator_); }

private:
    char decimalSeparator_;
    std::function<void(const std::string&)> watcher_;
    std::string text_;
};

} // namespace zendral::simulation
