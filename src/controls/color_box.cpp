/*
 * Paints a coloured box with a border and repaints only when the colour really changes.
 */
#include "controls/color_box.h"

#include <QPainter>

ColorBox::ColorBox(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setLineWidth(1);
}

void ColorBox::set_fill_color(const QColor& color)
{
    if (color == fill_)
        return;
    fill_ = color;
    update();
}

void ColorBox::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QFrame starts its own on the widget.
        QPainter p(this);
        p.fillRect(contentsRect(), fill_);
    }
    QFrame::paintEvent(event);
}
