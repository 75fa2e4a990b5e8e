#pragma once

// The length fields: single-line text fields that hold a length in the
// preferred unit. A length typed with a unit ("12mm", "1 in") is converted
// into the preferred unit as soon as the unit is complete; the words "max"
// and "min" are left alone; the whole text is selected when the field gets
// the focus, and a number is written with two decimals when it loses it.
// measure_n differs only in what it leaves when the focus goes from a
// non-empty text whose number is zero: "0.00" or "-0.00".

#include <QLineEdit>

class measure : public QLineEdit {
    Q_OBJECT
public:
    explicit measure(QWidget* parent = nullptr);

    virtual void Event_LostFocus();
    void Event_TextChange();
    void Event_GotFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class measure_n : public measure {
    Q_OBJECT
public:
    explicit measure_n(QWidget* parent = nullptr);
    void Event_LostFocus() override;
};
