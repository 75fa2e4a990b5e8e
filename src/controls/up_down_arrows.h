#pragma once

// Up/down arrows: two small arrow buttons, one above the other, that raise
// Up or Down once per click (a held button repeats).

#include <QWidget>

class QToolButton;

class up_down_arrows : public QWidget {
    Q_OBJECT
public:
    explicit up_down_arrows(QWidget* parent = nullptr);

    QToolButton* up_button() const { return up_; }
    QToolButton* down_button() const { return down_; }

signals:
    void Up();
    void Down();

private:
    QToolButton* up_;
    QToolButton* down_;
};
