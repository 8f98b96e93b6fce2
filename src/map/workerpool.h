#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A few threads that stay asleep between jobs, so that splitting one frame's pixel work over the
// processor's cores costs a wake-up instead of a thread creation. A job is a function called once
// for each part 0..parts-1; the calling thread runs part 0 itself and run() returns when every
// part is done. Jobs from several threads are carried out one after the other.
class WorkerPool {
   public:
    using Job = std::function<void(unsigned part, unsigned parts)>;

    // helpers: threads besides the caller
    explicit WorkerPool(unsigned helpers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Number of parts a job is split into (helpers + 1).
    unsigned parts() const { return static_cast<unsigned>(threads.size()) + 1; }

    // Runs job(part, parts()) for every part, part 0 on the calling thread.
    void run(const Job& job);

    // The pool shared by the renderer: one part per hardware thread. Built on first use.
    static WorkerPool& shared();

   private:
    void helperLoop(unsigned part);

    std::mutex jobMutex;  // one job at a time
    std::mutex stateMutex;
    std::condition_variable wake;
    std::condition_variable finished;
    const Job* currentJob = nullptr;
    std::uint64_t generation = 0;
    unsigned pending = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
};
