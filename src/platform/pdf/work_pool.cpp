#include "platform/pdf/work_pool.h"

#include <algorithm>
#include <chrono>

#include <pthread.h>

namespace pdf {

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
        workers = static_cast<int>(std::clamp(cores, 1u, 8u));
    }
    return workers <= 1 ? 0 : std::min(workers, 64) - 1;
}

void WorkPool::loop()
{
    pthread_setname_np(pthread_self(), "kelvory-work");
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!stopping_ && queue_.empty() && spinning_ == 0) {
                ++spinning_;
                lock.unlock();
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
                while (queued_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                lock.lock();
                --spinning_;
            }
            if (!stopping_ && queue_.empty()) {
                ++idle_;
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                --idle_;
            }
            if (queue_.empty()) return;  // stopping, and nothing is left
            job = std::move(queue_.front());
            queue_.pop_front();
            queued_.fetch_sub(1, std::memory_order_relaxed);
        }
        job();
    }
}

}  // namespace pdf
