#pragma once

// The colour popups of the tool windows. The rows are the built-in colours
// ("None", "Black" ... "Custom", and in color_picker "Gradient" and
// "Random") with the colours of the colour list ("spot.txt") between the
// last two built-in rows. cname and cvalue hold the row names and the row
// values in row order; color_value gives a row's value and asks for a
// colour through cmyk_values for a row named "Custom".

#include <QComboBox>
#include <QStringList>

class color_picker : public QComboBox {
    Q_OBJECT
public:
    explicit color_picker(QWidget* parent = nullptr);

    const QStringList& cname() const { return cname_; }
    const QStringList& cvalue() const { return cvalue_; }

    // Builds the rows from the built-in colours and the colour list, then
    // selects row 0. Runs when the control is created; a window may run it
    // again to take in a changed colour list.
    void Event_Open();
    // The value of the row; for a row named "Custom" the colour entered in
    // the CMYK dialog ("" when it was cancelled, and at once in the replay
    // run mode). "" for a row that does not exist (-1 included).
    QString color_value(qint64 row);
    // The value of the row as an ink for drawn marks: as color_value, but a
    // spot colour of the colour list gives its colour value text (its four
    // CMYK fractions) instead of "S-" and its name.
    QString ink_value(qint64 row);
    // Selects the first row of that name, letter case ignored; no row when
    // none has it.
    void set_color(const QString& name);

protected:
    color_picker(bool light, QWidget* parent);

private:
    bool light_ = false;
    QStringList cname_;
    QStringList cvalue_;
    QStringList cink_;  // per row: a spot colour's colour value text, else ""
};

// The light picker: no "Gradient" and no "Random" row; its last built-in row
// is "Custom".
class color_picker_light : public color_picker {
    Q_OBJECT
public:
    explicit color_picker_light(QWidget* parent = nullptr);
};
