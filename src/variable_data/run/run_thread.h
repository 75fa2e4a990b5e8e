#pragma once

// The worker thread of a production run: owns the run (its snapshot, PDF
// object and contexts) and runs it once.

#include <QThread>

#include <memory>

#include "variable_data/run/production_run.h"

namespace vd::run {

class RunThread : public QThread {
public:
    RunThread(RunSettings settings, std::shared_ptr<RunProgress> progress, QObject* parent = nullptr)
        : QThread(parent), job_(std::make_unique<ProductionRun>(std::move(settings), std::move(progress)))
    {
    }

    ProductionRun& job() { return *job_; }

protected:
    void run() override { job_->run(); }

private:
    std::unique_ptr<ProductionRun> job_;
};

}  // namespace vd::run
