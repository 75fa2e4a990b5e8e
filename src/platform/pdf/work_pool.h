#pragma once

// A small pool of threads for work that can run beside a job's own thread:
// the page compression of a PDF engine and the cards of a production run
// share one. Work is handed in as a function and comes back through a
// std::future; the pool keeps no order of its own, so whoever needs an
// order (the writer of a document, the run placing its cards) waits for the
// futures in its order. Destroying the pool finishes the work queued and
// joins the threads.
//
// A thread with nothing to do looks for work for a few microseconds and
// then sleeps on a condition variable until work is handed in: an idle pool
// takes no processor time from the job's own thread or anyone else's. One
// thread at a time, the lookout, looks longer, and a sleeper takes its
// place when it finds work: a job's thread that hands work in every few
// dozen microseconds seldom pays for a wake-up call itself.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace pdf {

class WorkPool {
public:
    explicit WorkPool(int threads);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    int threads() const { return static_cast<int>(threads_.size()); }

    // Runs f on a pool thread. An exception of f comes back through the future.
    template <class F>
    std::future<std::invoke_result_t<F>> run(F f)
    {
        return submit(std::move(f), false);
    }
    // The same, taken before the jobs queued with run(): work someone will
    // wait for soon (jobs handed in this way keep their own order).
    template <class F>
    std::future<std::invoke_result_t<F>> run_next(F f)
    {
        return submit(std::move(f), true);
    }

    // Runs f before the jobs queued with run(), with nothing to come back:
    // f catches what it throws and tells its own end (work handed in by
    // the thousand, where a future's making costs more than its waiting).
    void post_next(std::function<void()> f) { push(std::move(f), true); }

    // Runs the next job queued on the calling thread: a thread that waits
    // for a result does queued work meanwhile instead of idling. False when
    // nothing was queued.
    bool run_one();
    // Waits for a result, running queued jobs meanwhile.
    template <class R>
    R wait_for(std::future<R>& f)
    {
        while (f.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            if (!run_one()) f.wait();
        return f.get();
    }

    // Threads asleep, waiting for work (tests).
    int sleeping() const;

    // While one lives, jobs handed in wake no thread; at its end two
    // sleepers at most are woken for the jobs queued meanwhile, and each
    // thread that takes one wakes another while more are queued than
    // threads look for work: a run of jobs handed in together costs the
    // handing-in thread one or two wake-up calls instead of one a job.
    class Batch {
    public:
        explicit Batch(WorkPool* pool);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        WorkPool* pool_;
    };

    // The threads of a pool for a job of `workers` threads in all, the
    // job's own among them: 0 asks for one per core; 1 (or a machine of one
    // core) gives 0: no pool. At most 64 in all.
    static int threads_for(int workers);

private:
    template <class F>
    std::future<std::invoke_result_t<F>> submit(F f, bool first)
    {
        using R = std::invoke_result_t<F>;
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(f));
        std::future<R> result = task->get_future();
        push([task] { (*task)(); }, first);
        return result;
    }
    void push(std::function<void()> job, bool first);
    // Calls a sleeper (the lock held) when more jobs are queued than
    // threads look for work or are called to: true when the caller is to
    // wake one.
    bool call_for_work();
    void loop();
    // The next job, waiting (and at last sleeping) for one; empty when the
    // pool stops.
    std::function<void()> next();
    // The first queued job (the lock held); false when there is none.
    bool take(std::function<void()>& job);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> soon_, queue_;
    bool stopping_ = false;
    int sleeping_ = 0;
    int batches_ = 0, held_ = 0;  // batches open, and the jobs they queued
    // The jobs queued, read without the lock by a thread looking for work.
    std::atomic<int> queued_{0};
    // 1 while a thread is the pool's lookout (WorkPool::next) or is called to be.
    std::atomic<int> looking_{0};
    // The threads looking for work (the lookout called to its place among
    // them): a job handed in wakes a sleeper only when more are queued.
    std::atomic<int> idle_{0};
    // Sleepers called and not yet awake (each counted in idle_ by its
    // caller), and whether one of the calls is to the lookout's place.
    int called_ = 0;
    bool lookout_called_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace pdf
