/*
 * Checks that the two arrow buttons raise Up and Down once per click while the control is enabled,
 * and that they take no focus and share its height.
 */
#include "controls/up_down_arrows.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(UpDownArrows, ArrowsRaiseTheirEventsOnlyWhileEnabled)
{
    up_down_arrows arrows;
    int up = 0, down = 0;
    QObject::connect(&arrows, &up_down_arrows::Up, [&] { ++up; });
    QObject::connect(&arrows, &up_down_arrows::Down, [&] { ++down; });
    arrows.up_arrow()->click();
    arrows.down_arrow()->click();
    arrows.down_arrow()->click();
    EXPECT_EQ(up, 1);
    EXPECT_EQ(down, 2);

    // Disabling the parent disables both buttons, and click() does nothing on a disabled button.
    arrows.setEnabled(false);
    arrows.up_arrow()->click();
    arrows.down_arrow()->click();
    EXPECT_EQ(up, 1);
    EXPECT_EQ(down, 2);

    EXPECT_EQ(arrows.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(arrows.up_arrow()->focusPolicy(), Qt::NoFocus);
    arrows.resize(13, 23);
    arrows.show();
    EXPECT_EQ(arrows.up_arrow()->geometry().bottom() + 1, arrows.down_arrow()->geometry().top());
    // QRect::bottom() is top + height - 1, so a height of 23 ends at 22.
    EXPECT_EQ(arrows.down_arrow()->geometry().bottom(), 22);
}

}  // namespace
