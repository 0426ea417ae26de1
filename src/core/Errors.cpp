#include "core/Errors.h"

#include <cerrno>
#include <new>

namespace zendral::core {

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
    return "Cannot create file \"" + fileName + "\". " + reason;
}

std::string describeException(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return "Out of memory";
    return e.what();
}

} // namespace zendral::core
