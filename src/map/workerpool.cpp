/*
 * Shares a range of items between the caller and sleeping helpers. run() publishes the job under
 * stateMutex with a new generation, helpers join by raising busy, and all of them draw chunks from
 * one atomic counter. run() then closes the job and waits for busy to reach zero, because the body
 * belongs to its caller and must outlive the last helper's use.
 */
#include "map/workerpool.h"

#include <algorithm>

WorkerPool::WorkerPool(unsigned helpers) {
    threads.reserve(helpers);
    for (unsigned i = 0; i < helpers; i++) {
        threads.emplace_back(&WorkerPool::helperLoop, this);
    }
}

WorkerPool::~WorkerPool() {
    {
        // Set under the mutex, so a helper between testing its condition and falling asleep cannot
        // miss the wake-up.
        std::lock_guard<std::mutex> lock(stateMutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

void WorkerPool::work() {
    while (true) {
        // Each thread gets a different start. With count 10 and chunk 4 the starts are 0, 4 and 8,
        // the last chunk is cut to [8, 10), and a start of 12 ends the loop.
        const std::size_t begin = next.fetch_add(chunk);
        if (begin >= count) {
            return;
        }
        (*body)(begin, std::min(count, begin + chunk));
    }
}

void WorkerPool::run(std::size_t itemCount, std::size_t chunkSize, const Body& job) {
    // Held for the whole job, so a body must not call run() on the same pool: it would wait for
    // itself.
    std::lock_guard<std::mutex> jobLock(jobMutex);
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        body = &job;
        count = itemCount;
        chunk = std::max<std::size_t>(chunkSize, 1);
        next = 0;
        open = true;
        generation++;
    }
    if (!threads.empty()) {
        wake.notify_all();
    }
    work();
    // Every item is taken: helpers that have not joined yet need not, and the job ends when
    // those that did have finished their chunks.
    std::unique_lock<std::mutex> lock(stateMutex);
    open = false;
    idle.wait(lock, [this] { return busy == 0; });
    body = nullptr;
}

void WorkerPool::helperLoop() {
    std::uint64_t seenGeneration = 0;
    while (true) {
        {
            std::unique_lock<std::mutex> lock(stateMutex);
            wake.wait(lock, [&] { return stopping || generation != seenGeneration; });
            if (stopping) {
                return;
            }
            seenGeneration = generation;
            if (!open) {
                continue;
            }
            busy++;
        }
        work();
        std::lock_guard<std::mutex> lock(stateMutex);
        if (--busy == 0) {
            idle.notify_one();
        }
    }
}

WorkerPool& WorkerPool::shared() {
    // hardware_concurrency() may return 0; raising it to 1 first keeps the unsigned subtraction
    // from wrapping round.
    static WorkerPool pool(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return pool;
}
