/*
 * Sets type sizes in pixels and shrinks a label's type until its text fits.
 */
#include "controls/type_size.h"

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

namespace controls {

void set_type_size(QWidget* control, int points) {
    QFont f = control->font();
    f.setPixelSize(points);
    control->setFont(f);
}

void fit_type_size(QLabel* label, int points, int width) {
    const int room = width < 0 ? label->width() - 4 : width;
    QFont f = label->font();
    int size = points;
    for (;;) {
        f.setPixelSize(size);
        // The limit is tested first, so a size already at or below it is taken unmeasured.
        if (size <= kSmallestType || QFontMetrics(f).horizontalAdvance(label->text()) <= room) break;
        --size;
    }
    label->setFont(f);
}

}  // namespace controls
