/*
 * Replaces the global operator new and delete so that each block is malloc'd with a header holding
 * its size. A shared atomic total of live bytes, and a peak that only rises, are updated on every
 * allocation and release from any thread. AllocationPeak records the live total when constructed
 * and resets the peak to it, so bytes() gives the highest rise since then. Under sanitizers the
 * replacements are not compiled, and both counters stay at zero.
 */
#include "AllocationPeak.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// The sanitizers replace operator new themselves; under them the program keeps theirs.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZENDRAL_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZENDRAL_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef ZENDRAL_COUNT_ALLOCATIONS
#define ZENDRAL_COUNT_ALLOCATIONS 1
#endif

namespace {

std::atomic<std::int64_t> live{0}, peak{0};

} // namespace

namespace zendral::testing {

bool allocationsCounted() {
    return ZENDRAL_COUNT_ALLOCATIONS != 0;
}

AllocationPeak::AllocationPeak()
    : start_(live.load()) {
    // Resetting the shared peak discards any earlier high, so a second AllocationPeak made while
    // one lives changes what the first reports.
    peak.store(start_);
}

std::uint64_t AllocationPeak::bytes() const {
    const std::int64_t highest = peak.load();
    // With start_ 1000 and a peak of 1500, this returns 500. It returns 0 when the peak never rose
    // above start_.
    return highest > start_ ? static_cast<std::uint64_t>(highest - start_) : 0;
}

} // namespace zendral::testing

#if ZENDRAL_COUNT_ALLOCATIONS

namespace {

// Each block carries its size in a header of the alignment that operator new promises.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* allocate(std::size_t size) noexcept {
    void* block = std::malloc(size + kHeader);
    if (!block) return nullptr;
    *static_cast<std::size_t*>(block) = size;
    // fetch_add returns the total before the addition, so size is added again to get the new
    // total.
    const std::int64_t now = live.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
    // A failed compare_exchange reloads highest. The loop ends once the peak is at least now: with
    // a peak of 100 and now at 130, 130 is stored.
    for (std::int64_t highest = peak.load(); now > highest && !peak.compare_exchange_weak(highest, now);) {
    }
    return static_cast<char*>(block) + kHeader;
}

// Calls the installed new handler after each failure and retries, throwing bad_alloc once no
// handler is set.
void* allocateOrThrow(std::size_t size) {
    for (;;) {
        if (void* p = allocate(size)) return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void release(void* p) noexcept {
    if (!p) return;
    void* block = static_cast<char*>(p) - kHeader;
    // The size comes from the header, so the sized deletes can ignore their size argument.
    live.fetch_sub(static_cast<std::int64_t>(*static_cast<std::size_t*>(block)));
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}

#endif
