#include "core/Folders.h"

#include "core/Errors.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zendral::core {

void createFolder(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0777) != 0) throw ioErrorFromErrno(errno);
}

void changeCurrentFolder(const std::filesystem::path& path) {
    if (::chdir(path.c_str()) != 0) throw ioErrorFromErrno(errno);
}

} // namespace zendral::core
