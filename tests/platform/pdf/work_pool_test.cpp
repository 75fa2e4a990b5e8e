// The work pool: every job runs once and its result or exception comes back
// through its future, a waiting thread can take queued jobs itself, the
// pool finishes what is queued when it is destroyed, and threads with
// nothing to do go to sleep instead of looking for work.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/pdf/work_pool.h"

namespace {

// Waits (a generous while, in small steps) until the condition holds.
template <class C>
bool eventually(C condition)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

TEST(WorkPool, EveryJobRunsOnceAndGivesItsResultOrItsException)
{
    pdf::WorkPool pool(4);
    std::atomic<int> runs{0};
    std::vector<std::future<int>> results;
    for (int i = 0; i < 1000; ++i)
        results.push_back(pool.run([i, &runs] {
            runs.fetch_add(1);
            if (i % 100 == 7) throw std::runtime_error("job " + std::to_string(i));
            return i * i;
        }));
    for (int i = 0; i < 1000; ++i) {
        if (i % 100 == 7) {
            EXPECT_THROW(results[static_cast<size_t>(i)].get(), std::runtime_error) << i;
        } else {
            EXPECT_EQ(results[static_cast<size_t>(i)].get(), i * i);
        }
    }
    EXPECT_EQ(runs.load(), 1000);
}

TEST(WorkPool, AWaitingThreadRunsQueuedJobsItself)
{
    pdf::WorkPool pool(1);
    // The pool's one thread is held until the jobs behind it have run on
    // this thread.
    std::atomic<bool> started{false}, release{false};
    std::future<void> blocker = pool.run([&started, &release] {
        started.store(true);
        while (!release.load()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    });
    ASSERT_TRUE(eventually([&] { return started.load(); }));
    const std::thread::id self = std::this_thread::get_id();
    // Jobs handed in with run_next go first, each kind in its own order.
    std::vector<int> order;
    std::vector<std::future<std::thread::id>> queued;
    for (int i : {1, 2, 10, 20}) {
        auto job = [i, &order] {
            order.push_back(i);
            return std::this_thread::get_id();
        };
        queued.push_back(i < 10 ? pool.run(job) : pool.run_next(job));
    }
    int ran_here = 0;
    while (pool.run_one()) ++ran_here;
    EXPECT_EQ(ran_here, 4);
    EXPECT_EQ(order, std::vector<int>({10, 20, 1, 2}));
    for (auto& f : queued) EXPECT_EQ(f.get(), self);
    EXPECT_FALSE(pool.run_one());
    // Waiting for a result runs what is queued before it.
    std::future<int> first = pool.run([] { return 1; });
    std::future<int> second = pool.run([] { return 2; });
    EXPECT_EQ(pool.wait_for(second), 2);
    EXPECT_EQ(first.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    release.store(true);
    blocker.get();
}

TEST(WorkPool, DestroyingThePoolFinishesTheQueuedJobs)
{
    std::atomic<int> done{0};
    {
        pdf::WorkPool pool(2);
        for (int i = 0; i < 200; ++i)
            pool.run([&done] {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                done.fetch_add(1);
            });
    }
    EXPECT_EQ(done.load(), 200);
}

TEST(WorkPool, IdleThreadsSleepAndWakeForNewWork)
{
    pdf::WorkPool pool(3);
    ASSERT_TRUE(eventually([&] { return pool.sleeping() == 3; }));
    // After a burst of work every thread goes back to sleep.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::future<int>> jobs;
        for (int i = 0; i < 50; ++i) jobs.push_back(pool.run([i] { return i + 1; }));
        int sum = 0;
        for (auto& j : jobs) sum += j.get();
        EXPECT_EQ(sum, 50 * 51 / 2);
        EXPECT_TRUE(eventually([&] { return pool.sleeping() == 3; })) << "round " << round;
    }
    // A sleeping pool still takes a single job at once.
    EXPECT_EQ(pool.run([] { return 42; }).get(), 42);
}

TEST(WorkPool, JobsHandedInTogetherWakeTheSleepingThreadsWhenTheBatchEnds)
{
    pdf::WorkPool pool(3);
    ASSERT_TRUE(eventually([&] { return pool.sleeping() == 3; }));
    std::vector<std::future<int>> jobs;
    {
        pdf::WorkPool::Batch batch(&pool);
        {
            // A batch inside a batch wakes nobody at its end either.
            pdf::WorkPool::Batch inner(&pool);
            for (int i = 0; i < 3; ++i) jobs.push_back(pool.run([i] { return i + 1; }));
        }
        for (int i = 3; i < 8; ++i) jobs.push_back(pool.run([i] { return i + 1; }));
        // Every thread sleeps on while the batch is open: the jobs wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(pool.sleeping(), 3);
        for (auto& j : jobs) EXPECT_EQ(j.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    }
    // Its end wakes the threads, which run every job.
    int sum = 0;
    for (auto& j : jobs) sum += j.get();
    EXPECT_EQ(sum, 8 * 9 / 2);
    // One job in a batch of its own wakes one thread.
    {
        pdf::WorkPool::Batch batch(&pool);
        jobs.clear();
        jobs.push_back(pool.run([] { return 42; }));
    }
    EXPECT_EQ(jobs[0].get(), 42);
    // A batch of no pool is nothing.
    { pdf::WorkPool::Batch none(nullptr); }
}

TEST(WorkPool, EveryJobHandedInAloneIsTakenWhateverTheThreadsAreDoing)
{
    // Jobs one at a time, at pauses from none to longer than a thread looks
    // for work, some while the others run, some posted without a future:
    // none waits for a later job to wake a thread for it (the caller never
    // runs one itself here).
    pdf::WorkPool pool(3);
    const int pauses[] = {0, 1, 3, 8, 20, 60, 150};
    std::atomic<int> posted{0};
    int to_post = 0;
    for (int i = 0; i < 700; ++i) {
        std::vector<std::future<int>> jobs;
        for (int k = 0; k <= i % 4; ++k) {
            jobs.push_back(pool.run([k] { return k; }));
            if (i % 3 == 0) {
                pool.post_next([&posted] { posted.fetch_add(1); });
                ++to_post;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(pauses[(i + k) % 7]));
        }
        for (auto& j : jobs)
            ASSERT_EQ(j.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "job " << i << " was not taken";
    }
    EXPECT_TRUE(eventually([&] { return posted.load() == to_post; })) << posted.load() << " of " << to_post;
    EXPECT_TRUE(eventually([&] { return pool.sleeping() == 3; }));
}

TEST(WorkPool, WorkHandedInNowAndThenCostsThePoolLittleProcessorTime)
{
    // A tiny job every 200 microseconds for a fifth of a second: a pool
    // whose threads looked for work between the jobs would keep a core busy
    // all along; a sleeping pool pays only for its wake-ups.
    pdf::WorkPool pool(3);
    ASSERT_TRUE(eventually([&] { return pool.sleeping() == 3; }));
    const auto cpu = [](clockid_t clock) {
        timespec t{};
        clock_gettime(clock, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    const double process0 = cpu(CLOCK_PROCESS_CPUTIME_ID), own0 = cpu(CLOCK_THREAD_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::future<void>> jobs;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200)) {
        jobs.push_back(pool.run([] {}));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (auto& j : jobs) j.get();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double pool_cpu = (cpu(CLOCK_PROCESS_CPUTIME_ID) - process0) - (cpu(CLOCK_THREAD_CPUTIME_ID) - own0);
    EXPECT_LT(pool_cpu, 0.5 * wall) << jobs.size() << " jobs in " << wall << " s took " << pool_cpu
                                    << " s of the pool's threads";
}

TEST(WorkPool, ThreadsForAJobLeaveTheJobsOwnThreadOut)
{
    EXPECT_EQ(pdf::WorkPool::threads_for(1), 0);
    EXPECT_EQ(pdf::WorkPool::threads_for(2), 1);
    EXPECT_EQ(pdf::WorkPool::threads_for(8), 7);
    EXPECT_EQ(pdf::WorkPool::threads_for(1000), 63);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(pdf::WorkPool::threads_for(0), std::min(cores, 64) - 1);
}
