// The application object's services in a program without the object: the
// logo, the one random-number source and the version data.

#include <gtest/gtest.h>

#include <QPixmap>

#include "services/app_object.h"

namespace {

TEST(AppObject, LogoIsLoadedOnceAndTheTestProgramHasNoApp) {
    const QPixmap a = app::KelvorySmall();
    const QPixmap b = app::KelvorySmall();
    EXPECT_FALSE(a.isNull());
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    EXPECT_EQ(app::the_app(), nullptr);
    // Without an application object the process still has one source.
    EXPECT_EQ(&app::randomizer(), &app::randomizer());
    const app::VersionData v;
    EXPECT_EQ(v.major, 1);
    EXPECT_EQ(v.minor, 0);
    EXPECT_EQ(v.bug, 0);
    EXPECT_EQ(v.stage, app::stage_final);
}

}  // namespace
