/*
 * Shows what one PDF contains, either as a text report or as a table of page boxes, in a window
 * that takes the file from a button or a drop. Both ways in set pdf_in and call analyze(), which
 * replaces analysis_ and analysed_name_ together, and only on success. The report and the table
 * are drawn from analysis_ alone, so changing the view never reads the PDF again. The two views
 * lie in the same rectangle, and the handlers switch which one is visible.
 */
#include "pdf_tools/pdf_info.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

#include "controls/caption_colour.h"
#include "controls/type_size.h"
#include "help/help_window.h"
#include "platform/pdf/pdf_engine.h"
#include "services/app_object.h"
#include "services/file_types.h"
#include "services/tool_table.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "widgets/drop_target.h"

namespace info = pdf_tools::info;

// The page box table's rows, shown by property_list: six text cells each.
class pdf_info::BoxTable : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The rows are exchanged between the two reset calls, which make the attached view drop its
    // old indexes and ask for the row count again. Changing rows_ outside such a pair would leave
    // the view working with rows that no longer exist.
    void set_rows(std::vector<QStringList> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // The table is flat: a valid parent is a cell, and cells have no children.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        // value() gives an empty string for a column the row lacks, so a short row shows blank
        // cells. The row number is not checked, so the index must come from this model's current
        // rows.
        return rows_[static_cast<size_t>(index.row())].value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char* const headings[] = {"Property", "Page", "Left", "Bottom", "Width", "Height"};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 5) return {};
        return QString::fromLatin1(headings[section]);
    }

private:
    std::vector<QStringList> rows_;
};

// ---- Creation -------------------------------------------------------------------

pdf_info::pdf_info(QWidget* parent)
    : ToolDialog(QStringLiteral("pdf_info"), QStringLiteral("PDF Information"), parent) {
    // The controls must exist before Event_Open(), which uses the logo, the action button and both
    // views.
    create_controls();
    Event_Open();
}

pdf_info::~pdf_info() = default;

void pdf_info::create_controls() {
    // Every control stands at its place in the window; those of the tab page
    // are made after the tab panel, so they stand over it.
    const auto button = [this](const char* name, const QString& caption, const QRect& at) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(at);
        // Qt makes push buttons in a dialog auto-default; without this, Enter typed in the page
        // field could press one of them.
        b->setAutoDefault(false);
        return b;
    };
    const auto label = [this](const char* name, const QString& caption, const QRect& at, Qt::Alignment align) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(at);
        l->setAlignment(align | Qt::AlignVCenter);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        return l;
    };
    help_button_ = button("help_button", QStringLiteral("HELP"), QRect(785, 19, 50, 20));
    TabPanel1_ = new QTabWidget(this);
    TabPanel1_->setObjectName(QStringLiteral("TabPanel1"));
    TabPanel1_->setGeometry(50, 29, 800, 525);
    TabPanel1_->addTab(new QWidget(TabPanel1_), QStringLiteral("PDF INFO"));
    TabPanel1_->setFocusPolicy(Qt::NoFocus);
    // The button was made before the tab panel and overlaps it: it reaches from y 19 to 39, the
    // panel starts at 29. Without the raise its lower half would be covered.
    help_button_->raise();

    PushButton16_ = button("PushButton16", QStringLiteral("Select"), QRect(568, 117, 80, 20));
    // Display only, its name as legible as in the other PDF tools.
    pdf_file_ = pdf_tools::make_name_field(this, QRect(349, 116, 203, 22));
    Label1_ = label("Label1", QStringLiteral("PDF Filename"), QRect(231, 116, 100, 20), Qt::AlignRight);
    Label11_ = label("Label11", QStringLiteral("Drop pdf files in the above box or Select pdf files"),
                     QRect(252, 237, 396, 20), Qt::AlignHCenter);
    controls::set_type_size(Label11_, 10);
    Label14_ = label("Label14", QStringLiteral("PDF Properties"), QRect(252, 341, 396, 20), Qt::AlignHCenter);
    controls::set_type_size(Label14_, 10);

    Canvas1_ = pdf_tools::make_logo(this, QRect(785, 60, 50, 50));

    content_ = new QTextEdit(this);
    content_->setObjectName(QStringLiteral("content"));
    content_->setGeometry(200, 373, 500, 165);
    content_->setReadOnly(true);
    content_->setAcceptRichText(false);
    content_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    content_->setFocusPolicy(Qt::NoFocus);
    content_->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));

    action_button_ = button("action_button", QStringLiteral("Analyze PDF"), QRect(252, 156, 396, 78));
    action_button_->setFocusPolicy(Qt::NoFocus);
    set_caption_colour(Qt::black);

    image_count_ = label("image_count", QString(), QRect(708, 482, 132, 20), Qt::AlignHCenter);
    image_count_->setAttribute(Qt::WA_TranslucentBackground);
    view_bbox_ = button("view_bbox", QStringLiteral("Bounding Box"), QRect(712, 416, 110, 20));
    view_page_ = button("view_page", QStringLiteral("View Page"), QRect(712, 373, 110, 20));

    boxes_ = new BoxTable(this);
    property_list_ = new QTableView(this);
    property_list_->setObjectName(QStringLiteral("property_list"));
    property_list_->setGeometry(200, 373, 500, 165);
    property_list_->setModel(boxes_);
    property_list_->setGridStyle(Qt::DotLine);
    property_list_->setShowGrid(true);
    property_list_->setSelectionMode(QAbstractItemView::SingleSelection);
    property_list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    property_list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control; the arrows move between the cells.
    property_list_->setTabKeyNavigation(false);
    property_list_->setSortingEnabled(false);
    property_list_->setDragEnabled(false);
    property_list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    property_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    property_list_->verticalHeader()->setVisible(false);
    property_list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    property_list_->verticalHeader()->setDefaultSectionSize(20);
    QHeaderView* head = property_list_->horizontalHeader();
    head->setSectionsClickable(false);
    head->setSectionsMovable(false);
    head->setSectionResizeMode(QHeaderView::Stretch);
    // The order matters. The call before this one sets the mode of every column, so the exception
    // for column 0 has to follow it, and the column exists only because the model, with six
    // columns even when empty, is already attached. Column 0 keeps its 100 pixels while the other
    // five share the remaining width, which is needed as there is no horizontal scroll bar.
    head->setSectionResizeMode(0, QHeaderView::Fixed);
    property_list_->setColumnWidth(0, 100);

    page_no_ = new QLineEdit(QStringLiteral("1"), this);
    page_no_->setObjectName(QStringLiteral("page_no"));
    page_no_->setGeometry(736, 448, 60, 22);
    page_no_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The handlers, attached after the design values are set.
    connect(help_button_, &QPushButton::clicked, this, &pdf_info::help_button_Action);
    connect(PushButton16_, &QPushButton::clicked, this, &pdf_info::PushButton16_Action);
    connect(view_bbox_, &QPushButton::clicked, this, &pdf_info::view_bbox_Action);
    connect(view_page_, &QPushButton::clicked, this, &pdf_info::view_page_Action);
}

// ---- Opening and closing ------------------------------------------------------------

void pdf_info::do_variant() { Canvas1_->setPixmap(app::KelvorySmall()); }

void pdf_info::Event_Open() {
    do_variant();
    // The action button takes dropped files; only PDFs count (its handlers).
    vdlayout::DropTarget::install(action_button_,
                                  {[this](const QStringList& f) { action_button_DragEnter(f); },
                                   [this] { action_button_DragExit(); },
                                   [this](const QStringList& f) { action_button_DropObject(f); }});
    content_->setVisible(true);
    property_list_->setVisible(false);
}

// The help is closed under the same key that help_button_Action() opens it with.
void pdf_info::Event_Close() {
    app::remove_open_window(QStringLiteral("pdf_info"));
    help::close_help(QStringLiteral("pdf_info"));
}

void pdf_info::help_button_Action() { help::show_help(QStringLiteral("pdf_info")); }

// ---- Taking a PDF ---------------------------------------------------------------------

void pdf_info::set_caption_colour(const QColor& c) {
    controls::set_caption_colour(action_button_, c);
}

QColor pdf_info::caption_colour() const { return controls::caption_colour(action_button_); }

void pdf_info::PushButton16_Action() {
    // pdf_in must not change during an analysis: analyze() lets events run meanwhile and reads the
    // path again afterwards for the name.
    if (running()) return;
    pdf_in = dialogs::seam().open_file(QStringLiteral("Select PDF"), app::qt_filter(app::FileTypes1::All()),
                                       QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    pdf_file_->clear();
    // With no file chosen the analysis is not started, so analysis_ and the report stay as they
    // are.
    if (pdf_in.isEmpty()) return;
    pdf_file_->setText(QFileInfo(pdf_in).fileName());
    analyze();
}

void pdf_info::action_button_DragEnter(const QStringList& files) {
    if (files.isEmpty()) return;
    // The colour tells during the drag whether the first file is a PDF: green if so, red if not.
    // Leaving or dropping turns it black again.
    set_caption_colour(app::FileTypes1::Pdf().matches(files.first()) ? QColor(0, 255, 0) : QColor(255, 0, 0));
}

void pdf_info::action_button_DragExit() { set_caption_colour(Qt::black); }

void pdf_info::action_button_DropObject(const QStringList& files) {
    // Done before the early returns below, so that a refused drop does not leave the caption green
    // or red.
    set_caption_colour(Qt::black);
    if (running()) return;
    // The button takes files of the PDF type; the first of them counts.
    QString file;
    for (const QString& f : files)
        if (app::FileTypes1::Pdf().matches(f)) {
            file = f;
            break;
        }
    // A drop without a PDF changes neither pdf_in nor the name nor the report.
    if (file.isEmpty()) return;
    content_->setVisible(true);
    content_->clear();
    // Painted at once, since the analysis that follows holds up the event loop and the old report
    // would otherwise stay in sight. If the analysis fails, display_pages() writes that report
    // again.
    content_->repaint();
    pdf_in = file;
    pdf_file_->setText(QFileInfo(pdf_in).fileName());
    analyze();
    set_caption_colour(Qt::black);
}

// ---- The analysis ---------------------------------------------------------------------

bool pdf_info::analyze() {
    // Returns false without a message when a job is running or no file is set; true means that
    // analysis_ now describes pdf_in.
    if (running() || pdf_in.isEmpty()) return false;
    // The engine is shared through Module1 and made by whoever needs it first.
    if (!Module1::pdfo) Module1::pdfo = std::make_shared<pdf::PdfEngine>();
    // Held in an optional so that the job can be ended by the reset below, before any message is
    // shown or view changed, and not only when the function returns.
    std::optional<Job> job(std::in_place, *this, QList<QWidget*>{content_, property_list_});
    pdf_tools::JobHooks hooks;
    // Other work runs now and then, not after every page of a long file.
    QElapsedTimer since;
    since.start();
    hooks.yield = [&since] {
        // At 5 ms a page, events run about every sixth page. User input is held back, not lost, so
        // no click can start something in the middle of the analysis. The timer restarts after the
        // events, so their own time does not count towards the next 30 ms.
        if (since.elapsed() < 30) return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        since.restart();
    };
    pdf_tools::JobOutcome out;
    std::optional<info::Analysis> a = info::analyze(*Module1::pdfo, pdf_in, out, hooks);
    job.reset();
    if (!a) {
        // The previous analysis stays, with its name and report.
        for (const QString& m : out.messages) dialogs::seam().message(m);
        // pdf_in still holds the path that failed, so the name comes from analysed_name_, which
        // belongs to the analysis kept. Before the first success it is empty and the field goes
        // blank.
        pdf_file_->setText(analysed_name_);
        display_pages();
        return false;
    }
    // Moved in only after the check above, so a failed run cannot leave analysis_ half replaced.
    analysis_ = std::move(*a);
    analysed_name_ = QFileInfo(pdf_in).fileName();
    // The report of this PDF is shown, not a table of the one before.
    show_report_view();
    display_pages();
    image_count_->clear();
    return true;
}

// ---- The two views --------------------------------------------------------------------

void pdf_info::show_report_view() {
    property_list_->setVisible(false);
    content_->setVisible(true);
}

void pdf_info::display_pages() {
    // The unit is read on each call, so a changed preference shows at the next redraw without a
    // new analysis.
    const QString report = info::page_size_report(analysis_, Module1::pref_unit);
    // A mixed report is left-aligned, and stays so for later reports.
    if (info::mixed(analysis_)) content_->document()->setDefaultTextOption(QTextOption(Qt::AlignLeft));
    QString shown = report;
    // The report ends its lines with character 13, while the text box is given character 10;
    // report_text() turns them back.
    shown.replace(QChar(13), QChar(10));
    content_->setPlainText(shown);
}

// Gives the text as it stands in the box, not a newly built report, with the report's own line
// ends: two lines parted by character 10 come back parted by character 13.
QString pdf_info::report_text() const {
    QString t = content_->toPlainText();
    t.replace(QChar(10), QChar(13));
    return t;
}

void pdf_info::view_page_Action() {
    show_report_view();
    content_->clear();
    // Shows the empty box before the text returns, so the redraw can be seen even when the report
    // is the same.
    content_->repaint();
    display_pages();
}

void pdf_info::view_bbox_Action() {
    property_list_->setVisible(true);
    content_->setVisible(false);
    // The rows are built anew at each press from the page text of that moment. Typing another page
    // number changes nothing until the button is pressed again, and rows of an earlier PDF are
    // replaced before the table can be seen.
    boxes_->set_rows(info::box_rows(analysis_, page_no_->text(), Module1::pref_unit));
}
