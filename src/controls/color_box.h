#pragma once

// The preview rectangle of the colour dialogs: a filled box with a border.

#include <QColor>
#include <QFrame>

class ColorBox : public QFrame {
    Q_OBJECT
public:
    explicit ColorBox(QWidget* parent = nullptr);
    QColor fill_color() const { return fill_; }
    void set_fill_color(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_ = Qt::white;
};
