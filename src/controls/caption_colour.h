#pragma once

// The colour of a button's caption: the tool windows show with it whether a
// drag carries files the button takes, and whether a job or an edit mode
// is on.

#include <QAbstractButton>
#include <QColor>
#include <QPalette>

namespace controls {

inline void set_caption_colour(QAbstractButton* button, const QColor& colour) {
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, colour);
    button->setPalette(p);
}

inline QColor caption_colour(const QAbstractButton* button) { return button->palette().color(QPalette::ButtonText); }

}  // namespace controls
