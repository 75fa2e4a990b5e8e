/*
 * Keeps both end points in the parent's coordinates and sizes the widget around them; painting
 * subtracts the widget's corner to get local coordinates.
 */
#include "widgets/line_control.h"

#include <QPainter>

namespace vdlayout {

LineControl::LineControl(QWidget* parent) : QWidget(parent) {
    // Presses go through to the canvas or panel under the line.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    set_points(0, 0, 0, 0);
}

void LineControl::set_points(int x1, int y1, int x2, int y2) {
    start_ = QPoint(x1, y1);
    end_ = QPoint(x2, y2);
    setGeometry(QRect(start_, end_).normalized().adjusted(0, 0, 1, 1));
    update();
}

void LineControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    const QPoint o = geometry().topLeft();
    p.drawLine(start_ - o, end_ - o);
}

}  // namespace vdlayout
