#pragma once

// The custom CMYK dialog: four ink percentages with sliders, a preview, and
// COPY of the colour picked on the variable-data preview. It starts from the
// colour value text in Module1::cmyk and leaves there the new colour (OK) or
// an empty text (Cancel).

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class ColorBox;

class cmyk_values : public QDialog {
    Q_OBJECT
public:
    explicit cmyk_values(QWidget* parent = nullptr);

    // Creates the dialog, shows it modally through the dialog seam and
    // returns when OK or Cancel has closed it; Module1::cmyk holds the result
    // (empty when the dialog was not accepted).
    static void show_modal();

    QLabel* Label1() const { return Label1_; }
    QLineEdit* cyan() const { return cyan_; }
    QSlider* cyan_slider() const { return cyan_slider_; }
    QLabel* Label2() const { return Label2_; }
    QLineEdit* magenta() const { return magenta_; }
    QSlider* magenta_slider() const { return magenta_slider_; }
    QLabel* Label3() const { return Label3_; }
    QLineEdit* yellow() const { return yellow_; }
    QSlider* yellow_slider() const { return yellow_slider_; }
    QLabel* Label4() const { return Label4_; }
    QLineEdit* black() const { return black_; }
    QSlider* black_slider() const { return black_slider_; }
    QPushButton* PushButton1() const { return PushButton1_; }
    QPushButton* PushButton2() const { return PushButton2_; }
    ColorBox* color_box() const { return color_box_; }
    QLabel* Label5() const { return Label5_; }
    QCheckBox* enter_values() const { return enter_values_; }
    QPushButton* PushButton3() const { return PushButton3_; }

    void cyan_TextChange();
    void cyan_slider_ValueChanged();
    void magenta_TextChange();
    void magenta_slider_ValueChanged();
    void yellow_TextChange();
    void yellow_slider_ValueChanged();
    void black_TextChange();
    void black_slider_ValueChanged();
    void PushButton1_Action();  // Cancel
    void PushButton2_Action();  // OK
    void enter_values_Action();
    void PushButton3_Action();  // COPY
    void Event_Open();
    void show_color();

    // Escape closes the dialog as Cancel does.
    void reject() override;

private:
    void field_changed(QLineEdit* field, QSlider* slider);
    void slider_changed(QSlider* slider, QLineEdit* field);

    QLabel* Label1_;
    QLineEdit* cyan_;
    QSlider* cyan_slider_;
    QLabel* Label2_;
    QLineEdit* magenta_;
    QSlider* magenta_slider_;
    QLabel* Label3_;
    QLineEdit* yellow_;
    QSlider* yellow_slider_;
    QLabel* Label4_;
    QLineEdit* black_;
    QSlider* black_slider_;
    QPushButton* PushButton1_;
    QPushButton* PushButton2_;
    ColorBox* color_box_;
    QLabel* Label5_;
    QCheckBox* enter_values_;
    QPushButton* PushButton3_;
};
