#include "pdf_tools/page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>

#include "controls/type_size.h"
#include "help/help_window.h"
#include "pdf_tools/tool_window.h"
#include "platform/files/file_names.h"
#include "platform/pdf/pdf_engine.h"
#include "scripts/script_line.h"
#include "services/app_object.h"
#include "services/file_types.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/open_document.h"

namespace pg = pdf_tools::pages;
using pdf_tools::make_button;
using pdf_tools::make_check;
using pdf_tools::make_field;
using pdf_tools::make_label;

namespace {

// The operations of the radio buttons: the selecting code ("" for the split
// and the separation), and the failure and success texts of the job driver.
struct Operation {
    const char* code;
    const char* failure;
    const char* success;
};
const Operation kOperations[9] = {
    {"s", "Unable to select pages in ", " created with selected pages."},
    {"e", "Unable to extract Even pages in ", " created with even pages."},
    {"o", "Unable to extract Odd pages in ", " created with odd pages."},
    {"r", "Unable to reverse pages in ", " created with pages in reverse order."},
    {"i", "Unable to interleave pages in ", " created with interleaved pages."},
    {"d", "Unable to delete pages in ", " created with pages deleted."},
    {"", "Unable to split pages in ", ""},
    {"c", "Unable to re-order pages in calendar format in ", " created with re-ordered pages."},
    {"", "Unable to  separate B&W and Color pages in ", ""},
};

const QString kHint = QStringLiteral("e.g. 1,5-7,10");

}  // namespace

// ---- Creation -------------------------------------------------------------------

page::page(QWidget* parent) : ToolDialog(QStringLiteral("page"), QStringLiteral("Document Pages"), parent) {
    create_controls();
    Event_Open();
}

page::~page() = default;

QRadioButton* page::even_odd(int index) const {
    return index >= 0 && index < 9 ? even_odd_[static_cast<size_t>(index)] : nullptr;
}

QString page::split_hint() {
    return QStringLiteral(
        "30 (Split into 30 page files) or 1-20,35-60,70-80 to split into three files, S2 to split as odd and "
        "even, Sn to split into n sections, PL for Portrait and Landscale");
}

void page::create_controls() {
    // Every control stands at its place in the window's content area; those
    // on the tab page are made after the tab panel, so they stand over it.
    TabPanel1_ = pdf_tools::make_tab_panel(this, QStringLiteral("DOCUMENT PAGES"), QRect(50, 29, 800, 525));
    action_button_ = make_button(this, "action_button", QStringLiteral("Extract PDF"), QRect(252, 372, 396, 78));
    action_button_->setFocusPolicy(Qt::NoFocus);
    progress_ = pdf_tools::make_progress(action_button_, QRect(263, 425, 374, 20));
    pdf_file_ = pdf_tools::make_name_field(this, QRect(349, 340, 299, 22));
    Label1_ = make_label(this, "Label1", QStringLiteral("PDF Filename"), QRect(236, 340, 100, 20));
    Label1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label11_ = make_label(this, "Label11",
                          QStringLiteral("Drop pdf files into the above button or Click the button to select pdf files"),
                          QRect(252, 452, 396, 20));
    Label11_->setAlignment(Qt::AlignCenter);
    controls::fit_type_size(Label11_, 11);
    ex_pages_ = make_field(new QLineEdit(this), "ex_pages", QRect(252, 242, 396, 22));
    Label13_ = make_label(this, "Label13", kHint, QRect(70, 268, 760, 20));
    Label13_->setAlignment(Qt::AlignCenter);
    set_hint(kHint);

    struct Radio {
        int index;
        const char* caption;
        QRect at;
    };
    auto radio = [this](const Radio& r) {
        auto* b = make_field(new QRadioButton(QString::fromUtf8(r.caption), this), "even_odd", r.at);
        b->setProperty("index", r.index);
        even_odd_[static_cast<size_t>(r.index)] = b;
    };
    for (const Radio& r : {Radio{1, "Even Pages", {271, 160, 92, 20}}, Radio{2, "Odd Pages", {386, 160, 91, 20}},
                           Radio{0, "Select Pages", {271, 195, 100, 20}},
                           Radio{3, "Reverse Pages", {603, 160, 117, 20}}})
        radio(r);
    Canvas1_ = pdf_tools::make_logo(this, QRect(785, 60, 50, 50));
    for (const Radio& r :
         {Radio{4, "Interleave", {498, 160, 85, 20}}, Radio{5, "Delete Pages", {386, 195, 100, 20}},
          Radio{6, "Split into N Files", {498, 195, 128, 20}}, Radio{7, "Calendar Order", {641, 484, 119, 20}}})
        radio(r);
    last_page_ = make_check(this, "last_page", QStringLiteral("Last Page"), QRect(289, 519, 85, 20));
    last_page_->setVisible(false);
    back_ = make_check(this, "back", QStringLiteral("Include Back"), QRect(144, 519, 106, 20));
    back_->setVisible(false);
    inter_pages_ = make_field(new QLineEdit(QStringLiteral("2"), this), "inter_pages", QRect(577, 214, 39, 22));
    inter_pages_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sec_label_ = make_label(this, "sec_label", QStringLiteral("Sections"), QRect(513, 214, 59, 20));
    sec_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The caption's doubled "&" shows one "&".
    radio({8, "Separate B&&W and Color Pages", {406, 519, 225, 20}});
    help_button_ = make_button(this, "help_button", QStringLiteral("HELP"), QRect(785, 19, 50, 20));
    script_button_ = make_button(this, "script_button", QStringLiteral("SCRIPT"), QRect(50, 10, 80, 20));
    script_button_->setVisible(false);
    Timer1_ = pdf_tools::make_start_timer(this);

    // One exclusive group: selecting one clears the others.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* b : even_odd_) group->addButton(b, b->property("index").toInt());

    // The handlers, attached after the design values are set. A radio button
    // or check box runs its handler on every change, by a click or in code.
    connect(action_button_, &QPushButton::clicked, this, &page::action_button_Action);
    new pdf_tools::FileDrops(action_button_, {[this](const QStringList& f) { action_button_DragEnter(f); },
                                              [this] { action_button_DragExit(); },
                                              [this](const QStringList& f) { action_button_DropObject(f); },
                                              [this] { return running(); }});
    ex_pages_->installEventFilter(this);
    for (QRadioButton* b : even_odd_) {
        const int index = b->property("index").toInt();
        connect(b, &QRadioButton::toggled, this, [this, index](bool on) {
            if (on) even_odd_Action(index);
        });
    }
    connect(last_page_, &QCheckBox::toggled, this, &page::last_page_Action);
    connect(back_, &QCheckBox::toggled, this, &page::back_Action);
    connect(help_button_, &QPushButton::clicked, this, &page::help_button_Action);
    connect(script_button_, &QPushButton::clicked, this, &page::script_button_Action);
    connect(Timer1_, &QTimer::timeout, this, &page::Timer1_Action);
    Timer1_->start();
}

void page::set_hint(const QString& hint) {
    Label13_->setText(hint);
    controls::fit_type_size(Label13_, 10);
}

bool page::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ex_pages_) {
        if (event->type() == QEvent::FocusIn) {
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, this, [this] { ex_pages_GotFocus(); });
        } else if (event->type() == QEvent::KeyRelease) {
            const QString key = static_cast<QKeyEvent*>(event)->text();
            if (!key.isEmpty()) ex_pages_KeyUp(key);
        }
    }
    return ToolDialog::eventFilter(watched, event);
}

// ---- Opening and closing ------------------------------------------------------------

void page::Event_Open() {
    Canvas1_->setPixmap(app::KelvorySmall());
    even_odd_[0]->setChecked(true);
    progress_->setVisible(false);
    ex_pages_->clear();
    ex_pages_->setVisible(true);
    set_hint(kHint);
    Label13_->setVisible(true);
    if (pdf_tools::replaying()) load_script();
}

void page::Event_Close() { leave(); }

void page::help_button_Action() { help::show_help(QStringLiteral("page")); }

// ---- The tool script line ----------------------------------------------------------

scripts::KeyTable page::script_keys() {
    scripts::Key operation{
        QStringLiteral("even_odd"), QStringLiteral("The operation"),
        [this] {
            QStringList parts;
            for (QRadioButton* b : even_odd_) parts << Module1::one_zero(b->isChecked());
            return parts.join(u',');
        },
        [this](const QString& value) {
            // One part per button from index 0; the buttons form one group,
            // so the last one set on stays selected, and a button set off
            // while it is the selected one stays so. Parts past the ninth
            // name no button.
            const QStringList parts = value.split(u',');
            for (qsizetype j = 0; j < parts.size() && j < qsizetype(even_odd_.size()); ++j) {
                QRadioButton* b = even_odd_[static_cast<size_t>(j)];
                b->setChecked(Module1::true_false(parts[j]));
                b->update();
            }
        }};
    operation.decode = false;
    return {operation,
            scripts::text_key(QStringLiteral("ex_pages"), QStringLiteral("The page list"), ex_pages_),
            scripts::check_key(QStringLiteral("back"), QStringLiteral("Include Back"), back_),
            scripts::check_key(QStringLiteral("last_page"), QStringLiteral("Last Page"), last_page_),
            scripts::text_key(QStringLiteral("inter_pages"), QStringLiteral("Sections"), inter_pages_)};
}

void page::load_script() { scripts::apply_line(scripts::read_line(), script_keys()); }

void page::write_script() { scripts::write_step(QStringLiteral("page"), script_keys(), scripts::LastBar::Yes); }

void page::Timer1_Action() {
    if (pdf_tools::replaying()) script_button_Action();
}

void page::script_button_Action() { script_step(action_button_, [this] { do_action(); }); }

// ---- Files ------------------------------------------------------------------------

void page::action_button_Action() {
    if (running()) return;
    if (Module1::wait) {
        do_action();
        return;
    }
    const QStringList chosen = dialogs::seam().open_files(
        QStringLiteral("Select PDF files to insert blank pages"), app::FileTypes1::Pdf().qt_filter(),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    if (chosen.isEmpty()) return;
    Module1::files = chosen;
    do_action();
}

bool page::action_button_DragEnter(const QStringList& files) {
    pdf_tools::show_drag(action_button_, files);
    return false;
}

void page::action_button_DragExit() { pdf_tools::set_caption_colour(action_button_, pdf_tools::kCaptionRest); }

void page::action_button_DropObject(const QStringList& files) {
    pdf_tools::set_caption_colour(action_button_, pdf_tools::kCaptionRest);
    if (files.isEmpty() || running()) return;
    Module1::files.clear();
    for (const QString& f : files) {
        Module1::files << f;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    do_action();
}

// ---- Options ------------------------------------------------------------------------

void page::ex_pages_GotFocus() { ex_pages_->selectAll(); }

void page::ex_pages_KeyUp(const QString& key) {
    if (key.compare(QLatin1String("O"), Qt::CaseInsensitive) == 0 ||
        key.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0)
        ex_pages_->setText(QStringLiteral("O,E"));
    else if (key.compare(QLatin1String("P"), Qt::CaseInsensitive) == 0 ||
             key.compare(QLatin1String("L"), Qt::CaseInsensitive) == 0)
        ex_pages_->setText(QStringLiteral("PL"));
}

void page::even_odd_Action(int index) {
    back_->setVisible(false);
    last_page_->setVisible(false);
    sec_label_->setVisible(false);
    inter_pages_->setVisible(false);
    last_page_->setChecked(false);
    ex_index = index;
    auto page_field = [this](const QString& hint) {
        ex_pages_->setVisible(true);
        ex_pages_->clear();
        Label13_->setVisible(true);
        set_hint(hint);
    };
    auto no_page_field = [this] {
        ex_pages_->setVisible(false);
        ex_pages_->clear();
        Label13_->setVisible(false);
        set_hint(QString());
    };
    switch (index) {
    case 0:
    case 5:
        page_field(kHint);
        back_->setVisible(true);
        back_->setChecked(false);
        ex_pages_->setFocus();
        break;
    case 6:
        page_field(split_hint());
        ex_pages_->setFocus();
        break;
    case 4:
    case 7:
        no_page_field();
        sec_label_->setVisible(true);
        inter_pages_->setVisible(true);
        inter_pages_->setText(index == 4 ? QStringLiteral("2") : QStringLiteral("1"));
        if (index == 4) {
            last_page_->setChecked(false);
            last_page_->setVisible(true);
        }
        inter_pages_->setFocus();
        break;
    case 1:
    case 2:
    case 3:
        no_page_field();
        inter_pages_->setText(QStringLiteral("1"));
        break;
    case 8:
        no_page_field();
        back_->setChecked(true);
        back_->setVisible(true);
        break;
    default:
        break;
    }
}

void page::last_page_Action() {
    if (last_page_->isChecked()) {
        inter_pages_->setEnabled(false);
    } else {
        inter_pages_->setEnabled(true);
        inter_pages_->setFocus();
    }
}

void page::back_Action() {
    if (back_->isChecked()) last_page_->setChecked(false);
}

// ---- The operations -------------------------------------------------------------------

QStringList page::spare() const { return Module1::files; }

bool page::run_operation(
    const std::function<pdf_tools::JobOutcome(pdf::PdfEngine&, const pdf_tools::JobHooks&)>& op) {
    if (pdf_in.isEmpty()) return false;
    if (!Module1::pdfo) Module1::pdfo = std::make_shared<pdf::PdfEngine>();
    pdf_file_->setText(files::FileName(pdf_in));
    pdf_file_->repaint();
    const pdf_tools::JobOutcome out = op(*Module1::pdfo, pdf_tools::window_hooks(action_button_, progress_));
    for (const QString& m : out.messages) dialogs::seam().message(m);
    return out.ok;
}

bool page::get_select_pages(const QString& code) {
    pg::SelectOptions o;
    o.ex_pages = ex_pages_->text();
    o.back = back_->isChecked();
    o.last_page = last_page_->isChecked();
    o.inter_pages = inter_pages_->text();
    QString written;
    const bool ok = run_operation([&](pdf::PdfEngine& e, const pdf_tools::JobHooks& h) {
        pdf_tools::JobOutcome out = pg::select_pages(e, pdf_in, code, o, spare(), h);
        written = out.output();
        return out;
    });
    if (!ok) return false;
    // The output takes the input's place in the list.
    pdf_out = written;
    if (cfn >= 0 && cfn < Module1::files.size()) Module1::files[cfn] = pdf_out;
    return true;
}

bool page::get_split_pages() {
    const QString spec = ex_pages_->text();
    return run_operation([&](pdf::PdfEngine& e, const pdf_tools::JobHooks& h) {
        return pg::split_pages(e, pdf_in, spec, spare(), h);
    });
}

bool page::bw_color() {
    const bool with_back = back_->isChecked();
    return run_operation([&](pdf::PdfEngine& e, const pdf_tools::JobHooks& h) {
        return pg::separate(e, pdf_in, with_back, spare(), h);
    });
}

// ---- The job ----------------------------------------------------------------------

void page::do_action() {
    if (running() || !scripts::may_record(script_keys())) return;
    QString viewed;  // the last output of a selecting operation in this run
    {
        Job job(*this, {action_button_});
        for (qsizetype i = 0; i < Module1::files.size(); ++i) {
            cfn = i;
            pdf_in = Module1::files[i];
            pdf_file_->clear();
            pdf_out.clear();
            // An empty entry ends the run.
            if (pdf_in.isEmpty()) return;
            const qint64 op = ex_index;
            bool ok = false;
            if (op < 0 || op > 8) ok = true;
            else if (op == 6) ok = get_split_pages();
            else if (op == 8) ok = bw_color();
            else ok = get_select_pages(QString::fromLatin1(kOperations[op].code));
            const QString name = files::FileName(pdf_in);
            if (!ok) {
                dialogs::seam().message(QString::fromUtf8(kOperations[op].failure) + name);
                continue;
            }
            if (!pdf_tools::replaying() && op >= 0 && op <= 8) {
                QString text;
                if (op == 6)
                    text = name + QStringLiteral(" split and saved as separated PDFs in a folder named 'Pages from ") +
                           files::NameWithoutExtension(pdf_in) + u'\'';
                else if (op == 8)
                    text = Module1::files.size() == 1
                               ? files::FileName(Module1::files.front()) +
                                     QStringLiteral(" separated into B&W and Color pages.")
                               : QString::number(Module1::files.size()) +
                                     QStringLiteral(" PDFs separated into B&W and Color pages.");
                else
                    text = name + QString::fromUtf8(kOperations[op].success);
                dialogs::seam().message(text);
            }
            if (pdf_tools::interactive()) {
                action_button_->setText(QStringLiteral("Extract PDF"));
                action_button_->repaint();
                pdf_tools::rest_progress(progress_);
            } else if (!pdf_out.isEmpty()) {
                // The next step of a script works on this step's output; a
                // split or a separation leaves its input in the list.
                Module1::files[i] = pdf_out;
            }
            if (!pdf_out.isEmpty()) viewed = pdf_out;
            if (Module1::pdfo) Module1::pdfo->CloseImportFile();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    if (pdf_tools::interactive()) {
        pdf_file_->clear();
        // A failed last file leaves no working caption behind.
        action_button_->setText(QStringLiteral("Extract PDF"));
        pdf_tools::rest_progress(progress_);
    }
    end_of_job(viewed, [this] { write_script(); });
}
