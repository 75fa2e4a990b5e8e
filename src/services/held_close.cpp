#include "services/held_close.h"

#include <QCloseEvent>
#include <QWidget>

namespace app {

bool HeldClose::hold(QCloseEvent* event, bool job_running) {
    if (!job_running) return false;
    held_ = true;
    event->ignore();
    return true;
}

bool HeldClose::release(QWidget* window) {
    if (!held_) return false;
    held_ = false;
    window->close();
    return true;
}

}  // namespace app
