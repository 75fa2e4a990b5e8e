#include "imposition/window/ups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <type_traits>
#include <climits>

#include "app/app_object.h"
#include "app/main_menu.h"
#include "controls/color_picker.h"
#include "controls/measure.h"
#include "imposition/ups_writer.h"
#include "shared/module1.h"
#include "shared/open_document.h"

namespace {

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;

// The hint labels' small type: sizes as the design gives them, counted in
// pixels so that the hints keep to their places beside the controls.
void set_points(QWidget* w, int size)
{
    QFont f = w->font();
    f.setPixelSize(size);
    w->setFont(f);
}

}  // namespace

// The window's side of a running job: the action button's caption and
// progress bar, the input's name, the yields and the hooks.
class ups::Host : public imposition::UpsHost {
public:
    explicit Host(ups& w) : w_(w) {}
    void set_caption(const QString& text) override
    {
        w_.action_button_->setText(text);
        w_.action_button_->repaint();
    }
    void caption_black() override { w_.set_caption_colour(QColor(0, 0, 0)); }
    void set_progress_maximum(qint64 maximum) override
    {
        w_.progress_->setMaximum(static_cast<int>(std::clamp<qint64>(maximum, 0, INT_MAX)));
    }
    void set_progress_value(qint64 value) override
    {
        w_.progress_->setValue(static_cast<int>(std::clamp<qint64>(value, 0, INT_MAX)));
        w_.progress_->repaint();
    }
    void set_progress_visible(bool visible) override { w_.progress_->setVisible(visible); }
    void set_pdf_file(const QString& name) override
    {
        w_.pdf_file_->setText(name);
        w_.pdf_file_->repaint();
    }
    void yield() override { w_.pause(); }
    void open_output(const QString& file) override { Module1::open_document(file); }
    void write_script() override { w_.write_script(); }
    void close_window() override { w_.close_window(); }

private:
    ups& w_;
};

// ---- Construction -------------------------------------------------------------------

ups::ups(QWidget* parent)
    : impose_window({QStringLiteral("ups"), QStringLiteral("Select PDF files to be modified")}, parent)
{
    setWindowTitle(QStringLiteral("IMPOSE FOLD AND FUSE"));
    create_controls();
    connect_frame();
    connect_handlers();
    Event_Open();
    Timer1_->start();
}

ups::~ups() = default;

void ups::create_controls()
{
    // In the window's creation order; every control of the tab page is a
    // child of the window, placed over the tab panel in window coordinates.
    auto label = [this](QLabel*& l, const char* name, const QString& text, const QRect& at, Qt::Alignment align) {
        l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(at);
        l->setAlignment(align);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        return l;
    };
    auto check = [this](QCheckBox*& c, const char* name, const QString& caption, const QRect& at,
                        bool checked = false) {
        c = new QCheckBox(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(at);
        c->setChecked(checked);
        return c;
    };
    auto field = [this](auto*& f, const char* name, const QString& text, const QRect& at, Qt::Alignment align) {
        f = new std::remove_reference_t<decltype(*f)>(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setGeometry(at);
        f->setText(text);
        f->setAlignment(align);
        return f;
    };
    auto button = [this](QPushButton*& b, const char* name, const QString& caption, const QRect& at) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(at);
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    auto popup = [this](auto*& p, const char* name, const QRect& at) {
        p = new std::remove_reference_t<decltype(*p)>(this);
        p->setObjectName(QString::fromLatin1(name));
        p->setGeometry(at);
        return p;
    };

    button(help_button_, "help_button", QStringLiteral("HELP"), {785, 19, 50, 20});
    label(copyright_label_, "copyright_label", app::copyright_notice(), {705, 560, 141, 20}, kRight);
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(100);
    Timer1_->setSingleShot(true);
    button(script_button_, "script_button", QStringLiteral("SCRIPT"), {50, 10, 80, 20})->setVisible(false);
    TabPanel1_ = new QTabWidget(this);
    TabPanel1_->setObjectName(QStringLiteral("TabPanel1"));
    TabPanel1_->setGeometry(50, 29, 800, 525);
    TabPanel1_->addTab(new QWidget(TabPanel1_), QStringLiteral("FOLD AND FUSE"));
    TabPanel1_->setFocusPolicy(Qt::NoFocus);
    help_button_->raise();

    // The action area.
    button(action_button_, "action_button", QStringLiteral("Impose Pages"), {258, 454, 396, 78});
    action_button_->setFocusPolicy(Qt::NoFocus);
    progress_ = new QProgressBar(action_button_);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setGeometry(269 - 258, 506 - 454, 374, 20);
    progress_->setMaximum(100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    field(pdf_file_, "pdf_file", QString(), {349, 420, 299, 22}, kLeft)->setEnabled(false);
    label(Label1_, "Label1", QStringLiteral("PDF Filename"), {250, 421, 95, 20}, kRight);
    set_points(label(Label11_, "Label11",
                     QStringLiteral("Drop pdf files into the above button or Click the button to select pdf files"),
                     {252, 533, 396, 18}, kCentre),
               11);
    {
        // Set a little closer, so that the whole hint keeps to its width.
        QFont f = Label11_->font();
        f.setLetterSpacing(QFont::PercentageSpacing, 96);
        Label11_->setFont(f);
    }

    // Gutters, margins, rows and columns (the right column).
    set_points(label(Label12_, "Label12", QStringLiteral("Leave blank to centre"), {515, 226, 157, 16}, kCentre), 10);
    label(Label13_, "Label13", QStringLiteral("Bottom"), {677, 201, 60, 20}, kLeft);
    field(bottom_margin_, "bottom_margin", QString(), {612, 200, 60, 22}, kRight);
    make_unit_label(5, {578, 201, 31, 20}, Qt::AlignHCenter);
    field(left_margin_, "left_margin", QString(), {515, 200, 60, 22}, kRight);
    label(Label15_, "Label15", QStringLiteral("Margin Left"), {420, 201, 90, 20}, kRight);
    label(Label16_, "Label16", QStringLiteral("Y   C"), {674, 173, 42, 20}, kCentre);
    field(yg_, "yg", QString(), {612, 172, 60, 22}, kRight);
    make_unit_label(4, {578, 173, 31, 20}, Qt::AlignHCenter);
    field(xg_, "xg", QString(), {515, 172, 60, 22}, kRight);
    label(Label18_, "Label18", QStringLiteral("Gutter X"), {420, 173, 90, 20}, kRight);
    check(centre_page_, "centre_page", QStringLiteral("Center Individual page"), {485, 256, 200, 20});
    field(columns_, "columns", QString(), {607, 116, 50, 22}, kRight);
    label(Label19_, "Label19", QStringLiteral("Cols"), {572, 117, 32, 20}, kLeft);
    field(rows_, "rows", QString(), {515, 116, 50, 22}, kRight);
    label(Label20_, "Label20", QStringLiteral("Rows"), {420, 117, 90, 20}, kRight);
    set_points(label(Label21_, "Label21", QStringLiteral("Leave blank to maximize"), {515, 98, 142, 16}, kCentre),
               10);

    // Cut marks, bleed and the sizes (the left column).
    field(cut_mark_color_, "cut_mark_color", QStringLiteral("0 0 0 1"), {356, 245, 70, 22}, kLeft)->setVisible(false);
    label(Label23_, "Label23", QStringLiteral("Cut Mark Color"), {38, 216, 110, 20}, kRight);
    label(Label24_, "Label24", QStringLiteral("offset"), {335, 188, 50, 20}, kLeft);
    field(bleed_offset_, "bleed_offset", QStringLiteral("1.00"), {260, 187, 70, 22}, kRight);
    make_unit_label(3, {226, 188, 31, 20}, Qt::AlignHCenter);
    field(bleed_length_, "bleed_length", QStringLiteral("1.00"), {153, 187, 70, 22}, kRight);
    label(Label26_, "Label26", QStringLiteral("Cut Mark"), {58, 188, 90, 20}, kRight);
    make_unit_label(2, {226, 160, 31, 20}, Qt::AlignHCenter);
    field(bleed_, "bleed", QStringLiteral("0.00"), {153, 159, 70, 22}, kRight);
    label(Label28_, "Label28", QStringLiteral("Bleed"), {58, 160, 90, 20}, kRight);
    make_unit_label(1, {226, 132, 31, 20}, Qt::AlignHCenter);
    field(prt_ht_, "prt_ht", QStringLiteral("450.00"), {260, 131, 70, 22}, kRight);
    field(prt_wd_, "prt_wd", QStringLiteral("315.00"), {153, 131, 70, 22}, kRight);
    label(Label30_, "Label30", QStringLiteral("Print Size"), {58, 132, 90, 20}, kRight);
    make_unit_label(0, {226, 104, 31, 20}, Qt::AlignHCenter);
    field(sh_ht_, "sh_ht", QStringLiteral("475.00"), {260, 103, 70, 22}, kRight);
    field(sh_wd_, "sh_wd", QStringLiteral("320.00"), {153, 103, 70, 22}, kRight);
    label(Label32_, "Label32", QStringLiteral("Sheet Size"), {58, 104, 90, 20}, kRight);

    // The layout options band (first part).
    check(cut_marks_, "cut_marks", QStringLiteral("Cut Marks"), {390, 388, 95, 20}, true);
    check(auto_rotate_, "auto_rotate", QStringLiteral("Auto Rotate"), {275, 388, 105, 20}, true);
    check(inner_, "inner", QStringLiteral("Inner"), {495, 388, 65, 20});

    // Presets and units (the top row).
    popup(set_names_, "set_names", {153, 64, 200, 24});
    label(Label33_, "Label33", QStringLiteral("Sheet Size"), {58, 66, 90, 20}, kRight);
    popup(unit_, "unit", {153, 298, 130, 24});
    unit_->addItems({QStringLiteral("Change Units to"), QStringLiteral("mm"), QStringLiteral("in"), QStringLiteral("cm")});
    unit_->setCurrentIndex(0);
    unit_->setVisible(false);
    label(Label2_, "Label2", QStringLiteral("Units"), {58, 300, 90, 20}, kRight)->setVisible(false);
    Canvas1_ = new QLabel(this);
    Canvas1_->setObjectName(QStringLiteral("Canvas1"));
    Canvas1_->setGeometry(785, 60, 50, 50);
    Canvas1_->setAttribute(Qt::WA_TranslucentBackground);
    Canvas1_->setScaledContents(true);
    popup(cut_color_picker_, "cut_color_picker", {153, 214, 120, 24});
    button(BevelButton1_, "BevelButton1", QStringLiteral("Switch"), {338, 103, 57, 22});
    check(mixed_, "mixed", QStringLiteral("Mixed Layout"), {70, 388, 110, 20});
    check(turn_, "turn", QStringLiteral("Work && Turn"), {700, 388, 130, 20}, true);

    // Descriptions (right column) and more layout options.
    field(plate_desc_, "plate_desc", QString(), {485, 333, 315, 22}, kLeft);
    field(plate_desc_size_, "plate_desc_size", QStringLiteral("36"), {805, 333, 40, 22}, kRight);
    check(tumble_, "tumble", QStringLiteral("Work && Tumble"), {700, 412, 130, 20});
    check(head_, "head", QStringLiteral("Head-Head"), {200, 362, 100, 20});
    check(equal_margins_, "equal_margins", QStringLiteral("Equal Margins"), {694, 256, 140, 20});
    check(auto__, "auto", QStringLiteral("Auto Sheet Size"), {362, 66, 130, 20})->setVisible(false);
    check(fit_page_, "fit_page", QStringLiteral("Fit to Page"), {665, 117, 100, 20})->setVisible(false);
    field(fold_h_, "fold_h", QStringLiteral("0"), {320, 159, 33, 22}, kRight);
    field(fold_v_, "fold_v", QStringLiteral("0"), {374, 159, 33, 22}, kRight);
    label(Label34_, "Label34", QStringLiteral("Folds H"), {266, 160, 52, 20}, kLeft);
    label(Label35_, "Label35", QStringLiteral("V"), {358, 160, 14, 20}, kLeft);
    check(duplex_, "duplex", QStringLiteral("Duplex"), {190, 388, 75, 20}, true);
    check(fill_blanks_, "fill_blanks", QStringLiteral("Fill Blanks"), {700, 436, 110, 20})->setVisible(false);
    popup(plate_names_, "plate_names", {515, 64, 150, 24})->setVisible(false);
    label(Label36_, "Label36", QStringLiteral("Plate Size"), {440, 66, 70, 20}, kRight)->setVisible(false);
    label(plate_label_, "plate_label", QString(), {670, 66, 110, 20}, kLeft);
    field(job_desc_, "job_desc", QString(), {485, 289, 315, 22}, kLeft);
    label(Label37_, "Label37", QStringLiteral("Plate"), {440, 334, 40, 20}, kRight)->setVisible(false);
    label(Label38_, "Label38", QStringLiteral("Job"), {440, 290, 40, 20}, kRight);
    for (QLabel* l : {Label37_, Label38_}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(0, 138, 57));
        l->setPalette(p);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    check(r_mark_, "r_mark", QStringLiteral("Side Reg. Mark Offset"), {485, 260, 160, 20})->setVisible(false);
    check(top_strip_, "top_strip", QStringLiteral("Top Color Strip"), {729, 260, 115, 20})->setVisible(false);
    set_points(label(Label39_, "Label39", QStringLiteral("[filename], [page], [pageof], [date] for substitution"),
                     {485, 313, 315, 16}, kCentre),
               10);
    check(side_lay_, "side_lay", QStringLiteral("Side Lay Marks"), {282, 274, 130, 20})->setVisible(false);

    // The OPA marks (bottom left).
    check(opa_, "opa", QStringLiteral("OPA"), {60, 420, 60, 20});
    field(s_margin_, "s_margin", QStringLiteral("3"), {145, 469, 40, 22}, kRight);
    field(t_margin_, "t_margin", QStringLiteral("13.5"), {145, 493, 40, 22}, kRight);
    label(opalabel1_, "opalabel1", QStringLiteral("Side Margin"), {50, 470, 90, 20}, kRight);
    label(opalabel2_, "opalabel2", QStringLiteral("Top Margin"), {50, 494, 90, 20}, kRight);
    make_unit_label(7, {188, 470, 31, 20}, Qt::AlignLeft);
    make_unit_label(8, {188, 494, 31, 20}, Qt::AlignLeft);
    field(w_margin_, "w_margin", QStringLiteral("2"), {145, 517, 40, 22}, kRight);
    label(opalabel3_, "opalabel3", QStringLiteral("White Margin"), {50, 518, 90, 20}, kRight);
    make_unit_label(9, {188, 518, 31, 20}, Qt::AlignLeft);
    button(PushButton6_, "PushButton6", QStringLiteral("Save Desc."), {580, 358, 90, 22})->setVisible(false);
    button(PushButton7_, "PushButton7", QStringLiteral("Load Desc."), {485, 358, 90, 22})->setVisible(false);
    field(job_desc_size_, "job_desc_size", QStringLiteral("10"), {805, 289, 40, 22}, kRight);
    check(sheet_outline_, "sheet_outline", QStringLiteral("Sheet Outline"), {153, 274, 120, 20})->setVisible(false);
    check(sheet_centre_, "sheet_centre", QStringLiteral("Sheet Centre Mark"), {282, 216, 150, 20});
    field(job_color_, "job_color", QStringLiteral("0 0 0 1"), {282, 245, 70, 22}, kLeft)->setVisible(false);
    popup(job_color_picker_, "job_color_picker", {153, 244, 120, 24})->setVisible(false);
    label(Label40_, "Label40", QStringLiteral("Job ID Color"), {38, 246, 110, 20}, kRight)->setVisible(false);

    // Scale (right column).
    field(scale_x_, "scale_x", QString(), {515, 144, 60, 22}, kRight);
    field(scale_y_, "scale_y", QString(), {612, 144, 60, 22}, kRight);
    label(Label42_, "Label42", QStringLiteral("Scale X"), {420, 145, 90, 20}, kRight);
    make_unit_label(6, {578, 145, 31, 20}, Qt::AlignHCenter);
    check(percent_, "percent", QStringLiteral("%"), {680, 145, 45, 20});
    check(flip_back_, "flip_back", QStringLiteral("Flip Back Side"), {70, 362, 120, 20});
    check(lmark_, "lmark", QStringLiteral("L Marks"), {122, 420, 85, 20});
    field(opa_dia_, "opa_dia", QStringLiteral("4"), {145, 445, 40, 22}, kRight);
    label(opalabel4_, "opalabel4", QStringLiteral("OPA Dia"), {50, 446, 90, 20}, kRight);
    make_unit_label(10, {188, 446, 31, 20}, Qt::AlignLeft);
    field(r_offset_, "r_offset", QString(), {648, 259, 37, 22}, kLeft)->setVisible(false);
    make_unit_label(11, {688, 260, 31, 20}, Qt::AlignLeft)->setVisible(false);
    field(cg_, "cg", QString(), {718, 172, 60, 22}, kRight);

    // The keyboard focus: the sizes and counts first, then the rest in
    // creation order.
    QList<QWidget*> order = {sh_wd_, sh_ht_, prt_wd_, prt_ht_, bleed_, fold_h_, fold_v_, bleed_length_,
                             bleed_offset_, rows_, columns_, scale_x_, scale_y_, xg_, yg_, left_margin_,
                             bottom_margin_};
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w != TabPanel1_ && w != help_button_ && !order.contains(w) && (w->focusPolicy() & Qt::TabFocus))
            order << w;
    }
    order << help_button_;
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void ups::connect_handlers()
{
    const std::pair<QCheckBox*, void (ups::*)()> boxes[] = {
        {centre_page_, &ups::centre_page_Action}, {equal_margins_, &ups::equal_margins_Action},
        {mixed_, &ups::mixed_Action},             {turn_, &ups::turn_Action},
        {tumble_, &ups::tumble_Action},           {head_, &ups::head_Action},
        {auto__, &ups::auto_Action},              {fit_page_, &ups::fit_page_Action},
        {duplex_, &ups::duplex_Action},           {percent_, &ups::percent_Action},
        {cut_marks_, &ups::cut_marks_Action},     {top_strip_, &ups::top_strip_Action},
    };
    // A check box runs its handler on every real change of its state, by a
    // click or from code, at once and nested in the code that changed it.
    for (const auto& [box, handler] : boxes) connect(box, &QCheckBox::toggled, this, handler);
    connect(columns_, &QLineEdit::textChanged, this, &ups::columns_TextChange);
    connect(rows_, &QLineEdit::textChanged, this, &ups::rows_TextChange);
    connect(BevelButton1_, &QPushButton::clicked, this, &ups::BevelButton1_Action);
    connect(plate_names_, &QComboBox::currentIndexChanged, this, &ups::plate_names_Change);
}

bool ups::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Label37_ || watched == Label38_) && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (watched == Label37_) Label37_MouseDown(at.x(), at.y());
        else Label38_MouseDown(at.x(), at.y());
        return true;
    }
    return impose_window::eventFilter(watched, event);
}

// ---- Opening ------------------------------------------------------------------------

void ups::Event_Open()
{
    Canvas1_->setPixmap(app::KelvorySmall());
    action_button_->setAcceptDrops(true);
    for (QLineEdit* f : {rows_, columns_, static_cast<QLineEdit*>(xg_), static_cast<QLineEdit*>(yg_),
                         static_cast<QLineEdit*>(left_margin_), static_cast<QLineEdit*>(bottom_margin_)})
        f->setText(QString());
    fold_h_->setText(QStringLiteral("0"));
    fold_v_->setText(QStringLiteral("0"));
    r_offset_->setText(QStringLiteral("3mm"));
    r_mark_->setChecked(false);
    opa_dia_->setText(QStringLiteral("4mm"));
    s_margin_->setText(QStringLiteral("3mm"));
    t_margin_->setText(QStringLiteral("12.5mm"));
    w_margin_->setText(QStringLiteral("2mm"));
    init_defaults();
    duplex_->setChecked(true);
    mixed_->setChecked(false);
    auto_rotate_->setChecked(true);
    duplex_->setChecked(true);
    sheet_centre_->setVisible(false);
    fill_blanks_->setChecked(false);
    fill_blanks_->setVisible(false);
    turn_->setChecked(true);
    progress_->setVisible(false);
    // The job colour starts at "None"; the picker already rests on that row
    // (it selected it as it was built), so its value is taken over here.
    const int before = job_color_picker_->currentIndex();
    job_color_picker_->set_color(QStringLiteral("None"));
    if (job_color_picker_->currentIndex() == before) job_color_picker_Change();
    show_unit(Module1::pref_unit);
    if (Module1::run_mode.compare(QLatin1String("r"), Qt::CaseInsensitive) == 0) load_script();
}

// ---- Presets and marks --------------------------------------------------------------

QList<QPair<QLineEdit*, QString>> ups::custom_sheet() const
{
    return {{sh_wd_, QStringLiteral("320.00mm")},     {sh_ht_, QStringLiteral("475.00mm")},
            {prt_wd_, QStringLiteral("310.00mm")},    {prt_ht_, QStringLiteral("450.00mm")},
            {left_margin_, QString()},                {bottom_margin_, QString()},
            {bleed_, QStringLiteral("0.00")},         {bleed_length_, QStringLiteral("1.00mm")},
            {bleed_offset_, QStringLiteral("1.00mm")}};
}

QList<QLineEdit*> ups::unit_fields() const
{
    // Every length of the window, so that none changes its meaning when the
    // unit does; the scale fields only while they hold lengths.
    QList<QLineEdit*> out = {sh_wd_,  sh_ht_,  prt_wd_,   prt_ht_,  left_margin_, bottom_margin_,
                             bleed_,  bleed_length_, bleed_offset_, xg_, yg_,     opa_dia_,
                             s_margin_, t_margin_, w_margin_, r_offset_, cg_};
    if (!percent_->isChecked()) out << scale_x_ << scale_y_;
    return out;
}

void ups::units_shown()
{
    // Percentages stay percentages: the scale's label keeps "%".
    if (percent_->isChecked()) unit_label(6)->setText(QStringLiteral("%"));
}

void ups::plate_names_Change()
{
    if (plate_names_->currentText().compare(QLatin1String("None"), Qt::CaseInsensitive) == 0) {
        plate_label_->setText(QString());
        plate_desc_->setText(QString());
        plate_desc_->setEnabled(false);
        plate_desc_size_->setEnabled(false);
        side_lay_->setChecked(false);
        side_lay_->setEnabled(false);
        sheet_outline_->setChecked(false);
        sheet_outline_->setEnabled(false);
        return;
    }
    if (plate_names_->currentIndex() >= 0) load_plate(plate_names_->currentText());
    r_mark_->setChecked(true);
    plate_desc_->setEnabled(true);
    plate_desc_size_->setEnabled(true);
    side_lay_->setChecked(true);
    side_lay_->setEnabled(true);
    sheet_outline_->setChecked(true);
    sheet_outline_->setEnabled(true);
}

void ups::cut_marks_Action()
{
    if (!cut_marks_->isChecked()) inner_->setChecked(false);
}

void ups::top_strip_Action() {}  // the job reads the check box itself

bool ups::Label38_MouseDown(int, int)
{
    edit_description(job_desc_);
    return false;
}

bool ups::Label37_MouseDown(int, int)
{
    if (plate_desc_->isEnabled()) edit_description(plate_desc_);
    return false;
}

// ---- The job ------------------------------------------------------------------------

imposition::UpsJob ups::job() const
{
    imposition::UpsJob j;
    j.duplex = duplex_->isChecked();
    j.cut_marks = cut_marks_->isChecked();
    j.auto_size = auto__->isChecked();
    j.fit_page = fit_page_->isChecked();
    j.percent = percent_->isChecked();
    j.auto_rotate = auto_rotate_->isChecked();
    j.mixed = mixed_->isChecked();
    j.centre_page = centre_page_->isChecked();
    j.equal_margins = equal_margins_->isChecked();
    j.turn = turn_->isChecked();
    j.tumble = tumble_->isChecked();
    j.head = head_->isChecked();
    j.flip_back = flip_back_->isChecked();
    j.fill_blanks = fill_blanks_->isChecked();
    j.inner = inner_->isChecked();
    j.sheet_outline = sheet_outline_->isChecked();
    j.side_lay = side_lay_->isChecked();
    j.sheet_centre = sheet_centre_->isChecked();
    j.top_strip = top_strip_->isChecked();
    j.r_mark = r_mark_->isChecked();
    j.opa = opa_->isChecked();
    j.lmark = lmark_->isChecked();

    j.bleed = bleed_->text();
    j.bleed_length = bleed_length_->text();
    j.bleed_offset = bleed_offset_->text();
    j.xg = xg_->text();
    j.yg = yg_->text();
    j.cg = cg_->text();
    j.sh_wd = sh_wd_->text();
    j.sh_ht = sh_ht_->text();
    j.prt_wd = prt_wd_->text();
    j.prt_ht = prt_ht_->text();
    j.left_margin = left_margin_->text();
    j.bottom_margin = bottom_margin_->text();
    j.r_offset = r_offset_->text();
    j.s_margin = s_margin_->text();
    j.t_margin = t_margin_->text();
    j.w_margin = w_margin_->text();
    j.opa_dia = opa_dia_->text();

    j.columns = columns_->text();
    j.rows = rows_->text();
    j.scale_x = scale_x_->text();
    j.scale_y = scale_y_->text();
    j.fold_h = fold_h_->text();
    j.fold_v = fold_v_->text();
    j.job_desc = job_desc_->text();
    j.plate_desc = plate_desc_->text();
    j.job_desc_size = job_desc_size_->text();
    j.plate_desc_size = plate_desc_size_->text();
    j.job_color_picker = job_color_picker_->currentText();
    j.job_color = job_color_->text();
    j.cut_mark_color = cut_mark_color_->text();

    j.plate_index = plate_names_->currentIndex();
    j.pl_x = pl_x;
    j.pl_y = pl_y;
    j.pl_o = pl_o;
    j.pl_g = pl_g;
    j.pref_unit = Module1::pref_unit;
    j.default_font = Module1::default_font;
    return j;
}

void ups::do_action()
{
    if (running()) return;
    const imposition::UpsJob j = job();
    Host host(*this);
    run_job([&] { imposition::do_action(j, layout_, host); });
}
