#include "window_fixture.h"

#include "support/file_changes.h"
#include "variable_data/job/job_format.h"

#include <QDir>

namespace {

const QStringList awkward_texts = {
    QStringLiteral("a|b|c"),
    QStringLiteral("~tilde~ and ~1^"),
    QStringLiteral("line 1\r\nline 2\rline 3\nline 4"),
    QStringLiteral("Dear [Title] [Name], [$number+1]"),
    QString::fromUtf8("Grüße – Привет – 東京 – 😀"),
    QStringLiteral("|~\r\n~|"),
    QStringLiteral("  spaced  "),
};

// Puts a design into every control the job file holds, none at its start
// value.
void fill_design(variable_data& w) {
    int i = 0;
    for (const QString& text : awkward_texts) {
        const int r = w.add_field_row();
        const QStringList cells = {"Text", QString::number(10 + i), "-5", "L", "90", "", "3",
                                   text, "Arial,Bold", "12", "0 0 0 1,0 1 0 0,100,100,.25,0",
                                   "[City]=Paris"};
        for (int c = 0; c < cells.size(); ++c) w.set_cell(r, c, cells.at(c));
        ++i;
    }
    w.num_start()->setText("0042");
    w.digits()->setText("6");
    w.skip()->setText("2");
    w.of_pages()->setChecked(true);
    w.prefix_text()->setText(QString::fromUtf8("Nr. [№]"));
    w.suffix_text()->setText(QString::fromUtf8(" – fin"));
    w.group()->setText("3*City");
    w.font_name()->setCurrentIndex(2);
    w.text_color_picker()->setCurrentIndex(0);  // the loader always starts from "None"
    w.text_col()->setText("0.1 0.2 0.3 0.4");
    w.over_print()->setChecked(true);
    w.fill_opacity()->setText("55");
    w.stroke_color_picker()->setCurrentIndex(3);
    w.stroke_col()->setText("1 0 0 0");
    w.stroke_opacity()->setText("40");
    w.stroke_width()->setText("1.5");
    w.use_as_template()->setChecked(false);
    w.place_template()->setChecked(true);
    w.pg_no()->setText("1,5-10,12");
    w.qty_field_name()->setText("Qty");
    w.multiples()->setText("4");
    w.layout()->setChecked(true);
    w.reverse()->setChecked(true);
    w.start()->setCurrentIndex(3);
    w.colrow()->setCurrentIndex(1);
    w.auto_rotate()->setChecked(true);
    w.sheetx()->setText("450.00");
    w.sheety()->setText("320.00");
    w.printx()->setText("440.00");
    w.printy()->setText("310.00");
    w.cols()->setText("3");
    w.rows()->setText("4");
    w.cardx()->setText("85.60");
    w.cardy()->setText("53.98");
    w.gutterx()->setText("2.00");
    w.guttery()->setText("-1.50");
    w.marginl()->setText("5.00");
    w.marginb()->setText("6.00");
    w.cut_stack()->setChecked(true);
    w.pg_set()->setText("2");
    w.qty_per_file()->setText("24");
    w.bleed()->setText("3.00");
    w.reg_mark()->setCurrentIndex(2);
    w.rm_width()->setText("5.00");
    w.rm_height()->setText("7.00");
    w.rm_offset()->setText("-2.00");
    w.rm_align()->setCurrentIndex(3);
    w.rm_stroke()->setText("0.5");
    w.var_start()->setText("<<");
    w.var_end()->setText(">>");
    w.missing_glyph()->setText("#");
    w.ignore_linebreak()->setChecked(true);
    for (const QString& angle : {"0", "90", "180"}) {
        const int r = w.orientation()->rowCount();
        w.orientation()->insertRow(r);
        w.orientation()->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        w.orientation()->setItem(r, 1, new QTableWidgetItem(angle));
    }
    const QList<QPair<QString, QString>> constants = {
        {"Company", QString::fromUtf8("Müller & Söhne ~ [GmbH]")}, {"Empty", ""}};
    for (const auto& k : constants) {
        const int r = w.konstants()->rowCount();
        w.konstants()->insertRow(r);
        w.konstants()->setItem(r, 0, new QTableWidgetItem(k.first));
        w.konstants()->setItem(r, 1, new QTableWidgetItem(k.second));
    }
}

}  // namespace

TEST_F(WindowTest, SavedDesignLoadsBackTheSame) {
    fill_design(*window);
    const QString before = design(*window);
    const QString file_text = save(*window);
    EXPECT_EQ(file_text, before);
    EXPECT_TRUE(dialogs->messages().isEmpty());

    std::unique_ptr<variable_data> other(variable_data::create());
    load(*other, path("job.txt"));
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(design(*other), before);

    // Every field row, texts with bars, tildes, line breaks and non-Latin
    // characters included.
    ASSERT_EQ(other->variable_box()->rowCount(), awkward_texts.size());
    EXPECT_EQ(other->field_rows(), window->field_rows());
    for (int r = 0; r < awkward_texts.size(); ++r) EXPECT_EQ(other->cell(r, 7), awkward_texts.at(r));
    EXPECT_EQ(other->crow, 0);
    EXPECT_FALSE(other->var_add);
    EXPECT_EQ(other->konstants()->item(0, 1)->text(), QString::fromUtf8("Müller & Söhne ~ [GmbH]"));
    EXPECT_EQ(other->orientation()->rowCount(), 3);
    EXPECT_EQ(other->orientation()->item(2, 0)->text(), QStringLiteral("3"));
    EXPECT_EQ(other->start()->currentIndex(), 3);
    EXPECT_EQ(other->qty_per_file()->text(), QStringLiteral("24"));
}

TEST_F(WindowTest, WriterFormOfAnEmptyDesign) {
    Module1::fonts.clear();
    window.reset(variable_data::create());
    const QString text = save(*window);
    ASSERT_TRUE(text.startsWith(QStringLiteral("variable_data\nvariable_box~|num_start~1|")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("|orientation~|konstants~|\n")));
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    const QStringList items = lines.at(1).split(QLatin1Char('|'));
    ASSERT_EQ(items.size(), 56);  // 55 items and the empty piece after the last "|"
    for (int i = 0; i < 55; ++i)
        EXPECT_EQ(items.at(i).section(QLatin1Char('~'), 0, 0), vdjob::item_keys().at(i));
    EXPECT_TRUE(items.contains(QStringLiteral("font_name~-1")));       // no font selected
    EXPECT_TRUE(items.contains(QStringLiteral("use_as_template~1")));  // ticked at open
    EXPECT_TRUE(items.contains(QStringLiteral("of_pages~0")));
    EXPECT_TRUE(items.contains(QStringLiteral("stroke_color_picker~0")));  // "None"
}

TEST_F(WindowTest, WriterEscapesTextCellsOnly) {
    add_row(*window, {"Text", "", "", "", "", "", "", "1|2~3\r\n4\r5\n6", "", "", "", "a|b"});
    const QString text = save(*window);
    EXPECT_TRUE(text.contains(QStringLiteral(
        "variable_box~Text\t*\t*\t*\t*\t*\t*\t1&&2^^3^2^4^1^5^3^6\t*\t*\t*\ta|")))
        << text.toStdString();
}

TEST_F(WindowTest, SavingTwiceKeepsOnlyTheSecondDesign) {
    add_row(*window, {"Text", "1"});
    save(*window);
    window->variable_box()->setRowCount(0);
    add_row(*window, {"Image", "2"});
    const QString text = save(*window);
    EXPECT_TRUE(text.contains(QStringLiteral("variable_box~Image\t2\t")));
    EXPECT_FALSE(text.contains(QStringLiteral("Text\t1")));
    EXPECT_EQ(text.count(QStringLiteral("variable_data\n")), 1);
}

TEST_F(WindowTest, FailedSaveIsReportedAndWritesNothing) {
    const QString file = path("no such folder/job.txt");
    dialogs->answer_file(file);
    window->save_settings_Action();
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->messages().at(0).startsWith(QStringLiteral("Unable to save job.txt\r")));
    EXPECT_TRUE(dialogs->messages().at(0).contains(QStringLiteral("I/O Error Code : ")));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(Module1::script_file_out);
}

TEST_F(WindowTest, SaveReplacesTheOldFileWhole) {
    const QString file = path("job.txt");
    write_text(file, QStringLiteral("old design\n"));
    add_row(*window, {"Text"});
    save(*window);
    const QString text = QString::fromUtf8(testsupport::read_file(file));
    EXPECT_TRUE(text.startsWith(QStringLiteral("variable_data\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("old design")));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList({"job.txt"}));
}

TEST_F(WindowTest, SaveOnAFullDiskIsReportedAndKeepsTheOldFile) {
    testsupport::FullDisk disk;
    const QString file = disk.file("job.txt");
    write_text(file, QStringLiteral("old design\n"));
    for (int i = 0; i < 200; ++i) add_row(*window, {"Text", QString::number(i), "", "", "", "", "", "A long text"});
    disk.fill(100);
    dialogs->answer_file(file);
    window->save_settings_Action();
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->messages().at(0).startsWith(QStringLiteral("Unable to save job.txt\r")));
    EXPECT_EQ(testsupport::read_file(file), QByteArray("old design\n"));
    EXPECT_FALSE(Module1::script_file_out);
}

TEST_F(WindowTest, CancelledDialogsChangeNothing) {
    const QString before = design(*window);
    window->save_settings_Action();
    window->load_settings_Action();
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(design(*window), before);
}

TEST_F(WindowTest, NotAJobFileChangesNothing) {
    add_row(*window, {"Text", "1", "2"});
    window->num_start()->setText("7");
    const QString before = design(*window);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"other header", "settings\nnum_start~12|\n"},
        {"empty file", ""},
        {"header only", "variable_data\n"},
        {"header without line end", "variable_data"},
        {"cut in an item", "variable_data\nvariable_box~Text\t1\t*|num_start~12|dig"},
        {"binary", QByteArray("\x00\x01\x02variable_data\n", 17)},
    };
    for (const auto& c : cases) {
        dialogs->clear();
        const QString file = path("bad.txt");
        ASSERT_TRUE(testsupport::write_file(file, c.bytes));
        load(*window, file);
        EXPECT_EQ(dialogs->messages(), QStringList({"Invalid file."})) << c.name;
        EXPECT_EQ(design(*window), before) << c.name;
        EXPECT_FALSE(Module1::script_file) << c.name;
    }
}

// A job file that cannot be read is refused with the cause, the design left
// as it was: one not opened is said to be so, one opened is not.
TEST_F(WindowTest, UnreadableJobFilesAreRefusedWithTheirCause) {
    add_row(*window, {"Text", "1", "2"});
    const QString before = design(*window);
    const QString changed = path("changed.txt");
    write_text(changed, QStringLiteral("variable_data\nnum_start~12|\n"));
    const struct {
        QString file;
        QString message;
    } cases[] = {
        {path("missing.txt"), "Unable to open missing.txt\rI/O Error Code : 2\rNo such file or directory"},
        {"/proc/self/mem", "Unable to read mem\rI/O Error Code : 5\rInput/output error"},
        {changed, "Unable to read changed.txt\rThe file changed while it was read."},
    };
    for (const auto& c : cases) {
        dialogs->clear();
        testsupport::ChangeWhileRead changing(changed, testsupport::FileChange::Grown);
        load(*window, c.file);
        EXPECT_EQ(dialogs->messages(), QStringList{c.message});
        EXPECT_EQ(design(*window), before);
        EXPECT_FALSE(Module1::script_file);
    }
}

TEST_F(WindowTest, HeaderLetterCaseIsIgnored) {
    const QString file = path("upper.txt");
    write_text(file, QStringLiteral("VARIABLE_DATA\r\nnum_start~12|\r\n"));
    load(*window, file);
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(window->num_start()->text(), QStringLiteral("12"));
}

TEST_F(WindowTest, LoaderSetsOnlyTheItemsItFinds) {
    add_row(*window, {"Text", "1"});
    add_row(*window, {"Text", "2"});
    const QString before = design(*window);
    Module1::script_file = std::make_shared<QTextStream>(QByteArray("num_start~12|digits~3|\n"));
    window->load_script();
    QString expected = before;
    expected.replace(QStringLiteral("|num_start~1|digits~1|"), QStringLiteral("|num_start~12|digits~3|"));
    EXPECT_EQ(design(*window), expected);
    // The loader selects the last row and leaves crow alone.
    EXPECT_TRUE(window->variable_box()->item(1, 0)->isSelected());
    EXPECT_EQ(window->crow, -1);
    EXPECT_FALSE(window->var_add);
}

TEST_F(WindowTest, LoaderItemForms) {
    window->prefix_text()->setText("old");
    window->layout()->setChecked(true);
    window->start()->setCurrentIndex(2);
    const QString file = job_file(
        "NUM_START~12|colour~red|prefix_text|layout|start|suffix_text~a~b|"
        "variable_box~Text\t1\t2\t*\t4#A\tB\tC#T\t*\t*\t*\t*\t*\t*\ta^2^b&&c^^d\t*\t*\t*\ta^2^b&&c^^d|"
        "konstants~a^x`y#b^#c^1^2#d|orientation~0#90#180|font_name~2.9|reg_mark~abc|rm_align~-1|"
        "colrow~99|of_pages~1|over_print~0|place_template~|cardx~10mm|");
    window->colrow()->setCurrentIndex(1);
    load(*window, file);
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(window->num_start()->text(), QStringLiteral("12"));
    EXPECT_EQ(window->prefix_text()->text(), QString());
    EXPECT_FALSE(window->layout()->isChecked());
    EXPECT_EQ(window->start()->currentIndex(), 0);
    EXPECT_EQ(window->suffix_text()->text(), QStringLiteral("a"));
    ASSERT_EQ(window->variable_box()->rowCount(), 3);
    EXPECT_EQ(window->cell(0, 3), QString());
    EXPECT_EQ(window->cell(0, 4), QStringLiteral("4"));
    EXPECT_EQ(window->cell(1, 2), QStringLiteral("C"));
    EXPECT_EQ(window->cell(1, 11), QString());
    EXPECT_EQ(window->cell(2, 7), QStringLiteral("a\r\nb|c~d"));
    EXPECT_EQ(window->cell(2, 11), QStringLiteral("a^2^b&&c^^d"));
    ASSERT_EQ(window->konstants()->rowCount(), 4);
    EXPECT_EQ(window->konstants()->item(0, 1)->text(), QStringLiteral("x~y"));
    EXPECT_EQ(window->konstants()->item(1, 1)->text(), QString());
    EXPECT_EQ(window->konstants()->item(2, 1)->text(), QStringLiteral("1"));
    EXPECT_EQ(window->konstants()->item(3, 0)->text(), QStringLiteral("d"));
    ASSERT_EQ(window->orientation()->rowCount(), 3);
    EXPECT_EQ(window->orientation()->item(1, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(window->orientation()->item(1, 1)->text(), QStringLiteral("90"));
    EXPECT_EQ(window->font_name()->currentIndex(), 2);
    EXPECT_EQ(window->reg_mark()->currentIndex(), 0);
    EXPECT_EQ(window->rm_align()->currentIndex(), -1);
    // An index past the last row leaves the popup as it was ("layout" cleared
    // put the card order on its first row).
    EXPECT_EQ(window->colrow()->currentIndex(), 0);
    EXPECT_TRUE(window->of_pages()->isChecked());
    EXPECT_FALSE(window->over_print()->isChecked());
    EXPECT_FALSE(window->place_template()->isChecked());
    EXPECT_EQ(window->cardx()->text(), QStringLiteral("10.00"));
    EXPECT_EQ(window->crow, 0);
    EXPECT_TRUE(window->variable_box()->item(0, 0)->isSelected());
}

TEST_F(WindowTest, LoaderColourPopups) {
    const struct {
        const char* items;
        int text_row;
        int stroke_row;
    } cases[] = {
        {"text_color_picker~4|stroke_color_picker~2|", 0, 2},
        {"text_color_picker~-1|stroke_color_picker~LINEAR 0 0 0 1|", 0, -1},
        {"stroke_color_picker~linear|", 5, -1},
    };
    for (const auto& c : cases) {
        window->text_color_picker()->setCurrentIndex(5);
        window->stroke_color_picker()->setCurrentIndex(5);
        load(*window, job_file(QString::fromLatin1(c.items)));
        EXPECT_EQ(window->text_color_picker()->currentIndex(), c.text_row) << c.items;
        EXPECT_EQ(window->stroke_color_picker()->currentIndex(), c.stroke_row) << c.items;
    }
}

TEST_F(WindowTest, LoaderRunsTheHandlersInItemOrder) {
    // Columns, rows and pages per set decide the quantity per file.
    load(*window, job_file("layout~1|cols~3|rows~4|cut_stack~1|qty_per_file~7|pg_set~2|"));
    EXPECT_EQ(window->qty_per_file()->text(), QStringLiteral("24"));
    EXPECT_TRUE(window->cut_stack()->isChecked());
    EXPECT_TRUE(window->pg_set()->isEnabled());

    // Clearing LAYOUT puts the start corner and the card order back.
    window->layout()->setChecked(true);
    load(*window, job_file("start~2|colrow~1|layout~0|"));
    EXPECT_EQ(window->start()->currentIndex(), 0);
    EXPECT_EQ(window->colrow()->currentIndex(), 0);

    // The handlers' write-backs are put right by later items.
    load(*window, job_file("num_start~12345|digits~2|qty_field_name~Q|multiples~5|pg_no~e|"
                           "fill_opacity~55.7|reverse~1|start~0|use_as_template~0|"));
    EXPECT_EQ(window->digits()->text(), QStringLiteral("2"));
    EXPECT_EQ(window->multiples()->text(), QStringLiteral("5"));
    EXPECT_EQ(window->pg_no()->text(), QStringLiteral("All"));  // use_as_template came later
    EXPECT_EQ(window->fill_opacity()->text(), QStringLiteral("55"));
    EXPECT_EQ(window->start()->currentIndex(), 0);
    EXPECT_FALSE(window->start()->isEnabled());
}

TEST_F(WindowTest, EmptyItemLineChangesNothing) {
    add_row(*window, {"Text"});
    const QString before = design(*window);
    load(*window, job_file(QString()));
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(design(*window), before);
}

TEST_F(WindowTest, AppendAddsOnlyTheFieldRows) {
    fill_design(*window);
    std::unique_ptr<variable_data> target(variable_data::create());
    add_row(*target, {"Image", "1"});
    add_row(*target, {"Text", "2"});
    target->num_start()->setText("99");
    save(*window);
    const QString options_before = design(*target).section(QLatin1Char('|'), 1);
    load(*target, path("job.txt"));
    ASSERT_EQ(target->variable_box()->rowCount(), 2 + awkward_texts.size());
    EXPECT_EQ(target->cell(0, 0), QStringLiteral("Image"));
    EXPECT_EQ(target->cell(1, 1), QStringLiteral("2"));
    for (int r = 0; r < awkward_texts.size(); ++r)
        EXPECT_EQ(target->cell(2 + r, 7), awkward_texts.at(r));
    EXPECT_EQ(target->cell(2, 11), QStringLiteral("[City]=Paris"));
    // Every option stays as it was.
    EXPECT_EQ(design(*target).section(QLatin1Char('|'), 1), options_before);
    EXPECT_EQ(target->crow, 0);
    EXPECT_TRUE(target->variable_box()->item(0, 0)->isSelected());
}

TEST_F(WindowTest, AppendKeyInCapitals) {
    add_row(*window, {"Text"});
    load(*window, job_file("VARIABLE_BOX~Image\t*\t5|num_start~8|"));
    ASSERT_EQ(window->variable_box()->rowCount(), 2);
    EXPECT_EQ(window->cell(1, 0), QStringLiteral("Image"));
    EXPECT_EQ(window->cell(1, 1), QString());
    EXPECT_EQ(window->cell(1, 2), QStringLiteral("5"));
    EXPECT_EQ(window->num_start()->text(), QStringLiteral("1"));
}

TEST_F(WindowTest, FirstFormat) {
    add_row(*window, {"Existing"});
    window->orientation()->insertRow(0);
    window->old_script()->setChecked(true);
    load(*window,
         job_file("variable_box~Text^10^20^L^0^*^*^Hello&&World$$!^Arial*Bold^12^*^*#a^b|"
                  "konstants~city^Paris#sep^a`b|cols~3|layout~1|reverse~True|start~2.9|"
                  "text_color_picker~3|stroke_color_picker~4|orientation~0#90|rm_stroke~9|"
                  "missing_glyph~x|ignore_linebreak~1|NUM_START~7"));
    EXPECT_TRUE(dialogs->messages().isEmpty());
    ASSERT_EQ(window->variable_box()->rowCount(), 2);
    const QStringList expected = {"Text", "10", "20", "L", "0", "", "", "Hello|World~!",
                                  "Arial*Bold", "12", "", ""};
    EXPECT_EQ(window->field_rows().at(0), expected);
    EXPECT_EQ(window->cell(1, 1), QStringLiteral("b"));
    ASSERT_EQ(window->konstants()->rowCount(), 2);
    EXPECT_EQ(window->konstants()->item(1, 1)->text(), QStringLiteral("a~b"));
    EXPECT_EQ(window->cols()->text(), QStringLiteral("1"));  // LAYOUT came after
    EXPECT_TRUE(window->layout()->isChecked());
    EXPECT_FALSE(window->reverse()->isChecked());
    EXPECT_EQ(window->start()->currentIndex(), 2);
    EXPECT_EQ(window->text_color_picker()->currentIndex(), 0);
    EXPECT_EQ(window->stroke_color_picker()->currentIndex(), 4);
    EXPECT_EQ(window->rm_stroke()->text(), QStringLiteral("1"));
    EXPECT_EQ(window->missing_glyph()->text(), QStringLiteral("?"));
    EXPECT_FALSE(window->ignore_linebreak()->isChecked());
    EXPECT_EQ(window->num_start()->text(), QStringLiteral("7"));
    EXPECT_FALSE(window->cut_stack()->isChecked());
    EXPECT_EQ(window->pg_set()->text(), QString());
    EXPECT_EQ(window->crow, 0);
    EXPECT_TRUE(window->old_script()->isChecked());
}

TEST_F(WindowTest, CurrentFormatReadAsFirstFormat) {
    window->old_script()->setChecked(true);
    load(*window, job_file("variable_box~Text\t1\t2^x|"));
    ASSERT_EQ(window->variable_box()->rowCount(), 1);
    EXPECT_EQ(window->cell(0, 0), QStringLiteral("Text\t1\t2"));
    EXPECT_EQ(window->cell(0, 1), QStringLiteral("x"));
}

TEST_F(WindowTest, FirstFormatLeavesMissingTablesAlone) {
    add_row(*window, {"Keep"});
    window->old_script()->setChecked(true);
    load(*window, job_file("num_start~7"));
    ASSERT_EQ(window->variable_box()->rowCount(), 1);
    EXPECT_EQ(window->cell(0, 0), QStringLiteral("Keep"));
    EXPECT_EQ(window->num_start()->text(), QStringLiteral("7"));
}

TEST_F(WindowTest, JobFileWithAByteOrderMarkLoads) {
    // A job file edited and saved by a Windows editor starts with a UTF-8
    // byte-order mark before its header line.
    const QString file = path("bom.txt");
    ASSERT_TRUE(testsupport::write_file(
        file, QByteArray("\xEF\xBB\xBFvariable_data\r\nnum_start~12|prefix_text~Nr.|\r\n")));
    load(*window, file);
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(window->num_start()->text(), QStringLiteral("12"));
    EXPECT_EQ(window->prefix_text()->text(), QStringLiteral("Nr."));
}

// Cell texts a field can hold that the separators and escapes of the file
// would otherwise cut or change: each comes back from a save and a load,
// in the Text cell and, for "#", in every other cell.
TEST_F(WindowTest, AwkwardCellTextsComeBackThroughSaveAndLoad) {
    const QStringList texts = {
        "Invoice #[No]", "#", "##", "#1 of #2#", "tab\tin\ttext", "*", "^", "^1^", "^^", "&", "&&", "&|",
        "^~", "x^^^y&&&z", "line\r\nbreak|bar~tilde#hash", "^4^ ^5^ ^6^ ^7^",
    };
    for (const QString& text : texts)
        add_row(*window, {"Text", "10#", "#5", "L", "0", "", "", text, "Arial", "12", "S-Gold #2,0 0 0 0",
                          "[No]=#1^#2"});
    const QList<QStringList> saved = window->field_rows();
    save(*window);
    std::unique_ptr<variable_data> other(variable_data::create());
    load(*other, path("job.txt"));
    EXPECT_TRUE(dialogs->messages().isEmpty());
    ASSERT_EQ(other->variable_box()->rowCount(), texts.size());
    EXPECT_EQ(other->field_rows(), saved);
    for (int r = 0; r < texts.size(); ++r) EXPECT_EQ(other->cell(r, 7), texts.at(r));
}

// Texts longer than a line field holds by default, in a text field, a
// length field and a Text cell, come back whole from a load and a save.
TEST_F(WindowTest, LongTextsComeBackWholeThroughLoadAndSave) {
    const QString prefix = QString(40000, QLatin1Char('p')) + QStringLiteral("[Name]");
    const QString pages = QString(40000, QLatin1Char('1')) + QStringLiteral(",2");
    const QString bleed = QString(40000, QLatin1Char('0')) + QStringLiteral("3");
    const QString cell = QString(40000, QLatin1Char('t')) + QStringLiteral("[City]");
    const QString items = "variable_box~" + vdjob::field_table_value({{"Text", "1", "2", "", "", "", "", cell}}) +
                          "|prefix_text~" + prefix + "|pg_no~" + pages + "|bleed~" + bleed + "|";
    load(*window, job_file(items));
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(window->prefix_text()->text().size(), prefix.size());
    EXPECT_TRUE(window->prefix_text()->text() == prefix);
    EXPECT_TRUE(window->pg_no()->text() == pages);
    EXPECT_TRUE(window->bleed()->text() == bleed);
    EXPECT_TRUE(window->cell(0, 7) == cell);

    const QString saved = save(*window);
    for (const QString& item : {"|prefix_text~" + prefix + "|", "|pg_no~" + pages + "|", "|bleed~" + bleed + "|"})
        EXPECT_TRUE(saved.contains(item)) << item.right(20).toStdString();
    EXPECT_TRUE(saved.contains(cell));
}
