#pragma once

// A small pool of threads for work that can run beside a job's own thread:
// the page compression of a PDF engine and the barcode encoding of a
// production run share one. Work is handed in as a function and comes back
// through a std::future; the pool keeps no order of its own, so whoever
// needs an order (the writer of a document) waits for the futures in its
// order. Destroying the pool finishes the work queued and joins the threads.
// A thread that runs out of work looks for more for a millisecond (giving
// way to others) before it sleeps, so work handed in at a steady pace needs
// no wake-up.

#include <atomic>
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
        using R = std::invoke_result_t<F>;
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(f));
        std::future<R> result = task->get_future();
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.emplace_back([task] { (*task)(); });
            queued_.fetch_add(1, std::memory_order_release);
            // A thread that is looking for work (or busy) takes it: waking
            // a sleeping one costs a system call.
            wake = idle_ > 0 && spinning_ == 0;
        }
        if (wake) wake_.notify_one();
        return result;
    }

    // The threads of a pool for a job of `workers` threads in all, the
    // job's own among them: 0 asks for one per core, at most 8; 1 (or a
    // machine of one core) gives 0: no pool.
    static int threads_for(int workers);

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    int idle_ = 0;      // threads asleep, waiting for work
    int spinning_ = 0;  // a thread looking for work a while before it sleeps
    std::atomic<int> queued_{0};
    std::vector<std::thread> threads_;
};

}  // namespace pdf
