// The vCard window, driven through its controls on the offscreen platform;
// every dialog is answered by the scripted seam.

#include "data_tools/vcard.h"

#include "app/main_menu.h"
#include "data_tools/line_reader.h"
#include "data_tools_fixture.h"
#include "services/tool_table.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "platform/files/safe_file.h"
#include "support/file_changes.h"
#include "support/pipes.h"
#include "support/tab_keys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QPointer>
#include <QStyledItemDelegate>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>

namespace {

class VcardWindow : public dgtest::Folder {
protected:
    void SetUp() override { w = std::make_unique<vcard>(); }

    QString id(int row) const { return w->vcard_list()->item(row, 1)->text(); }
    QString description(int row) const { return w->vcard_list()->item(row, 2)->text(); }
    // The open cell editor of the field table, or nullptr.
    QLineEdit* editor(vcard* window = nullptr) const {
        for (QLineEdit* e : (window ? window : w.get())->vcard_list()->viewport()->findChildren<QLineEdit*>())
            if (!e->isHidden()) return e;
        return nullptr;
    }
    // Types into the open cell editor and presses Return, as the operator does.
    void type_cell(const QString& text, vcard* window = nullptr) {
        QLineEdit* e = editor(window);
        ASSERT_NE(e, nullptr);
        e->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(e, &enter);
        QCoreApplication::sendPostedEvents();
    }
    // Chooses a data file through the Data File button.
    void choose_data(const QString& name, const QByteArray& bytes, bool heading) {
        dialogs.answer_file(put(name, bytes));
        dialogs.answer_yes_no(heading);
        w->PushButton2()->click();
    }

    dialogs::ScriptedDialogs dialogs;
    std::unique_ptr<vcard> w;
};

TEST_F(VcardWindow, OpensWithTheFifteenUnboundRows) {
    EXPECT_EQ(w->windowTitle(), "VISITING CARD FORMAT");
    EXPECT_EQ(w->size(), QSize(900, 600));
    EXPECT_EQ(w->minimumSize(), QSize(64, 64));
    EXPECT_EQ(w->maximumSize(), QSize(32000, 32000));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    ASSERT_EQ(w->TabPanel1()->count(), 1);
    EXPECT_EQ(w->TabPanel1()->tabText(0), "VISITING CARD FORMAT");
    const std::pair<QWidget*, QRect> places[] = {
        {w->TabPanel1(), {46, 20, 800, 525}},     {w->Canvas1(), {776, 58, 50, 50}},
        {w->PushButton1(), {234, 467, 200, 20}},  {w->PushButton2(), {267, 138, 80, 20}},
        {w->add_button(), {671, 198, 80, 20}},    {w->clear_button(), {671, 230, 80, 20}},
        {w->load_button(), {668, 404, 80, 20}},   {w->save_button(), {752, 404, 80, 20}},
        {w->new_button(), {326, 105, 239, 20}},   {w->field_names(), {359, 137, 267, 20}},
        {w->PushButton3(), {459, 467, 200, 20}},  {w->single_file(), {407, 436, 100, 20}},
        {w->vcard_list(), {234, 169, 425, 258}},  {w->Label1(), {698, 372, 100, 20}},
    };
    for (const auto& [control, place] : places) EXPECT_EQ(control->geometry(), place) << control->objectName().toStdString();
    // Resizing moves and stretches nothing.
    w->resize(1200, 800);
    for (const auto& [control, place] : places) EXPECT_EQ(control->geometry(), place) << control->objectName().toStdString();

    const QStringList captions = {w->PushButton1()->text(), w->PushButton2()->text(), w->add_button()->text(),
                                  w->clear_button()->text(), w->load_button()->text(), w->save_button()->text(),
                                  w->new_button()->text(), w->PushButton3()->text(), w->single_file()->text(),
                                  w->Label1()->text()};
    EXPECT_EQ(captions, (QStringList{"Generate VCARD", "Data File", "ADD", "CLEAR", "LOAD", "SAVE", "NEW",
                                     "Generate VCARD Text", "Single File", "TEMPLATE"}));
    EXPECT_FALSE(w->single_file()->isChecked());
    EXPECT_EQ(w->field_names()->count(), 0);
    EXPECT_FALSE(w->Canvas1()->pixmap().isNull());

    QTableWidget* t = w->vcard_list();
    ASSERT_EQ(t->columnCount(), 3);
    EXPECT_EQ(t->horizontalHeaderItem(0)->text(), "Field Name");
    EXPECT_EQ(t->horizontalHeaderItem(1)->text(), "Field ID");
    EXPECT_EQ(t->horizontalHeaderItem(2)->text(), "Field Description");
    EXPECT_EQ(t->columnWidth(0), 125);
    EXPECT_EQ(t->columnWidth(1), 80);
    const QStringList names = {"FIRST NAME", "SECOND NAME", "ORG", "TITLE", "CELL", "HOME", "WORK", "ADD 1",
                               "ADD 2", "ADD 3", "CITY", "PIN", "COUNTRY", "EMAIL", "URL"};
    ASSERT_EQ(t->rowCount(), 15);
    for (int r = 0; r < 15; ++r) {
        EXPECT_EQ(t->item(r, 0)->text(), names[r]);
        EXPECT_EQ(id(r), "");
        EXPECT_EQ(description(r), "");
    }
    EXPECT_EQ(w->crow, 0);
    EXPECT_FALSE(w->head);
    EXPECT_EQ(w->fin, nullptr);
    EXPECT_TRUE(w->atext.isEmpty());
    EXPECT_TRUE(dialogs.shown().empty());  // opening asks nothing

    // The focus order of the design.
    dgtest::expect_focus_order({w->PushButton1(), w->vcard_list(), w->PushButton2(), w->add_button(),
                                w->clear_button(), w->load_button(), w->save_button(), w->new_button(),
                                w->field_names(), w->PushButton3(), w->single_file()});
}

// The Tab key moves the focus through the window in the order of its
// design, over the field table as over any control, and back with
// Shift+Tab; in the table the arrows move between the cells.
TEST_F(VcardWindow, TabMovesThroughEveryControlInTheDesignsOrder) {
    w->show();
    const QList<QWidget*> order = {w->PushButton1(), w->vcard_list(),  w->PushButton2(), w->add_button(),
                                   w->clear_button(), w->load_button(), w->save_button(), w->new_button(),
                                   w->field_names(), w->PushButton3(),  w->single_file()};
    EXPECT_EQ(testsupport::widget_names(testsupport::expect_tab_rounds(order.front(), {w->vcard_list()})),
              testsupport::widget_names(order.mid(1) + order.mid(0, 1)));
    QTableWidget* t = w->vcard_list();
    t->setFocus(Qt::TabFocusReason);
    t->setCurrentCell(0, 0);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier), right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(t, &down);
    QApplication::sendEvent(t, &right);
    EXPECT_EQ(t->currentRow(), 1);
    EXPECT_EQ(t->currentColumn(), 1);
    EXPECT_EQ(w->focusWidget(), t);
}

TEST_F(VcardWindow, DataFileFillsTheColumnsAndAsksAboutTheHeading) {
    choose_data("people.txt", "Name\tCity\nAnbu\tChennai\n", true);
    EXPECT_EQ(dialogs.questions(), QStringList{"Is this a heading ?\rName\tCity"});
    EXPECT_EQ(w->field_names()->count(), 2);
    EXPECT_EQ(w->field_names()->itemText(1), "City");
    EXPECT_EQ(w->field_names()->currentIndex(), 0);
    EXPECT_TRUE(w->head);
    ASSERT_NE(w->fin, nullptr);
    QByteArray line;
    ASSERT_TRUE(w->fin->next(&line));
    EXPECT_EQ(line, "Anbu\tChennai");  // the heading is never a record

    choose_data("plain.txt", "Mala\tMadurai\n", false);
    EXPECT_FALSE(w->head);
    EXPECT_EQ(w->field_names()->itemText(0), "Mala");  // the first record stands for the names
    ASSERT_TRUE(w->fin->next(&line));
    EXPECT_EQ(line, "Mala\tMadurai");  // and is the first record

    // A cancelled dialog, and a file that cannot be read, change nothing.
    data_tools::LineReader* before = w->fin.get();
    dialogs.clear();
    w->PushButton2()->click();
    dialogs.answer_file(path("missing.txt"));
    w->PushButton2()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Unable to read missing.txt\rNo such file or directory"});
    EXPECT_EQ(w->fin.get(), before);
    EXPECT_EQ(w->field_names()->itemText(0), "Mala");
}

// A first line of a million characters: the heading question and the
// field-name popup show its first characters only (laying out all of it
// would freeze the window for seconds); ADD writes the field's name whole.
TEST_F(VcardWindow, TheHeadingQuestionShowsTheStartOfALongLine) {
    const QByteArray name = QByteArray("\xe0\xae\x85").repeated(1000000);
    const QString start = QString(Module1::max_shown_length, QChar(0x0B85)) + QChar(0x2026);
    choose_data("long.txt", name + "\tCity\nAnbu\tChennai\n", true);
    EXPECT_EQ(dialogs.questions(), QStringList{"Is this a heading ?\r" + start});
    ASSERT_EQ(w->field_names()->count(), 2);
    EXPECT_EQ(w->field_names()->itemText(0), start);
    EXPECT_EQ(w->field_names()->itemText(1), "City");
    w->add_button()->click();
    EXPECT_EQ(description(0), QString::fromUtf8(name));
    EXPECT_EQ(id(0), "0");
    // The field table shows the cell by its start too; a fixed text as long
    // is typed and opened again whole.
    const auto* cells = dynamic_cast<const QStyledItemDelegate*>(w->vcard_list()->itemDelegate());
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->displayText(description(0), QLocale()), start);
    w->vcard_CellClick(2, 2, 0, 0);
    type_cell(QString::fromUtf8(name) + "x");
    EXPECT_EQ(description(2), QString::fromUtf8(name) + "x");
    w->vcard_CellClick(2, 2, 0, 0);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QString::fromUtf8(name) + "x");
    QByteArray line;
    ASSERT_TRUE(w->fin->next(&line));
    EXPECT_EQ(line, "Anbu\tChennai");
}

// A data file in each encoding a data file comes in, chosen with the Data
// File button and written as vCard text lines: the byte-order mark is no
// part of the first field (of the heading or of the first card's name), a
// UTF-16 file gives its text in UTF-8, one card a line, and a file that
// holds NUL bytes (UTF-16 without its mark, UTF-32), or UTF-16 bytes that are
// no UTF-16 text after its mark, is refused as unreadable before any card
// is written (with the file chosen where its first block shows it, else at
// the run, which then writes no card). A data file that is a pipe is read as
// it comes, its first line read again as the first card when it is no
// heading.
TEST_F(VcardWindow, DataFilesOfEveryEncoding) {
    const QString tamil = QString::fromUtf8("\xe0\xae\x85\xe0\xae\xa9\xe0\xaf\x8d\xe0\xae\xaa\xe0\xaf\x81");
    const QString lines = QStringLiteral("Name\tCity\r\n") + tamil + QStringLiteral("\tChennai\r\nMala\tMadurai\r\n");
    const QString lf = QString(lines).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString cr = QString(lines).replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray cards = "BEGIN:VCARD|VERSION:3.0|N:" + tamil.toUtf8() +
                             "|ADR;TYPE=WORK:;;Chennai|END:VCARD\n"
                             "BEGIN:VCARD|VERSION:3.0|N:Mala|ADR;TYPE=WORK:;;Madurai|END:VCARD";
    const QByteArray heading_card = "BEGIN:VCARD|VERSION:3.0|N:Name|ADR;TYPE=WORK:;;City|END:VCARD\n";
    // The lines with a UTF-16 unit put in before "Madurai".
    const QString not_text = "The file is not text.", not_utf16 = "The file is not UTF-16 text.";
    const auto with_unit = [&](std::initializer_list<char16_t> units) {
        QString broken = lines;
        const qsizetype at = broken.indexOf(QStringLiteral("Madurai"));
        for (auto it = std::rbegin(units); it != std::rend(units); ++it) broken.insert(at, QChar(*it));
        return broken;
    };
    const struct {
        const char* what;
        QByteArray bytes;
        bool heading;
        QByteArray written;  // empty: refused, for the cause
        bool refused_at_run = false;
        QString cause = {};
        std::optional<testsupport::FedPipe::Kind> pipe = std::nullopt;  // fed through one, a piece at a time
    } cases[] = {
        {"UTF-8", lf.toUtf8(), true, cards},
        {"UTF-8, CR LF", lines.toUtf8(), true, cards},
        {"UTF-8, CR", cr.toUtf8(), true, cards},
        {"UTF-8 with its mark, CR LF", bom + lines.toUtf8(), true, cards},
        {"UTF-8 with its mark, CR LF, no heading", bom + lines.toUtf8(), false, heading_card + cards},
        {"UTF-16 LE with its mark, CR LF", testsupport::utf16(lines, false), true, cards},
        {"UTF-16 BE with its mark", testsupport::utf16(lf, true), true, cards},
        {"UTF-16 LE with its mark, no heading", testsupport::utf16(lines, false), false, heading_card + cards},
        {"UTF-8 with its mark through a named pipe", bom + lines.toUtf8(), true, cards, false, {},
         testsupport::FedPipe::Kind::Named},
        {"UTF-8 with its mark through a named pipe, no heading", bom + lines.toUtf8(), false, heading_card + cards,
         false, {}, testsupport::FedPipe::Kind::Named},
        {"UTF-16 BE through /dev/fd, no heading", testsupport::utf16(lf, true), false, heading_card + cards, false,
         {}, testsupport::FedPipe::Kind::Anonymous},
        {"Windows Latin 1, its bytes as they stand", "Name\tCity\nJos\xe9\tChennai\n", true,
         "BEGIN:VCARD|VERSION:3.0|N:Jos\xe9|ADR;TYPE=WORK:;;Chennai|END:VCARD"},
        {"UTF-16 LE without a mark", testsupport::utf16(lines, false, false), true, {}, false, not_text},
        {"UTF-32 LE with its mark", testsupport::utf32(lf, false), true, {}, false, not_text},
        {"UTF-16 LE with a lone first half of a pair", testsupport::utf16(with_unit({0xD800}), false), true, {},
         false, not_utf16},
        {"UTF-16 BE with a lone second half of a pair", testsupport::utf16(with_unit({0xDC00}), true), true, {},
         false, not_utf16},
        {"UTF-16 LE with a pair the wrong way round", testsupport::utf16(with_unit({0xDE00, 0xD83D}), false), true,
         {}, false, not_utf16},
        {"UTF-16 LE with an odd last byte", testsupport::utf16(lines, false) + 'A', true, {}, true, not_utf16},
        {"UTF-16 BE ending in a first half", testsupport::utf16(lf + QChar(0xD83D), true), true, {}, true, not_utf16},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString data = QStringLiteral("data%1.txt").arg(n), out = QStringLiteral("cards%1").arg(n);
        ++n;
        w = std::make_unique<vcard>();
        dialogs.clear();
        std::optional<testsupport::FedPipe> pipe;
        if (c.pipe) {
            pipe.emplace(*c.pipe, dir_.path(), QList<QByteArray>{c.bytes.left(1), c.bytes.mid(1)});
            dialogs.answer_file(pipe->path());
            dialogs.answer_yes_no(c.heading);
            w->PushButton2()->click();
        } else {
            choose_data(data, c.bytes, c.heading);
        }
        if (c.written.isEmpty() && !c.refused_at_run) {
            EXPECT_EQ(dialogs.messages(), QStringList{"Unable to read " + data + "\r" + c.cause});
            EXPECT_EQ(w->fin, nullptr);
            EXPECT_EQ(w->field_names()->count(), 0);
            continue;
        }
        ASSERT_EQ(w->field_names()->count(), 2);
        EXPECT_EQ(w->field_names()->itemText(0), "Name");
        EXPECT_EQ(dialogs.questions().last(), "Is this a heading ?\rName\tCity");
        w->vcard_CellClick(0, 0, 0, 0);
        w->field_names()->setCurrentIndex(0);
        w->add_button()->click();  // FIRST NAME <- Name
        w->vcard_CellClick(10, 0, 0, 0);
        w->field_names()->setCurrentIndex(1);
        w->add_button()->click();  // CITY <- City
        w->single_file()->setChecked(true);
        dialogs.clear();
        dialogs.answer_file(path(out));
        w->PushButton3()->click();
        if (c.refused_at_run) {
            EXPECT_EQ(dialogs.messages(), QStringList{"Unable to read " + data + "\r" + c.cause});
            EXPECT_FALSE(exists(out + ".txt"));
            continue;
        }
        EXPECT_EQ(dialogs.messages(), QStringList{"VCARD Generated"});
        EXPECT_EQ(get(out + ".txt"), c.written);
    }
}

// A data file that holds its byte-order mark alone holds no record, as an
// empty one: no card is written, and the run says why.
TEST_F(VcardWindow, ADataFileOfAByteOrderMarkAloneHoldsNoRecord) {
    for (const QByteArray& mark : {QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE"), QByteArray("\xFE\xFF")}) {
        for (const bool heading : {true, false}) {
            SCOPED_TRACE(mark.toHex().toStdString() + (heading ? ", a heading" : ", no heading"));
            w = std::make_unique<vcard>();
            dialogs.clear();
            choose_data("mark.txt", mark, heading);
            EXPECT_EQ(dialogs.questions(), QStringList{"Is this a heading ?\r"});
            EXPECT_EQ(w->field_names()->count(), 0);
            w->single_file()->setChecked(heading);
            dialogs.clear();
            dialogs.answer_file(path("cards"));
            w->PushButton3()->click();
            EXPECT_EQ(dialogs.messages(), QStringList{data_tools::cards::no_records_message()});
            EXPECT_TRUE(items() == QStringList{"mark.txt"}) << items().join(", ").toStdString();
        }
    }
}

// A data file that another program changes between Data File and the run,
// or while the run reads it, is refused with the file's read message: no
// card of the old file's first records and the new one's rest.
TEST_F(VcardWindow, ADataFileChangedBeforeOrDuringTheRunIsRefused) {
    QByteArray data = "Name\tCity\n";
    for (int i = 0; i < 40; ++i) data += "Person " + QByteArray::number(i) + "\tTown " + QByteArray::number(i) + "\n";
    for (const bool during : {false, true}) {
        for (testsupport::FileChange change : testsupport::every_file_change()) {
            SCOPED_TRACE(std::string(testsupport::name_of(change)) + (during ? " during the run" : " before it"));
            w = std::make_unique<vcard>();
            dialogs.clear();
            choose_data("people.txt", data, true);
            w->vcard_CellClick(0, 0, 0, 0);
            w->field_names()->setCurrentIndex(0);
            w->add_button()->click();  // FIRST NAME <- Name
            w->single_file()->setChecked(true);
            QFile::remove(path("cards.txt"));
            std::optional<testsupport::ChangeWhileRead> changing;
            if (during)
                changing.emplace(path("people.txt"), change);
            else
                ASSERT_TRUE(testsupport::change_file(path("people.txt"), change));
            dialogs.clear();
            dialogs.answer_file(path("cards"));
            w->PushButton3()->click();
            EXPECT_EQ(dialogs.messages(), QStringList{"Unable to read people.txt\rThe file changed while it was read."});
            EXPECT_FALSE(exists("cards.txt"));
            if (changing) EXPECT_TRUE(changing->made());
        }
    }
}

TEST_F(VcardWindow, AddClearAndCellClicks) {
    // Before any click, ADD binds the first row; with no column it writes "-1".
    w->add_button()->click();
    EXPECT_EQ(id(0), "-1");
    EXPECT_EQ(description(0), "");
    choose_data("d.txt", "Name\tSurname\tTown\n", true);
    w->add_button()->click();
    EXPECT_EQ(id(0), "0");
    EXPECT_EQ(description(0), "Name");

    // A click on a bound row makes it current and opens nothing.
    EXPECT_FALSE(w->vcard_CellClick(0, 2, 0, 0));
    EXPECT_EQ(editor(), nullptr);
    // A click on any column of a fixed-text row opens its description.
    EXPECT_FALSE(w->vcard_CellClick(2, 0, 0, 0));
    EXPECT_EQ(w->crow, 2);
    type_cell("Kelvory Press");
    EXPECT_EQ(description(2), "Kelvory Press");
    EXPECT_EQ(id(2), "");

    w->vcard_CellClick(10, 1, 0, 0);
    w->field_names()->setCurrentIndex(2);
    w->add_button()->click();
    EXPECT_EQ(id(10), "2");
    EXPECT_EQ(description(10), "Town");
    w->clear_button()->click();
    EXPECT_EQ(id(10), "");
    EXPECT_EQ(description(10), "");
    w->vcard_CellClick(10, 0, 0, 0);  // now a fixed-text row: it opens
    EXPECT_NE(editor(), nullptr);
}

TEST_F(VcardWindow, NewAsksOnlyWhenARowIsBound) {
    w->vcard_CellClick(3, 2, 0, 0);
    type_cell("Manager");
    w->new_button()->click();  // fixed texts alone: no question
    EXPECT_TRUE(dialogs.questions().isEmpty());
    EXPECT_EQ(description(3), "");
    EXPECT_EQ(w->crow, 3);  // NEW keeps the current row

    choose_data("d.txt", "Name\n", true);
    w->add_button()->click();  // into row 3
    EXPECT_EQ(id(3), "0");
    dialogs.clear();
    dialogs.answer_yes_no(false);
    w->new_button()->click();
    EXPECT_EQ(dialogs.questions(), QStringList{"Clear existing data ?"});
    EXPECT_EQ(id(3), "0");
    EXPECT_NE(w->fin, nullptr);
    dialogs.answer_yes_no(true);
    w->new_button()->click();
    EXPECT_EQ(id(3), "");
    EXPECT_EQ(w->fin, nullptr);
    EXPECT_EQ(w->field_names()->count(), 0);
    EXPECT_TRUE(w->head);  // kept
}

TEST_F(VcardWindow, SaveAndLoadTheTemplate) {
    choose_data("d.txt", "NAME\n", true);
    w->add_button()->click();
    w->vcard_CellClick(2, 2, 0, 0);
    type_cell("SALES");
    dialogs.clear();
    dialogs.answer_yes_no(true);
    dialogs.answer_file(path("template.txt"));
    w->save_button()->click();
    EXPECT_EQ(get("template.txt"), "0|NAME,|,|SALES,|,|,|,|,|,|,|,|,|,|,|,|\n");
    EXPECT_EQ(dialogs.messages(), QStringList{"Template saved."});
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(dialogs.shown()[0].text, "Save the current value table ?");
    EXPECT_EQ(dialogs.shown()[1].detail, "template.txt");

    // "No", or a cancelled dialog, writes nothing.
    dialogs.clear();
    dialogs.answer_yes_no(false);
    w->save_button()->click();
    dialogs.answer_yes_no(true);
    w->save_button()->click();
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // Loaded into a fresh table.
    dialogs.answer_yes_no(true);
    w->new_button()->click();
    dialogs.answer_file(path("template.txt"));
    w->load_button()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Template Loaded."});
    EXPECT_EQ(id(0), "0");
    EXPECT_EQ(description(0), "NAME");
    EXPECT_EQ(description(2), "SALES");

    // A short line changes its rows only; items past the fifteenth are left.
    QByteArray many = "9|X,|fixed,5";
    for (int i = 3; i < 20; ++i) many += ",|t" + QByteArray::number(i);
    dialogs.answer_file(put("short.txt", many + "\nsecond line ignored"));
    w->load_button()->click();
    EXPECT_EQ(id(0), "9");
    EXPECT_EQ(description(1), "fixed");
    EXPECT_EQ(id(2), "5");
    EXPECT_EQ(description(2), "");
    EXPECT_EQ(description(14), "t14");
    EXPECT_EQ(w->vcard_list()->rowCount(), 15);
    dialogs.answer_file(put("three.txt", "1|A,2|B,|C"));
    w->load_button()->click();
    EXPECT_EQ(description(2), "C");
    EXPECT_EQ(description(3), "t3");  // untouched
}

TEST_F(VcardWindow, SaveRefusesWhatATemplateCannotKeepAndReportsFailures) {
    w->vcard_CellClick(12, 2, 0, 0);
    type_cell("India, South");
    dialogs.answer_yes_no(true);
    w->save_button()->click();
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Template not saved: COUNTRY holds \",\" or \"|\", which a template cannot keep."});
    EXPECT_EQ(dialogs.shown().size(), 2u);  // no save dialog

    w->vcard_CellClick(12, 2, 0, 0);
    type_cell("India");
    QDir().mkpath(path("folder.txt"));
    dialogs.clear();
    dialogs.answer_yes_no(true);
    dialogs.answer_file(path("folder.txt"));
    w->save_button()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Unable to create folder.txt"});

    dialogs.clear();
    dialogs.answer_file(path("nothing.txt"));
    w->load_button()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Unable to read nothing.txt\rNo such file or directory"});
}

TEST_F(VcardWindow, GenerateButtonsWriteTheCards) {
    choose_data("people.txt", "First\tLast\tPhone\nAnbu\tSelvan\t98400\nMala\t\t\n", true);
    w->add_button()->click();                   // FIRST NAME <- First
    w->vcard_CellClick(1, 0, 0, 0);
    w->field_names()->setCurrentIndex(1);
    w->add_button()->click();                   // SECOND NAME <- Last
    w->vcard_CellClick(4, 0, 0, 0);
    w->field_names()->setCurrentIndex(2);
    w->add_button()->click();                   // CELL <- Phone
    w->vcard_CellClick(2, 2, 0, 0);
    type_cell("Kelvory");                       // ORG, fixed
    w->single_file()->setChecked(true);
    dialogs.clear();
    dialogs.answer_file(path("cards"));
    w->PushButton1()->click();
    EXPECT_EQ(dialogs.shown()[0].detail, "address");
    EXPECT_EQ(dialogs.messages(), QStringList{"VCARD Generated"});
    EXPECT_EQ(get("cards.txt"),
              "BEGIN:VCARD\nVERSION:3.0\nN:Anbu;Selvan\nORG:Kelvory\nTEL;TYPE=CELL,VOICE:98400\n"
              "ADR;TYPE=WORK:;;\nEND:VCARD\n\n"
              "BEGIN:VCARD\nVERSION:3.0\nN:Mala\nORG:Kelvory\nADR;TYPE=WORK:;;\nEND:VCARD");
    EXPECT_EQ(w->atext, (QList<QByteArray>{"Mala", "", ""}));
    EXPECT_TRUE(w->isEnabled());

    // The data file has been read: a second run writes nothing and says so.
    dialogs.clear();
    dialogs.answer_file(path("again"));
    w->PushButton3()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{data_tools::cards::no_records_message()});
    EXPECT_FALSE(exists("again.txt"));

    // Chosen again, as text lines, a file per card.
    choose_data("people.txt", "First\tLast\tPhone\nAnbu\tSelvan\t98400\nMala\t\t\n", true);
    w->single_file()->setChecked(false);
    dialogs.clear();
    dialogs.answer_file(path("line"));
    w->PushButton3()->click();
    EXPECT_EQ(get("line_001.txt"),
              "BEGIN:VCARD|VERSION:3.0|N:Anbu;Selvan|ORG:Kelvory|TEL;TYPE=CELL,VOICE:98400|ADR;TYPE=WORK:;;|END:VCARD");
    EXPECT_EQ(get("line_002.txt"), "BEGIN:VCARD|VERSION:3.0|N:Mala|ORG:Kelvory|ADR;TYPE=WORK:;;|END:VCARD");

    // A cancelled save dialog writes nothing and shows nothing.
    dialogs.clear();
    w->PushButton1()->click();
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// A run of a file per card that fails part way (a record that is no text,
// a disk that fills) puts none of its cards in place: the last run's series
// stays whole, byte for byte, with nothing beside it.
TEST_F(VcardWindow, AFailedRunLeavesTheLastRunsCardsWhole) {
    struct Case {
        const char* what;
        bool fill;  // the disk fills during the run
    } cases[] = {{"a NUL byte at record 10", false}, {"a full disk", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::FullDisk disk;
        QByteArray good;
        for (int i = 1; i <= 20; ++i) good += "Old " + QByteArray::number(i) + "\tCity\n";
        choose_data("good.txt", good, false);
        w->vcard_CellClick(0, 0, 0, 0);
        w->add_button()->click();
        w->single_file()->setChecked(false);
        dialogs.clear();
        dialogs.answer_file(disk.file("c"));
        w->PushButton3()->click();
        ASSERT_EQ(dialogs.messages(), QStringList{"VCARD Generated"});
        const auto series = [&] {
            QMap<QString, QByteArray> cards;
            for (const QString& name : QDir(disk.path()).entryList(QDir::Files | QDir::Hidden))
                if (name != ".filler") cards[name] = testsupport::read_file(disk.file(name));
            return cards;
        };
        const QMap<QString, QByteArray> old = series();
        ASSERT_EQ(old.size(), 20);

        QByteArray next;
        if (c.fill) {
            for (int i = 1; i <= 600; ++i) next += "New " + QByteArray::number(i) + QByteArray(200, 'n') + "\tCity\n";
            disk.fill(64 << 10);
        } else {
            for (int i = 1; i <= 30; ++i) next += i == 10 ? QByteArray("N\0e\0w\0\tCity\n", 12) : "New\tCity\n";
        }
        choose_data("next.txt", next, false);
        dialogs.clear();
        dialogs.answer_file(disk.file("c"));
        w->PushButton3()->click();
        ASSERT_EQ(dialogs.messages().size(), 1);
        if (c.fill) EXPECT_TRUE(dialogs.messages()[0].startsWith("Unable to write c_")) << dialogs.messages()[0].toStdString();
        else EXPECT_EQ(dialogs.messages()[0], "Unable to read next.txt\rThe file is not text.");
        EXPECT_EQ(series(), old);
        files::testing::set_write_limit(-1);
    }
}

// The window manager's close is no user input: it reaches the window while
// a run lets it paint. It waits for the run's end: the cards are written
// whole, the run's message shows in the open window, and the window closes
// after it.
TEST_F(VcardWindow, ACloseDuringARunWaitsForItsEnd) {
    w.reset();
    dgtest::WatchingDialogs watching;
    Module1::openwindows = {"vcard"};
    QPointer<vcard> v = qobject_cast<vcard*>(app::single_window<vcard>(true));
    ASSERT_NE(v, nullptr);
    v->show();
    watching.window = v.data();
    // Enough records for the run to pass its first pause for painting.
    QByteArray data;
    constexpr int records = 150000;
    for (int i = 1; i <= records; ++i) data += "N" + QByteArray::number(i) + "\tCity\n";
    watching.answer_file(put("data.txt", data));
    watching.answer_yes_no(false);
    v->PushButton2()->click();
    v->vcard_CellClick(0, 0, 0, 0);
    v->add_button()->click();
    v->single_file()->setChecked(true);
    watching.answer_file(path("cards"));
    dgtest::post_window_manager_close(v);
    v->PushButton3()->click();
    EXPECT_EQ(watching.messages(), QStringList{"VCARD Generated"});
    EXPECT_EQ(watching.window_open_at_message, std::vector<bool>{true});
    const QList<QByteArray> lines = get("cards.txt").split('\n');
    ASSERT_EQ(lines.size(), records);
    EXPECT_EQ(lines.back(), "BEGIN:VCARD|VERSION:3.0|N:N150000|ADR;TYPE=WORK:;;|END:VCARD");
    // Closed at the end of the run.
    dgtest::expect_closed_and_freed(v);
}

TEST_F(VcardWindow, OpensFromItsMenuButtonAndClosesOffTheList) {
    w.reset();
    Module1::openwindows.clear();
    app::set_tool_window(131, &app::single_window<vcard>);
    {
        app::main_menu menu;
        menu.menu_Action(131);
        EXPECT_EQ(Module1::openwindows, QStringList{"vcard"});
        auto* first = qobject_cast<vcard*>(app::single_window<vcard>(false));
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isVisible());
        first->vcard_CellClick(1, 2, 0, 0);
        type_cell("left over", first);
        ASSERT_EQ(first->vcard_list()->item(1, 2)->text(), "left over");
        menu.menu_Action(131);  // while open: nothing
        EXPECT_EQ(Module1::openwindows, QStringList{"vcard"});
        first->close();
        EXPECT_TRUE(Module1::openwindows.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        menu.menu_Action(131);
        auto* second = qobject_cast<vcard*>(app::single_window<vcard>(false));
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->vcard_list()->item(1, 2)->text(), "");  // nothing of the earlier opening
        second->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    app::set_tool_window(131, {});
    EXPECT_TRUE(Module1::openwindows.isEmpty());
}

}  // namespace

