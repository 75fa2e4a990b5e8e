/*
 * Drives the window from its fixture through what precedes a run: the question check_data asks
 * about unfilled references, the sheet presets, and the timer that replays a script. Module1
 * settings act when variable_data::create() builds a window, so tests that change presets or
 * script set them first and then replace the fixture's window. Answers for the scripted dialogs
 * are likewise queued before the call that asks.
 */
#include "window_fixture.h"

// ---- The check before a run -----------------------------------------------------------

class CheckTest : public WindowTest {
protected:
    // Fills the snapshot check_data reads, bypassing the table widget: each text goes into column
    // 7 of an otherwise empty row of 12.
    void rows(const QStringList& texts) {
        window->m_var.clear();
        for (const QString& t : texts) {
            QStringList row(12);
            row[7] = t;
            window->m_var.append(row);
        }
        // v_count is the index of the last row, not the number of rows: three texts give 2, and an
        // empty list gives -1.
        window->v_count = window->m_var.size() - 1;
    }
};

// Two rows hold references that nothing can fill, yet the question comes once for the whole check.
// The answer becomes the result: no gives false, yes gives true.
TEST_F(CheckTest, DataReferencesWithoutADataFile) {
    rows({"plain", "Hello [Name]", "[Other]"});
    dialogs->answer_yes_no(false);
    EXPECT_FALSE(window->check_data());
    EXPECT_EQ(dialogs->questions(), QStringList({"Data file not selected. Proceed ?"}));
    dialogs->clear();
    dialogs->answer_yes_no(true);
    EXPECT_TRUE(window->check_data());
    EXPECT_EQ(dialogs->questions().size(), 1);
}

// References that need no data file pass silently: the built-in $ names, also with +1 or =5 behind
// them, and a name found in konstant. An opening marker with nothing after it is plain text.
TEST_F(CheckTest, NoQuestion) {
    const QList<QStringList> cases = {
        {},
        {"[$page] [$card] [$number+1] [$counter=5]"},
        {"[Company] lone ["},
    };
    window->konstant.insert("Company", "ACME");
    for (const QStringList& c : cases) {
        rows(c);
        EXPECT_TRUE(window->check_data());
    }
    rows({"[Name]"});
    // A chosen file name is enough to accept [Name]; this test writes no such file.
    window->data_file = path("data.txt");
    EXPECT_TRUE(window->check_data());
    EXPECT_TRUE(dialogs->questions().isEmpty());
}

// Without a closing marker the scan must still stop at the end of the text. Unlike the lone "["
// above, this one has text behind the marker and leads to the question.
TEST_F(CheckTest, UnterminatedTokenEndsAndAsks) {
    rows({"[$number+1 never closed"});
    dialogs->answer_yes_no(false);
    EXPECT_FALSE(window->check_data());
    EXPECT_EQ(dialogs->questions().size(), 1);
}

// check_data copies m_var_start and m_var_end into v_start and v_end before scanning. With << and
// >> in force, [Name] is ordinary text and only <<Name>> refers to data.
TEST_F(CheckTest, MarkersComeFromTheSnapshot) {
    window->m_var_start = "<<";
    window->m_var_end = ">>";
    rows({"[Name] <<$page>>"});
    EXPECT_TRUE(window->check_data());
    EXPECT_EQ(window->v_start, QStringLiteral("<<"));
    EXPECT_EQ(window->v_end, QStringLiteral(">>"));
    rows({"<<Name>>"});
    EXPECT_FALSE(window->check_data());
}

// ---- Sheet presets --------------------------------------------------------------------

TEST_F(WindowTest, NoSheetSetsGivesCustom) {
    EXPECT_EQ(window->set_names()->count(), 1);
    EXPECT_EQ(window->set_names()->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(window->sheetx()->text(), QString());
    EXPECT_EQ(window->cols()->text(), QStringLiteral("1"));
    EXPECT_EQ(window->rows()->text(), QStringLiteral("1"));
}

// Sizes are converted from the set's own unit to pref_unit: 254 mm / 25.4 shows as 10.00 in.
// "Custom" takes index 0, so the three sets fill 1 to 3 and the first of them is chosen at
// opening. A size the set lacks stays empty.
TEST_F(WindowTest, SheetSetsFillTheSizes) {
    Module1::pref_unit = "in";
    Module1::default_group_name = {"Big", "custom", "Small"};
    Module1::default_group_val = {
        "Big:type:sheet\nBig:pref_unit:mm\nBig:sh_wd:254\nBig:sh_ht:127\nBig:prt_wd:25.4",
        "custom:type:sheet\ncustom:pref_unit:mm\ncustom:sh_wd:100",
        "Small:type:sheet\nSmall:pref_unit:in\nSmall:sh_wd:4\nSmall:sh_ht:6"};
    window.reset(variable_data::create());
    EXPECT_EQ(window->set_names()->count(), 4);
    EXPECT_EQ(window->set_names()->currentIndex(), 1);
    EXPECT_EQ(window->sheetx()->text(), QStringLiteral("10.00"));
    EXPECT_EQ(window->sheety()->text(), QStringLiteral("5.00"));
    EXPECT_EQ(window->printx()->text(), QStringLiteral("1.00"));
    EXPECT_EQ(window->printy()->text(), QString());

    // A value other than 1 is needed here to show that choosing a set puts the columns back to 1.
    window->cols()->setText("4");
    window->set_names()->setCurrentIndex(3);
    EXPECT_EQ(window->sheetx()->text(), QStringLiteral("4.00"));
    EXPECT_EQ(window->printx()->text(), QStringLiteral("1.00"));  // not in the set: kept
    EXPECT_EQ(window->cols()->text(), QStringLiteral("1"));
    EXPECT_EQ(window->sheetx()->selectedText(), QStringLiteral("4.00"));

    // A set named like "Custom" empties the sizes as "Custom" does.
    window->set_names()->setCurrentIndex(2);
    // The set's own width of 100 mm, which would show as 3.94, is ignored, and its lower-case name
    // still matches.
    EXPECT_EQ(window->sheetx()->text(), QString());
    EXPECT_EQ(window->printx()->text(), QString());
}

// ---- Open event and replay --------------------------------------------------------------

TEST_F(WindowTest, OpenState) {
    EXPECT_EQ(window->variable_box()->columnCount(), 12);
    EXPECT_EQ(window->variable_box()->rowCount(), 0);
    EXPECT_EQ(window->variable_box()->horizontalHeaderItem(1)->text(), QStringLiteral("X (mm)"));
    EXPECT_EQ(window->font_name()->currentText(), QStringLiteral("Courier"));
    EXPECT_EQ(window->text_color_picker()->currentText(), QStringLiteral("Black"));
    EXPECT_EQ(window->stroke_color_picker()->currentText(), QStringLiteral("None"));
    EXPECT_TRUE(window->use_as_template()->isChecked());
    EXPECT_EQ(window->pg_no()->text(), QStringLiteral("1"));
    EXPECT_EQ(window->group()->text(), QStringLiteral("1"));
    EXPECT_EQ(window->group()->toolTip(), QStringLiteral("3*1"));
    EXPECT_FALSE(window->old_script()->isChecked());
    // The field list stays disabled until a data file has been read.
    EXPECT_FALSE(window->field_names()->isEnabled());
    EXPECT_EQ(window->crow, -1);
    EXPECT_FALSE(window->script_button()->isVisible());
    EXPECT_TRUE(window->Timer1()->isSingleShot());
    EXPECT_EQ(window->Timer1()->interval(), 100);
    EXPECT_EQ(window->in_file_encoding()->count(), 5);
    EXPECT_EQ(window->text_col()->text(), QStringLiteral("0 0 0 1"));
    EXPECT_EQ(window->stroke_width()->text(), QStringLiteral(".25"));
    EXPECT_EQ(window->rm_stroke()->text(), QStringLiteral("1"));
    EXPECT_EQ(window->missing_glyph()->text(), QStringLiteral("?"));
}

// A file is supplied so that its absence cannot explain why nothing runs; what differs from the
// replay below is that run_mode is not set to "R".
TEST_F(WindowTest, InteractiveTimerDoesNothing) {
    int runs = 0;
    window->do_action_handler = [&] { ++runs; };
    Module1::files = {path("t.pdf")};
    window->show();
    const QString before = design(*window);
    window->Timer1_Action();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(design(*window), before);
}

TEST_F(WindowTest, ReplayLoadsRunsAndCloses) {
    Module1::run_mode = "R";
    // Entries end with | and separate name from value with ~; tabs divide the cells of a table
    // row.
    Module1::script_file = std::make_shared<QTextStream>(
        QByteArray("variable_box~Text\t1\t2|num_start~5|\n"));
    window.reset(variable_data::create());
    EXPECT_EQ(window->num_start()->text(), QStringLiteral("5"));
    // Stops the test here if no row was loaded, since item(0, 0) would then be null.
    ASSERT_EQ(window->variable_box()->rowCount(), 1);
    EXPECT_TRUE(window->variable_box()->item(0, 0)->isSelected());

    int runs = 0;
    window->do_action_handler = [&] { ++runs; };
    window->show();
    // With no template the replay stops quietly and the window stays open.
    window->Timer1_Action();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(window->isVisible());
    // Paused: the action button waits for the operator.
    Module1::files = {path("t.pdf")};
    // The flag is static and reached by reference, so it outlasts the window and has to be lowered
    // again before the last call.
    variable_data::wait_flag() = true;
    window->Timer1_Action();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(window->action_button()->text(), QStringLiteral("RESUME"));
    EXPECT_TRUE(window->isVisible());
    // Otherwise the job runs and the window closes.
    variable_data::wait_flag() = false;
    window->Timer1_Action();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Module1::files.size(), 1);
}

// Results are in millimetres with two decimals: 72pt is one inch, 25.40. Units match in either
// case, a bare number is left unformatted, and a unit without a number empties the field. "min"
// must survive although it begins like a word and ends in "in".
TEST_F(WindowTest, LengthFieldsConvertTypedUnits) {
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"12in", "304.80"}, {"1 CM", "10.00"}, {"72pt", "25.40"}, {"max", "max"},
                 {"min", "min"}, {"5", "5"}, {"mm", ""}, {"", ""}, {"abc", "abc"}};
    for (const auto& c : cases) {
        for (QLineEdit* field : std::initializer_list<QLineEdit*>{window->sheetx(), window->bleed(), window->rm_stroke()}) {
            field->setText(QString::fromLatin1(c.typed));
            EXPECT_EQ(field->text(), QString::fromLatin1(c.shown)) << c.typed;
        }
    }
    // Ordinary text fields keep what is typed.
    window->cols()->setText("3mm");
    EXPECT_EQ(window->cols()->text(), QStringLiteral("3mm"));
}
