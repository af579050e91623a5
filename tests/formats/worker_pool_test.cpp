// The decoders' worker pool: every task runs once, whoever calls, however often and from within a
// task; posted work runs once on a worker, or not at all when there is none; and it is as large
// as the CPUs the process may use.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/formats/WorkerPool.h"

namespace {

TEST(WorkerPool, RunsEveryTaskOnceForEachCaller)
{
    formats::WorkerPool pool(3);
    EXPECT_EQ(pool.concurrency(), 4);
    auto runAll = [&](int count) {
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        pool.run(count, [&](int i) {
            ++runs[static_cast<std::size_t>(i)];
            if (i == 0)
                pool.run(5, [](int) {});  // from within a task: runs on that thread
        });
        for (const auto& r : runs)
            if (r != 1)
                return false;
        return true;
    };
    std::vector<std::thread> callers;
    std::atomic<int> good = 0;
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&] {
            for (int round = 0; round < 50; ++round)
                good += runAll(1 + round % 9);
        });
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(good, 200);
}

// A task that throws, on a worker or on the calling thread, gives run() its exception; the tasks
// not begun are left out, and the pool serves the next job whole.
TEST(WorkerPool, ATasksExceptionReachesTheCallerAndThePoolGoesOn)
{
    formats::WorkerPool pool(3);
    const std::thread::id caller = std::this_thread::get_id();
    const struct {
        const char* name;
        bool (*throwsHere)(bool onCaller);
    } cases[] = {
        {"on a worker", [](bool onCaller) { return !onCaller; }},
        {"on the caller", [](bool onCaller) { return onCaller; }},
        {"everywhere", [](bool) { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 20; ++round) {
            std::atomic<int> begun = 0, begunOnWorkers = 0;
            // The caller's tasks wait until a worker has one, so that both kinds of thread run some.
            auto task = [&](int) {
                const bool onCaller = std::this_thread::get_id() == caller;
                ++begun;
                begunOnWorkers += !onCaller;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (onCaller && begunOnWorkers == 0 && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                if (c.throwsHere(onCaller))
                    throw std::runtime_error("task failed");
            };
            try {
                pool.run(200, task);
                ADD_FAILURE() << "no exception reached the caller";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "task failed");
            }
            EXPECT_LT(begun, 200) << "the tasks after the failure were begun all the same";
            std::vector<std::atomic<int>> runs(100);
            pool.run(100, [&](int i) { ++runs[static_cast<std::size_t>(i)]; });
            for (const auto& r : runs)
                ASSERT_EQ(r, 1);
        }
    }
    // Run on the caller alone (one task), it passes through as it is.
    EXPECT_THROW(pool.run(1, [](int) { throw std::logic_error("alone"); }), std::logic_error);
}

TEST(WorkerPool, RunsPostedWorkOnceBesideTheCallersOfRun)
{
    formats::WorkerPool pool(2);
    std::atomic<int> posted = 0, ran = 0;
    std::promise<void> allDone;
    constexpr int count = 200;
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(pool.post([&] {
            if (++posted == count)
                allDone.set_value();
        }));
    }
    pool.run(50, [&](int) { ++ran; });  // served while posted work waits
    EXPECT_EQ(ran, 50);
    ASSERT_EQ(allDone.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(posted, count);

    formats::WorkerPool none(0);
    EXPECT_FALSE(none.post([&] { ++posted; }));
    EXPECT_EQ(posted, count);
}

TEST(WorkerPool, CountsOnlyTheCpusTheProcessMayUse)
{
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(formats::usableCpus(), CPU_COUNT(&saved));
    int first = 0;
    while (!CPU_ISSET(first, &saved))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(formats::usableCpus(), 1);
    sched_setaffinity(0, sizeof saved, &saved);
}

} // namespace
