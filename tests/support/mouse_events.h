#pragma once

// Mouse presses sent to a widget as the platform would deliver them.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace testsupport {

// A left-button press and release at (x, y) of the widget.
inline void click(QWidget* widget, int x, int y) {
    const QPointF p(x, y);
    QMouseEvent press(QEvent::MouseButtonPress, p, widget->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, widget->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

}  // namespace testsupport
