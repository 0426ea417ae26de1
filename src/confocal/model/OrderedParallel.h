#pragma once

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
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

// Computes work(worker, i) for i = 0 … count - 1 on `threads` threads, the calling thread being worker 0
// and the others 1 … threads - 1 (a worker's items never overlap in time, so it can keep buffers of its
// own), and hands every result to consume(i, result) on the calling thread, in increasing i, as soon as it
// and all before it are done; so whatever consume writes comes in the order a single thread would give.
// Results are at most 2·threads items ahead of consume. An error from consume ends everything (the
// workers are stopped and joined) and goes on to the caller; work should catch its own errors into its
// result, so that they surface in order.
template <class Result>
void orderedParallel(int count, int threads, const std::function<Result(int, int)>& work,
                     const std::function<void(int, Result&)>& consume) {
    threads = std::min(threads, count);
    if (threads <= 1) {
        for (int i = 0; i < count; ++i) {
            Result r = work(0, i);
            consume(i, r);
        }
        return;
    }
    const int ahead = 2 * threads;
    std::vector<std::optional<Result>> results(static_cast<size_t>(count));
    std::mutex mutex;
    std::condition_variable ready, room;
    int next = 0;     // the next item to start
    int consumed = 0; // items handed to consume
    bool stop = false;
    auto hasRoom = [&] { return next < count && next < consumed + ahead; };
    auto worker = [&](int id) {
        for (;;) {
            int i;
            {
                std::unique_lock lock(mutex);
                room.wait(lock, [&] { return stop || next >= count || hasRoom(); });
                if (stop || next >= count) return;
                i = next++;
            }
            Result r = work(id, i);
            {
                std::lock_guard lock(mutex);
                results[static_cast<size_t>(i)] = std::move(r);
            }
            ready.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(worker, t);
    auto finish = [&] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        room.notify_all();
        for (std::thread& t : pool)
            t.join();
    };
    try {
        for (int i = 0; i < count; ++i) {
            std::optional<Result> r;
            {
                std::unique_lock lock(mutex);
                // While item i is not done, the calling thread does the next item itself, or waits.
                while (!results[static_cast<size_t>(i)].has_value()) {
                    if (hasRoom()) {
                        const int j = next++;
                        lock.unlock();
                        Result own = work(0, j);
                        lock.lock();
                        results[static_cast<size_t>(j)] = std::move(own);
                    } else {
                        ready.wait(lock);
                    }
                }
                r = std::move(results[static_cast<size_t>(i)]);
                results[static_cast<size_t>(i)].reset();
                consumed = i + 1;
            }
            room.notify_all();
            consume(i, *r);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

} // namespace zendral::confocal
