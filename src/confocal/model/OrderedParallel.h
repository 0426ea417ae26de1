#pragma once

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <sched.h>
#include <thread>
#include <vector>

namespace zendral::confocal {

// The number of threads for work spread over frames: the cores this process may run on (its affinity, as
// `taskset` or a container sets it), at least 1.
inline int frameThreads() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Computes work(worker, i) for i = 0 … count - 1 and hands every result to consume(i, result) on the
// calling thread, in increasing i, as soon as it and all before it are done; so whatever consume writes
// comes in the order a single thread would give.
//
// With more than one thread, `threads` workers 0 … threads - 1 of their own take the items in turn, each
// the next one free (a worker's items never overlap in time, so it can keep buffers of its own), while
// the calling thread only consumes: a worker that the system holds back delays only its own item, and
// the others go on up to `ahead` items past the last consumed one (0: no limit), which bounds the results
// kept. With one thread the calling thread does everything, item by item.
//
// An error from consume ends everything (the workers finish the item in hand and are joined) and goes on
// to the caller; work should catch its own errors into its result, so that they surface in order.
template <class Result>
void orderedParallel(int count, int threads, const std::function<Result(int, int)>& work,
                     const std::function<void(int, Result&)>& consume, int ahead = 0) {
    threads = std::min(threads, count);
    if (threads <= 1) {
        for (int i = 0; i < count; ++i) {
            Result r = work(0, i);
            consume(i, r);
        }
        return;
    }
    if (ahead <= 0) ahead = count;
    std::vector<std::optional<Result>> results(static_cast<size_t>(count));
    // done[i] turns 1 once results[i] is there; the waits sleep in the kernel.
    const std::unique_ptr<std::atomic<int>[]> done(new std::atomic<int>[static_cast<size_t>(count)]);
    for (int i = 0; i < count; ++i)
        done[i].store(0, std::memory_order_relaxed);
    std::atomic<int> next{0};     // the next item to take
    std::atomic<int> consumed{0}; // items handed to consume; INT_MAX once everything ends
    std::atomic<bool> stop{false};

    auto worker = [&](int id) {
        for (;;) {
            const int i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count) return;
            for (int c = consumed.load(std::memory_order_acquire); i - c >= ahead;
                 c = consumed.load(std::memory_order_acquire))
                consumed.wait(c, std::memory_order_acquire);
            if (stop.load(std::memory_order_relaxed)) return;
            results[static_cast<size_t>(i)].emplace(work(id, i));
            done[i].store(1, std::memory_order_release);
            done[i].notify_one();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads));
    auto finish = [&] {
        stop.store(true, std::memory_order_relaxed);
        next.store(count, std::memory_order_relaxed);
        consumed.store(INT_MAX, std::memory_order_release);
        consumed.notify_all();
        for (std::thread& t : pool)
            t.join();
    };
    try {
        for (int t = 0; t < threads; ++t)
            pool.emplace_back(worker, t);
        for (int i = 0; i < count; ++i) {
            while (done[i].load(std::memory_order_acquire) == 0)
                done[i].wait(0, std::memory_order_acquire);
            Result r = std::move(*results[static_cast<size_t>(i)]);
            results[static_cast<size_t>(i)].reset();
            consumed.store(i + 1, std::memory_order_release);
            consumed.notify_all();
            consume(i, r);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

} // namespace zendral::confocal
