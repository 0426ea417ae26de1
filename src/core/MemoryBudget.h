#pragma once

#include <cstdint>
#include <string>

namespace zendral::core {

// Sizes in bytes are computed in 64 bits; a product that does not fit saturates, so a size too large to
// express is simply one that never fits.
std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b);
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b);

// Bytes the process can still obtain: the memory the system reports as available (free and reclaimable
// memory plus free swap), bounded by what the address-space and data limits of the process leave.
std::uint64_t availableMemory();

// Where availableMemory() takes its figure from; a test can put a fixed amount in place of the machine's.
using AvailableMemorySource = std::uint64_t (*)();
AvailableMemorySource& availableMemorySource();

// "512 bytes", "96.0 KB", "1.5 MB", "34.4 GB" (powers of 1024).
std::string memoryText(std::uint64_t bytes);

// Throws a ZendralError when bytes exceed availableMemory():
// "<what> needs <n> of memory, more than the <m> this machine can give".
// what names the parameters that set the size, e.g. "A run with t_end = 10 and Delta_T = 1E-9".
void requireMemory(std::uint64_t bytes, const std::string& what);

} // namespace zendral::core
