// The data generator window, driven through its controls on the offscreen
// platform; every dialog is answered by the scripted seam.

#include "data_tools/data_generator.h"

#include "data_tools_fixture.h"
#include "support/tab_keys.h"
#include "services/tool_table.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "platform/files/old_output.h"
#include "platform/files/safe_file.h"
#include "platform/files/temporaries.h"
#include "support/captions.h"
#include "support/child_job.h"
#include "support/file_changes.h"
#include "support/inode_flags.h"
#include "support/other_user.h"
#include "support/own_entries.h"
#include "support/pipes.h"

#include <QCheckBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDirIterator>
#include <QKeyEvent>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

namespace {

using dialogs::Shown;

class Window : public dgtest::Folder {
protected:
    void SetUp() override { w = std::make_unique<data_generator>(); }
    // The kinds and titles of the dialogs shown, in order.
    std::vector<Shown::Kind> kinds() const {
        std::vector<Shown::Kind> k;
        for (const Shown& s : dialogs.shown()) k.push_back(s.kind);
        return k;
    }
    void type(QLineEdit* f, const QString& text) { f->setText(text); }
    // Types into the open cell editor of the scratch list and presses Return,
    // as the operator does.
    void type_cell(const QString& text) {
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : w->scratch_list()->viewport()->findChildren<QLineEdit*>())
            if (!e->isHidden()) editor = e;
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        QCoreApplication::sendPostedEvents();  // the editor commits queued
    }

    dialogs::ScriptedDialogs dialogs;
    std::unique_ptr<data_generator> w;
};

TEST_F(Window, OpensWithItsDesignValuesAndTheOpenSteps) {
    EXPECT_EQ(w->windowTitle(), "Data Generator");
    EXPECT_EQ(w->size(), QSize(900, 600));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    ASSERT_EQ(w->TabPanel1()->count(), 1);
    EXPECT_EQ(w->TabPanel1()->tabText(0), "DATA GENERATOR");
    for (QLineEdit* f : {w->start_num(), w->num_count(), w->cards_page(), w->Pages_set(), w->per_file(), w->setcount()})
        EXPECT_EQ(f->text(), "1") << f->objectName().toStdString();
    for (QLineEdit* f : {w->no_digits(), w->skip(), w->skip_after(), w->num_prefix(), w->num_suffix(),
                         w->field_name(), w->repeat_each(), w->repeat_after(), w->ftypes(), w->num_line(), w->csv()})
        EXPECT_TRUE(f->text().isEmpty()) << f->objectName().toStdString();
    const QList<QCheckBox*> boxes = w->findChildren<QCheckBox*>();
    EXPECT_EQ(boxes.size(), 13);
    for (QCheckBox* b : boxes) EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_EQ(w->Label40()->text(), "Prefix");
    EXPECT_EQ(w->Label41()->text(), "Suffix");
    EXPECT_EQ(w->scratch_list()->rowCount(), 0);
    EXPECT_EQ(w->scratch_list()->columnCount(), 2);
    EXPECT_EQ(w->scratch_list()->horizontalHeaderItem(0)->text(), "Value");
    EXPECT_EQ(w->scratch_list()->horizontalHeaderItem(1)->text(), "Quantity");
    EXPECT_EQ(w->scratch_list()->columnWidth(0), 70);
    EXPECT_FALSE(w->copyright_label()->text().isEmpty());
    EXPECT_FALSE(w->Canvas1()->pixmap().isNull());
    EXPECT_TRUE(w->fs.isEmpty() && w->min_num.isEmpty() && w->max_num.isEmpty());
    EXPECT_EQ(w->scratch_row, 0);
    EXPECT_TRUE(dialogs.shown().empty());

    // Every control at its place, enabled and not hidden.
    struct {
        const char* name;
        QRect place;
    } places[] = {
        {"help_button", {785, 20, 50, 19}},   {"copyright_label", {705, 560, 141, 20}},
        {"TabPanel1", {50, 29, 800, 525}},    {"start_num", {369, 100, 139, 22}},
        {"Label44", {610, 76, 45, 20}},       {"skip_after", {665, 99, 45, 22}},
        {"PushButton5", {277, 282, 342, 20}}, {"unique_digits", {744, 170, 60, 20}},
        {"scratch_list", {70, 132, 147, 147}}, {"PushButton13", {100, 524, 342, 20}},
        {"Line1", {55, 365, 791, 1}},         {"Line2", {260, 100, 1, 244}},
        {"csv", {177, 454, 32, 22}},          {"calendar", {70, 101, 147, 20}},
    };
    for (const auto& p : places) {
        const QWidget* c = w->findChild<QWidget*>(p.name);
        ASSERT_NE(c, nullptr) << p.name;
        EXPECT_EQ(c->geometry(), p.place) << p.name;
    }
    int controls = 0;
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->objectName().isEmpty()) continue;
        ++controls;
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
        EXPECT_FALSE(c->isHidden()) << c->objectName().toStdString();
    }
    EXPECT_EQ(controls, 66);
}

TEST_F(Window, HelpShowsTheDataGeneratorHelpWhoseCaptionsAreTheWindows) {
    w->show();
    EXPECT_EQ(testsupport::check_help_button(w.get(), w->help_button(), "data_generator", dialogs), QString());
}

TEST_F(Window, NumberingOptionsKeepEachOtherConsistent) {
    type(w->start_num(), "0042");
    EXPECT_EQ(w->no_digits()->text(), "4");
    type(w->start_num(), " 12");
    EXPECT_EQ(w->no_digits()->text(), "3");
    type(w->start_num(), "  ");
    EXPECT_EQ(w->no_digits()->text(), "");

    type(w->no_digits(), "6");
    type(w->skip(), "5");
    w->random_numbers()->setChecked(true);
    EXPECT_TRUE(w->start_num()->text().isEmpty());
    EXPECT_EQ(w->no_digits()->text(), "6");  // kept while a random option is on
    EXPECT_EQ(w->skip()->text(), "0");
    EXPECT_FALSE(w->skip()->isEnabled());
    EXPECT_TRUE(w->skip_after()->text().isEmpty());
    EXPECT_FALSE(w->skip_after()->isEnabled());
    EXPECT_TRUE(w->random_numbers()->isEnabled());
    EXPECT_TRUE(w->unique()->isVisibleTo(w.get()));
    EXPECT_TRUE(w->unique_digits()->isVisibleTo(w.get()));

    w->unique()->setChecked(true);
    w->random_alpha()->setChecked(true);
    EXPECT_FALSE(w->random_numbers()->isChecked());
    EXPECT_FALSE(w->skip()->isEnabled());
    EXPECT_TRUE(w->unique()->isVisibleTo(w.get()));
    w->random_alpha()->setChecked(false);
    EXPECT_TRUE(w->skip()->isEnabled());
    EXPECT_EQ(w->skip()->text(), "0");
    EXPECT_FALSE(w->unique()->isVisibleTo(w.get()));
    EXPECT_FALSE(w->unique_digits()->isVisibleTo(w.get()));
    EXPECT_TRUE(w->unique()->isChecked());  // ticked while hidden

    for (const char* gap : {"2", "-2"}) {
        type(w->cards_page(), "4");
        type(w->skip(), gap);
        EXPECT_FALSE(w->random_numbers()->isEnabled());
        EXPECT_FALSE(w->random_alpha()->isEnabled());
        EXPECT_FALSE(w->unique()->isEnabled());
        EXPECT_FALSE(w->unique()->isChecked());
        EXPECT_EQ(w->cards_page()->text(), "1");
        EXPECT_EQ(w->skip_after()->text(), "1");
        EXPECT_TRUE(w->skip_after()->isEnabled());
        type(w->skip(), "");
        EXPECT_TRUE(w->random_numbers()->isEnabled());
        EXPECT_TRUE(w->unique()->isEnabled());
        EXPECT_TRUE(w->skip_after()->text().isEmpty());
        EXPECT_FALSE(w->skip_after()->isEnabled());
    }

    // The add modes: at most one, Count out of use for the merging ones.
    w->add_rows()->setChecked(true);
    w->add_column()->setChecked(true);
    EXPECT_FALSE(w->add_rows()->isChecked());
    EXPECT_TRUE(w->num_count()->text().isEmpty());
    EXPECT_FALSE(w->num_count()->isEnabled());
    w->add_to_data()->setChecked(true);
    EXPECT_FALSE(w->add_column()->isChecked());
    EXPECT_TRUE(w->num_count()->text().isEmpty());
    EXPECT_FALSE(w->num_count()->isEnabled());
    w->add_rows()->setChecked(true);
    EXPECT_FALSE(w->add_to_data()->isChecked());
    EXPECT_EQ(w->num_count()->text(), "1");
    EXPECT_TRUE(w->num_count()->isEnabled());
    type(w->num_count(), "9");
    w->add_rows()->setChecked(false);
    EXPECT_EQ(w->num_count()->text(), "9");
    w->add_to_data()->setChecked(true);
    w->add_to_data()->setChecked(false);
    EXPECT_EQ(w->num_count()->text(), "1");

    type(w->repeat_after(), "3");
    EXPECT_FALSE(w->repeat_each()->isEnabled());
    type(w->repeat_after(), "");
    EXPECT_TRUE(w->repeat_each()->isEnabled());
    type(w->repeat_after(), "4");
    type(w->repeat_each(), " ");  // programmatic, as a paste would be
    EXPECT_TRUE(w->repeat_after()->text().isEmpty());
    EXPECT_FALSE(w->repeat_after()->isEnabled());
    EXPECT_TRUE(w->repeat_each()->isEnabled());

    type(w->num_prefix(), "1-1-2024");
    w->calendar()->setChecked(true);
    EXPECT_EQ(w->Label40()->text(), "Start Dt.");
    EXPECT_EQ(w->Label41()->text(), "End Dt.");
    w->calendar()->setChecked(false);
    EXPECT_EQ(w->Label40()->text(), "Prefix");
    EXPECT_EQ(w->num_prefix()->text(), "1-1-2024");
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Window, GenerateDataChoosesTheGeneratorAndAsksForTheFile) {
    const QString out = path("data.txt");
    type(w->no_digits(), "1");
    type(w->num_count(), "6");
    type(w->skip(), "1");  // "after" becomes 1: skip numbering
    dialogs.answer_file(out);
    w->PushButton5()->click();
    EXPECT_EQ(get("data.txt"), "1\n3\n5");
    ASSERT_EQ(kinds(), (std::vector<Shown::Kind>{Shown::SaveFile, Shown::Message}));
    EXPECT_EQ(dialogs.shown()[0].detail, "data.txt");
    // Proposed where the open dialogs start (the desktop folder, or the home
    // folder when there is none), not in the program's working folder.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString first = QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
    EXPECT_EQ(dialogs.shown()[0].start, QDir(first).filePath("data.txt"));
    EXPECT_NE(first, QDir::currentPath());
    EXPECT_EQ(dialogs.messages(), QStringList{"Data file data.txt created."});
    EXPECT_EQ(w->fs, "0");

    type(w->skip(), "");
    dialogs.clear();
    dialogs.answer_file(out);
    w->PushButton5()->click();
    EXPECT_EQ(get("data.txt"), "1\n2\n3\n4\n5\n6");

    // Random numbers set the window's bounds.
    w->random_numbers()->setChecked(true);
    type(w->no_digits(), "3");
    dialogs.answer_file(out);
    w->PushButton5()->click();
    EXPECT_EQ(w->fs, "000");
    EXPECT_EQ(w->min_num, "");
    EXPECT_EQ(w->max_num, "999");
    EXPECT_EQ(get("data.txt").split('\n').size(), 6);
    const QString v = w->get_number();
    EXPECT_EQ(v.size(), 3);

    // Cancelling writes nothing; a refusal comes before the dialog.
    put("data.txt", "keep");
    dialogs.clear();
    w->PushButton5()->click();
    EXPECT_EQ(get("data.txt"), "keep");
    EXPECT_EQ(kinds(), std::vector<Shown::Kind>{Shown::SaveFile});
    dialogs.clear();
    type(w->start_num(), "5000");
    type(w->no_digits(), "3");
    w->PushButton5()->click();
    EXPECT_EQ(kinds(), std::vector<Shown::Kind>{Shown::Message});
    EXPECT_EQ(get("data.txt"), "keep");

    // After a run the window's inputs are back as they were.
    w->random_numbers()->setChecked(false);
    w->add_column()->setChecked(true);
    type(w->start_num(), "1");
    dialogs.answer_file(out);
    w->PushButton5()->click();
    EXPECT_EQ(get("data.txt"), "keep\t1");
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(w->num_count()->isEnabled());
    EXPECT_TRUE(w->PushButton5()->isEnabled());
}

// Serials of 16 to 19 digits through the window: the start's length sets
// the digits, every record is its own number, and a run that would pass the
// largest number is refused before the file is asked for.
TEST_F(Window, LongSerialsAreWrittenExactly) {
    const QString largest = "The numbers would pass 9223372036854775807, the largest number the data generator "
                            "writes. Please lower the Start Number or the Count.";
    const struct {
        const char *start, *count, *skip;
        QByteArray expected;  // empty: refused
    } cases[] = {
        {"9100000000000001", "4", "", "9100000000000001\n9100000000000002\n9100000000000003\n9100000000000004"},
        {"9007199254740993", "4", "", "9007199254740993\n9007199254740994\n9007199254740995\n9007199254740996"},
        {"1234567890123456789", "4", "", "1234567890123456789\n1234567890123456790\n1234567890123456791\n1234567890123456792"},
        {"9223372036854775805", "3", "", "9223372036854775805\n9223372036854775806\n9223372036854775807"},
        {"9223372036854775805", "4", "", {}},
        {"9100000000000001", "6", "2", "9100000000000001\n9100000000000004"},
        {"9223372036854775800", "7", "3", "9223372036854775800\n9223372036854775804"},
        {"9223372036854775800", "9", "3", {}},
    };
    const QString out = path("data.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.count + " " + c.skip);
        put("data.txt", "earlier cards");
        dialogs.clear();
        type(w->start_num(), c.start);
        type(w->num_count(), c.count);
        type(w->skip(), c.skip);  // a Skip sets "after" to 1
        EXPECT_EQ(w->no_digits()->text(), QString::number(qstrlen(c.start)));
        if (!c.expected.isEmpty()) dialogs.answer_file(out);
        w->PushButton5()->click();
        if (c.expected.isEmpty()) {
            EXPECT_EQ(kinds(), std::vector<Shown::Kind>{Shown::Message});
            EXPECT_EQ(dialogs.messages(), QStringList{largest});
            EXPECT_EQ(get("data.txt"), "earlier cards");
        } else {
            EXPECT_EQ(dialogs.messages(), QStringList{"Data file data.txt created."});
            EXPECT_EQ(get("data.txt"), c.expected);
        }
    }
}

TEST_F(Window, ScratchListAndScratchData) {
    QTableWidget* list = w->scratch_list();
    w->PushButton2()->click();  // empty list: nothing
    for (int i = 0; i < 5; ++i) {
        w->PushButton1()->click();  // the new row's first cell opens
        type_cell(QString::number(i));
    }
    EXPECT_EQ(list->rowCount(), 5);
    EXPECT_EQ(w->scratch_row, 0);
    EXPECT_EQ(list->item(4, 0)->text(), "4");
    w->scratch_list_CellClick(2, 1, 0, 0);
    EXPECT_EQ(w->scratch_row, 2);
    w->PushButton2()->click();
    ASSERT_EQ(list->rowCount(), 4);
    EXPECT_EQ(list->item(2, 0)->text(), "3");
    EXPECT_EQ(w->scratch_row, 3);
    EXPECT_TRUE(list->item(3, 0)->isSelected());
    w->scratch_list_CellClick(1, 0, 0, 0);
    w->PushButton1()->click();  // "+" leaves the current row
    w->PushButton2()->click();
    EXPECT_EQ(list->rowCount(), 4);
    EXPECT_EQ(list->item(1, 0)->text(), "3");
    while (list->rowCount() > 0) w->PushButton2()->click();
    w->PushButton2()->click();  // the current row names none: nothing
    EXPECT_EQ(list->rowCount(), 0);

    // A set count below 1 refuses before any dialog.
    w->setcount()->setText("0");
    w->PushButton14()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Set count should be atleast 1"});
    EXPECT_EQ(kinds(), std::vector<Shown::Kind>{Shown::Message});

    dialogs.clear();
    w->PushButton1()->click();
    type_cell("A");
    w->scratch_list_CellClick(0, 1, 0, 0);
    type_cell("2");
    w->PushButton1()->click();
    type_cell("B");
    w->scratch_list_CellClick(1, 1, 0, 0);
    type_cell("1");
    // A cell still open when the button is pressed counts too.
    w->scratch_list_CellClick(1, 1, 0, 0);
    QLineEdit* open_editor = nullptr;
    for (QLineEdit* e : list->viewport()->findChildren<QLineEdit*>())
        if (!e->isHidden()) open_editor = e;
    ASSERT_NE(open_editor, nullptr);
    open_editor->setText("1");
    w->setcount()->setText("2");
    dialogs.answer_file(path("data.txt"));
    w->PushButton14()->click();
    QList<QByteArray> lines = get("data.txt").split('\n');
    ASSERT_EQ(lines.size(), 6);
    std::sort(lines.begin(), lines.begin() + 3);
    EXPECT_EQ(lines.mid(0, 3), (QList<QByteArray>{"A", "A", "B"}));
    EXPECT_EQ(dialogs.messages(), QStringList{"Data file data.txt created."});
}

TEST_F(Window, ListFolderAsksForAFolderThenTheFile) {
    put("job/a.pdf", "");
    put("job/b.png", "");
    w->ftypes()->setText("pdf");
    w->PushButton12()->click();  // cancelled at the folder
    dialogs.answer_folder(path("job"));
    w->PushButton12()->click();  // cancelled at the file
    EXPECT_FALSE(exists("list.txt"));
    dialogs.answer_folder(path("job"));
    dialogs.answer_file(path("list.txt"));
    w->PushButton12()->click();
    EXPECT_EQ(get("list.txt"), "a.pdf");
    ASSERT_GE(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, Shown::Folder);
    EXPECT_EQ(dialogs.shown()[0].text, "Folder Selection");
    EXPECT_EQ(dialogs.shown()[0].detail, "Selec Folder");
    EXPECT_EQ(dialogs.messages(), QStringList{"list.txt created."});
}

// The folder of folder-names.sh through LIST FOLDER: the names one record
// can hold are listed, the others named in the message, none split.
// A name that begins with U+FEFF is valid UTF-8, one record as it stands:
// it is listed byte for byte, found by the extension, and sorted as text;
// with a TAB as well, it is named in the warning as it stands.
TEST_F(Window, ListFolderListsANameThatBeginsWithU_FEFF) {
    const QByteArray bom = "\xef\xbb\xbf";
    const QByteArray names[] = {bom + "mark.pdf", "a" + bom + ".pdf", bom + "tab\tx.pdf", "zed.pdf", bom + bom};
    for (const QByteArray& name : names) put_named("job", name);
    const struct {
        const char* ftypes;
        QByteArray list;
    } cases[] = {
        {"", "a" + bom + ".pdf\nzed.pdf\n" + bom + "mark.pdf\n" + bom + bom},
        {"pdf", "a" + bom + ".pdf\nzed.pdf\n" + bom + "mark.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ftypes);
        dialogs.clear();
        w->ftypes()->setText(c.ftypes);
        dialogs.answer_folder(path("job"));
        dialogs.answer_file(path("list.txt"));
        w->PushButton12()->click();
        EXPECT_EQ(get("list.txt"), c.list);
        EXPECT_EQ(dialogs.messages(),
                  QStringList{"list.txt created.\rWarning : 1 name is not listed, as no record can hold a line break, "
                              "a TAB or bytes that are not UTF-8:\r" + QString(QChar(0xFEFF)) + "tab\\tx.pdf"});
    }
    // Qt's own removal of the test folder would miss these names.
    for (const QByteArray& name : names) ::unlink((QFile::encodeName(path("job")) + '/' + name).constData());
}

TEST_F(Window, ListFolderNamesWhatNoRecordCanHold) {
    put_odd_names("job");
    dialogs.answer_folder(path("job"));
    dialogs.answer_file(path("list.txt"));
    w->PushButton12()->click();
    EXPECT_EQ(get("list.txt"), "loop\nplain.PDF\nsub");
    EXPECT_EQ(dialogs.messages(),
              QStringList{"list.txt created.\rWarning : 4 names are not listed, as no record can hold a line break, "
                          "a TAB or bytes that are not UTF-8:\ra\\nb.pdf\rbad\\xFF\\xFE.pdf\rc\\rd.pdf\rtab\\tname.pdf"});
    dialogs.clear();
    w->ftypes()->setText("pdf");
    dialogs.answer_folder(path("job"));
    dialogs.answer_file(path("list.txt"));
    w->PushButton12()->click();
    EXPECT_EQ(get("list.txt"), "plain.PDF");
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().value(0).startsWith("list.txt created.\rWarning : 4 names are not listed"));
}

TEST_F(Window, CollateAsksAboutTheHeading) {
    const QString in = put("cards.txt", "Name\r\nr1\r\nr2\r\nr3");
    w->cards_page()->setText("2");
    w->page_wise()->setChecked(true);
    dialogs.answer_file(in);
    dialogs.answer_file(path("out.txt"));
    dialogs.answer_yes_no(true);
    w->PushButton8()->click();
    EXPECT_EQ(dialogs.questions(), QStringList{"Name\rAre these field names ?"});
    EXPECT_EQ(get("out.txt"), "Name\nr1\tr2\nr3\t");
    EXPECT_EQ(dialogs.messages(), QStringList{"Data file out.txt created."});

    // The input chosen as the output: refused, the input whole.
    dialogs.clear();
    dialogs.answer_file(in);
    dialogs.answer_file(in);
    w->PushButton8()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"The output file must differ from the input files."});
    EXPECT_TRUE(dialogs.questions().isEmpty());
    EXPECT_EQ(get("cards.txt"), "Name\r\nr1\r\nr2\r\nr3");

    // Cards / Page of 0: refused before any dialog.
    dialogs.clear();
    w->cards_page()->setText("0");
    w->PushButton8()->click();
    EXPECT_EQ(kinds(), std::vector<Shown::Kind>{Shown::Message});
    EXPECT_EQ(dialogs.messages(), QStringList{"Cards / Page should be at least 1."});
}

// A first line of a million characters: SPLIT FILE and COLLATE DATA ask
// about its first characters only (laying out all of it would freeze the
// window for seconds), and the run still takes the whole line as the heading.
TEST_F(Window, TheHeadingQuestionShowsTheStartOfALongLine) {
    const QByteArray letter = "\xe0\xae\x85";  // a Tamil letter, three bytes
    const QByteArray heading = letter.repeated(1000000) + "\tCity";
    const QString start = QString(Module1::max_shown_length, QChar(0x0B85)) + QChar(0x2026);
    const QString in = put("cards.txt", heading + "\nr1\nr2");
    for (const char* tool : {"collate", "split"}) {
        SCOPED_TRACE(tool);
        dialogs.clear();
        dialogs.answer_file(in);
        if (tool[0] == 'c') dialogs.answer_file(path("out.txt"));
        dialogs.answer_yes_no(true);
        if (tool[0] == 'c') {
            w->cards_page()->setText("2");
            w->page_wise()->setChecked(true);
            w->PushButton8()->click();
            EXPECT_EQ(get("out.txt"), heading + "\nr1\tr2");
        } else {
            w->per_file()->setText("1");
            w->PushButton9()->click();
            EXPECT_EQ(get("Split Files from cards/cards_002.txt"), heading + "\nr2");
        }
        EXPECT_EQ(dialogs.questions(), QStringList{start + "\rAre these field names ?"});
        EXPECT_EQ(dialogs.messages().size(), 1);
    }
}

TEST_F(Window, SplitAsksBeforeReplacingAnEarlierSplit) {
    const QString in = put("cards.txt", "H\nr1\nr2\nr3");
    put("Split Files from cards/old.txt", "earlier split");
    w->per_file()->setText("2");
    dialogs.answer_file(in);
    dialogs.answer_yes_no(true);   // field names
    dialogs.answer_yes_no(false);  // keep the earlier split
    w->PushButton9()->click();
    EXPECT_EQ(dialogs.questions(), (QStringList{"H\rAre these field names ?",
                                                "Split Files from cards Folder already exists. Overwrite ?"}));
    EXPECT_EQ(items("Split Files from cards"), QStringList{"old.txt"});
    EXPECT_TRUE(dialogs.messages().isEmpty());

    dialogs.clear();
    dialogs.answer_file(in);
    dialogs.answer_yes_no(true);
    dialogs.answer_yes_no(true);
    w->PushButton9()->click();
    EXPECT_EQ(items("Split Files from cards"), (QStringList{"cards_001.txt", "cards_002.txt"}));
    EXPECT_EQ(get("Split Files from cards/cards_002.txt"), "H\nr3");
    EXPECT_EQ(dialogs.messages(), QStringList{"cards.txt split into 2 files."});

    dialogs.clear();
    w->per_file()->setText("");
    w->PushButton9()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Cards / File should be at least 1."});
    EXPECT_EQ(kinds(), std::vector<Shown::Kind>{Shown::Message});
}

// ---- Replacing an earlier split ---------------------------------------------------------

// The records "r<from>" to "r<to>", one a line.
QByteArray numbered_records(int to, int from = 1) {
    QByteArray b;
    for (int i = from; i <= to; ++i) b += (i > from ? "\nr" : "r") + QByteArray::number(i);
    return b;
}

// An entry beside the split's input as a test shows it: the program's
// temporaries for the split's folder by their kind, anything else by name.
QString shown_entry(const QString& name, const QString& folder) {
    files::temporaries::Kind kind{};
    if (!files::temporaries::read_name(QFile::encodeName(name), QFile::encodeName(folder), &kind)) return name;
    return kind == files::temporaries::Kind::Staged    ? "<staged>"
           : kind == files::temporaries::Kind::OldOutput ? "<place>"
                                                          : "<new file>";
}

class SplitOver : public Window {
protected:
    const QString folder_name = "Split Files from x";
    QString folder() const { return path(folder_name); }
    // An earlier split of x.txt, with a file and a folder of the person's
    // own in it; its state as laid.
    QStringList lay_earlier_split() const {
        QDir(folder()).removeRecursively();
        put(folder_name + "/x_001.txt", "an earlier split");
        put(folder_name + "/x_002.txt", "its second file");
        put(folder_name + "/my notes.txt", "the person's own");
        put(folder_name + "/mine/kept.txt", "the person's own too");
        return testsupport::entry_state(folder());
    }
    // What stands beside the input, the person's own entries left out.
    QStringList beside(const QStringList& own = {}) const {
        QStringList l;
        for (const QString& e : items())
            if (!own.contains(e) && !(e == "elsewhere" && !own.isEmpty())) l << shown_entry(e, folder_name);
        l.sort();
        return l;
    }
    // SPLIT FILE on x.txt as the operator runs it: the heading answered,
    // and the folder question when it comes.
    void split(const QString& per_file, bool heading, bool replace) {
        w->per_file()->setText(per_file);
        dialogs.answer_file(path("x.txt"));
        dialogs.answer_yes_no(heading);
        if (QFileInfo::exists(folder())) dialogs.answer_yes_no(replace);
        w->PushButton9()->click();
    }
    void TearDown() override { files::testing::set_write_limit(-1); }
};

// A split that fails midway (a later line of the input that is no text, a
// full disk) leaves an earlier split whole under its name, the person's own
// files in it too, and no folder under the name where there was none;
// nothing of the failed split is left beside the input.
TEST_F(SplitOver, ASplitThatFailsLeavesTheEarlierSplitWhole) {
    // Tamil text saved as UTF-16 without its mark: its first line holds no
    // NUL byte, its second does.
    const QByteArray unmarked =
        testsupport::utf16(QString::fromUtf8("\u0B95\u0BAE\r\n\u0BB0\u0BBE\r\n\u0BAE\u0BBE\r\n"), false, false);
    const struct {
        const char* what;
        QByteArray input;
        const char* per_file;
        qint64 write_limit;
        QString message;
    } cases[] = {
        {"a later line that is no text", unmarked, "1", -1, "Unable to read x.txt\rThe file is not text."},
        {"the disk full after two files", numbered_records(12), "2", 10, "Unable to write x_003.txt"},
    };
    for (const auto& c : cases) {
        for (const bool earlier : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (earlier ? ", over an earlier split" : ", no earlier split"));
            QDir(folder()).removeRecursively();
            const QStringList laid = earlier ? lay_earlier_split() : QStringList();
            put("x.txt", c.input);
            dialogs.clear();
            files::testing::set_write_limit(c.write_limit);
            split(c.per_file, false, true);
            files::testing::set_write_limit(-1);
            EXPECT_EQ(dialogs.questions().size(), earlier ? 2 : 1);
            EXPECT_EQ(dialogs.messages(), QStringList{c.message});
            if (earlier) {
                EXPECT_EQ(testsupport::entry_state(folder()), laid);
                EXPECT_EQ(beside(), (QStringList{folder_name, "x.txt"}));
            } else {
                EXPECT_EQ(beside(), QStringList{"x.txt"});
            }
            EXPECT_EQ(get("x.txt"), c.input);
        }
    }
}

// Over an earlier split: "No" leaves it as it is; what would stop its
// deletion stops the split before anything is written, with the item that
// stops it and the folder named; "Yes" otherwise puts the new split in its
// place, and nothing else is left beside the input.
TEST_F(SplitOver, AnEarlierSplitGoesOnlyForAWholeNewOne) {
    put("x.txt", "H\n" + numbered_records(3));
    QStringList laid = lay_earlier_split();
    const QStringList questions{"H\rAre these field names ?",
                                "Split Files from x Folder already exists. Overwrite ?"};
    split("2", true, false);
    EXPECT_EQ(dialogs.questions(), questions);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(testsupport::entry_state(folder()), laid);

    const auto expect_refused = [&](const QString& item, const char* what) {
        SCOPED_TRACE(what);
        dialogs.clear();
        split("2", true, true);
        EXPECT_EQ(dialogs.questions(), questions);
        EXPECT_EQ(dialogs.messages(), (QStringList{"Aborting process. Unable to delete " + item,
                                                   "Unable to delete " + QDir::toNativeSeparators(folder())}));
        EXPECT_EQ(testsupport::entry_state(folder()), laid);
        EXPECT_EQ(beside(), (QStringList{folder_name, "x.txt"}));
    };
    // A file of it immutable (chattr +i), for real where this process may.
    {
        testsupport::InodeFlags flags(folder() + "/mine/kept.txt", FS_IMMUTABLE_FL);
        if (flags.set()) {
            laid = testsupport::entry_state(folder());
            expect_refused("kept.txt", "immutable for real");
        } else {
            EXPECT_TRUE(testsupport::flags_not_allowed_here(flags.error())) << flags.error();
        }
    }
    laid = testsupport::entry_state(folder());
    static QString refused;
    refused = folder() + "/x_002.txt";
    files::set_old_output_reader([](const QString& p) {
        files::OldOutput o = files::read_old_output(p);
        if (p == refused) o.file_immutable = true;
        return o;
    });
    expect_refused("x_002.txt", "a file the system would not let go");
    files::set_old_output_reader(nullptr);

    dialogs.clear();
    split("2", true, true);
    EXPECT_EQ(dialogs.messages(), QStringList{"x.txt split into 2 files."});
    EXPECT_EQ(items(folder_name), (QStringList{"x_001.txt", "x_002.txt"}));
    EXPECT_EQ(get(folder_name + "/x_001.txt"), "H\nr1\nr2");
    EXPECT_EQ(get(folder_name + "/x_002.txt"), "H\nr3");
    EXPECT_EQ(beside(), (QStringList{folder_name, "x.txt"}));
}

// An old split that still cannot be deleted once the new one has its name
// (a file of it made immutable after the check): the split is done, the
// deletion says what stopped it, and the hidden name the old split is left
// under is named.
TEST_F(SplitOver, AnOldSplitThatCannotGoAtTheEndIsNamedWhereItIsLeft) {
    put("x.txt", numbered_records(3));
    lay_earlier_split();
    testsupport::InodeFlags flags(folder() + "/mine/kept.txt", FS_IMMUTABLE_FL);
    if (!flags.set()) {
        // The check before the split finds such a file: the test above.
        EXPECT_TRUE(testsupport::flags_not_allowed_here(flags.error())) << flags.error();
        return;
    }
    // The check before the split finds nothing in the way.
    files::set_old_output_reader([](const QString&) { return files::OldOutput{}; });
    split("2", false, true);
    files::set_old_output_reader(nullptr);
    QString place;
    for (const QString& e : items())
        if (shown_entry(e, folder_name) == "<place>") place = path(e);
    ASSERT_FALSE(place.isEmpty()) << items().join(", ").toStdString();
    EXPECT_EQ(testsupport::change_inode_flags(place + "/mine/kept.txt", 0, FS_IMMUTABLE_FL), 0);
    EXPECT_EQ(dialogs.messages(), (QStringList{"Aborting process. Unable to delete kept.txt",
                                               "Unable to delete " + QDir::toNativeSeparators(place),
                                               "x.txt split into 2 files."}));
    EXPECT_EQ(items(folder_name), (QStringList{"x_001.txt", "x_002.txt"}));
    EXPECT_EQ(get(folder_name + "/x_002.txt"), "r3");
    EXPECT_EQ(testsupport::read_file(place + "/mine/kept.txt"), "the person's own too");
}

// In a folder another user may write in, that user exchanging the earlier
// split's hidden place with the user's own folder, just before its
// deletion is listed, takes nothing of the user's: the deletion finds
// another folder at the place and leaves it, and says so.
TEST_F(SplitOver, AnEarlierSplitExchangedAtItsPlaceWithTheUsersFolderTakesNothing) {
    const testsupport::TempHome home;  // the records' folder
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    const QString shared = QFileInfo(path("x.txt")).absolutePath();
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    put("x.txt", "r1\nr2\nr3");
    QStringList earlier = lay_earlier_split();
    const QString important = path("Important");
    const QStringList mine = testsupport::lay_users_folder(important, 200);
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "exchanged" : "moved aside");
        files::testing::set_no_name_exchange(!exchange);
        QString place;
        {
            const testsupport::ExchangeBeforeListing other(important);
            dialogs.clear();
            split("2", false, true);
            place = other.place();
            EXPECT_TRUE(other.exchanged());
        }
        files::testing::set_no_name_exchange(false);
        ASSERT_FALSE(place.isEmpty());
        EXPECT_EQ(dialogs.messages(),
                  (QStringList{"Aborting process. Unable to delete " + QFileInfo(place).fileName(),
                               "Unable to delete " + QDir::toNativeSeparators(place), "x.txt split into 2 files."}));
        EXPECT_EQ(items(folder_name), (QStringList{"x_001.txt", "x_002.txt"}));
        EXPECT_EQ(QDir(place).entryList(QDir::Files, QDir::Name), mine);
        // The earlier split, whole, under the user's folder's name.
        EXPECT_EQ(testsupport::entry_state(important), QStringList(earlier).replaceInStrings(folder_name, "Important"));
        // Made so again for the next round.
        ASSERT_TRUE(QDir(important).removeRecursively());
        ASSERT_TRUE(testsupport::rename_entry(place, important));
        ASSERT_TRUE(QDir(folder()).removeRecursively());
        earlier = lay_earlier_split();
    }
}

// A split killed midway (writing its files, or with all of them written and
// about to take the name) leaves the earlier split whole under its name;
// the next split that the operator lets replace it clears what the kill
// left, puts itself in place, and leaves the person's own entries beside
// the input as they were.
TEST_F(SplitOver, AKilledSplitLeavesTheEarlierSplitUnderItsName) {
    put("x.txt", numbered_records(20000));
    const testsupport::OwnEntries own(folder());
    const struct {
        const char* what;
        const char* step;  // the folder's step it is killed before; none: at its first pause
    } cases[] = {{"writing its files", nullptr}, {"about to take the name", "exchange"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList laid = lay_earlier_split();
        {
            testsupport::ChildJob job([&](const std::function<void()>& stop) {
                if (c.step) {
                    const std::string at = c.step;
                    files::testing::set_folder_step_hook([at, stop](const char* s) {
                        if (s == at) stop();
                        return true;
                    });
                } else {
                    // The split lets the window paint now and then.
                    QTimer::singleShot(0, stop);
                }
                split("100", false, true);
                return true;
            });
            ASSERT_TRUE(job.wait_stopped());
            job.kill();
        }
        EXPECT_EQ(testsupport::entry_state(folder()), laid);
        EXPECT_EQ(beside(own.names()), (QStringList{"<staged>", folder_name, "x.txt"}));
        // Half of the split's files, or all of them, under the hidden name.
        for (const QString& e : items())
            if (shown_entry(e, folder_name) == "<staged>") {
                const QStringList staged = items(e);
                if (c.step) EXPECT_EQ(staged.size(), 200);
                else EXPECT_TRUE(!staged.isEmpty() && staged.size() < 200) << staged.size();
            }

        dialogs.clear();
        split("100", false, true);
        EXPECT_EQ(dialogs.messages(), QStringList{"x.txt split into 200 files."});
        EXPECT_EQ(items(folder_name).size(), 200);
        EXPECT_EQ(get(folder_name + "/x_200.txt"), numbered_records(20000, 19901));
        EXPECT_EQ(beside(own.names()), (QStringList{folder_name, "x.txt"}));
        EXPECT_EQ(own.state(), own.laid());
    }
}

TEST_F(Window, ACancelledDialogEndsTheClickAndTouchesNoFile) {
    const QString in = put("cards.txt", "H\nr1\nr2");
    put("data.txt", "old");
    // COLLATE DATA at its open dialog, then at its save dialog.
    w->PushButton8()->click();
    dialogs.answer_file(in);
    w->PushButton8()->click();
    // SPLIT FILE at its open dialog.
    w->PushButton9()->click();
    // SCRATCH DATA at its save dialog.
    w->PushButton1()->click();
    type_cell("A");
    w->scratch_list_CellClick(0, 1, 0, 0);
    type_cell("3");
    w->PushButton14()->click();
    EXPECT_EQ(kinds(), (std::vector<Shown::Kind>{Shown::OpenFile, Shown::OpenFile, Shown::SaveFile,
                                                 Shown::OpenFile, Shown::SaveFile}));
    EXPECT_EQ(dialogs.shown()[2].detail, "data.txt");
    EXPECT_EQ(items(), (QStringList{"cards.txt", "data.txt"}));
    EXPECT_EQ(get("cards.txt"), "H\nr1\nr2");
    EXPECT_EQ(get("data.txt"), "old");
}

TEST_F(Window, CombiningButtons) {
    const QString a = put("a.txt", "a1\na2"), b = put("b.txt", "b1\nb2");
    const QString out = path("datac.txt");
    struct {
        QPushButton* button;
        const char* csv;
        QByteArray expected;
    } cases[] = {
        {w->PushButton6(), " ; ", "a1;b1\na2;b2"},
        {w->PushButton6(), "", "a1\tb1\na2\tb2"},
        {w->PushButton7(), ";", "a1\na2\nb1\nb2"},
        {w->PushButton15(), ";", "a1\rb1\na2\rb2"},
    };
    for (const auto& c : cases) {
        dialogs.clear();
        w->csv()->setText(c.csv);
        dialogs.answer_files({a, b});
        dialogs.answer_file(out);
        c.button->click();
        EXPECT_EQ(get("datac.txt"), c.expected) << c.button->text().toStdString();
        ASSERT_EQ(kinds(), (std::vector<Shown::Kind>{Shown::OpenFiles, Shown::SaveFile, Shown::Message}));
        EXPECT_EQ(dialogs.shown()[0].text, "Select Files to combine");
        EXPECT_EQ(dialogs.shown()[1].detail, "datac.txt");
        EXPECT_EQ(dialogs.messages(), QStringList{"Data file datac.txt created."});
    }
    // An unreadable input is named before the output is asked for.
    dialogs.clear();
    dialogs.answer_files({a, path("gone.txt")});
    w->PushButton7()->click();
    EXPECT_EQ(kinds(), (std::vector<Shown::Kind>{Shown::OpenFiles, Shown::Message}));
    EXPECT_EQ(dialogs.messages(), QStringList{"Unable to read gone.txt\rNo such file or directory"});
    // Cancelled at the output: nothing.
    put("datac.txt", "old");
    dialogs.clear();
    dialogs.answer_files({a, b});
    w->PushButton6()->click();
    EXPECT_EQ(get("datac.txt"), "old");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(Window, ConversionButtons) {
    const QString in = put("list.txt", "a\nb\nc\nd\te");
    w->num_line()->setText("2");
    dialogs.answer_file(in);
    w->PushButton10()->click();
    EXPECT_EQ(get("list_tab.txt"), "a\tb\nc\td\te");
    w->line_separator()->setChecked(true);
    dialogs.answer_file(in);
    w->PushButton11()->click();
    EXPECT_EQ(get("list_line.txt"), "a\n\nb\n\nc\n\nd\ne");
    dialogs.answer_file(put("n.txt", "12"));
    w->PushButton13()->click();
    EXPECT_EQ(get("n_tab.txt"), "12\t1\t2");
    EXPECT_EQ(dialogs.messages(), (QStringList{"list_tab.txt : Created with 2 rows and 2 columns.",
                                               "list_line.txt : Created with 4 sets of data.\rMaximum lines : 2",
                                               "n_tab.txt : Created with 1 rows and 3 columns."}));
    dialogs.clear();
    w->PushButton10()->click();  // cancelled
    w->PushButton11()->click();
    w->PushButton13()->click();
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// The window manager's close is no user input: it reaches the window while
// a run lets it paint. It waits for the run's end: the file is written
// whole, the run's message shows in the open window, and the window closes
// after it.
TEST(WindowRun, ACloseDuringARunWaitsForItsEnd) {
    QTemporaryDir dir;
    const QString out = dir.filePath("data.txt");
    dgtest::WatchingDialogs dialogs;
    Module1::openwindows = {"data_generator"};
    QPointer<data_generator> w = qobject_cast<data_generator*>(app::single_window<data_generator>(true));
    ASSERT_NE(w, nullptr);
    w->show();
    dialogs.window = w.data();
    w->no_digits()->setText("6");
    w->num_count()->setText("50000");
    dialogs.answer_file(out);
    dgtest::post_window_manager_close(w);
    w->PushButton5()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Data file data.txt created."});
    EXPECT_EQ(dialogs.window_open_at_message, std::vector<bool>{true});
    const QList<QByteArray> lines = testsupport::read_file(out).split('\n');
    ASSERT_EQ(lines.size(), 50000);
    EXPECT_EQ(lines.back(), "050000");
    // Closed at the end of the run.
    dgtest::expect_closed_and_freed(w);
    // With no run going, a close goes through at once.
    w = qobject_cast<data_generator*>(app::single_window<data_generator>(true));
    w->show();
    dgtest::post_window_manager_close(w);
    QCoreApplication::sendPostedEvents();
    dgtest::expect_closed_and_freed(w);
}

// A data file saved as "Unicode Text" (FF FE, then UTF-16 LE with CR LF)
// and its big-endian twin go through every file tool of the window as their
// text, written in UTF-8, as does the text saved as "CSV UTF-8" (UTF-8 after
// its mark), without a mark, and fed through a pipe; the same text in UTF-16
// without its mark, or in UTF-32, or after its mark with bytes that are no
// UTF-16 text, is refused as unreadable, with its cause, and nothing is
// written; so is a file that another program changes while the tool reads
// it. A file of a mark alone is an empty file to every tool.
TEST_F(Window, DataFilesAreReadAsTheirText) {
    const QString text = QString::fromUtf8("name\tcity\r\nR\xC3\xA9my\tK\xC3\xB6ln\r\n");
    const QByteArray l1 = "name\tcity", l2 = "R\xC3\xA9my\tK\xC3\xB6ln";
    const QString other = put("other.txt", "a\nb");
    // Each tool as the operator runs it on x.txt: the files it writes and
    // what they hold, and the messages.
    struct Tool {
        const char* name;
        std::function<void()> run;
        std::vector<std::pair<QString, QByteArray>> files;
        QStringList messages;
    };
    const QString x = path("x.txt"), out = path("out.txt");
    const auto numbering = [&](QCheckBox* mode, const char* count) {
        return [&, mode, count] {
            type(w->start_num(), "1");
            type(w->no_digits(), "1");
            mode->setChecked(true);
            if (*count) type(w->num_count(), count);
            dialogs.answer_file(x);
            w->PushButton5()->click();
            mode->setChecked(false);
        };
    };
    const std::vector<Tool> tools = {
        {"split", [&] {
             w->per_file()->setText("1");
             dialogs.answer_file(x);
             dialogs.answer_yes_no(true);
             w->PushButton9()->click();
         },
         {{"Split Files from x/x_001.txt", l1 + "\n" + l2}}, {"x.txt split into 1 files."}},
        {"collate", [&] {
             w->cards_page()->setText("1");
             dialogs.answer_file(x);
             dialogs.answer_file(out);
             dialogs.answer_yes_no(false);
             w->PushButton8()->click();
         },
         {{"out.txt", l1 + "\n" + l2}}, {"Data file out.txt created."}},
        {"row wise", [&] {
             dialogs.answer_files({x, other});
             dialogs.answer_file(out);
             w->PushButton6()->click();
         },
         {{"out.txt", l1 + "\ta\n" + l2 + "\tb"}}, {"Data file out.txt created."}},
        {"append", [&] {
             dialogs.answer_files({other, x});
             dialogs.answer_file(out);
             w->PushButton7()->click();
         },
         {{"out.txt", "a\nb\n" + text.toUtf8()}}, {"Data file out.txt created."}},
        {"interleave", [&] {
             dialogs.answer_files({x, other});
             dialogs.answer_file(out);
             w->PushButton15()->click();
         },
         {{"out.txt", l1 + "\ra\n" + l2 + "\rb"}}, {"Data file out.txt created."}},
        {"line to tab", [&] {
             w->num_line()->setText("2");
             dialogs.answer_file(x);
             w->PushButton10()->click();
         },
         {{"x_tab.txt", l1 + "\t" + l2}}, {"x_tab.txt : Created with 1 rows and 2 columns."}},
        {"tab to line", [&] {
             dialogs.answer_file(x);
             w->PushButton11()->click();
         },
         {{"x_line.txt", "name\ncity\nR\xC3\xA9my\nK\xC3\xB6ln"}},
         {"x_line.txt : Created with 2 sets of data.\rMaximum lines : 2"}},
        {"number to tab", [&] {
             dialogs.answer_file(x);
             w->PushButton13()->click();
         },
         {{"x_tab.txt", l1 + "\tn\ta\tm\te\t\t\tc\ti\tt\ty\n" + l2 + "\tR\t\xC3\xA9\tm\ty\t\t\tK\t\xC3\xB6\tl\tn"}},
         {"x_tab.txt : Created with 2 rows and 10 columns."}},
        {"add column", numbering(w->add_column(), ""), {{"x.txt", l1 + "\t1\n" + l2 + "\t2"}},
         {"Data file x.txt created."}},
        {"add to data", numbering(w->add_to_data(), ""), {{"x.txt", l1 + "1\n" + l2 + "2"}},
         {"Data file x.txt created."}},
        {"add rows", numbering(w->add_rows(), "1"), {{"x.txt", text.toUtf8() + "\n1"}}, {"Data file x.txt created."}},
    };
    // Text with one UTF-16 unit put in after its first character.
    const auto with_unit = [&](std::initializer_list<char16_t> units) {
        QString broken = text;
        for (auto it = std::rbegin(units); it != std::rend(units); ++it) broken.insert(1, QChar(*it));
        return broken;
    };
    using testsupport::FileChange;
    struct File {
        std::string what;
        QByteArray bytes;
        QString refusal;  // the cause it is refused for; empty: read
        std::optional<FileChange> change = std::nullopt;  // made while the tool reads it
        bool pipe = false;  // fed through a FIFO of the name, a piece at a time
    };
    const QString not_text = "The file is not text.", not_utf16 = "The file is not UTF-16 text.";
    std::vector<File> files = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + text.toUtf8(), {}},
        {"UTF-8 without a mark", text.toUtf8(), {}},
        {"UTF-8 with its mark through a pipe", "\xEF\xBB\xBF" + text.toUtf8(), {}, std::nullopt, true},
        {"UTF-16 BE with its mark through a pipe", testsupport::utf16(text, true), {}, std::nullopt, true},
        {"UTF-16 LE with its mark", testsupport::utf16(text, false), {}},
        {"UTF-16 BE with its mark", testsupport::utf16(text, true), {}},
        {"UTF-16 LE without a mark", testsupport::utf16(text, false, false), not_text},
        {"UTF-16 BE without a mark", testsupport::utf16(text, true, false), not_text},
        {"UTF-32 LE with its mark", testsupport::utf32(text, false), not_text},
        {"UTF-32 BE with its mark", testsupport::utf32(text, true), not_text},
        {"UTF-16 LE with a lone first half of a pair", testsupport::utf16(with_unit({0xD800}), false), not_utf16},
        {"UTF-16 LE with a lone second half of a pair", testsupport::utf16(with_unit({0xDC00}), false), not_utf16},
        {"UTF-16 BE with a pair the wrong way round", testsupport::utf16(with_unit({0xDE00, 0xD83D}), true),
         not_utf16},
        {"UTF-16 LE ending in a first half", testsupport::utf16(text + QChar(0xD83D), false), not_utf16},
        {"UTF-16 LE with an odd last byte", testsupport::utf16(text, false) + 'A', not_utf16},
        {"UTF-16 BE with an odd last byte", testsupport::utf16(text, true) + 'A', not_utf16},
    };
    const QString changed = "The file changed while it was read.";
    for (FileChange change : testsupport::every_file_change()) {
        files.push_back({std::string("UTF-8 ") + testsupport::name_of(change) + " while it is read", text.toUtf8(),
                         changed, change});
        files.push_back({std::string("UTF-16 LE ") + testsupport::name_of(change) + " while it is read",
                         testsupport::utf16(text, false), changed, change});
    }
    // A refused run leaves its answers unasked: they go before the next.
    const auto drop_answers = [&] {
        while (dialogs.unanswered() == 0) dialogs.yes_no(QString());
        dialogs.clear();
    };
    for (const auto& f : files) {
        for (const Tool& t : tools) {
            SCOPED_TRACE(f.what + ", " + t.name);
            for (const QString& item : items())
                if (item != "other.txt") QDir(path(item)).removeRecursively(), QFile::remove(path(item));
            std::optional<testsupport::FedPipe> pipe;
            if (f.pipe)
                pipe.emplace(testsupport::FedPipe::Kind::Named, dir_.path(),
                             QList<QByteArray>{f.bytes.left(1), f.bytes.mid(1)}, "x.txt");
            else
                put("x.txt", f.bytes);
            drop_answers();
            std::optional<testsupport::ChangeWhileRead> changing;
            if (f.change) changing.emplace(path("x.txt"), *f.change);
            t.run();
            if (f.refusal.isEmpty()) {
                EXPECT_EQ(dialogs.messages(), t.messages);
                for (const auto& [name, bytes] : t.files) EXPECT_EQ(get(name), bytes) << name.toStdString();
            } else {
                EXPECT_EQ(dialogs.messages(), QStringList{"Unable to read x.txt\r" + f.refusal});
                EXPECT_EQ(items(), (QStringList{"other.txt", "x.txt"}));
                EXPECT_EQ(get("x.txt"), f.change ? testsupport::changed_bytes(f.bytes, *f.change) : f.bytes);
            }
            if (changing) EXPECT_TRUE(changing->made());
        }
    }
    // The files a tool wrote, and what they hold.
    const auto written = [&](const Tool& t) {
        std::map<QString, QByteArray> out;
        QDirIterator it(dir_.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = QDir(dir_.path()).relativeFilePath(it.next());
            const bool an_output =
                std::any_of(t.files.begin(), t.files.end(), [&](const auto& file) { return file.first == name; });
            if (name != "other.txt" && (name != "x.txt" || an_output)) out[name] = get(name);
        }
        return out;
    };
    for (const Tool& t : tools) {
        SCOPED_TRACE(std::string("a mark alone, ") + t.name);
        std::map<QString, QByteArray> made[2];
        QStringList said[2];
        for (const int marked : {0, 1}) {
            for (const QString& item : items())
                if (item != "other.txt") QDir(path(item)).removeRecursively(), QFile::remove(path(item));
            put("x.txt", marked ? QByteArray("\xEF\xBB\xBF") : QByteArray());
            drop_answers();
            t.run();
            said[marked] = dialogs.messages();
            made[marked] = written(t);
        }
        EXPECT_EQ(said[1], said[0]);
        EXPECT_EQ(made[1], made[0]);
        EXPECT_FALSE(said[0].isEmpty());
    }
}

TEST_F(Window, ClosingLeavesTheOpenWindowList) {
    Module1::openwindows = {"defaults", "DATA_GENERATOR", "data_generator"};
    w->close();
    EXPECT_EQ(Module1::openwindows, (QStringList{"defaults", "data_generator"}));
    Module1::openwindows.clear();

    // One window at a time through the launch accessor; a closed one is gone.
    QWidget* first = app::single_window<data_generator>(true);
    EXPECT_EQ(app::single_window<data_generator>(true), first);
    first->show();
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app::single_window<data_generator>(false), nullptr);
}

}  // namespace

// The Tab key moves the focus through the panel's controls in the order
// in which they are made, over the scratch list with its rows as over any
// control, and back with Shift+Tab.
TEST_F(Window, TabMovesThroughThePanelsControlsInTheOrderTheyAreMade) {
    w->show();
    QTableWidget* list = w->scratch_list();
    list->setRowCount(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) list->setItem(r, c, new QTableWidgetItem(QStringLiteral("cell")));
    const char* made[] = {"start_num", "Label21", "no_digits", "Label36", "num_count", "Label37", "cards_page",
                          "Label38", "Pages_set", "Label39", "num_prefix", "Label40", "num_suffix", "Label41",
                          "PushButton5", "random_numbers", "random_alpha", "unique", "add_column", "add_rows",
                          "PushButton6", "PushButton7", "Canvas1", "field_name", "Label42", "PushButton8", "skip",
                          "Label44", "per_file", "Label45", "PushButton9", "include_start", "PushButton10",
                          "PushButton11", "blanks", "unique_digits", "page_wise", "digit_column", "add_to_data",
                          "repeat_after", "Label46", "repeat_each", "Label47", "PushButton12", "ftypes", "Label1",
                          "Line1", "PushButton13", "PushButton14", "num_line", "skip_after", "Label48",
                          "line_separator", "PushButton15", "Label49", "calendar", "scratch_list", "PushButton1",
                          "PushButton2", "setcount", "Label50", "Line2", "csv"};
    QList<QWidget*> order;
    for (const char* name : made)
        if (auto* c = w->findChild<QWidget*>(QLatin1String(name)); c && testsupport::takes_tab(c)) order << c;
    QList<QWidget*> panel = testsupport::expect_tab_rounds(order.front(), {list});
    panel.removeAll(w->help_button());
    EXPECT_EQ(testsupport::widget_names(panel), testsupport::widget_names(order.mid(1) + order.mid(0, 1)));
}
