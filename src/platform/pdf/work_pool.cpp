#include "platform/pdf/work_pool.h"

#include <algorithm>
#include <chrono>

#include <pthread.h>

namespace pdf {

namespace {

// How long a thread that ran out of work keeps looking before it sleeps:
// work handed in at once after the last job (the next card, the next page)
// is taken without a wake-up, and nothing longer is spent spinning.
constexpr std::chrono::microseconds kLookBeforeSleep{5};
// One thread at a time, the lookout, keeps looking longer: a job's thread
// that hands work in every few dozen microseconds (a page, a card) finds it
// awake and pays for no wake-up call; the others sleep.
constexpr std::chrono::microseconds kLookoutBeforeSleep{50};

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

WorkPool::WorkPool(int threads)
{
    threads = std::clamp(threads, 1, 64);
    threads_.reserve(static_cast<size_t>(threads));
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { loop(); });
}

WorkPool::~WorkPool()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

int WorkPool::threads_for(int workers)
{
    if (workers <= 0) {
        const unsigned cores = std::thread::hardware_concurrency();
        workers = static_cast<int>(std::clamp(cores, 1u, 64u));
    }
    return workers <= 1 ? 0 : std::min(workers, 64) - 1;
}

void WorkPool::push(std::function<void()> job, bool first)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        (first ? soon_ : queue_).push_back(std::move(job));
        queued_.fetch_add(1, std::memory_order_release);
        // A thread looking for work (or called to) takes it; else a
        // sleeping one is called, now or at the end of the batch this job
        // is part of.
        if (batches_ > 0) ++held_;
        else wake = call_for_work();
    }
    if (wake) wake_.notify_one();
}

bool WorkPool::call_for_work()
{
    if (sleeping_ <= called_ || queued_.load(std::memory_order_relaxed) <= idle_.load(std::memory_order_relaxed))
        return false;
    ++called_;
    idle_.fetch_add(1, std::memory_order_relaxed);
    return true;
}

WorkPool::Batch::Batch(WorkPool* pool) : pool_(pool)
{
    if (!pool_) return;
    std::lock_guard<std::mutex> lock(pool_->mutex_);
    ++pool_->batches_;
}

WorkPool::Batch::~Batch()
{
    if (!pool_) return;
    int wake = 0;
    {
        std::lock_guard<std::mutex> lock(pool_->mutex_);
        if (--pool_->batches_ > 0) return;
        // Two are called at most: each thread that takes one of the jobs
        // calls another while more are queued than threads look for work,
        // so the wake-up calls are the pool's own, not this thread's.
        for (; wake < std::min(pool_->held_, 2) && pool_->call_for_work(); ++wake) {}
        pool_->held_ = 0;
    }
    for (int i = 0; i < wake; ++i) pool_->wake_.notify_one();
}

bool WorkPool::take(std::function<void()>& job)
{
    std::deque<std::function<void()>>& from = soon_.empty() ? queue_ : soon_;
    if (from.empty()) return false;
    job = std::move(from.front());
    from.pop_front();
    queued_.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

bool WorkPool::run_one()
{
    std::function<void()> job;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!take(job)) return false;
    }
    job();
    return true;
}

int WorkPool::sleeping() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return sleeping_;
}

std::function<void()> WorkPool::next()
{
    // lookout: this thread holds the lookout's place. counted: it is one of
    // idle_, as a thread looking for work or one called to (its caller
    // counted it).
    bool lookout = false, counted = false;
    for (;;) {
        // A short look first, without the lock; the lookout's is longer.
        if (!lookout) {
            int none = 0;
            lookout = looking_.compare_exchange_strong(none, 1, std::memory_order_relaxed);
        }
        if (!counted) idle_.fetch_add(1, std::memory_order_relaxed);
        counted = true;
        const auto until = std::chrono::steady_clock::now() + (lookout ? kLookoutBeforeSleep : kLookBeforeSleep);
        while (queued_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until) relax();
        std::unique_lock<std::mutex> lock(mutex_);
        if (!stopping_ && queued_.load(std::memory_order_relaxed) == 0) {
            // Given up under the lock: a job handed in from now on calls a sleeper.
            idle_.fetch_sub(1, std::memory_order_relaxed);
            counted = false;
            if (lookout) looking_.store(0, std::memory_order_relaxed);
            lookout = false;
            ++sleeping_;
            wake_.wait(lock, [this] {
                return stopping_ || queued_.load(std::memory_order_relaxed) > 0 || called_ > 0;
            });
            --sleeping_;
            // This thread answers a call (or another woken with it: one
            // answer is all a call needs): it takes the count its caller
            // kept for it, and the lookout's place when the call was for that.
            if (called_ > 0) {
                --called_;
                counted = true;
                if (lookout_called_) {
                    lookout_called_ = false;
                    lookout = true;
                }
            }
            if (counted && !stopping_ && queued_.load(std::memory_order_relaxed) == 0) continue;
        }
        std::function<void()> job;
        take(job);  // none: stopping, and nothing is left
        // The lookout found work: a sleeper is called to its place, which
        // stays held (and counted among the idle) while that thread wakes,
        // so that the next job handed in meanwhile wakes nobody else.
        const bool call = job && lookout && sleeping_ > called_ && batches_ == 0 && !lookout_called_;
        if (call) {
            ++called_;
            lookout_called_ = true;
        } else {
            if (lookout) looking_.store(0, std::memory_order_relaxed);
            if (counted) idle_.fetch_sub(1, std::memory_order_relaxed);
        }
        // More queued than the threads looking for work (or called to)
        // take: another sleeper is called for them.
        const bool more = job && batches_ == 0 && call_for_work();
        lock.unlock();
        if (call) wake_.notify_one();
        if (more) wake_.notify_one();
        return job;
    }
}

void WorkPool::loop()
{
    pthread_setname_np(pthread_self(), "kelvory-work");
    while (std::function<void()> job = next()) job();
}

}  // namespace pdf
