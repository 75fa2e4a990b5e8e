#pragma once

// A close asked for while a tool window's job runs: the job yields to the
// event loop (to paint and show its progress), so a click on the window's
// close box arrives in the middle of it. The close then waits, and the
// window closes as soon as the job has ended.

class QCloseEvent;
class QWidget;

namespace app {

class HeldClose {
public:
    // In closeEvent: while the job runs, ignores the event, holds the close
    // and returns true (the handler returns at once).
    bool hold(QCloseEvent* event, bool job_running);
    // At the end of the job: closes the window when a close was held, and
    // then returns true.
    bool release(QWidget* window);
    bool held() const { return held_; }

private:
    bool held_ = false;
};

}  // namespace app
