/*
 * Builds the controls shared by the imposition windows, copies their values into a job record and
 * locks the window while a job runs. build() creates and connects the controls, opens the fields
 * and starts a short timer that sets off a replay. A job starts from a click, a drop of PDF files
 * or the replay, and its file list travels through Module1::files to do_action(). run_job() sets
 * running_, which the start, drop and close paths test; a close_window() call made meanwhile is
 * kept until the job has ended. The colour and mark handlers keep dependent fields in step with
 * the pickers and check boxes.
 */
#include "imposition/window/impose_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <climits>

#include "controls/caption_colour.h"
#include "controls/color_picker.h"
#include "controls/measure.h"
#include "controls/type_size.h"
#include "help/help_window.h"
#include "platform/files/file_names.h"
#include "services/app_object.h"
#include "services/file_types.h"
#include "services/small_dialogs.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/open_document.h"
#include "shared/units.h"

namespace {

// Reads the mode afresh on each call; "r" and "R" both count.
bool replaying() { return Module1::run_mode.compare(QLatin1String("r"), Qt::CaseInsensitive) == 0; }

// The files of the PDF file type among them: what the button accepts.
QStringList pdf_files(const QStringList& files)
{
    // Keeps the order of the input. An empty result is how the drag handlers recognise a drag they
    // must refuse.
    QStringList out;
    for (const QString& f : files)
        if (app::FileTypes1::Pdf().matches(f)) out << f;
    return out;
}

}  // namespace

// Sets up the bare dialog only. The controls do not exist until build() has run, so nothing that
// touches them may be called before that.
impose_window::impose_window(const Texts& texts, QWidget* parent)
    : QDialog(parent), texts_(texts), tool_name_(texts.tool)
{
    setObjectName(texts.tool);
    // CustomizeWindowHint drops Qt's default title bar, leaving just the buttons listed here;
    // there is no maximise button, in keeping with the fixed size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::CustomizeWindowHint);
    // The controls are placed by absolute pixel positions without a layout, so they would not
    // follow a resize.
    setFixedSize(900, 600);
}

impose_window::~impose_window() = default;

// Gives null both for an index outside the list and for a gap that make_unit_label() left, so
// callers must test the result.
QLabel* impose_window::unit_label(qint64 index) const
{
    return index >= 0 && index < unit_labels_.size() ? unit_labels_[index] : nullptr;
}

// The index is the label's slot in unit_labels_ and must not be negative. Slots may be filled in
// any order: index 5 on an empty list grows it to six entries, with 0 to 4 null until their labels
// are made.
QLabel* impose_window::make_unit_label(qint64 index, const QRect& at, Qt::Alignment align)
{
    auto* l = new QLabel(QStringLiteral("mm"), this);
    l->setObjectName(QStringLiteral("unit_label"));
    l->setProperty("Index", index);
    l->setGeometry(at);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    while (unit_labels_.size() <= index) unit_labels_.append(nullptr);
    unit_labels_[index] = l;
    return l;
}

// Changes the captions only; the lengths typed in the fields are not converted here.
void impose_window::show_unit(const QString& text)
{
    for (QLabel* l : unit_labels_)
        if (l) l->setText(text);
}

// Stores the new label in the caller's member through the reference and also returns it, so a call
// can be chained. The window is the parent and deletes it.
QLabel* impose_window::make_label(QLabel*& l, const char* name, const QString& text, const QRect& at,
                                  Qt::Alignment align)
{
    l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(at);
    l->setAlignment(align);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

// The initial state is set before build() connects the frame, so it does not run the handlers
// attached there.
QCheckBox* impose_window::make_check(QCheckBox*& c, const char* name, const QString& caption, const QRect& at,
                                     bool checked)
{
    c = new QCheckBox(caption, this);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(at);
    c->setChecked(checked);
    return c;
}

QPushButton* impose_window::make_button(QPushButton*& b, const char* name, const QString& caption, const QRect& at)
{
    b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(at);
    // Push buttons in a QDialog are auto-default, so without this Enter in a text field could
    // click one of them.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// Sibling widgets stack in the order they are made, so the tab panel has to come before the
// controls that lie over it. The panel is a backdrop: those controls are children of the window,
// not of the tab page.
void impose_window::make_frame(const QString& page_title, const QString& action_caption)
{
    QLabel*& copyright_label = copyright_label_;
    QTabWidget*& tab_panel = TabPanel1_;
    QLabel*& label1 = Label1_;
    QLabel*& label11 = Label11_;
    make_button(help_button_, "help_button", QStringLiteral("HELP"), {785, 19, 50, 20});
    make_label(copyright_label, "copyright_label", app::copyright_notice(), {705, 560, 141, 20},
               Qt::AlignRight | Qt::AlignVCenter);
    // Fires once, 100 ms after build() starts it. It needs the event loop, so a replay cannot
    // begin while the window is still being built.
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(100);
    Timer1_->setSingleShot(true);
    // Stays hidden: Timer1_Action() clicks it from code, which works on a button that is not
    // visible.
    make_button(script_button_, "script_button", QStringLiteral("SCRIPT"), {50, 10, 80, 20})->setVisible(false);
    tab_panel = new QTabWidget(this);
    tab_panel->setObjectName(QStringLiteral("TabPanel1"));
    tab_panel->setGeometry(50, 29, 800, 525);
    tab_panel->addTab(new QWidget(tab_panel), page_title);
    tab_panel->setFocusPolicy(Qt::NoFocus);
    // HELP was made before the panel and overlaps its top edge (HELP spans y 19 to 39, the panel
    // starts at 29), so it must be brought to the front.
    help_button_->raise();

    // The action area.
    make_button(action_button_, "action_button", action_caption, {258, 454, 396, 78});
    action_button_->setFocusPolicy(Qt::NoFocus);
    // A child of the button, so its position is relative to it: window x 269 becomes 11 and y 506
    // becomes 52. As it is no direct child of the window, run_job() does not list it among the
    // widgets to disable.
    progress_ = new QProgressBar(action_button_);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setGeometry(269 - 258, 506 - 454, 374, 20);
    progress_->setMaximum(100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    // Disabled from the start because it only displays; job_pdf_file() fills it.
    make_field(pdf_file_, "pdf_file", QString(), {349, 420, 299, 22}, Qt::AlignLeft | Qt::AlignVCenter)
        ->setEnabled(false);
    make_label(label1, "Label1", QStringLiteral("PDF Filename"), {250, 421, 95, 20}, Qt::AlignRight | Qt::AlignVCenter);
    make_label(label11, "Label11",
               QStringLiteral("Drop pdf files into the above button or Click the button to select pdf files"),
               {252, 533, 396, 18}, Qt::AlignCenter);
    controls::set_type_size(label11, 11);
    // Set a little closer, so that the whole hint keeps to its width.
    QFont f = label11->font();
    f.setLetterSpacing(QFont::PercentageSpacing, 96);
    label11->setFont(f);

    // The logo at the tab page's top right.
    Canvas1_ = new QLabel(this);
    Canvas1_->setObjectName(QStringLiteral("Canvas1"));
    Canvas1_->setGeometry(785, 60, 50, 50);
    Canvas1_->setAttribute(Qt::WA_TranslucentBackground);
    Canvas1_->setScaledContents(true);
}

// Puts the given widgets first, then the window's remaining direct children that accept Tab, in
// the order of children(), and HELP last. With first = A, B and a further field C, the chain is A,
// B, C, HELP. The action button has no focus policy and so stays out.
void impose_window::set_focus_order(const QList<QWidget*>& first)
{
    QList<QWidget*> order = first;
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w != TabPanel1_ && w != help_button_ && !order.contains(w) && (w->focusPolicy() & Qt::TabFocus))
            order << w;
    }
    order << help_button_;
    // Each call places the second widget right after the first, so the pairs must be linked from
    // front to back.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

// The order matters. The connections dereference controls that create_controls() must have made,
// and they stand before Event_Open() so that values changed while opening run their handlers.
void impose_window::build(const QString& title)
{
    setWindowTitle(title);
    create_controls();
    connect_frame();
    connect_handlers();
    Event_Open();
    Timer1_->start();
}

// Clears the optional fields, where empty has a meaning: as many rows and columns as fit, and a
// centred grid for the margins. init_defaults() comes last, so whatever it sets replaces the
// values given here.
void impose_window::open_fields()
{
    action_button_->setAcceptDrops(true);
    for (QLineEdit* f : std::initializer_list<QLineEdit*>{rows_, columns_, xg_, yg_, left_margin_, bottom_margin_})
        f->setText(QString());
    fold_h_->setText(QStringLiteral("0"));
    fold_v_->setText(QStringLiteral("0"));
    r_mark_->setChecked(false);
    r_offset_->setText(QStringLiteral("3mm"));
    opa_dia_->setText(QStringLiteral("4mm"));
    s_margin_->setText(QStringLiteral("3mm"));
    t_margin_->setText(QStringLiteral("12.5mm"));
    w_margin_->setText(QStringLiteral("2mm"));
    init_defaults();
}

void impose_window::finish_open()
{
    progress_->setVisible(false);
    // The job colour starts at "None"; the picker already rests on that row
    // (it selected it as it was built), so its value is taken over here.
    const int before = job_color_picker_->currentIndex();
    job_color_picker_->set_color(QStringLiteral("None"));
    // A combo box signals only a changed row. If set_color() moved the row, the connected handler
    // has already run; if not, it is called here, so the colour field is filled either way.
    if (job_color_picker_->currentIndex() == before) job_color_picker_Change();
    show_unit(Module1::pref_unit);
    // Comes last so that the values loaded for a replay are not overwritten by the opening steps
    // above.
    if (replaying()) load_script();
}

// Takes a snapshot: later edits in the window do not reach j. Lengths and numbers are copied as
// typed, without parsing or checking, and the preferred unit goes along so that the texts can be
// read later.
void impose_window::fill_sheet_job(imposition::SheetJob& j) const
{
    j.duplex = duplex_->isChecked();
    j.cut_marks = cut_marks_->isChecked();
    j.auto_size = auto__->isChecked();
    j.percent = percent_->isChecked();
    j.auto_rotate = auto_rotate_->isChecked();
    j.centre_page = centre_page_->isChecked();
    j.equal_margins = equal_margins_->isChecked();
    j.flip_back = flip_back_->isChecked();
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

    // A combo box without a selected row gives -1, which plate_chosen() treats like row 0, "None".
    j.plate_index = plate_names_->currentIndex();
    j.pl_x = pl_x;
    j.pl_y = pl_y;
    j.pl_o = pl_o;
    j.pl_g = pl_g;
    j.pref_unit = Module1::pref_unit;
    j.default_font = Module1::default_font;
}

// The job occupies the GUI thread, so an ordinary update would wait for the event loop; repaint()
// draws the caption at once.
void impose_window::job_caption(const QString& text)
{
    action_button_->setText(text);
    action_button_->repaint();
}

// A negative argument leaves its value alone: (200, -1) sets just the maximum, (-1, 7) just moves
// the bar. Larger counts than an int holds are clamped, so 3000000000 becomes 2147483647.
void impose_window::job_progress(qint64 maximum, qint64 value)
{
    if (maximum >= 0) progress_->setMaximum(static_cast<int>(std::clamp<qint64>(maximum, 0, INT_MAX)));
    if (value >= 0) {
        progress_->setValue(static_cast<int>(std::clamp<qint64>(value, 0, INT_MAX)));
        progress_->repaint();
    }
}

void impose_window::job_progress_visible(bool visible) { progress_->setVisible(visible); }

void impose_window::job_pdf_file(const QString& name)
{
    pdf_file_->setText(name);
    pdf_file_->repaint();
}

void impose_window::open_output(const QString& file) { Module1::open_document(file); }

// Must run after create_controls(). The combo box, toggled and textChanged signals also fire for
// changes made from code, so the handlers run when a script or another handler sets a control.
void impose_window::connect_frame()
{
    connect(help_button_, &QPushButton::clicked, this, &impose_window::help_button_Action);
    connect(script_button_, &QPushButton::clicked, this, &impose_window::script_button_Action);
    connect(Timer1_, &QTimer::timeout, this, &impose_window::Timer1_Action);
    connect(action_button_, &QPushButton::clicked, this, &impose_window::action_button_Action);
    // Lets eventFilter() receive the drags and drops on a plain QPushButton without a subclass.
    action_button_->installEventFilter(this);
    connect(set_names_, &QComboBox::currentIndexChanged, this, &impose_window::set_names_Change);
    connect(unit_, &QComboBox::currentIndexChanged, this, &impose_window::unit_Change);
    connect(cut_color_picker_, &QComboBox::currentIndexChanged, this, &impose_window::cut_color_picker_Change);
    connect(job_color_picker_, &QComboBox::currentIndexChanged, this, &impose_window::job_color_picker_Change);
    connect(opa_, &QCheckBox::toggled, this, &impose_window::opa_Action);
    connect(lmark_, &QCheckBox::toggled, this, &impose_window::lmark_Action);
    connect(PushButton6_, &QPushButton::clicked, this, &impose_window::PushButton6_Action);
    connect(PushButton7_, &QPushButton::clicked, this, &impose_window::PushButton7_Action);
    connect(plate_names_, &QComboBox::currentIndexChanged, this, &impose_window::plate_names_Change);
    connect_checks<impose_window>({
        {centre_page_, &impose_window::centre_page_Action}, {equal_margins_, &impose_window::equal_margins_Action},
        {auto__, &impose_window::auto_Action},              {fit_page_, &impose_window::fit_page_Action},
        {duplex_, &impose_window::duplex_Action},           {percent_, &impose_window::percent_Action},
        {cut_marks_, &impose_window::cut_marks_Action},     {top_strip_, &impose_window::top_strip_Action},
    });
    connect(columns_, &QLineEdit::textChanged, this, &impose_window::columns_TextChange);
    connect(rows_, &QLineEdit::textChanged, this, &impose_window::rows_TextChange);
    connect(BevelButton1_, &QPushButton::clicked, this, &impose_window::BevelButton1_Action);
}

// ---- Closing ----------------------------------------------------------------------

void impose_window::Event_Close()
{
    // Removes one matching entry and stops, so the loop never goes on over a list whose indexes
    // have shifted.
    for (qsizetype i = 0; i < Module1::openwindows.size(); ++i)
        if (Module1::openwindows[i].compare(tool_name_, Qt::CaseInsensitive) == 0) {
            Module1::openwindows.removeAt(i);
            break;
        }
    help::close_help(tool_name_);
}

void impose_window::closeEvent(QCloseEvent* event)
{
    // A job runs to its end before the window may close.
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
    // The base class can refuse the close by ignoring the event; the closing steps must not run
    // then.
    if (event->isAccepted()) closed();
}

void impose_window::reject()
{
    // Escape closes the window as its close button does.
    if (running_) return;
    QDialog::reject();
    closed();
}

void impose_window::showEvent(QShowEvent* event)
{
    // Arms closed() again, so a window that is closed and shown once more gets its closing steps a
    // second time.
    close_done_ = false;
    QDialog::showEvent(event);
}

void impose_window::closed()
{
    // One close can arrive here twice: QDialog::closeEvent() calls reject() on a visible dialog,
    // which calls closed(), and closeEvent() then calls it again. The flag lets Event_Close() run
    // once.
    if (close_done_) return;
    close_done_ = true;
    Event_Close();
}

// During a job closeEvent() would refuse, so the wish is noted and run_job() carries it out at the
// end.
void impose_window::close_window()
{
    if (running_) close_after_job_ = true;
    else close();
}

// ---- HELP and the replay run mode -------------------------------------------------

void impose_window::help_button_Action() { help::show_help(tool_name_); }

void impose_window::Timer1_Action()
{
    // Tests the mode again because the timer is started for every window, replayed or not.
    if (replaying()) script_button_->click();
}

// A replay needs its files in Module1::files already; with none, or during a job, nothing happens
// and the window stays open.
void impose_window::script_button_Action()
{
    if (running_ || Module1::files.isEmpty()) return;
    // With the pause flag set the job waits for the user. The click on RESUME reaches
    // action_button_Action(), which then runs the same files without a file dialog.
    if (Module1::wait) {
        action_button_->setText(QStringLiteral("RESUME"));
        return;
    }
    do_action();
    close_window();
}

// ---- Starting a job ---------------------------------------------------------------

bool impose_window::sizes_given() const
{
    // An automatic sheet size needs no typed sizes. Otherwise the first field that reads as 0
    // shows the message and ends the check, so several zero fields still give one message.
    if (auto__->isChecked()) return true;
    for (const measure* f : {sh_wd_, sh_ht_, prt_wd_, prt_ht_})
        if (Module1::read_number(f->text()) == 0) {
            dialogs::seam().message(QStringLiteral("Please specify Sheet size and Print area"));
            return false;
        }
    return true;
}

// The sizes are checked before the file dialog, so nobody picks files for a job that is then
// refused.
void impose_window::action_button_Action()
{
    if (running_) return;
    if (!sizes_given()) return;
    if (Module1::wait) {
        do_action();
        return;
    }
    const QStringList chosen =
        dialogs::seam().open_files(texts_.open_title, app::FileTypes1::Pdf().qt_filter(),
                                   QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    // A cancelled dialog returns before the assignment, leaving the earlier list in Module1::files
    // untouched.
    if (chosen.isEmpty()) return;
    Module1::files = chosen;
    do_action();
}

QColor impose_window::caption_colour() const { return controls::caption_colour(action_button_); }

void impose_window::set_caption_colour(const QColor& colour)
{
    controls::set_caption_colour(action_button_, colour);
}

// The colour goes by the suffix of the first file alone, while eventFilter() decides on acceptance
// from the whole list. The return value is not used there.
bool impose_window::action_button_DragEnter(const QStringList& files)
{
    if (!files.isEmpty())
        set_caption_colour(QFileInfo(files.first()).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0
                               ? QColor(0, 255, 0)
                               : QColor(255, 0, 0));
    return false;
}

void impose_window::action_button_DragExit() { set_caption_colour(QColor(0, 0, 0)); }

void impose_window::action_button_DropObject(const QStringList& files)
{
    // Qt sends no DragLeave after a drop, so the drag colour has to be cleared here, and before
    // the early returns.
    set_caption_colour(QColor(0, 0, 0));
    if (running_) return;
    if (!sizes_given()) return;
    if (files.isEmpty()) return;
    Module1::files = files;
    do_action();
}

// A QLabel has no clicked signal, so eventFilter() catches the press and passes its position in
// the label's own coordinates. For a label registered twice, the first handler wins.
void impose_window::on_label_press(QLabel* label, std::function<void(int x, int y)> handler)
{
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
    label_presses_.append({label, std::move(handler)});
}

bool impose_window::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        for (const auto& [label, handler] : label_presses_)
            if (watched == label) {
                const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
                handler(at.x(), at.y());
                return true;
            }
    // The cases below return true, so the button's own handling is skipped. The events arrive only
    // because open_fields() turned on acceptDrops.
    if (watched == action_button_) {
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* e = static_cast<QDragEnterEvent*>(event);
            const QStringList files = files::local_files(e->mimeData());
            action_button_DragEnter(files);
            // The button takes drags that carry a PDF, and none while a job runs.
            if (!running_ && !pdf_files(files).isEmpty()) e->acceptProposedAction();
            else e->ignore();
            return true;
        }
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            if (!running_ && !pdf_files(files::local_files(e->mimeData())).isEmpty()) e->acceptProposedAction();
            else e->ignore();
            return true;
        }
        case QEvent::DragLeave:
            action_button_DragExit();
            return true;
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            if (running_) {
                e->ignore();
                return true;
            }
            e->acceptProposedAction();
            // Other file types in a mixed drop are left out here: a.pdf with notes.txt passes on
            // a.pdf alone.
            action_button_DropObject(pdf_files(files::local_files(e->mimeData())));
            return true;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- A running job ----------------------------------------------------------------

void impose_window::run_job(const std::function<void()>& job)
{
    // pause() lets events such as timers run in the middle of a job, so a second start can arrive
    // here and must be turned away.
    if (running_) return;
    running_ = true;
    close_after_job_ = false;
    // Every input of the window but the action button, which shows the job.
    disabled_.clear();
    // Goes over direct children; Qt disables what lies inside them along with their parent.
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == action_button_) continue;
        // Remembers the earlier state because some fields are disabled anyway, such as the file
        // name or w_margin_ under L marks, and must come back that way.
        disabled_.append({w, w->isEnabled()});
        w->setEnabled(false);
    }
    since_pause_.start();
    // Unlocks the window from a destructor, so it also happens when the job leaves by an
    // exception.
    struct Restore {
        impose_window* w;
        ~Restore()
        {
            for (const auto& [widget, was] : w->disabled_)
                if (widget) widget->setEnabled(was);
            w->disabled_.clear();
            w->running_ = false;
        }
    } restore{this};
    job();
    if (close_after_job_) {
        close_after_job_ = false;
        // running_ is still true here, as restore is destroyed only when the function returns, and
        // closeEvent() would ignore a direct close(). The zero timer runs once control is back in
        // the event loop.
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

// Skips calls that come within 30 ms of the last pause, as a job may yield after every cell: at 10
// and 29 ms nothing happens, at 30 ms events are processed. User input stays queued meanwhile. The
// clock restarts after the events, so their own time does not count.
void impose_window::pause()
{
    if (since_pause_.isValid() && since_pause_.elapsed() < 30) return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    since_pause_.start();
}

// ---- Colours and marks ------------------------------------------------------------

void impose_window::colour_chosen(color_picker* picker, QLineEdit* value)
{
    const int row = picker->currentIndex();
    // A picker with no row (a set's colour it does not offer) keeps the value.
    if (row < 0) return;
    const bool custom = picker->itemText(row).compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0;
    // An empty value means a cancelled choice for the "Custom" row only; for another row it is
    // written to the field as it is.
    const QString v = picker->ink_value(row);
    // A cancelled custom colour keeps the colour that was there.
    if (custom && v.isEmpty()) return;
    value->setText(v);
}

void impose_window::cut_color_picker_Change() { colour_chosen(cut_color_picker_, cut_mark_color_); }

void impose_window::job_color_picker_Change() { colour_chosen(job_color_picker_, job_color_); }

void impose_window::opa_Action()
{
    if (opa_->isChecked()) {
        // If L marks were on, this runs lmark_Action() at once, before the next line. The two
        // handlers cannot loop, because setting a box to the state it already has sends no signal.
        lmark_->setChecked(false);
        w_margin_->setText(Module1::convert_units(QStringLiteral("2mm")));
        w_margin_->setEnabled(true);
    }
    opalabel4_->setText(QStringLiteral("OPA Dia"));
}

void impose_window::lmark_Action()
{
    if (lmark_->isChecked()) {
        // Has to come before the caption: switching OPA off runs opa_Action(), which writes "OPA
        // Dia" and would overwrite "Mark Length".
        opa_->setChecked(false);
        opalabel4_->setText(QStringLiteral("Mark Length"));
        w_margin_->setText(QString());
        w_margin_->setEnabled(false);
    } else {
        opalabel4_->setText(QStringLiteral("OPA Dia"));
        w_margin_->setText(Module1::convert_units(QStringLiteral("2mm")));
        w_margin_->setEnabled(true);
    }
}
