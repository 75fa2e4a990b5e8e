#pragma once

// A pair of small arrow buttons, one above the other, that raise Up and Down
// when pressed. The control never takes the keyboard focus; while it is
// disabled its arrows raise nothing.

#include <QWidget>

class QToolButton;

class up_down_arrows : public QWidget {
    Q_OBJECT
public:
    explicit up_down_arrows(QWidget* parent = nullptr);

    QToolButton* up_arrow() const { return up_; }
    QToolButton* down_arrow() const { return down_; }

signals:
    void Up();
    void Down();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
};
