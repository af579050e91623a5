/*
 * Spreads a job's numbered tasks over a fixed set of threads and the caller, and runs posted work
 * in between. run() describes the job in task_, next_ and count_ under mutex_, then it and the
 * workers draw indexes through runOne() until none is left. busy_ admits one job at a time and is
 * taken before mutex_; the tasks themselves run with mutex_ released.
 */
#include "platform/formats/WorkerPool.h"

#include <sched.h>

#include <algorithm>
#include <utility>
#include <system_error>

namespace formats {

int usableCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    // hardware_concurrency() may return 0 when the count is unknown, hence the floor of 1.
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

WorkerPool& WorkerPool::shared()
{
    // One fewer than the CPUs, as the thread calling run() works too; on a single CPU the pool is
    // empty and run() loops in place.
    static WorkerPool pool(usableCpus() - 1);
    return pool;
}

WorkerPool::WorkerPool(int threads)
{
    for (int i = 0; i < threads; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones started serve
        }
    }
}

WorkerPool::~WorkerPool()
{
    // Destroyed at the end of the function, so what the dropped tasks hold is released outside
    // mutex_ and after the joins.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(posted_);
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

bool WorkerPool::runOne(std::unique_lock<std::mutex>& lock)
{
    if (!task_ || next_ >= count_)
        return false;
    const int index = next_++;
    const auto* task = task_;
    // Counted before the lock is released, so that run() cannot return, and its task go away,
    // while this call is still using it.
    ++running_;
    lock.unlock();
    std::exception_ptr failed;
    try {
        (*task)(index);
    } catch (...) {
        failed = std::current_exception();
    }
    lock.lock();
    if (failed) {
        if (!failure_)
            failure_ = failed;
        next_ = count_;  // the job has failed: what is not begun is not begun
    }
    if (--running_ == 0 && next_ >= count_)
        done_.notify_all();
    return true;
}

void WorkerPool::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || (task_ && next_ < count_) || !posted_.empty(); });
        if (stopping_)
            return;
        while (runOne(lock)) {
        }
        // A caller of run() waits for its tasks; posted work waits for a free worker.
        if (!posted_.empty()) {
            std::function<void()> task = std::move(posted_.front());
            posted_.pop_front();
            lock.unlock();
            task();
            task = nullptr;  // what it holds goes before the lock is taken again
            lock.lock();
        }
    }
}

bool WorkerPool::post(std::function<void()> task)
{
    if (workers_.empty())
        return false;
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
}

void WorkerPool::run(int count, const std::function<void(int)>& task)
{
    std::unique_lock serving(busy_, std::try_to_lock);
    if (count <= 1 || workers_.empty() || !serving.owns_lock()) {
        for (int i = 0; i < count; ++i)
            task(i);
        return;
    }
    std::unique_lock lock(mutex_);
    task_ = &task;
    next_ = 0;
    count_ = count;
    lock.unlock();
    wake_.notify_all();
    lock.lock();
    while (runOne(lock)) {
    }
    // The indexes can run out while workers are still busy with theirs.
    done_.wait(lock, [this] { return running_ == 0 && next_ >= count_; });
    task_ = nullptr;
    if (std::exception_ptr failed = std::exchange(failure_, nullptr))
        std::rethrow_exception(failed);
}

} // namespace formats
