#include "map/workerpool.h"

#include <algorithm>

WorkerPool::WorkerPool(unsigned helpers) {
    threads.reserve(helpers);
    for (unsigned i = 0; i < helpers; i++) {
        threads.emplace_back(&WorkerPool::helperLoop, this, i + 1);
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

void WorkerPool::run(const Job& job) {
    std::lock_guard<std::mutex> jobLock(jobMutex);
    const unsigned partCount = parts();
    if (partCount > 1) {
        std::lock_guard<std::mutex> lock(stateMutex);
        currentJob = &job;
        pending = partCount - 1;
        generation++;
    }
    wake.notify_all();
    job(0, partCount);
    if (partCount > 1) {
        std::unique_lock<std::mutex> lock(stateMutex);
        finished.wait(lock, [this] { return pending == 0; });
        currentJob = nullptr;
    }
}

void WorkerPool::helperLoop(unsigned part) {
    std::uint64_t seenGeneration = 0;
    while (true) {
        const Job* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(stateMutex);
            wake.wait(lock, [&] { return stopping || generation != seenGeneration; });
            if (stopping) {
                return;
            }
            seenGeneration = generation;
            job = currentJob;
        }
        (*job)(part, parts());
        std::lock_guard<std::mutex> lock(stateMutex);
        if (--pending == 0) {
            finished.notify_one();
        }
    }
}

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return pool;
}
