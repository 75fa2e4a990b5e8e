// A close asked for during a tool window's job waits for its end.

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QWidget>

#include "services/held_close.h"

namespace {

class Window : public QWidget {
public:
    bool running = false;
    int closes = 0;  // closes let through
    app::HeldClose held;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (held.hold(event, running)) return;
        ++closes;
        event->accept();
    }
};

TEST(HeldClose, ACloseDuringAJobWaitsForItsEnd) {
    Window w;
    w.show();
    w.running = true;
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.held.held());
    EXPECT_EQ(w.closes, 0);
    // The job ends: the window closes, once.
    w.running = false;
    EXPECT_TRUE(w.held.release(&w));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.closes, 1);
    EXPECT_FALSE(w.held.release(&w));
    EXPECT_EQ(w.closes, 1);
}

TEST(HeldClose, WithoutAJobTheCloseGoesThrough) {
    Window w;
    w.show();
    EXPECT_FALSE(w.held.release(&w));  // nothing held: the window stays
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.close());
    EXPECT_EQ(w.closes, 1);
    EXPECT_FALSE(w.held.held());
}

}  // namespace
