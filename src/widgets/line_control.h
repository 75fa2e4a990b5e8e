#pragma once

// A line control: a straight line between two points of its parent, drawn
// black and one pixel wide over whatever lies under it, and transparent for
// the mouse. The panel's page frame and rubber band are made of these.

#include <QPoint>
#include <QWidget>

namespace vdlayout {

class LineControl : public QWidget {
    Q_OBJECT
public:
    explicit LineControl(QWidget* parent = nullptr);

    // The end points, in the parent's coordinates.
    void set_points(int x1, int y1, int x2, int y2);
    QPoint start() const { return start_; }
    QPoint end() const { return end_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint start_, end_;
};

}  // namespace vdlayout
