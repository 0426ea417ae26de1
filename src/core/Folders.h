#pragma once

#include <filesystem>

namespace zendral::core {

// Creates one folder, whose parent must exist; an IoError when it cannot ("I/O error 183" for a name
// that exists already, "File access denied", "File not found" for a missing parent).
void createFolder(const std::filesystem::path& path);

// Makes the folder the process's current directory; an IoError when it cannot.
void changeCurrentFolder(const std::filesystem::path& path);

} // namespace zendral::core
