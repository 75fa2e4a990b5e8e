/*
 * Stacks two arrow buttons without a gap and passes their clicks on as the signals Up and Down.
 */
#include "controls/up_down_arrows.h"

#include <QToolButton>
#include <QVBoxLayout>

up_down_arrows::up_down_arrows(QWidget* parent) : QWidget(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        // Expanding in both directions lets the two buttons fill the widget and share its height,
        // whatever size it is given.
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        box->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, &up_down_arrows::Up);
    connect(down_, &QToolButton::clicked, this, &up_down_arrows::Down);
}
