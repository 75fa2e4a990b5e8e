#pragma once

// Whole earlier runs for the tests, on the production-run tests' fixture
// (templates, settings, readers of the output): the run works on a thread
// of its own, as it must, while the test waits for it.

#include <thread>

#include "earlier/old_run.h"
#include "variable_data/run/run_fixture.h"

namespace oldruntest {

using namespace runtest;
using vd::run::JobStatus;

class OldRunTest : public RunTest {
protected:
    // Runs the job to its end on a worker thread.
    JobStatus run_old()
    {
        progress = std::make_shared<vd::run::RunProgress>();
        earlier::OldRun job(s, progress);
        if (inputs_read) job.on_inputs_read(inputs_read);
        std::thread worker([&job] { job.run(); });
        worker.join();
        outputs = job.output_files();
        parses = job.pdf().GetParseCount();
        auto_number = job.auto_number();
        data_sequence = job.data_sequence();
        header_count = job.header_count();
        data_needed = job.data_needed();
        return progress->job_status();
    }

    QString message() const { return progress->message(); }

    QStringList auto_number;
    std::vector<std::int64_t> data_sequence;
    std::int64_t header_count = 0;
    bool data_needed = false;
};

}  // namespace oldruntest
