/*
 * Runs the window that adds blank pages to a list of PDFs: it gathers seven field texts, checks
 * them and has the blank engine write one output per input. A click, a drop or a replayed script
 * step all end in do_action, which takes its inputs from Module1::files, so that list has to be
 * set first. The fields are tied together by their change handlers, which keep pages added every N
 * pages apart from those added at the start, at the end or after listed pages. A refused setting
 * or a file that fails ends the run early, and then no script step is handed on.
 */
#include "pdf_tools/blank_page.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>

#include "controls/page_list.h"
#include "controls/type_size.h"
#include "help/help_window.h"
#include "platform/files/file_names.h"
#include "platform/pdf/pdf_engine.h"
#include "scripts/script_line.h"
#include "services/app_object.h"
#include "services/file_types.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/open_document.h"
#include "shared/units.h"

namespace bl = pdf_tools::blanks;
using pdf_tools::make_field;
using pdf_tools::make_label;

namespace {

// Reads a field with the same reader the engine uses, so the interlocks and the plan agree on
// which fields count as set. Text without a leading number reads as 0.
double value(const QLineEdit* field) { return Module1::read_number(field->text()); }

// Shared by the button's creation and the reset after each interactive file, so both show the same
// words.
const QString kCaption = QStringLiteral("Add Blank Pages");

}  // namespace

// ---- Creation -------------------------------------------------------------------

blank_page::blank_page(QWidget* parent)
    : ToolDialog(QStringLiteral("blank_page"), QStringLiteral("Blank Pages"), parent) {
    // The controls must exist before Event_Open, which uses the logo, the progress bar and, in a
    // replay, the fields. The handlers are connected by then too, so replayed values run through
    // the interlocks just as typed ones do.
    create_controls();
    Event_Open();
}

blank_page::~blank_page() = default;

void blank_page::create_controls() {
    // Every control stands at its place in the window's content area; those
    // on the tab page are made after the tab panel, so they stand over it.
    Line1_ = make_field(new QFrame(this), "Line1", QRect(20, 20, 0, 0));
    help_button_ = pdf_tools::make_button(this, "help_button", QStringLiteral("HELP"), QRect(785, 19, 50, 20));
    Timer1_ = pdf_tools::make_start_timer(this);
    script_button_ = pdf_tools::make_button(this, "script_button", QStringLiteral("SCRIPT"), QRect(39, 8, 80, 20));
    // Starts hidden; a replay does not need it to be clicked, since Timer1_Action calls its
    // handler directly.
    script_button_->setVisible(false);
    TabPanel1_ = pdf_tools::make_tab_panel(this, QStringLiteral("BLANK PAGES"), QRect(50, 29, 800, 525));
    // The HELP button, made before the panel, stands over it, where it can be clicked.
    help_button_->raise();
    action_button_ = pdf_tools::make_button(this, "action_button", kCaption, QRect(255, 374, 396, 76));
    // Without focus, a click on the button leaves the cursor in the field being edited, and Tab
    // passes it by.
    action_button_->setFocusPolicy(Qt::NoFocus);
    // This rectangle falls inside the button's own: 266 to 640 within 255 to 651 across, 427 to
    // 447 within 374 to 450 down. Move the two together.
    progress_ = pdf_tools::make_progress(action_button_, QRect(266, 427, 374, 20));
    pdf_file_ = pdf_tools::make_name_field(this, QRect(349, 340, 302, 22));
    Label1_ = make_label(this, "Label1", QStringLiteral("PDF Filename"), QRect(241, 340, 100, 20));
    Label1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label11_ = make_label(this, "Label11",
                          QStringLiteral("Drop pdf files into the above button or Click the button to select pdf files"),
                          QRect(252, 453, 396, 20));
    Label11_->setAlignment(Qt::AlignCenter);
    controls::fit_type_size(Label11_, 11);

    auto add = [this](const char* name, const QRect& at) {
        QLabel* l = make_label(this, name, QStringLiteral("Add"), at);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    // The count fields get no validator here, so any text can be typed; what it means is settled
    // when value() or the engine reads it.
    auto count = [this](const char* name, const QRect& at) {
        auto* f = make_field(new QLineEdit(this), name, at);
        f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return f;
    };
    Label12_ = add("Label12", QRect(294, 155, 100, 20));
    fblanks_ = count("fblanks", QRect(407, 153, 50, 22));
    Label13_ = make_label(this, "Label13", QStringLiteral("blank pages at the beginning"), QRect(469, 155, 194, 20));
    Label14_ = make_label(this, "Label14", QStringLiteral("pages at the end"), QRect(469, 189, 152, 20));
    lblanks_ = count("lblanks", QRect(407, 187, 50, 22));
    Label15_ = add("Label15", QRect(294, 189, 100, 20));
    Label16_ = make_label(this, "Label16", QStringLiteral("pages after"), QRect(469, 223, 77, 20));
    ablanks_ = count("ablanks", QRect(407, 221, 50, 22));
    Label17_ = add("Label17", QRect(294, 223, 100, 20));
    pg_after_ = make_field(new page_list(this), "pg_after", QRect(552, 221, 175, 22));
    vlabel1_ = make_label(this, "vlabel1", QStringLiteral("pages after every"), QRect(469, 255, 118, 20));
    vblanks_ = count("vblanks", QRect(407, 255, 50, 22));
    Label19_ = add("Label19", QRect(294, 257, 100, 20));
    Label20_ = make_label(this, "Label20", QStringLiteral("e.g. 10,20,25,L-1"), QRect(739, 221, 91, 20));
    controls::fit_type_size(Label20_, 10);
    Canvas1_ = pdf_tools::make_logo(this, QRect(785, 60, 50, 50));
    vpage_ = count("vpage", QRect(592, 255, 34, 22));
    vlabel2_ = make_label(this, "vlabel2", QStringLiteral("pages"), QRect(638, 255, 77, 20));
    mblanks_ = count("mblanks", QRect(406, 289, 50, 22));
    Label21_ = make_label(this, "Label21", QStringLiteral("Add blanks to make it multiples of"), QRect(170, 291, 224, 20));
    Label21_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    vlabel3_ = make_label(this, "vlabel3", QStringLiteral("pages"), QRect(469, 291, 77, 20));

    // Each call links a field to the one before it, so the calls have to stay in this sequence for
    // Tab to walk the rows from top to bottom.
    QWidget::setTabOrder(fblanks_, lblanks_);
    QWidget::setTabOrder(lblanks_, ablanks_);
    QWidget::setTabOrder(ablanks_, pg_after_);
    QWidget::setTabOrder(pg_after_, vblanks_);
    QWidget::setTabOrder(vblanks_, vpage_);
    QWidget::setTabOrder(vpage_, mblanks_);

    // The handlers, attached after the design values are set. A field's
    // handler runs on every change of its text, typed or set by another
    // handler.
    connect(help_button_, &QPushButton::clicked, this, &blank_page::help_button_Action);
    connect(Timer1_, &QTimer::timeout, this, &blank_page::Timer1_Action);
    connect(script_button_, &QPushButton::clicked, this, &blank_page::script_button_Action);
    connect(action_button_, &QPushButton::clicked, this, &blank_page::action_button_Action);
    new pdf_tools::FileDrops(action_button_, {[this](const QStringList& f) { action_button_DragEnter(f); },
                                              [this] { action_button_DragExit(); },
                                              [this](const QStringList& f) { action_button_DropObject(f); },
                                              [this] { return running(); }});
    // mblanks has no handler because it combines with either way of adding pages. With 10 input
    // pages and a multiple of 4, the remainder is 2, so the plan adds 4 - 2 = 2 pages at the end.
    connect(fblanks_, &QLineEdit::textChanged, this, &blank_page::fblanks_TextChange);
    connect(lblanks_, &QLineEdit::textChanged, this, &blank_page::lblanks_TextChange);
    connect(ablanks_, &QLineEdit::textChanged, this, &blank_page::ablanks_TextChange);
    connect(vblanks_, &QLineEdit::textChanged, this, &blank_page::vblanks_TextChange);
    connect(vpage_, &QLineEdit::textChanged, this, &blank_page::vpage_TextChange);
    // The timeout is delivered from an event loop, not from this call, so the rest of the
    // constructor can still load the script values before the step runs.
    Timer1_->start();
}

// ---- Opening and closing ------------------------------------------------------------

void blank_page::Event_Open() {
    Canvas1_->setPixmap(app::KelvorySmall());
    progress_->setVisible(false);
    if (pdf_tools::replaying()) load_script();
}

void blank_page::Event_Close() { leave(); }

void blank_page::help_button_Action() { help::show_help(QStringLiteral("blank_page")); }

// ---- The tool script line ----------------------------------------------------------

scripts::KeyTable blank_page::script_keys() {
    using scripts::text_key;
    // The order matters if the values are set one after another: a positive vblanks puts 1 into
    // vpage, and an ablanks that is not positive empties pg_after. Each dependent field therefore
    // follows the one that resets it.
    return {text_key(QStringLiteral("fblanks"), QStringLiteral("Blank pages at the beginning"), fblanks_),
            text_key(QStringLiteral("lblanks"), QStringLiteral("Blank pages at the end"), lblanks_),
            text_key(QStringLiteral("ablanks"), QStringLiteral("Blank pages after pages"), ablanks_),
            text_key(QStringLiteral("pg_after"), QStringLiteral("The pages after which blanks are added"), pg_after_),
            text_key(QStringLiteral("vblanks"), QStringLiteral("Blank pages after every"), vblanks_),
            text_key(QStringLiteral("vpage"), QStringLiteral("The pages between blanks"), vpage_),
            text_key(QStringLiteral("mblanks"), QStringLiteral("The multiple of pages"), mblanks_)};
}

void blank_page::load_script() { scripts::apply_line(scripts::read_line(), script_keys()); }

void blank_page::write_script() {
    scripts::write_step(QStringLiteral("blank_page"), script_keys(), scripts::LastBar::No);
}

void blank_page::Timer1_Action() {
    // The timer is started at every opening, but only a replay goes on to run the step by itself.
    if (pdf_tools::replaying()) script_button_Action();
}

void blank_page::script_button_Action() { script_step(action_button_, [this] { do_action(); }); }

// ---- Files ------------------------------------------------------------------------

bool blank_page::settings_accepted() {
    // A refusal by this first check adds no message here, whereas refused settings are reported
    // below.
    if (!scripts::may_record(script_keys())) return false;
    const QString refused = bl::settings_refusal(settings());
    if (refused.isEmpty()) return true;
    dialogs::seam().message(refused);
    return false;
}

void blank_page::action_button_Action() {
    if (running()) return;
    // With this flag set, the job runs on whatever Module1::files already holds and no file dialog
    // opens; do_action still checks the settings.
    if (Module1::wait) {
        do_action();
        return;
    }
    // Checked before the dialog, so nobody picks files for settings that cannot run. A refusal or
    // a cancelled dialog leaves Module1::files as it was.
    if (!settings_accepted()) return;
    const QStringList chosen = dialogs::seam().open_files(
        QStringLiteral("Select PDF files to insert blank pages"), app::FileTypes1::Pdf().qt_filter(),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    if (chosen.isEmpty()) return;
    Module1::files = chosen;
    do_action();
}

void blank_page::action_button_DropObject(const QStringList& files) {
    // The colour is reset before any early return, because a drop ends the drag without a leave
    // event that would do it.
    pdf_tools::set_caption_colour(action_button_, pdf_tools::kCaptionRest);
    if (files.isEmpty() || running()) return;
    if (!settings_accepted()) return;
    Module1::files = files;
    do_action();
}

void blank_page::action_button_DragExit() {
    pdf_tools::set_caption_colour(action_button_, pdf_tools::kCaptionRest);
}

bool blank_page::action_button_DragEnter(const QStringList& files) {
    pdf_tools::show_drag(action_button_, files);
    // The lambda that forwards the drag ignores this result, so changing it does not change which
    // drops are taken.
    return false;
}

// ---- Field interlocks -----------------------------------------------------------------

void blank_page::fblanks_TextChange() {
    // Clearing vblanks fires its own handler, which returns at once on a value of 0, so the two
    // fields cannot keep clearing each other.
    if (value(fblanks_) > 0) vblanks_->clear();
}

void blank_page::lblanks_TextChange() {
    if (value(lblanks_) > 0) vblanks_->clear();
}

void blank_page::ablanks_TextChange() {
    // The page list means nothing without a count, so it goes when the count does. Deleting the
    // digit to type another one therefore empties the list as well.
    if (value(ablanks_) > 0) vblanks_->clear();
    else pg_after_->clear();
}

void blank_page::vblanks_TextChange() {
    const double v = value(vblanks_);
    // Emptying the field or typing 0 stops here and leaves the other fields alone, vpage included.
    if (!(v > 0)) return;
    vlabel1_->setText(v > 1 ? QStringLiteral("pages after every") : QStringLiteral("page after every"));
    fblanks_->clear();
    lblanks_->clear();
    ablanks_->clear();
    // Cleared explicitly because clearing an ablanks that is already empty sends no change signal,
    // and its handler would not empty the list.
    pg_after_->clear();
    // Every change to a positive count resets the interval: typing 12 sets it to 1 at the first
    // digit and again at the second. The interval has to be entered after the count.
    vpage_->setText(QStringLiteral("1"));
}

void blank_page::vpage_TextChange() {
    // Only exactly 1 takes the singular; an empty field reads as 0 and shows the plural.
    vlabel2_->setText(value(vpage_) == 1 ? QStringLiteral("page") : QStringLiteral("pages"));
}

// ---- The job ----------------------------------------------------------------------

bl::BlankSettings blank_page::settings() const {
    // The texts are passed on as typed; the engine does the parsing and quotes the interval's text
    // in its refusal.
    bl::BlankSettings s;
    s.fblanks = fblanks_->text();
    s.lblanks = lblanks_->text();
    s.ablanks = ablanks_->text();
    s.pg_after = pg_after_->text();
    s.vblanks = vblanks_->text();
    s.vpage = vpage_->text();
    s.mblanks = mblanks_->text();
    return s;
}

void blank_page::do_action() {
    // Checked again here because the wait path and the script step arrive without having passed
    // settings_accepted in a handler.
    if (running() || !settings_accepted()) return;
    // The engine is created on first need and kept in Module1, so later runs reuse it while it is
    // set.
    if (!Module1::pdfo) Module1::pdfo = std::make_shared<pdf::PdfEngine>();
    {
        // The job object lives exactly as long as this block, on the early returns too, and is
        // gone before end_of_job is called.
        Job job(*this, {action_button_});
        // Read once before the loop, so every file in the run gets the same settings even if a
        // field changes meanwhile.
        const bl::BlankSettings s = settings();
        for (qsizetype i = 0; i < Module1::files.size(); ++i) {
            pdf_in = Module1::files[i];
            pdf_file_->clear();
            // An empty entry ends the job.
            if (pdf_in.isEmpty()) return;
            const pdf_tools::JobOutcome out = bl::add_blank_pages(
                *Module1::pdfo, pdf_in, s, Module1::files, pdf_tools::window_hooks(action_button_, progress_));
            // A file that cannot take the settings stops the job; the
            // outputs written before it stay.
            for (const QString& m : out.messages) dialogs::seam().message(m);
            // This return also skips end_of_job, so a run that stopped on a file does not pass on
            // write_script.
            if (!out.ok) return;
            pdf_out = out.output();
            // Reached for the last file only if all the earlier ones succeeded, so the list's size
            // is the number of files written.
            if (i == Module1::files.size() - 1 && !pdf_tools::replaying()) {
                dialogs::seam().message(Module1::files.size() == 1
                                            ? files::FileName(pdf_out) + QStringLiteral(" file created with blank pages.")
                                            : QString::number(Module1::files.size()) +
                                                  QStringLiteral(" files created with blank pages."));
            }
            if (pdf_tools::interactive()) {
                action_button_->setText(kCaption);
                action_button_->repaint();
                pdf_tools::rest_progress(progress_);
            } else {
                // Outside interactive use, the entry now names the output, so whatever reads the
                // list next carries on from the copy with blank pages instead of the input.
                Module1::files[i] = pdf_out;
            }
            Module1::pdfo->CloseImportFile();
        }
    }
    if (pdf_tools::interactive()) pdf_file_->clear();
    end_of_job(pdf_out, [this] { write_script(); });
}
