/*
 * Works out how many bytes the process can still obtain and refuses sizes beyond that. The figure
 * is the smaller of what /proc/meminfo reports as available (MemAvailable plus SwapFree) and what
 * the address-space and data limits leave beyond the current virtual size. availableMemory reads
 * it through a replaceable function pointer each time it is called. requireMemory compares a
 * request against it and throws with both amounts written by memoryText.
 */
#include "core/MemoryBudget.h"

#include "core/Errors.h"

#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/resource.h>

namespace zendral::core {

namespace {

constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

// MemAvailable plus SwapFree from /proc/meminfo; unlimited when the file cannot be read.
std::uint64_t systemAvailable() {
    std::ifstream meminfo("/proc/meminfo");
    // An unreadable file sets no bound, so the resource limits alone decide.
    if (!meminfo) return kUnlimited;
    std::uint64_t available = 0, swapFree = 0;
    bool found = false;
    std::string key;
    std::uint64_t kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes) {
        // Skips the rest of the line (the unit), so the next read starts at the next key.
        std::getline(meminfo, unit);
        if (key == "MemAvailable:") {
            available = kilobytes * 1024;
            found = true;
        } else if (key == "SwapFree:") {
            swapFree = kilobytes * 1024;
        }
    }
    // Without a MemAvailable line the system sets no bound, even if SwapFree was read.
    return found ? saturatingAdd(available, swapFree) : kUnlimited;
}

// What a resource limit still leaves, given the process's current virtual size.
std::uint64_t limitLeft(int resource) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimited;
    std::uint64_t used = 0;
    if (std::ifstream statm("/proc/self/statm"); statm) {
        std::uint64_t pages = 0;
        // The first field of statm is the total program size in pages, counted here as 4096 bytes
        // each.
        if (statm >> pages) used = pages * 4096;
    }
    const std::uint64_t cap = limit.rlim_cur;
    // A limit already passed leaves 0, so every nonzero request fails.
    return cap > used ? cap - used : 0;
}

std::uint64_t machineAvailable() {
    std::uint64_t result = systemAvailable();
    result = std::min(result, limitLeft(RLIMIT_AS));
    result = std::min(result, limitLeft(RLIMIT_DATA));
    return result;
}

} // namespace

std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) return kUnlimited;
    return product;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    std::uint64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return kUnlimited;
    return sum;
}

AvailableMemorySource& availableMemorySource() {
    // Initialised once; assigning through the returned reference changes every later
    // availableMemory call.
    static AvailableMemorySource source = machineAvailable;
    return source;
}

std::uint64_t availableMemory() {
    return availableMemorySource()();
}

std::string memoryText(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    // A value that one decimal would show as 1024.0 goes to the next unit.
    while (value >= 1023.95 && unit < 5) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

void requireMemory(std::uint64_t bytes, const std::string& what) {
    const std::uint64_t available = availableMemory();
    if (bytes <= available) return;
    throw ZendralError(what + " needs " + memoryText(bytes) + " of memory, more than the " +
                       memoryText(available) + " this machine can give");
}

} // namespace zendral::core
