/*
 * Runs the window that combines the PDFs of a two-column list: name and path. Drops, a file dialog
 * or a replayed script line fill the list, and a ticked option box selects the operation, with
 * plain concatenation when none is ticked. do_action() turns the boxes into one choice and runs it
 * through run_operation(), which passes the paths, the options and the progress hooks to the
 * engine functions. Bold names have two uses, constant files while recording and rows marked by a
 * running job, so do_action() collects the constant files before the job starts. The script line
 * must be written before do_clear() resets the options it records.
 */
#include "pdf_tools/combine.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

#include "controls/measure.h"
#include "controls/page_list.h"
#include "controls/type_size.h"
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

namespace cmb = pdf_tools::combine;
using pdf_tools::make_field;
using pdf_tools::recording;
using pdf_tools::replaying;

namespace {

// Leaves out the editable flag, so a cell can be selected but not typed over. The path cell is
// what the job reads, so its text must change only through code.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

}  // namespace

// ---- Creation -------------------------------------------------------------------

combine::combine(QWidget* parent) : ToolDialog(QStringLiteral("combine"), QStringLiteral("Combine PDF"), parent) {
    // Event_Open() works on the list, the boxes and the logo, so the controls have to be made
    // first.
    create_controls();
    Event_Open();
}

combine::~combine() = default;

// This and the two makers below supply the window as parent, so create_controls() gives just a
// name, a caption and a place.
QCheckBox* combine::make_check(const char* name, const QString& caption, const QRect& at) {
    return pdf_tools::make_check(this, name, caption, at);
}

QLabel* combine::make_label(const char* name, const QString& caption, const QRect& at) {
    return pdf_tools::make_label(this, name, caption, at);
}

QPushButton* combine::make_button(const char* name, const QString& caption, const QRect& at) {
    return pdf_tools::make_button(this, name, caption, at);
}

void combine::create_controls() {
    // Every control stands at its place in the window's content area; those
    // that lie on the tab page are made after the tab panel, so they stand
    // over it.
    TabPanel1_ = pdf_tools::make_tab_panel(this, QStringLiteral("COMBINE PDF"), QRect(50, 23, 800, 525));

    action_button_ = make_button("action_button", QStringLiteral("Combine PDF"), QRect(252, 432, 396, 78));
    progress_ = pdf_tools::make_progress(action_button_, QRect(263, 481, 374, 20));

    file_list_ = new QTableWidget(0, 2, this);
    file_list_->setObjectName(QStringLiteral("file_list"));
    file_list_->setGeometry(200, 110, 500, 114);
    file_list_->setHorizontalHeaderLabels({QStringLiteral("Files to combine"), QString()});
    file_list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    file_list_->horizontalHeader()->setStretchLastSection(true);
    file_list_->horizontalHeader()->setSectionsClickable(false);
    // The name column takes 482 of the list's 500 pixels, and the scroll bar shares what is left.
    // The path column therefore has hardly any room, yet input_paths() takes the files from it.
    file_list_->setColumnWidth(0, 482);
    file_list_->verticalHeader()->setVisible(false);
    file_list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    file_list_->setShowGrid(true);
    file_list_->setSelectionMode(QAbstractItemView::SingleSelection);
    file_list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    file_list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control; the arrows move between the rows.
    file_list_->setTabKeyNavigation(false);
    file_list_->setDragEnabled(false);
    // With the bar present at any row count, the room for the columns doesn't change as files are
    // added.
    file_list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    file_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    PushButton1_ = make_button("PushButton1", QStringLiteral("-"), QRect(708, 110, 34, 26));
    PushButton2_ = make_button("PushButton2", QStringLiteral("^"), QRect(708, 140, 34, 26));
    PushButton3_ = make_button("PushButton3", QStringLiteral("v"), QRect(708, 170, 34, 26));
    PushButton4_ = make_button("PushButton4", QStringLiteral("Select files to combine"), QRect(200, 80, 200, 26));

    Canvas1_ = pdf_tools::make_logo(this, QRect(790, 56, 50, 50));

    PushButton5_ = make_button("PushButton5", QStringLiteral("C"), QRect(404, 80, 34, 26));
    name_sort_ = make_check("name_sort", QStringLiteral("Sort by File name"), QRect(200, 56, 200, 20));
    QFont bold = name_sort_->font();
    bold.setBold(true);
    name_sort_->setFont(bold);
    constant_ = make_check("constant", QStringLiteral("Constant Files"), QRect(708, 200, 130, 20));

    odd_even_ = make_check("odd_even", QStringLiteral("Interleave Files"), QRect(90, 264, 250, 20));
    last_insert_ = make_check("last_insert", QStringLiteral("Insert Second PDF after page"), QRect(470, 320, 230, 20));
    after_ = make_field(new QLineEdit(this), "after", QRect(704, 319, 50, 22));
    replace_page_ = make_field(new QLineEdit(this), "replace_page", QRect(598, 347, 80, 22));
    last_replace_ = make_check("last_replace", QStringLiteral("Replace pages"), QRect(470, 348, 124, 20));
    Label1_ = make_label("Label1", QStringLiteral("with Second PDF"), QRect(684, 348, 130, 20));
    last_pdf_ = make_check("last_pdf", QStringLiteral("Combine each PDF with last PDF"), QRect(90, 292, 300, 20));
    Label2_ = make_label("Label2", QStringLiteral("e.g. 5 or 10-15"), QRect(583, 371, 110, 16));
    Label2_->setAlignment(Qt::AlignCenter);
    controls::set_type_size(Label2_, 10);
    left_side_ = make_check("left_side", QStringLiteral("Left side"), QRect(594, 264, 100, 20));
    top_side_ = make_check("top_side", QStringLiteral("Top side"), QRect(594, 292, 100, 20));
    Label3_ = make_label("Label3", QStringLiteral("Join Last PDF on"), QRect(470, 264, 120, 20));
    right_side_ = make_check("right_side", QStringLiteral("Right side"), QRect(700, 264, 110, 20));
    bottom_side_ = make_check("bottom_side", QStringLiteral("Bottom side"), QRect(700, 292, 110, 20));
    Label4_ = make_label("Label4", QStringLiteral("Join Last PDF on"), QRect(470, 292, 120, 20));
    join_hor_ = make_check("join_hor", QStringLiteral("Join PDFs Hor."), QRect(90, 320, 130, 20));
    join_ver_ = make_check("join_ver", QStringLiteral("Join PDFs Ver."), QRect(226, 320, 130, 20));
    add_blank_ = make_check("add_blank", QStringLiteral("Add blanks to PDFs to make page count in multiples of"),
                            QRect(90, 236, 352, 20));
    multiples_ = make_field(new QLineEdit(this), "multiples", QRect(446, 235, 31, 22));
    multiples_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Opened by option_ticked() when the add_blank box is ticked and closed again by
    // option_unticked().
    multiples_->setEnabled(false);

    place_ = make_check("place", QStringLiteral("Place last PDF at"), QRect(90, 396, 140, 20));
    plx_ = new measure_n(this);
    make_field(plx_, "plx", QRect(234, 395, 60, 22));
    plx_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ply_ = new measure_n(this);
    make_field(ply_, "ply", QRect(298, 395, 60, 22));
    ply_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    align_ = new QComboBox(this);
    align_->setObjectName(QStringLiteral("align"));
    align_->setGeometry(542, 395, 130, 22);
    // options() passes the text of the chosen entry to the engine, not its number, so rewording an
    // entry changes what the engine receives. The same holds for the entries of top_bottom.
    align_->addItems({QStringLiteral("Left Bottom"), QStringLiteral("Centre Bottom"), QStringLiteral("Right Bottom"),
                      QStringLiteral("Left Centre"), QStringLiteral("Centre Centre"), QStringLiteral("Right Centre"),
                      QStringLiteral("Left Top"), QStringLiteral("Centre Top"), QStringLiteral("Right Top")});
    align_->setCurrentIndex(0);
    Label5_ = make_label("Label5", QStringLiteral("Align"), QRect(500, 396, 40, 20));
    scale_factor_ = make_field(new QLineEdit(QStringLiteral("100"), this), "scale_factor", QRect(722, 395, 45, 22));
    scale_factor_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label6_ = make_label("Label6", QStringLiteral("Scale"), QRect(680, 396, 40, 20));
    Label7_ = make_label("Label7", QStringLiteral("%"), QRect(770, 396, 18, 20));
    top_bottom_ = new QComboBox(this);
    top_bottom_->setObjectName(QStringLiteral("top_bottom"));
    top_bottom_->setGeometry(364, 395, 130, 22);
    top_bottom_->addItems({QStringLiteral("as Foreground"), QStringLiteral("as Background")});
    top_bottom_->setCurrentIndex(0);
    alternate_ = make_check("alternate", QStringLiteral("Alternate"), QRect(214, 348, 92, 20));
    controls::set_type_size(alternate_, 11);
    reverse_ = make_check("reverse", QStringLiteral("Reverse"), QRect(310, 348, 92, 20));
    controls::set_type_size(reverse_, 11);
    gx_ = new measure_n(this);
    make_field(gx_, "gx", QRect(146, 347, 60, 22));
    gx_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label8_ = make_label("Label8", QStringLiteral("Gutter"), QRect(84, 348, 58, 20));
    Label8_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    controls::set_type_size(Label8_, 11);
    pages_ = new page_list(this);
    make_field(pages_, "pages", QRect(664, 460, 150, 22));
    Label9_ = make_label("Label9", QStringLiteral("In pages"), QRect(664, 438, 150, 20));
    Label9_->setAlignment(Qt::AlignCenter);
    Label13_ = make_label("Label13", QStringLiteral("e.g. 1,5-7,10"), QRect(664, 486, 150, 16));
    Label13_->setAlignment(Qt::AlignCenter);
    controls::set_type_size(Label13_, 10);

    help_button_ = make_button("help_button", QStringLiteral("HELP"), QRect(770, 20, 80, 26));
    script_button_ = make_button("script_button", QStringLiteral("SCRIPT"), QRect(2, 20, 46, 26));
    script_button_->setVisible(false);

    Timer1_ = pdf_tools::make_start_timer(this);

    // The handlers, attached after the design values are set.
    connect(action_button_, &QPushButton::clicked, this, &combine::action_button_Action);
    connect(PushButton1_, &QPushButton::clicked, this, &combine::PushButton1_Action);
    connect(PushButton2_, &QPushButton::clicked, this, &combine::PushButton2_Action);
    connect(PushButton3_, &QPushButton::clicked, this, &combine::PushButton3_Action);
    connect(PushButton4_, &QPushButton::clicked, this, &combine::PushButton4_Action);
    connect(PushButton5_, &QPushButton::clicked, this, &combine::PushButton5_Action);
    // A check box runs its handler on every change of its state, by a click
    // or from code, and not when it is set to the state it has.
    const std::pair<QCheckBox*, void (combine::*)()> option_handlers[] = {
        {odd_even_, &combine::odd_even_Action},       {last_insert_, &combine::last_insert_Action},
        {last_replace_, &combine::last_replace_Action}, {last_pdf_, &combine::last_pdf_Action},
        {left_side_, &combine::left_side_Action},     {top_side_, &combine::top_side_Action},
        {right_side_, &combine::right_side_Action},   {bottom_side_, &combine::bottom_side_Action},
        {join_hor_, &combine::join_hor_Action},       {join_ver_, &combine::join_ver_Action},
        {add_blank_, &combine::add_blank_Action},     {place_, &combine::place_Action},
    };
    // constant_, name_sort_, alternate_ and reverse_ get no handler: their state is simply read
    // when a click, an addition or a job needs it.
    for (const auto& [box, handler] : option_handlers)
        connect(box, &QCheckBox::toggled, this, handler);
    connect(help_button_, &QPushButton::clicked, this, &combine::help_button_Action);
    connect(script_button_, &QPushButton::clicked, this, &combine::script_button_Action);
    connect(Timer1_, &QTimer::timeout, this, &combine::Timer1_Action);
    // The "-", "^" and "v" buttons act on crow, which this handler sets, rather than on the
    // table's own selection.
    connect(file_list_, &QTableWidget::cellClicked, this, &combine::file_list_CellClick);
    // Started after all connections are made, so no timeout can pass without its handler.
    Timer1_->start();
}

// ---- Opening and closing ------------------------------------------------------------

void combine::do_variant() { Canvas1_->setPixmap(app::KelvorySmall()); }

// Attaches the drop targets, unticks the boxes and then loads the script. Loading has to come
// after the unticking, which would otherwise wipe the recorded options.
void combine::Event_Open() {
    do_variant();
    // The action button and the list take drops of PDF files.
    // Only drags that carry a PDF, and none while a job runs.
    auto drops = [this](std::function<void(const QStringList&)> drop) {
        pdf_tools::FileDrops::Handlers h;
        h.drop = [drop = std::move(drop)](const QStringList& pdfs) {
            // An empty list ends here. Passed on, it would add no row but still reach
            // after_addition(), which resets the options.
            if (!pdfs.isEmpty()) drop(pdfs);
        };
        h.busy = [this] { return running(); };
        h.pdf_drags_only = true;
        return h;
    };
    new pdf_tools::FileDrops(action_button_, drops([this](const QStringList& f) { action_button_DropObject(f); }));
    file_list_->setAcceptDrops(true);
    // A table is a scroll area and gets its drag and drop events on its viewport, so the drop
    // handler is attached there and not to the table itself.
    new pdf_tools::FileDrops(file_list_->viewport(), drops([this](const QStringList& f) { file_list_DropObject(f); }));
    for (QCheckBox* box : {constant_, add_blank_, odd_even_, last_pdf_, join_hor_, join_ver_, left_side_,
                           top_side_, right_side_, bottom_side_, last_insert_, last_replace_, place_})
        box->setChecked(false);
    if (replaying()) load_script();
    // Constant marks are used only for recording. In the other modes the box stays hidden and
    // unticked, so a click on a row just makes it the current one.
    constant_->setVisible(recording());
}

void combine::Event_Close() { leave(); }

void combine::help_button_Action() { help::show_help(QStringLiteral("combine")); }

// ---- The tool script line ----------------------------------------------------------

scripts::KeyTable combine::script_keys(bool with_file_list) {
    using scripts::check_key;
    using scripts::row_key;
    using scripts::text_key;
    // load_script() asks for the file list key in every case, so that a line holding one can be
    // read. do_action() and write_script() ask for it only when file_count is above zero: without
    // constant files the step's inputs alone are enough to rebuild the list.
    scripts::KeyTable keys = {check_key(QStringLiteral("name_sort"), QStringLiteral("Sort by File name"), name_sort_)};
    if (with_file_list) {
        // The rows as the recorded run found them: a constant file as its
        // name "^" its path, any other row "^^", the place of an input.
        scripts::Key list{QStringLiteral("file_list"), QStringLiteral("Files to combine"),
                          [this] { return file_names.join(u'@'); },
                          [this](const QString& value) {
                              // Take "cover.pdf^C:\a\cover.pdf@^^" and the inputs x.pdf and y.pdf.
                              // The first entry has a name and becomes a row as recorded; the
                              // second has none and takes x.pdf. load_script() then adds y.pdf at
                              // the end. An empty value splits into one empty entry, which takes
                              // the first input, so the inputs still come out in order.
                              for (const QString& entry : value.split(u'@')) {
                                  const QString name = entry.section(u'^', 0, 0);
                                  if (!name.isEmpty()) {
                                      // The recorded name and path go into the cells as they are,
                                      // without being resolved against the disk as add_row() does.
                                      add_row_cells(name, entry.section(u'^', 1, 1));
                                  } else if (script_input_ < Module1::files.size()) {
                                      add_row(Module1::files[script_input_++]);
                                  }
                                  // A place for an input with none left adds no row.
                              }
                              file_list_->update();
                          }};
        list.refusal = [this]() -> QString {
            for (int r = 0; r < file_list_->rowCount(); ++r) {
                const QTableWidgetItem* name = file_list_->item(r, 0);
                const QTableWidgetItem* path = file_list_->item(r, 1);
                // Rows that aren't bold are recorded as "^^", without name or path, so their
                // characters don't matter.
                if (!name || !name->font().bold()) continue;
                if (scripts::unrecordable(name->text(), QStringLiteral("@^")) ||
                    (path && scripts::unrecordable(path->text(), QStringLiteral("@^"))))
                    return scripts::refusal_message(
                        QStringLiteral("The name or folder of the constant file ") + name->text(),
                        QStringLiteral("\"|\", \"~\", \"@\", \"^\""));
            }
            return QString();
        };
        keys.push_back(list);
    }
    const scripts::KeyTable options = {
        check_key(QStringLiteral("add_blank"), QStringLiteral("Add blanks"), add_blank_),
        text_key(QStringLiteral("multiples"), QStringLiteral("The page count multiple"), multiples_),
        check_key(QStringLiteral("odd_even"), QStringLiteral("Interleave Files"), odd_even_),
        check_key(QStringLiteral("last_pdf"), QStringLiteral("Combine each PDF with last PDF"), last_pdf_),
        text_key(QStringLiteral("gx"), QStringLiteral("Gutter"), gx_),
        check_key(QStringLiteral("join_hor"), QStringLiteral("Join PDFs Hor."), join_hor_),
        check_key(QStringLiteral("join_ver"), QStringLiteral("Join PDFs Ver."), join_ver_),
        check_key(QStringLiteral("alternate"), QStringLiteral("Alternate"), alternate_),
        check_key(QStringLiteral("reverse"), QStringLiteral("Reverse"), reverse_),
        check_key(QStringLiteral("left_side"), QStringLiteral("Left side"), left_side_),
        check_key(QStringLiteral("right_side"), QStringLiteral("Right side"), right_side_),
        check_key(QStringLiteral("top_side"), QStringLiteral("Top side"), top_side_),
        check_key(QStringLiteral("bottom_side"), QStringLiteral("Bottom side"), bottom_side_),
        check_key(QStringLiteral("last_insert"), QStringLiteral("Insert Second PDF after page"), last_insert_),
        text_key(QStringLiteral("after"), QStringLiteral("The page after which the second PDF is inserted"), after_),
        check_key(QStringLiteral("last_replace"), QStringLiteral("Replace pages"), last_replace_),
        text_key(QStringLiteral("replace_page"), QStringLiteral("The pages replaced"), replace_page_),
        check_key(QStringLiteral("place"), QStringLiteral("Place last PDF at"), place_),
        text_key(QStringLiteral("plx"), QStringLiteral("The x of the placed PDF"), plx_),
        text_key(QStringLiteral("ply"), QStringLiteral("The y of the placed PDF"), ply_),
        row_key(QStringLiteral("top_bottom"), QStringLiteral("Foreground or background"), top_bottom_),
        row_key(QStringLiteral("align"), QStringLiteral("Align"), align_),
        text_key(QStringLiteral("scale_factor"), QStringLiteral("Scale"), scale_factor_),
        text_key(QStringLiteral("pages"), QStringLiteral("In pages"), pages_),
    };
    // constant_ has no key of its own: it only governs how clicks mark rows, and the marks
    // themselves are recorded in the file list.
    keys.insert(keys.end(), options.begin(), options.end());
    return keys;
}

void combine::load_script() {
    // The list is rebuilt from the constant files of the line and, in the
    // other places and after them, the step's inputs in their order.
    file_list_->setRowCount(0);
    // Counts the inputs already used by "^^" places. It must be zero before apply_line(), which
    // moves it on through the file list key.
    script_input_ = 0;
    scripts::apply_line(scripts::read_line(), script_keys(true));
    // Adds the inputs for which the line had no place. With three inputs and one place, the second
    // and third follow here; a line without a file list gets all its rows here.
    for (qsizetype i = script_input_; i < Module1::files.size(); ++i) add_row(Module1::files[i]);
    script_input_ = Module1::files.size();
    file_list_->update();
    // Sorted once, after the last row is in. after_addition() would not do here: its do_clear()
    // would wipe the options that the line has just set.
    if (name_sort_->isChecked()) sort_by_name();
}

// Relies on file_names as do_action() collected it, since the table is already empty by this time.
// The other keys still read their controls, so these must not have been reset yet.
void combine::write_script() {
    scripts::write_step(QStringLiteral("combine"), script_keys(file_count > 0), scripts::LastBar::No);
}

// In a replay this starts the step without a click; in the other modes the timeout is ignored.
void combine::Timer1_Action() {
    if (replaying()) script_button_Action();
}

void combine::script_button_Action() { script_step(action_button_, [this] { do_action(); }); }

// ---- The file list -----------------------------------------------------------------

void combine::add_row(const QString& path) {
    const QFileInfo fi(path);
    add_row_cells(fi.fileName(), QDir::toNativeSeparators(fi.absoluteFilePath()));
}

void combine::add_row_cells(const QString& name, const QString& native_path) {
    // The count before the insertion is the index of the new last row. Both cells are filled every
    // time, and swap_rows() and sort_by_name() depend on that, as they use the items without a
    // null check.
    const int row = file_list_->rowCount();
    file_list_->insertRow(row);
    file_list_->setItem(row, 0, cell(name));
    file_list_->setItem(row, 1, cell(native_path));
}

// Options are accepted by the number of rows at the moment they are ticked. New rows change that
// number, so do_clear() takes the ticks back and the operator chooses again.
void combine::after_addition() {
    if (name_sort_->isChecked()) sort_by_name();
    do_clear();
}

void combine::sort_by_name() {
    struct Row {
        QTableWidgetItem* name;
        QTableWidgetItem* path;
    };
    std::vector<Row> rows;
    // takeItem() hands the items over to this method, so none is deleted while the rows are
    // rearranged. Moving whole items keeps each bold mark with its file, unlike swap_rows(), which
    // moves only the texts.
    for (int r = 0; r < file_list_->rowCount(); ++r)
        rows.push_back({file_list_->takeItem(r, 0), file_list_->takeItem(r, 1)});
    // Case is ignored at first, so a.pdf comes before B.pdf. Names that differ only in case are
    // then ordered by character code, A.pdf before a.pdf. Files of the same name from different
    // folders keep their order, because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const int c = a.name->text().compare(b.name->text(), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name->text() < b.name->text();
    });
    // setItem() gives the table ownership of the items again.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        file_list_->setItem(r, 0, rows[static_cast<size_t>(r)].name);
        file_list_->setItem(r, 1, rows[static_cast<size_t>(r)].path);
    }
}

void combine::file_list_DropObject(const QStringList& dropped) {
    for (const QString& f : dropped) add_row(f);
    // The last row becomes the current one, so the row buttons work right after a drop without a
    // click in the list.
    if (!dropped.isEmpty()) crow = file_list_->rowCount() - 1;
    after_addition();
}

void combine::action_button_DropObject(const QStringList& dropped) { file_list_DropObject(dropped); }

void combine::PushButton4_Action() {
    const QStringList chosen = dialogs::seam().open_files(
        QStringLiteral("Select PDF files to combine"), app::FileTypes1::Pdf().qt_filter(),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    for (const QString& f : chosen) add_row(f);
    after_addition();
}

// Sets the mark on the name cell alone, the one do_action() looks at. It doesn't touch file_count,
// since the running job uses it too, through the mark_row hook.
void combine::set_row_bold(int row, bool bold) {
    QTableWidgetItem* item = file_list_->item(row, 0);
    // The table returns null for a row it doesn't have, so a row number out of range is ignored.
    if (!item) return;
    QFont f = item->font();
    f.setBold(bold);
    item->setFont(f);
}

void combine::file_list_CellClick(int row, int column) {
    // Set on every click, whether or not the click also changes a constant mark.
    crow = row;
    if (constant_->isChecked()) {
        if (QTableWidgetItem* item = file_list_->item(row, column)) {
            QFont f = item->font();
            f.setBold(!f.bold());
            item->setFont(f);
            // Marking adds one and unmarking takes one away: two marks set and one removed leave
            // 1. Any value above zero brings the file list into the script line.
            file_count += f.bold() ? 1 : -1;
        }
    }
}

void combine::PushButton1_Action() {
    // "-" acts only on a row that exists.
    if (crow < 0 || crow >= file_list_->rowCount()) return;
    // crow keeps its number, so the row that moves up is next in turn. With three rows and crow 2,
    // two rows remain and another press does nothing, because crow 2 is no longer a row.
    file_list_->removeRow(static_cast<int>(crow));
}

void combine::swap_rows(int a, int b) {
    // The texts of both cells change places; the bold marks stay where they
    // are.
    for (int c = 0; c < 2; ++c) {
        // Both rows must exist with both cells filled. The "^" and "v" handlers check the range
        // before they call.
        QTableWidgetItem* x = file_list_->item(a, c);
        QTableWidgetItem* y = file_list_->item(b, c);
        const QString t = x->text();
        x->setText(y->text());
        y->setText(t);
    }
}

void combine::PushButton2_Action() {
    // Row 0 has nothing above it to change places with.
    if (crow <= 0 || crow >= file_list_->rowCount()) return;
    swap_rows(static_cast<int>(crow), static_cast<int>(crow - 1));
    // crow goes with the moved file, so repeated presses carry the same file on. In A, B, C with
    // crow 2, the first press gives A, C, B and the second C, A, B.
    --crow;
    file_list_->selectRow(static_cast<int>(crow));
}

void combine::PushButton3_Action() {
    // The last row can't go down. With an empty list the limit is -1, so that case returns here as
    // well.
    if (crow < 0 || crow >= file_list_->rowCount() - 1) return;
    swap_rows(static_cast<int>(crow), static_cast<int>(crow + 1));
    ++crow;
    file_list_->selectRow(static_cast<int>(crow));
}

void combine::PushButton5_Action() {
    // Empties the list but leaves crow as it is; the row buttons compare it with the row count
    // before they use it.
    file_list_->setRowCount(0);
    odd_even_->setChecked(false);
    last_pdf_->setChecked(false);
    last_insert_->setChecked(false);
    last_replace_->setChecked(false);
    after_->clear();
    replace_page_->clear();
}

QStringList combine::input_paths() const {
    // Gives one path for each row, in list order, with "/" as separator again. A row without a
    // path cell gives an empty string, so positions in the result match the rows that the mark_row
    // hook refers to.
    QStringList out;
    for (int r = 0; r < file_list_->rowCount(); ++r)
        out << QDir::fromNativeSeparators(file_list_->item(r, 1) ? file_list_->item(r, 1)->text() : QString());
    return out;
}

// ---- The operation options ---------------------------------------------------------

QList<QCheckBox*> combine::option_boxes() const {
    // The boxes that exclude one another: option_action() unticks the rest of this list when one
    // is ticked. A new operation box belongs here as well as among the connected handlers, the
    // script keys and the choices in do_action().
    return {odd_even_, last_pdf_, last_insert_, last_replace_, left_side_, top_side_, right_side_,
            bottom_side_, join_hor_, join_ver_, place_, add_blank_};
}

QString combine::option_refusal(QCheckBox* box) const {
    const int rows = file_list_->rowCount();
    // While last_pdf_ is ticked, the row limits of the other operations are waived. With three
    // rows, ticking last_insert_ is refused by itself but accepted with last_pdf_ ticked. This
    // only governs the tick: do_action() checks the row count again for the chosen operation.
    const bool last = last_pdf_->isChecked();
    // Blanks can be added to a single file, so one row is enough here, while every other option
    // normally needs two.
    if (box == add_blank_)
        return rows < 1 ? QStringLiteral("Atleast one file should be selected.") : QString();
    if (box == last_pdf_)
        return rows < 2 ? QStringLiteral("Atlease two files should be selected.") : QString();
    if (box == last_insert_ || box == last_replace_)
        return rows != 2 && !last ? QStringLiteral("Two files should be selected.") : QString();
    if (box == place_)
        return rows < 2 && !last ? QStringLiteral("At least two files should be selected.") : QString();
    return rows < 2 && !last ? QStringLiteral("Atleast two files should be selected.") : QString();
}

// Opens the fields that belong to the ticked box and moves the focus to the first of them. Boxes
// without fields, such as the side and join boxes, need nothing.
void combine::option_ticked(QCheckBox* box) {
    if (box == last_insert_) {
        after_->setEnabled(true);
        after_->setFocus();
    } else if (box == last_replace_) {
        replace_page_->setEnabled(true);
        replace_page_->setFocus();
    } else if (box == add_blank_) {
        multiples_->setEnabled(true);
        // Starts at 2, which asks for an even page count. It is set on every tick because
        // option_unticked() empties the field.
        multiples_->setText(QStringLiteral("2"));
        multiples_->setFocus();
    } else if (box == place_) {
        // Position 0, 0 and scale 100 are put back on each tick, since unticking clears all three
        // fields.
        plx_->setText(QStringLiteral("0"));
        plx_->setEnabled(true);
        ply_->setText(QStringLiteral("0"));
        ply_->setEnabled(true);
        plx_->setFocus();
        scale_factor_->setText(QStringLiteral("100"));
        scale_factor_->setEnabled(true);
    }
}

// The counterpart of option_ticked(): a field opened there must be listed here, or it would stay
// open and keep its text after its box is unticked. For a box without fields the list is empty and
// nothing happens.
void combine::option_unticked(QCheckBox* box) {
    QList<QLineEdit*> fields;
    if (box == last_insert_) fields = {after_};
    else if (box == last_replace_) fields = {replace_page_};
    else if (box == add_blank_) fields = {multiples_};
    else if (box == place_) fields = {plx_, ply_, scale_factor_};
    for (QLineEdit* f : fields) {
        f->clear();
        f->setEnabled(false);
    }
}

// Called on every change of an option box, also when code makes the change. Ticking goes through
// the row check, the unticking of the other boxes and the opening of the fields; unticking only
// closes the box's own fields.
void combine::option_action(QCheckBox* box) {
    // Replayed settings stand as the script set them.
    if (replaying()) return;
    if (!box->isChecked()) {
        option_unticked(box);
        return;
    }
    // Asked before the other boxes are unticked, because the answer depends on whether last_pdf_
    // is still ticked.
    const QString refused = option_refusal(box);
    if (!refused.isEmpty()) {
        dialogs::seam().message(refused);
        box->setChecked(false);  // runs the unticked steps
        return;
    }
    // Each box unticked here sends its own signal and comes back into this method, which clears
    // its fields. That inner call changes no other box, so the recursion stops there. The new
    // box's fields are opened afterwards and so keep the focus.
    for (QCheckBox* other : option_boxes())
        if (other != box) other->setChecked(false);
    option_ticked(box);
}

// This and the handlers that follow give each box a method for its toggled signal; the rules are
// all in option_action().
void combine::odd_even_Action() { option_action(odd_even_); }
void combine::last_insert_Action() { option_action(last_insert_); }
void combine::last_replace_Action() { option_action(last_replace_); }
void combine::last_pdf_Action() { option_action(last_pdf_); }
void combine::left_side_Action() { option_action(left_side_); }
void combine::top_side_Action() { option_action(top_side_); }
void combine::right_side_Action() { option_action(right_side_); }
void combine::bottom_side_Action() { option_action(bottom_side_); }
void combine::join_hor_Action() { option_action(join_hor_); }
void combine::join_ver_Action() { option_action(join_ver_); }
void combine::add_blank_Action() { option_action(add_blank_); }
void combine::place_Action() { option_action(place_); }

// Resets the options after an addition and after a job. Unticking a box normally clears its fields
// through option_action(), but not in a replay and not for a box that was already unticked, so the
// insert and replace fields are also cleared here. name_sort_, add_blank_, place_ and their fields
// keep their state.
void combine::do_clear() {
    odd_even_->setChecked(false);
    last_pdf_->setChecked(false);
    gx_->clear();
    join_hor_->setChecked(false);
    join_ver_->setChecked(false);
    alternate_->setChecked(false);
    reverse_->setChecked(false);
    left_side_->setChecked(false);
    right_side_->setChecked(false);
    top_side_->setChecked(false);
    bottom_side_->setChecked(false);
    last_insert_->setChecked(false);
    after_->clear();
    last_replace_->setChecked(false);
    replace_page_->clear();
}

// Copies the controls into a plain record for the engine. The field texts go over as typed,
// without being parsed or checked here.
cmb::Options combine::options() const {
    cmb::Options o;
    o.add_blank = add_blank_->isChecked();
    o.multiples = multiples_->text();
    o.after = after_->text();
    o.replace_page = replace_page_->text();
    // The first ticked side in the order left, right, top, bottom counts, and Left is the value
    // when none is ticked. do_action() starts a side join only when one of the four is ticked, so
    // that fallback doesn't start one.
    o.side = left_side_->isChecked()    ? cmb::Side::Left
             : right_side_->isChecked() ? cmb::Side::Right
             : top_side_->isChecked()   ? cmb::Side::Top
             : bottom_side_->isChecked() ? cmb::Side::Bottom
                                          : cmb::Side::Left;
    // False stands for the vertical join. Should a replay leave both join boxes ticked, the
    // horizontal one wins.
    o.horizontal = join_hor_->isChecked();
    o.gx = gx_->text();
    o.alternate = alternate_->isChecked();
    o.reverse = reverse_->isChecked();
    o.plx = plx_->text();
    o.ply = ply_->text();
    o.align = align_->currentText();
    o.top_bottom = top_bottom_->currentText();
    o.scale_factor = scale_factor_->text();
    o.pages = pages_->text();
    // Sent along because the gutter and the position are passed as text in the operator's unit.
    o.unit = Module1::pref_unit;
    return o;
}

// ---- The job ----------------------------------------------------------------------

pdf_tools::JobHooks combine::hooks() {
    pdf_tools::JobHooks h = pdf_tools::window_hooks(action_button_, progress_);
    // Marks a row in bold as the job reports it, and draws it at once instead of waiting for the
    // event loop. It is the same mark that constant files carry, so after the job starts, bold no
    // longer tells which rows are constant.
    h.mark_row = [this](int row) {
        set_row_bold(row, true);
        file_list_->viewport()->repaint();
    };
    return h;
}

// The frame shared by all operations: it provides the engine, runs the operation, keeps its
// outcome and restores the button. The outcome stays in a member because do_action() shows its
// messages only after the Job has ended.
bool combine::run_operation(const std::function<pdf_tools::JobOutcome(pdf::PdfEngine&)>& op) {
    if (!Module1::pdfo) Module1::pdfo = std::make_shared<pdf::PdfEngine>();
    outcome_ = op(*Module1::pdfo);
    pdf_out = outcome_.output();
    // The frame's ending: the caption and the progress bar as between jobs.
    action_button_->setText(QStringLiteral("Combine PDF"));
    pdf_tools::rest_progress(progress_);
    // On success the output becomes the only entry. After a failure the list stays empty, as
    // do_action() left it before the start.
    if (outcome_.ok) Module1::files = {pdf_out};
    return outcome_.ok;
}

// The paths and options are read from the controls when run_operation() calls the lambda. It does
// so before it returns, so the captured references are still valid. The other operations work the
// same way.
bool combine::do_combine() {
    return run_operation([&](pdf::PdfEngine& e) { return cmb::concatenate(e, input_paths(), options(), hooks()); });
}
bool combine::do_int() {
    return run_operation([&](pdf::PdfEngine& e) { return cmb::interleave(e, input_paths(), options(), hooks()); });
}
bool combine::do_last_pdf() {
    return run_operation([&](pdf::PdfEngine& e) { return cmb::each_with_last(e, input_paths(), options(), hooks()); });
}
// do_action() passes "i" for an insertion and "r" for a replacement; both work on the same list
// and options.
bool combine::do_insert_replace(const QString& mode) {
    return run_operation(
        [&](pdf::PdfEngine& e) { return cmb::insert_replace(e, input_paths(), mode, options(), hooks()); });
}
// Serves the four side boxes. The "Join PDFs Hor." and "Join PDFs Ver." boxes lead to do_attach()
// instead.
bool combine::do_join() {
    return run_operation([&](pdf::PdfEngine& e) { return cmb::join_side(e, input_paths(), options(), hooks()); });
}
bool combine::do_attach() {
    return run_operation([&](pdf::PdfEngine& e) { return cmb::join_pages(e, input_paths(), options(), hooks()); });
}
bool combine::do_place() {
    return run_operation([&](pdf::PdfEngine& e) { return cmb::place(e, input_paths(), options(), hooks()); });
}
bool combine::do_place_old() {
    const bool ok =
        run_operation([&](pdf::PdfEngine& e) { return cmb::place_old(e, input_paths(), options(), hooks()); });
    // Its last output, when it wrote any, is the list's one entry.
    Module1::files.clear();
    if (!pdf_out.isEmpty()) Module1::files = {pdf_out};
    return ok;
}

void combine::action_button_Action() {
    if (running()) return;
    do_action();
}

// Checks, collects the constant files, chooses the operation, runs it, reports, and then clears
// the window for the next job. The order matters near the end: the list may be emptied before the
// script line is written, but the options may not.
void combine::do_action() {
    // Asked before anything is cleared, so a refused start leaves the previous output and file
    // list untouched.
    if (running() || !scripts::may_record(script_keys(file_count > 0))) return;
    // Only this job's output is named, listed and viewed.
    file_names.clear();
    Module1::files.clear();
    pdf_out.clear();
    // Collected now because the job sets bold marks of its own and the table is emptied before
    // write_script(). A bold cover.pdf followed by x.pdf gives the name and path of cover.pdf and
    // then "^^".
    if (recording()) {
        for (int r = 0; r < file_list_->rowCount(); ++r) {
            QTableWidgetItem* name = file_list_->item(r, 0);
            if (name && name->font().bold())
                file_names << name->text() + u'^' + file_list_->item(r, 1)->text();
            else
                file_names << QStringLiteral("^^");
        }
    }
    // Later lines override earlier ones. By hand only one operation stays ticked, but a replay
    // sets the boxes without that rule: with last_pdf_ and place_ both ticked, the result is
    // Place. A ticked add_blank_ alone stays a concatenation and reaches the engine through
    // options().
    choice = cmb::Concatenate;
    if (odd_even_->isChecked()) choice = cmb::Interleave;
    if (last_pdf_->isChecked()) choice = cmb::EachWithLast;
    if (last_insert_->isChecked()) choice = cmb::Insert;
    if (last_replace_->isChecked()) choice = cmb::Replace;
    if (left_side_->isChecked() || top_side_->isChecked() || right_side_->isChecked() || bottom_side_->isChecked())
        choice = cmb::JoinSide;
    if (join_hor_->isChecked() || join_ver_->isChecked()) choice = cmb::JoinPages;
    if (place_->isChecked()) choice = cmb::Place;

    // The list may have changed since the option was ticked: a job with too
    // few files does not start, and the list stays for the operator to fill.
    const QString refused = cmb::refusal(static_cast<int>(choice), file_list_->rowCount());
    if (!refused.isEmpty()) {
        dialogs::seam().message(refused);
        return;
    }

    const qsizetype rows = file_list_->rowCount();
    bool ok = false;
    {
    // The Job lives only inside this block, so it has ended before the messages below are shown.
    Job job(*this, {action_button_});
    switch (choice) {
    case cmb::Interleave: ok = do_int(); break;
    case cmb::EachWithLast: ok = do_last_pdf(); break;
    case cmb::Insert: ok = do_insert_replace(QStringLiteral("i")); break;
    case cmb::Replace: ok = do_insert_replace(QStringLiteral("r")); break;
    case cmb::JoinSide: ok = do_join(); break;
    case cmb::JoinPages: ok = do_attach(); break;
    case cmb::Place: ok = do_place(); break;
    // Concatenate, the starting value of choice, is the case that arrives here.
    default: ok = do_combine(); break;
    }
    }

    // The messages of the operation come first, on success and failure alike, and the closing one
    // sums up the result.
    for (const QString& m : outcome_.messages) dialogs::seam().message(m);
    dialogs::seam().message(ok ? cmb::success_message(static_cast<int>(choice), rows, QFileInfo(pdf_out).fileName())
                               : cmb::failure_message(static_cast<int>(choice)));
    // The engine exists here even if this was the first job, because every branch of the switch
    // goes through run_operation(), which creates it.
    Module1::pdfo->CloseImportFile();
    // The list is emptied after a failure too, so the next attempt starts with choosing files
    // again.
    file_list_->setRowCount(0);
    // A replayed step that waited for the operator ends as in every tool:
    // the window closes and the replay goes on without waiting again.
    if (replaying() && Module1::wait) {
        close();
        Module1::wait = false;
    }
    // Must stay ahead of do_clear(): the script keys read the option controls, and after the reset
    // the line would record empty settings.
    if (recording()) write_script();
    do_clear();
    // pdf_out was cleared at the start, so a job that produced no output opens nothing, not even
    // the result of the job before it.
    if (Module1::view_imposed && !pdf_out.isEmpty()) Module1::open_document(pdf_out);
}
