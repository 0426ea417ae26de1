#include "core/Errors.h"

#include <cerrno>
#include <new>

namespace zendral::core {

namespace {

// How many bytes at the start of text make one character that a message can show as it is: a printable
// ASCII character or TAB, or a character of several bytes in valid UTF-8 other than the controls
// U+0080 … U+009F; 0 for a byte that is not text.
size_t textCharacter(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b = byte(0);
    if (b < 0x80) return (b >= 0x20 && b != 0x7F) || b == '\t' ? 1 : 0;
    // The sequences of valid UTF-8: the lead byte gives the length and the range of the second byte;
    // every further byte lies in 80 … BF.
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0) low = 0xA0;  // no overlong forms
        if (b == 0xED) high = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) low = 0x90;  // no overlong forms
        if (b == 0xF4) high = 0x8F; // nothing beyond U+10FFFF
    }
    if (length == 0 || text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    if (b == 0xC2 && byte(1) <= 0x9F) return 0;
    return length;
}

} // namespace

std::string shownText(std::string_view text, size_t longest) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    size_t i = 0;
    for (size_t characters = 0; i < text.size() && characters < longest; ++characters) {
        if (const size_t n = textCharacter(text.substr(i))) {
            shown += text.substr(i, n);
            i += n;
        } else {
            const auto b = static_cast<unsigned char>(text[i++]);
            shown += "\\x";
            shown += kHex[b >> 4];
            shown += kHex[b & 15];
        }
    }
    if (i < text.size()) shown += "...";
    return shown;
}

std::string quotedName(std::string_view name) {
    std::string quoted = "\"";
    quoted += shownText(name);
    quoted += '"';
    return quoted;
}

int ioCodeFromErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return IoFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return IoAccessDenied;
    case ENOSPC:
    case EDQUOT:
        return IoDiskFull;
    case EEXIST:
        return IoAlreadyExists;
    default:
        return err;
    }
}

std::string ioMessage(int code) {
    switch (code) {
    case IoFileNotFound:
        return "File not found";
    case IoAccessDenied:
        return "File access denied";
    case IoDiskFull:
        return "Disk full";
    default:
        return "I/O error " + std::to_string(code);
    }
}

IoError ioErrorFromErrno(int err) {
    const int code = ioCodeFromErrno(err);
    return IoError(code, ioMessage(code));
}

std::string invalidIntegerMessage(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

std::string invalidFloatMessage(const std::string& text) {
    return "'" + text + "' is not a valid floating point value";
}

std::string cannotCreateFileMessage(const std::string& fileName, const std::string& reason) {
    return "Cannot create file " + quotedName(fileName) + ". " + reason;
}

std::string describeException(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return "Out of memory";
    return e.what();
}

} // namespace zendral::core
