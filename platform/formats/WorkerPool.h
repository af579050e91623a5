#pragma once
// The decoders' worker threads: started once, on first use, as many as the CPUs that the process
// may run on (its affinity mask, not the machine's count), and kept for the program's life, so
// that a large picture does not pay for starting threads.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace formats {

class WorkerPool {
public:
    // The program's pool.
    static WorkerPool& shared();

    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // How many tasks can run at once: the workers and the calling thread.
    int concurrency() const { return static_cast<int>(workers_.size()) + 1; }

    // Runs task(0) ... task(count - 1) and returns when all are done; the calling thread takes its
    // share. While the pool serves another caller (or a task calls this), the tasks run here, one
    // after the other. When a task throws, on whichever thread, the tasks not yet begun are left
    // out, and once those under way are done the first exception passes on to the caller; the
    // pool serves the next caller as before.
    void run(int count, const std::function<void(int)>& task);

    // Queues task for a worker to run when no caller of run() needs it, in the order queued, and
    // returns at once. False, and the task is dropped, when the pool has no workers: work posted
    // here is work that may also be done later or not at all. Tasks must not throw (no caller is
    // there to hear of it: each handles its own errors); those still queued when the pool ends
    // are dropped.
    bool post(std::function<void()> task);

private:
    void work();
    // Takes the next task of the current job and runs it; false when none is left.
    bool runOne(std::unique_lock<std::mutex>& lock);

    std::vector<std::thread> workers_;
    std::mutex busy_;  // held by the caller that the workers serve
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::function<void()>> posted_;
    const std::function<void(int)>* task_ = nullptr;
    int next_ = 0;
    int count_ = 0;
    int running_ = 0;
    std::exception_ptr failure_;  // the first exception of the current job's tasks
    bool stopping_ = false;
};

// The CPUs that this process may run on.
int usableCpus();

} // namespace formats
