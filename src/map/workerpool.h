#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A few threads that stay asleep between jobs, so that sharing one frame's pixel work between
// the processor's cores costs a wake-up instead of a thread creation. A job is a range of items
// handed out in chunks to whoever asks first: the calling thread works on the job as well, and
// run() returns once every item is done. A helper that the system schedules too late to find
// work is not waited for, so a busy machine costs at most what one thread would.
// Jobs from several threads are carried out one after the other.
class WorkerPool {
   public:
    // Called with the items [begin, end) of a chunk.
    using Body = std::function<void(std::size_t begin, std::size_t end)>;

    // helpers: threads besides the caller
    explicit WorkerPool(unsigned helpers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Threads that can work on a job at once (helpers + the caller).
    unsigned threadCount() const { return static_cast<unsigned>(threads.size()) + 1; }

    // Runs body over the items [0, count) in chunks of `chunk` items (the last may be shorter).
    void run(std::size_t count, std::size_t chunk, const Body& body);

    // The pool shared by the renderer: one thread per hardware thread. Built on first use.
    static WorkerPool& shared();

   private:
    void helperLoop();
    void work();

    std::mutex jobMutex;  // one job at a time
    std::mutex stateMutex;
    std::condition_variable wake;
    std::condition_variable idle;
    // The current job; read by helpers only while they are counted in `busy`.
    const Body* body = nullptr;
    std::size_t count = 0;
    std::size_t chunk = 1;
    std::atomic<std::size_t> next{0};
    bool open = false;  // helpers may still join the job
    unsigned busy = 0;  // helpers working on the job
    std::uint64_t generation = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
};
