// Type sizes of the design, one pixel to a point, and labels fitted to their
// width.

#include "controls/type_size.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <gtest/gtest.h>

TEST(TypeSize, TheDesignsPointsArePixels) {
    QLabel a(QStringLiteral("Gutter")), b(QStringLiteral("e.g. 5 or 10-15"));
    controls::set_type_size(&a, 11);
    controls::set_type_size(&b, 10);
    EXPECT_EQ(a.font().pixelSize(), 11);
    EXPECT_EQ(b.font().pixelSize(), 10);
    // The same size looks the same on every control, whatever font it had.
    QFont big = b.font();
    big.setPointSizeF(30);
    b.setFont(big);
    controls::set_type_size(&b, 11);
    EXPECT_EQ(QFontInfo(a.font()).pixelSize(), QFontInfo(b.font()).pixelSize());
}

TEST(TypeSize, ALabelIsMadeSmallerOnlyAsFarAsItsTextNeeds) {
    QLabel label(QStringLiteral("Drop pdf files into the above button or Click the button to select pdf files"));
    // Room enough: the size asked for.
    label.resize(2000, 20);
    controls::fit_type_size(&label, 11);
    EXPECT_EQ(label.font().pixelSize(), 11);
    // Less room: the largest size whose text fits.
    QFont at11 = label.font();
    const int wide = QFontMetrics(at11).horizontalAdvance(label.text());
    label.resize(wide * 9 / 10 + 4, 20);
    controls::fit_type_size(&label, 11);
    const int size = label.font().pixelSize();
    EXPECT_LT(size, 11);
    EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(label.text()), label.width() - 4);
    QFont larger = label.font();
    larger.setPixelSize(size + 1);
    EXPECT_GT(QFontMetrics(larger).horizontalAdvance(label.text()), label.width() - 4);
    // A width given for the label, and the smallest size when nothing fits.
    controls::fit_type_size(&label, 11, 2000);
    EXPECT_EQ(label.font().pixelSize(), 11);
    controls::fit_type_size(&label, 11, 10);
    EXPECT_EQ(label.font().pixelSize(), controls::kSmallestType);
}
