#include "controls/up_down_arrows.h"

#include <QResizeEvent>
#include <QToolButton>

namespace {

QToolButton* make_arrow(Qt::ArrowType arrow, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setArrowType(arrow);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    return b;
}

}  // namespace

up_down_arrows::up_down_arrows(QWidget* parent)
    : QWidget(parent), up_(make_arrow(Qt::UpArrow, this)), down_(make_arrow(Qt::DownArrow, this))
{
    setFocusPolicy(Qt::NoFocus);
    connect(up_, &QToolButton::clicked, this, &up_down_arrows::Up);
    connect(down_, &QToolButton::clicked, this, &up_down_arrows::Down);
    resize(16, 32);
}

void up_down_arrows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width(), h = height();
    up_->setGeometry(0, 0, w, h / 2);
    down_->setGeometry(0, h / 2, w, h - h / 2);
}
