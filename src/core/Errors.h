#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zendral::core {

// Every error the program reports to the user carries the exact text of its message box.
class ZendralError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that does not convert to a number.
class ConvertError : public ZendralError {
public:
    using ZendralError::ZendralError;
};

// A file that cannot be opened, read or written: the message of its input/output code.
class IoError : public ZendralError {
public:
    IoError(int code, const std::string& message)
        : ZendralError(message)
        , code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// Input/output codes of the messages the user sees.
enum IoCode : int {
    IoFileNotFound = 2,
    IoAccessDenied = 5,
    IoDiskFull = 101,
    IoAlreadyExists = 183,
};

// Maps a system error number (errno) to the code shown for it.
int ioCodeFromErrno(int err);
// "File not found", "File access denied", "Disk full" or "I/O error %d".
std::string ioMessage(int code);
// The error for a failed operation on a file, from errno.
IoError ioErrorFromErrno(int err);

// A text as a message shows it: a byte that is not text (a control character, a byte that is not valid
// UTF-8) as \xNN, so that the message is text whatever the text held; cut short with "..." after
// `longest` characters.
std::string shownText(std::string_view text, size_t longest = std::string_view::npos);
// A file or folder name as a message gives it: in double quotes, shown as shownText shows a text.
std::string quotedName(std::string_view name);

std::string invalidIntegerMessage(const std::string& text);
std::string invalidFloatMessage(const std::string& text);
std::string cannotCreateFileMessage(const std::string& fileName, const std::string& reason);
inline constexpr const char* kStreamWriteError = "Stream write error";

// The text shown for any exception that ends a handler ("Out of memory" for a failed allocation).
std::string describeException(const std::exception& e);

} // namespace zendral::core
