#pragma once

#include <cstdint>

// The model tests count what operator new hands out (AllocationPeak.cpp replaces the global operator new
// and delete of the test program), so that a test can measure the memory a computation really takes.
// Under the sanitizers, which keep their own allocator, nothing is counted.
namespace zendral::testing {

// Whether this build counts allocations.
bool allocationsCounted();

// The highest number of bytes allocated with operator new and not yet released while it lives, above what
// was live when it began. One at a time; allocations on every thread count.
class AllocationPeak {
public:
    AllocationPeak();
    AllocationPeak(const AllocationPeak&) = delete;
    AllocationPeak& operator=(const AllocationPeak&) = delete;
    std::uint64_t bytes() const;

private:
    std::int64_t start_;
};

} // namespace zendral::testing
