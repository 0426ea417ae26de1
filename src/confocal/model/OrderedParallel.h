#pragma once

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zendral::confocal {

// The number of threads for work spread over frames: the machine's cores, at most 8.
inline int frameThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}

// Computes work(i) for i = 0 … count - 1 on `threads` threads and hands every result to consume(i, result)
// on the calling thread, in increasing i, as soon as it and all before it are done; so whatever consume
// writes comes in the order a single thread would give. Workers stay at most a few items ahead. An error
// from consume ends everything (the workers are stopped and joined) and goes on to the caller; work should
// catch its own errors into its result, so that they surface in order.
template <class Result>
void orderedParallel(int count, int threads, const std::function<Result(int)>& work,
                     const std::function<void(int, Result&)>& consume) {
    if (threads <= 1 || count <= 1) {
        for (int i = 0; i < count; ++i) {
            Result r = work(i);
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
    auto worker = [&] {
        for (;;) {
            int i;
            {
                std::unique_lock lock(mutex);
                room.wait(lock, [&] { return stop || next >= count || next < consumed + ahead; });
                if (stop || next >= count) return;
                i = next++;
            }
            Result r = work(i);
            {
                std::lock_guard lock(mutex);
                results[static_cast<size_t>(i)] = std::move(r);
            }
            ready.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(worker);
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
                ready.wait(lock, [&] { return results[static_cast<size_t>(i)].has_value(); });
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
