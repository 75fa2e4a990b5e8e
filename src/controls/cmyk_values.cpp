/*
 * Edits a colour as four ink percentages, each held in a text field and a slider that mirror each
 * other, and hands it over as text in Module1::cmyk. The Enter Values box decides which side
 * leads: field_changed acts only while it is ticked and slider_changed only while it is not, so
 * the two never chase each other. Both end in show_color, which reads the fields, and OK reads the
 * fields as well. Event_Open loads the starting colour through the same connected handlers, so it
 * has to run after every control exists and is connected.
 */
#include "controls/cmyk_values.h"

#include "controls/color_box.h"
#include "settings/colour_list.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/units.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

double number_of(const QLineEdit* field) { return Module1::read_number(field->text()); }

// A percentage as a slider position: cut toward zero, kept within 0 to 100.
int slider_position(double v)
{
    // Converting NaN or infinity to int is undefined, and clamp does not catch NaN, so such a
    // number puts the slider at 0.
    if (!std::isfinite(v))
        return 0;
    // 45.9 gives 45, -3 gives 0 and 250 gives 100. Only the slider is limited this way; the field
    // keeps what was typed.
    return int(std::clamp(std::trunc(v), 0.0, 100.0));
}

QSlider* make_slider(QWidget* parent, int y)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(0, 100);
    s->setValue(0);
    s->setSingleStep(1);
    s->setPageStep(20);
    // With tracking on, valueChanged arrives during a drag and not just at its end, so field and
    // preview follow the handle.
    s->setTracking(true);
    s->setGeometry(130, y, 100, 22);
    return s;
}

QLineEdit* make_field(QWidget* parent, int y)
{
    auto* f = new QLineEdit(QStringLiteral("0"), parent);
    f->setAlignment(Qt::AlignRight);
    f->setGeometry(90, y, 32, 22);
    return f;
}

QLabel* make_label(const QString& text, QWidget* parent, int y)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setGeometry(10, y, 72, 22);
    return l;
}

}  // namespace

cmyk_values::cmyk_values(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("CMYK Color Values"));
    // Only the title bar is asked for, without a close button: the user leaves through OK, Cancel
    // or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(394, 258);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    enter_values_ = new QCheckBox(QStringLiteral("Enter Values"), this);
    enter_values_->setGeometry(20, 14, 120, 22);
    PushButton3_ = new QPushButton(QStringLiteral("COPY"), this);
    PushButton3_->setGeometry(150, 12, 80, 26);
    // In a QDialog a focused auto-default button takes over the Enter key. COPY and Cancel give
    // that up, so Enter stays with OK, the default button.
    PushButton3_->setAutoDefault(false);

    Label1_ = make_label(QStringLiteral("Cyan"), this, 50);
    cyan_ = make_field(this, 50);
    cyan_slider_ = make_slider(this, 50);
    Label2_ = make_label(QStringLiteral("Magenta"), this, 80);
    magenta_ = make_field(this, 80);
    magenta_slider_ = make_slider(this, 80);
    Label3_ = make_label(QStringLiteral("Yellow"), this, 110);
    yellow_ = make_field(this, 110);
    yellow_slider_ = make_slider(this, 110);
    Label4_ = make_label(QStringLiteral("Black"), this, 140);
    black_ = make_field(this, 140);
    black_slider_ = make_slider(this, 140);

    color_box_ = new ColorBox(this);
    color_box_->setGeometry(254, 50, 120, 120);
    color_box_->set_fill_color(Qt::white);

    Label5_ = new QLabel(QStringLiteral("Displayed color is only indicative not accurate"), this);
    Label5_->setAlignment(Qt::AlignCenter);
    Label5_->setGeometry(0, 184, 394, 20);

    PushButton1_ = new QPushButton(QStringLiteral("Cancel"), this);
    PushButton1_->setGeometry(200, 218, 82, 28);
    PushButton1_->setAutoDefault(false);
    PushButton2_ = new QPushButton(QStringLiteral("OK"), this);
    PushButton2_->setGeometry(292, 218, 82, 28);
    PushButton2_->setDefault(true);

    connect(cyan_, &QLineEdit::textChanged, this, &cmyk_values::cyan_TextChange);
    connect(magenta_, &QLineEdit::textChanged, this, &cmyk_values::magenta_TextChange);
    connect(yellow_, &QLineEdit::textChanged, this, &cmyk_values::yellow_TextChange);
    connect(black_, &QLineEdit::textChanged, this, &cmyk_values::black_TextChange);
    connect(cyan_slider_, &QSlider::valueChanged, this, &cmyk_values::cyan_slider_ValueChanged);
    connect(magenta_slider_, &QSlider::valueChanged, this,
            &cmyk_values::magenta_slider_ValueChanged);
    connect(yellow_slider_, &QSlider::valueChanged, this,
            &cmyk_values::yellow_slider_ValueChanged);
    connect(black_slider_, &QSlider::valueChanged, this, &cmyk_values::black_slider_ValueChanged);
    connect(enter_values_, &QCheckBox::toggled, this, &cmyk_values::enter_values_Action);
    connect(PushButton1_, &QPushButton::clicked, this, &cmyk_values::PushButton1_Action);
    connect(PushButton2_, &QPushButton::clicked, this, &cmyk_values::PushButton2_Action);
    connect(PushButton3_, &QPushButton::clicked, this, &cmyk_values::PushButton3_Action);

    // This comes last because the texts it sets run the handlers connected above, which reach the
    // sliders and the colour box.
    Event_Open();
}

void cmyk_values::show_modal()
{
    cmyk_values dialog(QApplication::activeWindow());
    // Any end other than OK leaves an empty text, even one that did not pass through
    // PushButton1_Action.
    if (dialogs::seam().exec(dialog) != QDialog::Accepted)
        Module1::cmyk.clear();
}

void cmyk_values::Event_Open()
{
    // Ticking comes before the fields are filled. On the new, unticked box it emits toggled, which
    // enables the fields and disables the sliders, and field_changed ignores texts while the box
    // is unticked.
    enter_values_->setChecked(true);
    // An empty text, as a cancelled dialog leaves it, starts as plain black: fields 0, 0, 0 and
    // 100.
    if (Module1::cmyk.isEmpty())
        Module1::cmyk = QStringLiteral("0 0 0 1");
    const QStringList parts = Module1::cmyk.split(u' ');
    QLineEdit* fields[] = {cyan_, magenta_, yellow_, black_};
    QSlider* sliders[] = {cyan_slider_, magenta_slider_, yellow_slider_, black_slider_};
    for (int i = 0; i < 4; ++i) {
        // Values are fractions in the text and percentages in the fields: "0 1 1 0" fills in 0,
        // 100, 100 and 0. A missing part counts as 0 and parts after the fourth are ignored.
        const double x = i < parts.size() ? Module1::read_number(parts[i]) : 0.0;
        fields[i]->setText(Module1::number_text(x * 100));
        sliders[i]->setValue(slider_position(x * 100));
    }
}

// Typing 45.5 moves the slider to 45. The slider then reports its change to slider_changed, which
// returns because the box is ticked; otherwise it would overwrite the typed text with "45".
void cmyk_values::field_changed(QLineEdit* field, QSlider* slider)
{
    if (!enter_values_->isChecked())
        return;
    slider->setValue(slider_position(number_of(field)));
    show_color();
}

// The mirror of field_changed: setText raises textChanged, and field_changed stops there because
// the box is not ticked.
void cmyk_values::slider_changed(QSlider* slider, QLineEdit* field)
{
    if (enter_values_->isChecked())
        return;
    field->setText(QString::number(slider->value()));
    show_color();
}

void cmyk_values::cyan_TextChange() { field_changed(cyan_, cyan_slider_); }
void cmyk_values::magenta_TextChange() { field_changed(magenta_, magenta_slider_); }
void cmyk_values::yellow_TextChange() { field_changed(yellow_, yellow_slider_); }
void cmyk_values::black_TextChange() { field_changed(black_, black_slider_); }
void cmyk_values::cyan_slider_ValueChanged() { slider_changed(cyan_slider_, cyan_); }
void cmyk_values::magenta_slider_ValueChanged() { slider_changed(magenta_slider_, magenta_); }
void cmyk_values::yellow_slider_ValueChanged() { slider_changed(yellow_slider_, yellow_); }
void cmyk_values::black_slider_ValueChanged() { slider_changed(black_slider_, black_); }

// Switching sides changes no value: a typed 45.5 stays in its field until that slider is moved.
void cmyk_values::enter_values_Action()
{
    const bool on = enter_values_->isChecked();
    for (QLineEdit* f : {cyan_, magenta_, yellow_, black_})
        f->setEnabled(on);
    for (QSlider* s : {cyan_slider_, magenta_slider_, yellow_slider_, black_slider_})
        s->setEnabled(!on);
}

// Turns the remembered RGB colour into ink percentages: black is what the brightest channel lacks,
// and the other inks are measured against the rest. RGB 255, 128, 0 has no black and gives 0, 49,
// 100, 0; RGB 128, 0, 0 gives 0, 100, 100, 49. While Enter Values is ticked, each text that
// changes moves its slider and the preview.
void cmyk_values::PushButton3_Action()
{
    const QColor c = Module1::color_in_memory;
    const double r = c.red() / 255.0, g = c.green() / 255.0, b = c.blue() / 255.0;
    double maximum = r;
    if (g > maximum)
        maximum = g;
    if (b > maximum)
        maximum = b;
    const double k = 1 - maximum;
    double cc = 0, mm = 0, yy = 0;
    // Pure black has no ink colour of its own: cyan, magenta and yellow are 0.
    if (1 - k != 0) {
        cc = ((1 - r) - k) / (1 - k);
        mm = ((1 - g) - k) / (1 - k);
        yy = ((1 - b) - k) / (1 - k);
    }
    // Percentages are cut down to whole numbers, so 49.8 is entered as 49.
    cyan_->setText(QString::number(qint64(std::floor(100 * cc))));
    magenta_->setText(QString::number(qint64(std::floor(100 * mm))));
    yellow_->setText(QString::number(qint64(std::floor(100 * yy))));
    black_->setText(QString::number(qint64(std::floor(100 * k))));
}

void cmyk_values::PushButton2_Action()
{
    const double c = number_of(cyan_), m = number_of(magenta_), y = number_of(yellow_),
                 k = number_of(black_);
    // The question comes before anything is stored: if it is declined, the dialog stays open and
    // Module1::cmyk is unchanged.
    if (settings::black_with_other_inks(c, m, y, k) && !Module1::confirm(settings::black_question))
        return;
    Module1::cmyk = settings::color_value_text(c, m, y, k);
    accept();
}

void cmyk_values::PushButton1_Action()
{
    Module1::cmyk.clear();
    // The base class is named on purpose: the class's own reject() calls this method, so an
    // unqualified call would recurse without end.
    QDialog::reject();
}

void cmyk_values::reject() { PushButton1_Action(); }

void cmyk_values::show_color()
{
    color_box_->set_fill_color(settings::preview_color(number_of(cyan_), number_of(magenta_),
                                                       number_of(yellow_), number_of(black_)));
}
