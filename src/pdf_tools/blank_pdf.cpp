/*
 * Runs the window that writes a new PDF of blank pages. The constructor builds the controls, then
 * Event_Open() fills the size fields in the preferred unit and, in a replay, overwrites them from
 * the script line. A size reaches the fields by typing, from the script or from page 1 of a
 * dropped PDF, which analyze() reads. do_action() checks the fields before it asks for a file,
 * writes with the engine shared through Module1::pdfo and only then reports. The timer and the
 * script button lead to the same do_action() as the action button.
 */
#include "pdf_tools/blank_pdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>

#include "controls/measure.h"
#include "help/help_window.h"
#include "platform/files/file_names.h"
#include "platform/pdf/pdf_engine.h"
#include "scripts/script_line.h"
#include "services/app_object.h"
#include "services/file_types.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/open_document.h"
#include "shared/units.h"

namespace bl = pdf_tools::blanks;
using pdf_tools::make_field;
using pdf_tools::make_label;

namespace {

// Used both when the button is made and when do_action() resets it, so the button returns to the
// caption it started with.
const QString kCaption = QStringLiteral("Create BLANK PDF");

// Handles pending events such as repaints in the middle of a method. Clicks and keys stay queued,
// so the operator can't start something else before that method returns.
void yield() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

// ---- Creation -------------------------------------------------------------------

blank_pdf::blank_pdf(QWidget* parent) : ToolDialog(QStringLiteral("blank_pdf"), QStringLiteral("BLANK PDF"), parent) {
    // The controls must exist first: Event_Open() writes to the logo, the unit labels and both
    // size fields, whose pointers are null until then.
    create_controls();
    Event_Open();
}

blank_pdf::~blank_pdf() = default;

void blank_pdf::create_controls() {
    // Every control stands at its place in the window's content area; those
    // on the tab page are made after the tab panel, so they stand over it.
    help_button_ = pdf_tools::make_button(this, "help_button", QStringLiteral("HELP"), QRect(785, 20, 50, 19));
    Timer1_ = pdf_tools::make_start_timer(this);
    script_button_ = pdf_tools::make_button(this, "script_button", QStringLiteral("OK"), QRect(50, 7, 80, 20));
    script_button_->setVisible(false);
    TabPanel1_ = pdf_tools::make_tab_panel(this, QStringLiteral("BLANK PDF"), QRect(46, 20, 800, 525));
    // The HELP button, made before the panel, stands over it, where it can be clicked.
    help_button_->raise();
    pdf_file_ = pdf_tools::make_name_field(this, QRect(345, 331, 299, 22));
    Label1_ = make_label(this, "Label1", QStringLiteral("PDF Filename"), QRect(234, 332, 100, 20));
    Label1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Canvas1_ = pdf_tools::make_logo(this, QRect(781, 51, 50, 50));
    auto right_label = [this](const char* name, const QString& caption, const QRect& at) {
        QLabel* l = make_label(this, name, caption, at);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    Label13_ = right_label("Label13", QStringLiteral("Width"), QRect(303, 227, 45, 20));
    page_width_ = make_field(new measure(this), "page_width", QRect(355, 227, 65, 22));
    // Stands only until Event_Open(), which puts 320mm, converted to the preferred unit, in its
    // place. The height goes the same way.
    page_width_->setText(QStringLiteral("320"));
    page_width_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label14_ = right_label("Label14", QStringLiteral("Height"), QRect(454, 227, 51, 20));
    page_height_ = make_field(new measure(this), "page_height", QRect(513, 227, 65, 22));
    page_height_->setText(QStringLiteral("475"));
    page_height_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label15_ = right_label("Label15", QStringLiteral("Pages"), QRect(303, 262, 45, 20));
    page_nos_ = make_field(new QLineEdit(QStringLiteral("1"), this), "page_nos", QRect(355, 262, 50, 22));
    page_nos_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label16_ = make_label(this, "Label16", QStringLiteral("mm"), QRect(424, 227, 32, 20));
    Label17_ = make_label(this, "Label17", QStringLiteral("mm"), QRect(582, 227, 32, 20));
    action_button_ = pdf_tools::make_button(this, "action_button", kCaption, QRect(248, 363, 396, 78));
    // The button takes no focus by click or Tab, so the keyboard stays with the field being
    // edited.
    action_button_->setFocusPolicy(Qt::NoFocus);
    // No part of the tool shows the bar.
    progress_ = pdf_tools::make_progress(action_button_, QRect(259, 416, 374, 20));
    action_button1_ = pdf_tools::make_button(this, "action_button1", QStringLiteral("Size of PDF"),
                                             QRect(248, 126, 396, 78));
    action_button1_->setFocusPolicy(Qt::NoFocus);

    // The handlers, attached after the design values are set.
    connect(help_button_, &QPushButton::clicked, this, &blank_pdf::help_button_Action);
    connect(Timer1_, &QTimer::timeout, this, &blank_pdf::Timer1_Action);
    connect(script_button_, &QPushButton::clicked, this, &blank_pdf::script_button_Action);
    connect(action_button_, &QPushButton::clicked, this, &blank_pdf::action_button_Action);
    // Started last, when the timeout already has its handler.
    Timer1_->start();
}

// ---- Opening and closing ------------------------------------------------------------

void blank_pdf::do_variant() { Canvas1_->setPixmap(app::KelvorySmall()); }

// Sets the defaults first and loads the script last, so that recorded values replace the defaults
// and not the other way round.
void blank_pdf::Event_Open() {
    do_variant();
    // "Size of PDF" takes drops of PDF files.
    new pdf_tools::FileDrops(action_button1_, {[this](const QStringList& f) { action_button1_DragEnter(f); },
                                               [this] { action_button1_DragExit(); },
                                               [this](const QStringList& f) { action_button1_DropObject(f); },
                                               [this] { return running(); }});
    // do_action() hands this same unit to the size check, so the labels name the unit in which the
    // typed numbers are read.
    Label16_->setText(Module1::pref_unit);
    Label17_->setText(Module1::pref_unit);
    page_width_->setText(Module1::convert_units(QStringLiteral("320mm")));
    page_height_->setText(Module1::convert_units(QStringLiteral("475mm")));
    if (pdf_tools::replaying()) load_script();
}

// The help window, shown modally over this one, is closed before it can be.
void blank_pdf::Event_Close() { leave(false); }

void blank_pdf::help_button_Action() { help::show_help(QStringLiteral("blank_pdf")); }

void blank_pdf::action_button_Action() { do_action(); }

// The timer runs in every mode, but outside a replay its timeout does nothing.
void blank_pdf::Timer1_Action() {
    if (pdf_tools::replaying()) script_button_Action();
}

void blank_pdf::script_button_Action() { script_step(action_button_, [this] { do_action(); }, false); }

// ---- The job ----------------------------------------------------------------------

void blank_pdf::do_action() {
    // Both checks come before anything is changed, so a refused start leaves pdf_out and
    // Module1::files as they were.
    if (running() || !scripts::may_record(script_keys())) return;
    // Sizes and counts no PDF can have are refused before the dialog.
    bl::BlankPdf b;
    // An empty return means the three texts were accepted. The writer below works from b and
    // doesn't read the fields again.
    const QString refused =
        bl::blank_pdf_size(page_width_->text(), page_height_->text(), page_nos_->text(), Module1::pref_unit, b);
    if (!refused.isEmpty()) {
        dialogs::seam().message(refused);
        return;
    }
    // Cleared before the dialog, so after a cancel both this list and pdf_out are empty.
    Module1::files.clear();
    pdf_out = dialogs::seam().save_file(
        QStringLiteral("Save BLANK PDF"),
        QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)).filePath(QStringLiteral("Untitled.pdf")),
        app::FileTypes1::Pdf().qt_filter());
    if (pdf_out.isEmpty()) return;
    // The engine is made on first need, here or in analyze(), and then kept for later use through
    // Module1.
    if (!Module1::pdfo) Module1::pdfo = std::make_shared<pdf::PdfEngine>();
    pdf_tools::JobOutcome out;
    {
        // The inner block ends the Job before the first message is shown; the outcome is declared
        // outside it because it is needed afterwards.
        Job job(*this, {action_button_});
        out = bl::write_blank_pdf(*Module1::pdfo, pdf_out, b, pdf_tools::window_hooks(action_button_, progress_));
    }
    // The messages are shown for a failed run too. A failure then returns with Module1::files
    // still empty and without end_of_job().
    for (const QString& m : out.messages) dialogs::seam().message(m);
    if (!out.ok) return;
    dialogs::seam().message(QStringLiteral("PDF ") + files::FileName(pdf_out) + QStringLiteral(" file created."));
    if (pdf_tools::interactive()) {
        action_button_->setText(kCaption);
        action_button_->repaint();
        pdf_file_->clear();
    } else {
        Module1::files << pdf_out;
    }
    end_of_job(pdf_out, [this] { write_script(); });
}

// ---- The tool script line -------------------------------------------------------------

scripts::KeyTable blank_pdf::script_keys() {
    using scripts::text_key;
    // One table serves the check before a run, the writing and the reading of the line, so all
    // three agree on the keys.
    return {text_key(QStringLiteral("page_width"), QStringLiteral("Width"), page_width_),
            text_key(QStringLiteral("page_height"), QStringLiteral("Height"), page_height_),
            text_key(QStringLiteral("page_nos"), QStringLiteral("Pages"), page_nos_)};
}

void blank_pdf::write_script() {
    scripts::write_step(QStringLiteral("blank_pdf"), script_keys(), scripts::LastBar::No);
}

void blank_pdf::load_script() {
    scripts::ApplyOptions o;
    // Pending events are handled after each applied key, with operator input held back.
    o.after_each = yield;
    scripts::apply_line(scripts::read_line(), script_keys(), o);
}

// ---- The page size of a dropped PDF -------------------------------------------------------

bool blank_pdf::action_button1_DragEnter(const QStringList& files) {
    pdf_tools::show_drag(action_button1_, files);
    return false;
}

void blank_pdf::action_button1_DragExit() {
    pdf_tools::set_caption_colour(action_button1_, pdf_tools::kCaptionRest);
}

// The caption colour goes back to rest before the check, so a drop that is turned away doesn't
// leave the button coloured.
void blank_pdf::action_button1_DropObject(const QStringList& files) {
    pdf_tools::set_caption_colour(action_button1_, pdf_tools::kCaptionRest);
    if (files.isEmpty() || running()) return;
    // With a.pdf and b.pdf dropped together, only a.pdf is read.
    pdf_in = files.first();
    pdf_file_->clear();
    pdf_file_->setText(files::FileName(pdf_in));
    analyze();
    pdf_tools::set_caption_colour(action_button1_, pdf_tools::kCaptionRest);
}

// Reads page 1 of pdf_in. When it can't be read, the messages are shown and the boxes and size
// fields keep their former contents.
bool blank_pdf::analyze() {
    if (!Module1::pdfo) Module1::pdfo = std::make_shared<pdf::PdfEngine>();
    pdf_tools::JobOutcome out;
    const std::optional<bl::FirstPage> first = bl::first_page(*Module1::pdfo, pdf_in, out);
    for (const QString& m : out.messages) dialogs::seam().message(m);
    if (!first) return false;
    // Each assignment replaces the whole vector, so entry 0 belongs to the latest pdf_in and
    // entries never pile up over several drops.
    mediabox = {first->media};
    cropbox = {first->crop};
    artbox = {first->art};
    trimbox = {first->trim};
    bleedbox = {first->bleed};
    // A page without a box to measure leaves the fields as they are.
    if (first->size) {
        // These are the fields do_action() reads, so the dropped page's size becomes the size of
        // the next blank PDF.
        page_width_->setText(Module1::fixed_text(Module1::pref_units(first->size->width), 2));
        page_height_->setText(Module1::fixed_text(Module1::pref_units(first->size->height), 2));
    }
    yield();
    return true;
}
