#pragma once

// The tab panel of the tool windows: a QTabWidget that tells where its pages
// begin, so that the controls of a page can be placed in window coordinates
// before the panel has been shown and laid out.

#include <QPoint>
#include <QRect>
#include <QTabWidget>

class tab_panel : public QTabWidget {
    Q_OBJECT
public:
    using QTabWidget::QTabWidget;
    // The pages' rectangle in the panel's own coordinates, as the style lays
    // it out for the panel's present size and tabs.
    QRect page_rect() const;
    // The top-left corner of the pages in the coordinates of the panel's
    // parent.
    QPoint page_origin() const { return pos() + page_rect().topLeft(); }
};
