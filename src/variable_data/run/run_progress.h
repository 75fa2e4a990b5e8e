#pragma once

// What the production thread reports to the window while it works: the
// status, the card in work, the card count, the error count, and at the end
// the message or the names of the output and error files. The thread writes,
// the window's timer reads; the counters are atomics and the texts sit behind
// a mutex. The window asks the thread to stop through stop_requested.

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace vd::run {

enum class JobStatus : int { None = 0, Start = 1, Error = 2, End = 3 };

class RunProgress {
public:
    std::atomic<int> status{static_cast<int>(JobStatus::None)};
    std::atomic<std::int64_t> cv{0};           // card in work, from 1
    std::atomic<std::int64_t> sides{0};        // cards of the run, once known
    std::atomic<std::int64_t> error_count{0};  // lines written to the error file
    std::atomic<bool> stop_requested{false};

    JobStatus job_status() const { return static_cast<JobStatus>(status.load()); }

    void set_files(const QString& pdf_out, const QString& fe)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pdf_out_ = pdf_out;
        fe_ = fe;
    }
    // Ends the run with a message: the text first, then the status.
    void fail(const QString& message)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            message_ = message;
        }
        status.store(static_cast<int>(JobStatus::Error));
    }
    void finish() { status.store(static_cast<int>(JobStatus::End)); }

    QString message() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return message_;
    }
    QString pdf_out() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return pdf_out_;
    }
    QString fe() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return fe_;
    }

private:
    mutable std::mutex mutex_;
    QString message_;
    QString pdf_out_;
    QString fe_;
};

}  // namespace vd::run
