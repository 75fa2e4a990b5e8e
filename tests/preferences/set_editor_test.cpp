// The set editor of the Preferences window: opening, showing sets, units,
// plate mode, adding, deleting, standard sizes, "Switch", moving sets and
// closing, checked through the controls and the bytes of "defaults.txt".

#include "prefs_fixture.h"

#include "help/help_windows.h"
#include "support/qstring_print.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>

namespace {

// One set as the tests expect it in memory and in "defaults.txt". The defaults describe a complete
// sheet set in mm, so a test changes just the fields it is about.
struct Rec {
    QString name;
    QString unit = "mm";
    QString pl_wd, pl_ht, pl_o, pl_g;
    QString sh_wd = "320.00", sh_ht = "475.00", prt_wd = "315.00", prt_ht = "450.00";
    QString bleed = "3.00", bleed_length = "5.00", bleed_offset = "-2.00";
    QString color = "Black";

    // Builds the record by joining its lines with '\r' and leaving the last one open; store() adds
    // the '\n' that ends the record. sheet("A4") gives
    // "A4:type:sheet\rA4:pref_unit:mm\rA4:pl_wd:\r" and so on up to "A4:cut_mark_color:Black".
    QString text() const
    {
        // The plate width alone decides the type: a Rec with just pl_ht filled is still written as
        // a sheet.
        const QString type = pl_wd.isEmpty() ? "sheet" : "plate";
        QStringList lines = {name + ":type:" + type};
        const QStringList keys = {"pref_unit", "pl_wd", "pl_ht", "pl_o", "pl_g", "sh_wd", "sh_ht", "prt_wd",
                                  "prt_ht", "bleed", "bleed_length", "bleed_offset", "cut_mark_color"};
        const QStringList values = {unit,   pl_wd,  pl_ht, pl_o,         pl_g,         sh_wd, sh_ht,
                                    prt_wd, prt_ht, bleed, bleed_length, bleed_offset, color};
        // Keys and values are paired by index, so a new field has to go into both lists at the
        // same place. The order matters too, as whole records are compared with what the window
        // stores.
        for (int i = 0; i < keys.size(); ++i)
            lines << name + ":" + keys[i] + ":" + values[i];
        return lines.join('\r');
    }
};

Rec sheet(const QString& name, const QString& unit = "mm")
{
    Rec r;
    r.name = name;
    r.unit = unit;
    return r;
}

Rec plate(const QString& name)
{
    Rec r;
    r.name = name;
    r.pl_wd = "700.00";
    r.pl_ht = "500.00";
    r.pl_o = "10.00";
    r.pl_g = "12.00";
    // A plate set is stored with its sheet fields empty and the colour "None", the same state that
    // the editor shows in plate mode.
    r.sh_wd = r.sh_ht = r.prt_wd = r.prt_ht = r.bleed = r.bleed_length = r.bleed_offset = "";
    r.color = "None";
    return r;
}

// The two lines ahead of the sets. Tests that save expect them back byte for byte, so they have to
// be in the form the window writes.
const QByteArray font_line = "default_font~Helvetica,Normal,10\ndefault_sql~h,3306,,,\n";

class SetEditor : public Prefs {
protected:
    // Call it before open(), which reads the file. Sheets and plates may be mixed in the list; the
    // window sorts them into its two lists by their type line.
    void store(const QList<Rec>& records, const QByteArray& head = font_line)
    {
        QByteArray bytes = head;
        for (const Rec& r : records)
            bytes += r.text().toUtf8() + '\n';
        // A fatal assertion returns from this helper but not from the test that called it; the
        // test goes on with its next statement.
        ASSERT_TRUE(testsupport::write_file(Module1::defaults_folder, bytes));
    }
    // The expected lists of seven follow this order. The first four entries are the two width and
    // height pairs that "Switch" exchanges.
    static QStringList sheet_texts(const defaults& w)
    {
        return {w.sh_wd()->text(),  w.sh_ht()->text(),        w.prt_wd()->text(),      w.prt_ht()->text(),
                w.bleed()->text(), w.bleed_length()->text(), w.bleed_offset()->text()};
    }
    static QStringList plate_texts(const defaults& w)
    {
        return {w.pl_wd()->text(), w.pl_ht()->text(), w.pl_o()->text(), w.pl_g()->text()};
    }
    static QStringList captions(const defaults& w)
    {
        QStringList out;
        for (int i = 0; i < 6; ++i)
            out << w.unit_label(i)->text();
        return out;
    }
    static bool sheet_enabled(const defaults& w)
    {
        return w.sh_wd()->isEnabled() && w.sh_ht()->isEnabled() && w.prt_wd()->isEnabled() &&
               w.prt_ht()->isEnabled() && w.bleed()->isEnabled() && w.bleed_length()->isEnabled() &&
               w.bleed_offset()->isEnabled() && w.cut_color_picker()->isEnabled();
    }
    // Not the negation of sheet_enabled(): with some controls enabled and others disabled both
    // return false, so a half-switched editor fails either check.
    static bool sheet_disabled(const defaults& w)
    {
        return !w.sh_wd()->isEnabled() && !w.sh_ht()->isEnabled() && !w.prt_wd()->isEnabled() &&
               !w.prt_ht()->isEnabled() && !w.bleed()->isEnabled() && !w.bleed_length()->isEnabled() &&
               !w.bleed_offset()->isEnabled() && !w.cut_color_picker()->isEnabled();
    }
    // One copy for each of the six captions that captions() reads.
    static QStringList six(const char* s) { return QStringList(6, QString::fromLatin1(s)); }
};

// What the sheet fields hold once the last plate field is emptied, in the order of sheet_texts().
// A blank set differs from it: its first four fields are empty.
const QStringList fresh_sheet = {"320.00", "475.00", "315.00", "450.00", "0.00", "1.00", "1.00"};

// ---------------------------------------------------------------------------
// Opening

TEST_F(SetEditor, OpensOnTheFirstSheetSet)
{
    // The odd values show how stored text is displayed: "8" becomes "8.00", "abc" becomes "0.00",
    // and an empty bleed stays empty instead of turning into zero.
    Rec a = sheet("A4", "in");
    a.sh_wd = "8.27";
    a.sh_ht = "11.69";
    a.prt_wd = "8";
    a.prt_ht = "abc";
    a.bleed = "";
    a.color = "Cyan";
    store({a, sheet("SRA3"), plate("B1")});
    defaults& w = open();
    EXPECT_EQ(list_rows(w.paper_names()), (QStringList{"A4", "SRA3"}));
    EXPECT_EQ(list_rows(w.plate_names()), QStringList{"B1"});
    EXPECT_EQ(defaults::selected_row(w.paper_names()), 0);
    // -1 stands for no selected row; just one of the two lists has a selection after opening.
    EXPECT_EQ(defaults::selected_row(w.plate_names()), -1);
    EXPECT_EQ(w.set_name()->text(), "A4");
    // The values as stored, in the set's own unit, which is now in force.
    EXPECT_EQ(sheet_texts(w), (QStringList{"8.27", "11.69", "8.00", "0.00", "", "5.00", "-2.00"}));
    EXPECT_EQ(w.unit()->currentText(), "in");
    EXPECT_EQ(captions(w), six("in"));
    EXPECT_EQ(Module1::pref_unit, "in");
    // start_unit keeps the unit from before the set's own unit took over. Closing the window puts
    // it back into Module1::pref_unit.
    EXPECT_EQ(w.start_unit, "mm");
    EXPECT_EQ(w.cut_color_picker()->currentText(), "Cyan");
    EXPECT_EQ(w.cut_mark_color()->text(), "1 0 0 0");
    EXPECT_TRUE(sheet_enabled(w));
    // Loading a set writes into the same fields that the operator edits, and that must not count
    // as a change to save.
    EXPECT_FALSE(w.save_button()->isEnabled());
    EXPECT_EQ(w.unit()->count(), 4);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(SetEditor, OpensOnTheFirstPlateSetWhenThereIsNoSheetSet)
{
    // With no sheet set to show, the opening falls back to the plate list and so starts in plate
    // mode: sheet fields empty and disabled, colour "None".
    store({plate("B1"), plate("B2")});
    defaults& w = open();
    EXPECT_EQ(defaults::selected_row(w.plate_names()), 0);
    EXPECT_EQ(w.set_name()->text(), "B1");
    EXPECT_EQ(plate_texts(w), (QStringList{"700.00", "500.00", "10.00", "12.00"}));
    EXPECT_EQ(sheet_texts(w), QStringList(7, QString()));
    EXPECT_TRUE(sheet_disabled(w));
    EXPECT_EQ(w.cut_color_picker()->currentText(), "None");
    EXPECT_EQ(w.cut_mark_color()->text(), "None");
    EXPECT_FALSE(w.save_button()->isEnabled());
}

TEST_F(SetEditor, OpensOnABlankSetWithoutSets)
{
    // No store() here, so there is no set to show. The last two lengths start at 1 mm, rounded to
    // two decimals: 1 / 25.4 = 0.039 gives "0.04" in inches, and 72 / 25.4 = 2.835 gives "2.83" in
    // points.
    const struct {
        const char* unit;
        const char* cut_mark;  // 1 mm in that unit
    } cases[] = {{"mm", "1.00"}, {"in", "0.04"}, {"cm", "0.10"}, {"pt", "2.83"}};
    for (const auto& c : cases) {
        // Has to be set before open(), since without a stored set the window takes its unit from
        // here.
        Module1::pref_unit = c.unit;
        defaults& w = open();
        w.show();
        QApplication::setActiveWindow(&w);
        EXPECT_EQ(w.set_name()->text(), QString());
        EXPECT_EQ(sheet_texts(w), (QStringList{"", "", "", "", "0.00", c.cut_mark, c.cut_mark})) << c.unit;
        EXPECT_EQ(w.unit()->currentText(), c.unit);
        EXPECT_EQ(captions(w), six(c.unit));
        EXPECT_EQ(w.cut_color_picker()->currentText(), "Black");
        // A blank set puts the focus on the name, the first thing to fill in; a set found by its
        // name puts it on sh_wd instead.
        EXPECT_EQ(w.focusWidget(), w.set_name());
        EXPECT_FALSE(w.save_button()->isEnabled());
        w.hide();
        window.reset();
    }
}

TEST_F(SetEditor, ASetStoredInPointsShowsInPoints)
{
    Rec a = sheet("Poster", "pt");
    a.sh_wd = "907.09";
    store({a});
    defaults& w = open();
    EXPECT_EQ(w.unit()->currentText(), "pt");
    EXPECT_EQ(captions(w), six("pt"));
    EXPECT_EQ(Module1::pref_unit, "pt");
    EXPECT_EQ(w.sh_wd()->text(), "907.09");
    w.sh_wd()->setText("900");
    // The name "Poster" exists, so adding asks whether to replace it. The answer has to be queued
    // before click(), which runs the question before it returns.
    dialogs.answer_yes_no(true);
    w.add_button()->click();  // replaces it: stored again in "pt"
    EXPECT_TRUE(Module1::default_group_val[0].contains("Poster:pref_unit:pt\rPoster:pl_wd:\r"));
    // The record takes the text of the field as it stands: "900" is stored without decimals and
    // becomes "900.00" only when the set is shown again.
    EXPECT_TRUE(Module1::default_group_val[0].contains("Poster:sh_wd:900\r"));
}

TEST_F(SetEditor, OpeningShowsTheFirstSetOnce)
{
    // A set whose cut colour is "Custom" asks for the colour each time it is
    // shown: the opening asks once.
    Rec a = sheet("A4");
    a.color = "Custom";
    store({a, sheet("A3")});
    defaults& w = open();
    // Fatal on purpose: the next line indexes the first entry, which must exist. A second showing
    // during the opening would make the count 2.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, dialogs::Shown::Window);
    EXPECT_EQ(w.cut_color_picker()->currentText(), "Custom");
    EXPECT_EQ(w.cut_mark_color()->text(), QString());  // cancelled
}

TEST_F(SetEditor, AColourThePickerDoesNotOfferGivesNoColourValue)
{
    Rec a = sheet("A4");
    a.color = "Gone";
    store({a});
    defaults& w = open();
    // Index -1 means that the picker has no entry chosen; it does not fall back to "Black" or to
    // the colour shown before.
    EXPECT_EQ(w.cut_color_picker()->currentIndex(), -1);
    EXPECT_EQ(w.cut_mark_color()->text(), QString());
    dialogs.answer_yes_no(true);
    w.add_button()->click();
    // cut_mark_color is the last key of a record, so ending with its colon proves that the value
    // is empty. Replacing the set drops the name "Gone".
    EXPECT_TRUE(Module1::default_group_val[0].endsWith("A4:cut_mark_color:"));
}

// ---------------------------------------------------------------------------
// Showing sets

TEST_F(SetEditor, TypingANameShowsItsSet)
{
    // A name has to match as a whole, though letter case is ignored: "a4" finds "A4", while "A"
    // and "A4 l" find nothing and load a blank set. Each setText() is a single change, so the
    // names in between are not looked up.
    Rec a4 = sheet("A4");
    a4.sh_wd = "210";
    Rec a4l = sheet("A4 long");
    a4l.sh_wd = "420";
    Rec both = sheet("Twin");
    both.sh_wd = "111";
    Rec twin_plate = plate("twin");
    store({a4, a4l, both, twin_plate});
    defaults& w = open();
    w.show();
    QApplication::setActiveWindow(&w);
    w.set_name()->setText("A");
    EXPECT_EQ(sheet_texts(w), (QStringList{"", "", "", "", "0.00", "1.00", "1.00"}));
    w.set_name()->setText("a4");
    EXPECT_EQ(w.sh_wd()->text(), "210.00");
    EXPECT_EQ(w.focusWidget(), w.sh_wd());
    // The first size is selected as a whole, so that typing replaces it.
    EXPECT_EQ(w.sh_wd()->selectedText(), "210.00");
    w.set_name()->setText("A4 l");
    EXPECT_EQ(w.sh_wd()->text(), QString());
    w.set_name()->setText("A4 long");
    EXPECT_EQ(w.sh_wd()->text(), "420.00");
    // A name of a sheet set and of a plate set shows the sheet set, also
    // when it is chosen in the plate list; the sheet list keeps its row.
    w.plate_names()->setCurrentRow(0);
    // Choosing a row puts its name into the name field, and the lookup behind that field tries the
    // sheet sets first. "twin" therefore finds "Twin" with its width 111, and the plate fields
    // stay empty.
    EXPECT_EQ(w.set_name()->text(), "twin");
    EXPECT_EQ(w.sh_wd()->text(), "111.00");
    EXPECT_EQ(w.pl_wd()->text(), QString());
    EXPECT_EQ(defaults::selected_row(w.paper_names()), 0);
    EXPECT_FALSE(w.save_button()->isEnabled());
}

TEST_F(SetEditor, ChoosingTheShownSetAgainKeepsTheEdits)
{
    // Row 0 is current from the opening, so choosing it again changes nothing and reloads nothing.
    // Moving to row 1 does load a set, and the typed 123.00 is dropped without a question.
    store({sheet("A4"), sheet("A3")});
    defaults& w = open();
    w.sh_wd()->setText("123.00");
    w.paper_names()->setCurrentRow(0);
    EXPECT_EQ(w.sh_wd()->text(), "123.00");
    w.paper_names()->setCurrentRow(1);
    EXPECT_EQ(w.sh_wd()->text(), "320.00");
}

TEST_F(SetEditor, AShownSetInAnotherUnitSwitchesTheUnit)
{
    Rec in = sheet("Letter", "in");
    in.sh_wd = "8.5";
    in.sh_ht = "11";
    Rec bare = sheet("Old");
    bare.unit.clear();  // a unit the popup does not offer
    store({sheet("A4"), in, bare});
    defaults& w = open();
    w.paper_names()->setCurrentRow(1);
    EXPECT_EQ(w.unit()->currentText(), "in");
    EXPECT_EQ(Module1::pref_unit, "in");
    // The number is reformatted but not converted, because it is already in the unit that the
    // window has just switched to.
    EXPECT_EQ(w.sh_wd()->text(), "8.50");
    EXPECT_EQ(w.sh_ht()->text(), "11.00");
    w.paper_names()->setCurrentRow(2);
    // An empty unit matches no entry of the popup, so the unit in force stays "in" and the stored
    // 320.00 appears under inch captions as it is.
    EXPECT_EQ(w.unit()->currentText(), "in");
    EXPECT_EQ(captions(w), six("in"));
    EXPECT_EQ(w.sh_wd()->text(), "320.00");
}

// ---------------------------------------------------------------------------
// Units

TEST_F(SetEditor, UnitChangesConvertTheLengths)
{
    defaults& w = open();
    w.sh_wd()->setText("320.00");
    w.sh_ht()->setText("475.00");
    w.prt_wd()->setText("320");
    w.prt_ht()->setText("abc");
    w.bleed()->setText("");
    w.bleed_length()->setText("max");
    w.bleed_offset()->setText("-3");
    w.unit()->setCurrentText("in");
    // Each field is converted by itself: 320 / 25.4 = 12.598 gives "12.60" and -3 / 25.4 gives
    // "-0.12". Text that is no number counts as zero, and an empty field stays empty.
    EXPECT_EQ(sheet_texts(w), (QStringList{"12.60", "18.70", "12.60", "0.00", "", "0.00", "-0.12"}));
    EXPECT_EQ(captions(w), six("in"));
    EXPECT_EQ(Module1::pref_unit, "in");
    // last_units names the unit that was left by the latest change, the one the lengths are
    // converted from.
    EXPECT_EQ(w.last_units, "mm");
    w.unit()->setCurrentText("mm");
    // Conversion starts from the rounded text in the field, not from the length typed first: 12.60
    // * 25.4 = 320.04. Going there and back is therefore not exact.
    EXPECT_EQ(w.sh_wd()->text(), "320.04");
    EXPECT_EQ(w.sh_ht()->text(), "474.98");
    EXPECT_EQ(w.last_units, "in");

    // Typed afresh to drop the rounding of the trip above. 320 * 72 / 25.4 = 907.087 shows as
    // "907.09", and 907.09 / 72 * 2.54 brings back "32.00" in cm.
    w.sh_wd()->setText("320");
    w.unit()->setCurrentText("pt");
    EXPECT_EQ(w.sh_wd()->text(), "907.09");
    w.sh_wd()->setText("907.09");
    w.unit()->setCurrentText("cm");
    EXPECT_EQ(w.sh_wd()->text(), "32.00");
    EXPECT_FALSE(w.save_button()->isEnabled());
}

TEST_F(SetEditor, UnitChangesConvertThePlateFieldsToo)
{
    store({plate("B1")});
    defaults& w = open();
    w.unit()->setCurrentText("in");
    // 700 / 25.4 = 27.559 and 500 / 25.4 = 19.685 are rounded to two decimals, as are 10 and 12
    // mm. The set is still a plate set, so the sheet fields stay empty and disabled.
    EXPECT_EQ(plate_texts(w), (QStringList{"27.56", "19.69", "0.39", "0.47"}));
    EXPECT_TRUE(sheet_disabled(w));
    dialogs.answer_yes_no(true);
    w.add_button()->click();
    EXPECT_TRUE(Module1::default_plate_val[0].contains("B1:pref_unit:in\rB1:pl_wd:27.56\rB1:pl_ht:19.69\r"));
    // A plate field of blanks stays as it is (and the editor in plate mode).
    w.pl_wd()->setText(" ");
    // With the other three fields emptied, the single blank in pl_wd is all that holds plate mode.
    // Reading it as zero, or trimming it, would end the mode.
    w.pl_ht()->clear();
    w.pl_o()->clear();
    w.pl_g()->clear();
    w.unit()->setCurrentText("mm");
    EXPECT_EQ(w.pl_wd()->text(), " ");
    EXPECT_TRUE(sheet_disabled(w));
}

// ---------------------------------------------------------------------------
// Plate mode

TEST_F(SetEditor, PlateValuesSwitchThePlateMode)
{
    defaults& w = open();
    // A length typed with "in" is converted at once into the unit in force: 12 * 25.4 = 304.80 mm.
    // A space before the suffix and capital letters make no difference.
    for (const char* typed : {"12in", "12 in", "12IN"}) {
        w.pl_wd()->setText(QString::fromLatin1(typed));
        EXPECT_EQ(w.pl_wd()->text(), "304.80") << typed;
        EXPECT_EQ(sheet_texts(w), QStringList(7, QString()));
        EXPECT_TRUE(sheet_disabled(w));
        EXPECT_EQ(w.cut_color_picker()->currentText(), "None");
        EXPECT_EQ(w.cut_mark_color()->text(), "None");
        w.pl_wd()->clear();
        // Emptying the last plate field does not bring back the sizes from before plate mode; the
        // fixed fresh values are filled in.
        EXPECT_EQ(sheet_texts(w), fresh_sheet);
        EXPECT_TRUE(sheet_enabled(w));
        EXPECT_EQ(w.cut_color_picker()->currentText(), "Black");
    }
    w.pl_wd()->setText("100pt");
    // Here the text stays as typed, suffix included. It still counts as plate text and holds plate
    // mode.
    EXPECT_EQ(w.pl_wd()->text(), "100pt");
    w.pl_g()->setText("5");
    w.pl_wd()->clear();
    EXPECT_TRUE(sheet_disabled(w));  // the gripper still holds text
    w.pl_g()->setText("   ");
    // Blanks count as text: plate mode ends when the four plate fields are really empty, not when
    // they merely look so.
    EXPECT_TRUE(sheet_disabled(w));
    w.pl_g()->clear();
    EXPECT_TRUE(sheet_enabled(w));

    w.pl_wd()->setText("mm");
    // A suffix without a number leaves an empty field, so the editor is not left in plate mode.
    EXPECT_EQ(w.pl_wd()->text(), QString());
    EXPECT_EQ(sheet_texts(w), fresh_sheet);

    // In inches, the fresh sheet set stands beside "in" unconverted.
    w.unit()->setCurrentText("in");
    // Filling and emptying one plate field passes through plate mode once, which is what brings in
    // the fresh values.
    w.pl_ht()->setText("1");
    w.pl_ht()->clear();
    EXPECT_EQ(sheet_texts(w), fresh_sheet);
    EXPECT_EQ(w.unit_label(0)->text(), "in");
}

TEST_F(SetEditor, ShowingASheetSetAfterAPlateSetLeavesPlateMode)
{
    store({sheet("A4"), plate("B1")});
    defaults& w = open();
    w.plate_names()->setCurrentRow(0);
    EXPECT_TRUE(sheet_disabled(w));
    // The sheet list still has row 0 as its current row from the opening. Without the step to -1,
    // setting row 0 would be no change and would load nothing.
    w.paper_names()->setCurrentRow(-1);
    w.paper_names()->setCurrentRow(0);
    EXPECT_EQ(plate_texts(w), QStringList(4, QString()));
    EXPECT_EQ(sheet_texts(w), (QStringList{"320.00", "475.00", "315.00", "450.00", "3.00", "5.00", "-2.00"}));
    EXPECT_TRUE(sheet_enabled(w));
    // A blank set from plate mode ends in sheet mode with empty sizes.
    w.plate_names()->setCurrentRow(0);
    // Emptying the plate fields fills in the fresh sizes such as 320.00, so load_new() has to end
    // with the blank values for the sizes to come out empty.
    w.load_new();
    EXPECT_EQ(sheet_texts(w), (QStringList{"", "", "", "", "0.00", "1.00", "1.00"}));
    EXPECT_TRUE(sheet_enabled(w));
    EXPECT_EQ(w.cut_color_picker()->currentText(), "Black");
}

// ---------------------------------------------------------------------------
// Adding, deleting

TEST_F(SetEditor, AddingAppendsWithoutSelecting)
{
    store({sheet("A4")});
    defaults& w = open();
    w.set_name()->setText("SRA3");
    // The name has to be typed first, since an unknown name loads a blank set over the fields. The
    // suffix is then taken off: "450mm" becomes "450.00".
    w.sh_wd()->setText("450mm");
    w.add_button()->click();
    EXPECT_TRUE(dialogs.questions().isEmpty());
    EXPECT_EQ(list_rows(w.paper_names()), (QStringList{"A4", "SRA3"}));
    // The selection stays on the set chosen before, even though the editor shows the new one.
    EXPECT_EQ(defaults::selected_row(w.paper_names()), 0);
    EXPECT_TRUE(w.save_button()->isEnabled());
    // Adding locks the arrows of the list that was added to until the next save. The plate arrows
    // are not affected by a new sheet set.
    EXPECT_FALSE(w.UpDownArrows1()->isEnabled());
    EXPECT_TRUE(w.UpDownArrows2()->isEnabled());
    // The expected record is a blank set with one size typed in: empty sizes apart from sh_wd, and
    // the starting bleed values 0.00, 1.00 and 1.00.
    Rec expected = sheet("SRA3");
    expected.sh_wd = "450.00";
    expected.bleed = "0.00";
    expected.bleed_length = expected.bleed_offset = "1.00";
    expected.sh_ht = expected.prt_wd = expected.prt_ht = "";
    EXPECT_EQ(Module1::default_group_val[1], expected.text());

    // A plate set under the name of a sheet set asks nothing.
    w.set_name()->setText("A4");
    // Typing the name loaded the sheet set; this width turns the editor to plate mode, so the set
    // goes to the plate list. Names are compared within the list that is added to, which is why no
    // question comes.
    w.pl_wd()->setText("700");
    w.add_button()->click();
    EXPECT_TRUE(dialogs.questions().isEmpty());
    EXPECT_EQ(list_rows(w.plate_names()), QStringList{"A4"});
    EXPECT_FALSE(w.UpDownArrows1()->isEnabled());
    w.save_button()->click();
    EXPECT_TRUE(w.UpDownArrows1()->isEnabled());
}

TEST_F(SetEditor, ReplacingAsksFirst)
{
    store({sheet("A4"), sheet("A3")});
    defaults& w = open();
    w.sh_wd()->setText("100");
    dialogs.answer_yes_no(false);
    w.add_button()->click();
    EXPECT_EQ(dialogs.questions(), QStringList{"Replace existing A4 ?"});
    EXPECT_EQ(Module1::default_group_val[0], sheet("A4").text());
    // A refused replacement changes nothing, so there is nothing to save and the arrows are not
    // locked.
    EXPECT_FALSE(w.save_button()->isEnabled());
    EXPECT_TRUE(w.UpDownArrows1()->isEnabled());
    EXPECT_EQ(w.sh_wd()->text(), "100");  // the editor keeps what it shows

    dialogs.answer_yes_no(true);
    w.add_button()->click();
    EXPECT_TRUE(Module1::default_group_val[0].contains("A4:sh_wd:100\r"));
    // The replaced set keeps its place; it is not moved to the end as a new one would be.
    EXPECT_EQ(list_rows(w.paper_names()), (QStringList{"A4", "A3"}));
    w.save_button()->click();
    EXPECT_TRUE(defaults_bytes().contains("A4:sh_wd:100\r"));
}

TEST_F(SetEditor, DeletingAsksAndSelectsTheFirstRow)
{
    store({sheet("A5"), sheet("A4"), sheet("A3"), plate("B1")});
    defaults& w = open();
    w.paper_names()->setCurrentRow(2);
    // The name field no longer matches the row, so the question below proves that the selected row
    // decides what is deleted.
    w.set_name()->setText("something else");
    dialogs.answer_yes_no(false);
    w.del_paper()->click();
    EXPECT_EQ(dialogs.questions(), QStringList{"Delete A3 ?"});
    EXPECT_EQ(Module1::default_group_name.size(), 3);

    dialogs.answer_yes_no(true);
    w.del_paper()->click();
    EXPECT_EQ(Module1::default_group_name, (QStringList{"A5", "A4"}));
    EXPECT_EQ(Module1::default_group_val, (QStringList{sheet("A5").text(), sheet("A4").text()}));
    EXPECT_EQ(list_rows(w.paper_names()), (QStringList{"A5", "A4"}));
    // Row 2 was deleted, yet the selection goes to the first row and not to the neighbour, and
    // that set is loaded into the editor.
    EXPECT_EQ(defaults::selected_row(w.paper_names()), 0);
    EXPECT_EQ(w.set_name()->text(), "A5");
    EXPECT_TRUE(w.save_button()->isEnabled());
    EXPECT_EQ(Module1::default_plate_name, QStringList{"B1"});

    // The plate list, down to no row.
    w.plate_names()->setCurrentRow(0);
    dialogs.answer_yes_no(true);
    w.del_plate()->click();
    EXPECT_EQ(dialogs.questions().last(), "Delete B1 ?");
    EXPECT_TRUE(Module1::default_plate_name.isEmpty());
    EXPECT_TRUE(Module1::default_plate_val.isEmpty());
    EXPECT_EQ(w.plate_names()->count(), 0);
    // With no row left the name is emptied, but the editor stays as in plate mode: empty sheet
    // fields and "None", not the starting values of a blank set.
    EXPECT_EQ(w.set_name()->text(), QString());
    EXPECT_EQ(sheet_texts(w), QStringList(7, QString()));
    EXPECT_EQ(w.cut_color_picker()->currentText(), "None");

    w.save_button()->click();
    // The plate set leaves no trace in the file, and the remaining sets keep their order.
    EXPECT_EQ(defaults_bytes(), font_line + sheet("A5").text().toUtf8() + '\n' + sheet("A4").text().toUtf8() + '\n');
}

TEST_F(SetEditor, DeleteWithoutASelectedRowDoesNothing)
{
    store({sheet("A4")});
    defaults& w = open();
    // clearSelection() leaves the current row as it is, so the delete buttons have to go by the
    // selection. The plate list is simply empty.
    w.paper_names()->clearSelection();
    w.del_paper()->click();
    w.del_plate()->click();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(Module1::default_group_name, QStringList{"A4"});
    EXPECT_FALSE(w.save_button()->isEnabled());
}

TEST_F(SetEditor, DeletingKeepsTheListsInStepWhenNamesDifferOnlyInCase)
{
    // A file written by hand may hold two names that differ in letter case.
    store({sheet("a4"), sheet("A4")});
    defaults& w = open();
    // Row 1 is "A4". Looking the name up without regard to case would hit "a4" at row 0, so the
    // entry has to be removed by its row in the names, the values and the list alike.
    w.paper_names()->setCurrentRow(1);
    dialogs.answer_yes_no(true);
    w.del_paper()->click();
    EXPECT_EQ(Module1::default_group_name, QStringList{"a4"});
    EXPECT_EQ(Module1::default_group_val, QStringList{sheet("a4").text()});
    EXPECT_EQ(list_rows(w.paper_names()), QStringList{"a4"});
}

// ---------------------------------------------------------------------------
// Standard sizes and "Switch"

TEST_F(SetEditor, StandardSizesInEachUnit)
{
    // The fields are in the order of sheet_texts(). Sizes are converted from mm: the 660 by 480 of
    // "19x26" is 25.98 by 18.90 in inches, and A4's 210 by 297 is 595.28 by 841.89 in points.
    const struct {
        const char* unit;
        const char* size;
        QStringList fields;
    } cases[] = {
        {"mm", "A5", {"148.50", "210.00", "148.50", "210.00", "0.00", "1.00", "1.00"}},
        {"mm", "19x26", {"660.00", "480.00", "635.00", "455.00", "0.00", "1.00", "1.00"}},
        {"in", "A4", {"8.27", "11.69", "8.27", "11.69", "0.00", "0.04", "0.04"}},
        {"in", "19x26", {"25.98", "18.90", "25.00", "17.91", "0.00", "0.04", "1.00"}},
        {"pt", "A4", {"595.28", "841.89", "595.28", "841.89", "0.00", "2.83", "2.83"}},
        {"cm", "A3", {"29.70", "42.00", "29.70", "42.00", "0.00", "0.10", "0.10"}},
    };
    for (const auto& c : cases) {
        Module1::pref_unit = c.unit;
        defaults& w = open();
        // Drops the question recorded in the pass before, so that questions() holds just this one.
        // The new answer has to be queued before the popup changes, because that change asks at
        // once.
        dialogs.clear();
        dialogs.answer_yes_no(true);
        w.standard_sizes()->setCurrentText(QString::fromLatin1(c.size));
        EXPECT_EQ(dialogs.questions(),
                  QStringList{QString("Are you sure you want to add standard size : %1 ?").arg(c.size)});
        EXPECT_EQ(list_rows(w.paper_names()), QStringList{c.size});
        EXPECT_EQ(defaults::selected_row(w.paper_names()), 0);
        // After adding, the popup returns to its first entry, so the same size can be chosen again
        // later.
        EXPECT_EQ(w.standard_sizes()->currentIndex(), 0);
        EXPECT_EQ(w.unit()->currentText(), c.unit);
        EXPECT_EQ(sheet_texts(w), c.fields) << c.unit << " " << c.size;
        // value(0) gives an empty string when no set was added, so the checks below fail instead
        // of indexing past the end.
        const QString rec = Module1::default_group_val.value(0);
        EXPECT_TRUE(rec.contains(QString("%1:pref_unit:%2\r").arg(c.size, c.unit))) << rec.toStdString();
        EXPECT_TRUE(rec.contains(QString("%1:sh_wd:%2\r").arg(c.size, c.fields[0]))) << rec.toStdString();
        EXPECT_TRUE(rec.endsWith(QString("%1:cut_mark_color:Black").arg(c.size)));
        EXPECT_TRUE(w.save_button()->isEnabled());
        // Each pass starts without sets: the window goes first, then the sets it left in memory.
        window.reset();
        reset_globals();
        Module1::pref_unit = "mm";
    }
}

TEST_F(SetEditor, StandardSizeQuestions)
{
    store({sheet("A4"), sheet("A3")});
    defaults& w = open();
    // Index 0 is already the current entry, so nothing happens.
    w.standard_sizes()->setCurrentIndex(0);
    EXPECT_TRUE(dialogs.shown().empty());

    dialogs.answer_yes_no(false);
    w.standard_sizes()->setCurrentText("A5");
    EXPECT_EQ(dialogs.questions().size(), 1);
    EXPECT_EQ(w.standard_sizes()->currentText(), "A5");  // keeps the chosen size
    EXPECT_EQ(Module1::default_group_name.size(), 2);
    EXPECT_EQ(w.set_name()->text(), "A4");

    // An existing size asks again before it is replaced; the last row of the
    // list is selected afterwards.
    dialogs.clear();
    // Two answers are needed, used up in order: the first for adding the size, the second for
    // replacing the "A4" that is already there.
    dialogs.answer_yes_no(true);
    dialogs.answer_yes_no(true);
    w.standard_sizes()->setCurrentText("A4");
    EXPECT_EQ(dialogs.questions(),
              (QStringList{"Are you sure you want to add standard size : A4 ?", "Replace existing A4 ?"}));
    EXPECT_TRUE(Module1::default_group_val[0].contains("A4:sh_wd:210.00\r"));
    // "A4" was replaced in place at row 0, but the selection goes to the last row, so the editor
    // ends up showing "A3".
    EXPECT_EQ(defaults::selected_row(w.paper_names()), 1);
    EXPECT_EQ(w.set_name()->text(), "A3");
}

TEST_F(SetEditor, SwitchExchangesWidthAndHeight)
{
    defaults& w = open();
    w.sh_wd()->setText("210.00");
    w.sh_ht()->setText("297.00");
    w.prt_wd()->setText("200.00");
    w.prt_ht()->clear();
    w.PushButton4()->click();
    // Both pairs are exchanged as text, so an empty field moves like a number does. A second press
    // restores the start, and neither press counts as a change to save.
    EXPECT_EQ(sheet_texts(w).mid(0, 4), (QStringList{"297.00", "210.00", "", "200.00"}));
    w.PushButton4()->click();
    EXPECT_EQ(sheet_texts(w).mid(0, 4), (QStringList{"210.00", "297.00", "200.00", ""}));
    EXPECT_FALSE(w.save_button()->isEnabled());
}

// ---------------------------------------------------------------------------
// Moving sets

TEST_F(SetEditor, ArrowsMoveTheSelectedSetAndSavingKeepsTheOrder)
{
    store({sheet("X"), sheet("Y"), sheet("Z"), plate("P"), plate("Q")});
    defaults& w = open();
    QToolButton* up = w.UpDownArrows1()->up_arrow();
    QToolButton* down = w.UpDownArrows1()->down_arrow();

    up->click();  // the first row: nothing
    EXPECT_FALSE(w.save_button()->isEnabled());
    w.paper_names()->setCurrentRow(1);
    up->click();
    EXPECT_EQ(list_rows(w.paper_names()), (QStringList{"Y", "X", "Z"}));
    EXPECT_EQ(Module1::default_group_name, (QStringList{"Y", "X", "Z"}));
    // The selection moves along with the set, so a further click goes on moving the same one. The
    // down click below relies on this.
    EXPECT_EQ(defaults::selected_row(w.paper_names()), 0);
    EXPECT_EQ(w.set_name()->text(), "Y");
    EXPECT_TRUE(w.save_button()->isEnabled());
    down->click();
    EXPECT_EQ(Module1::default_group_name, (QStringList{"X", "Y", "Z"}));
    w.paper_names()->setCurrentRow(2);
    // "Z" climbs two places: X Y Z becomes X Z Y and then Z X Y. Names and values have to move
    // together, or a name would show the record of another set.
    up->click();
    up->click();
    EXPECT_EQ(Module1::default_group_name, (QStringList{"Z", "X", "Y"}));
    EXPECT_EQ(Module1::default_group_val,
              (QStringList{sheet("Z").text(), sheet("X").text(), sheet("Y").text()}));
    EXPECT_EQ(Module1::default_plate_name, (QStringList{"P", "Q"}));

    w.plate_names()->setCurrentRow(1);
    w.UpDownArrows2()->up_arrow()->click();
    EXPECT_EQ(Module1::default_plate_name, (QStringList{"Q", "P"}));
    EXPECT_EQ(Module1::default_group_name, (QStringList{"Z", "X", "Y"}));

    w.save_button()->click();
    EXPECT_FALSE(w.save_button()->isEnabled());
    // Saving writes the sheet sets first and then the plate sets, each group in the order of its
    // list.
    const QByteArray expected = font_line + sheet("Z").text().toUtf8() + '\n' + sheet("X").text().toUtf8() +
                                '\n' + sheet("Y").text().toUtf8() + '\n' + plate("Q").text().toUtf8() +
                                '\n' + plate("P").text().toUtf8() + '\n';
    EXPECT_EQ(defaults_bytes(), expected);

    // With no row selected, or between an add and the next save, nothing moves.
    w.paper_names()->clearSelection();
    down->click();
    EXPECT_FALSE(w.save_button()->isEnabled());
    w.set_name()->setText("New");
    w.add_button()->click();
    // Row 3 is the set just added. The arrows are still locked, so the click does nothing; once
    // saved, the same click swaps "New" with "Y".
    w.paper_names()->setCurrentRow(3);
    up->click();
    EXPECT_EQ(Module1::default_group_name, (QStringList{"Z", "X", "Y", "New"}));
    w.save_button()->click();
    up->click();
    EXPECT_EQ(Module1::default_group_name, (QStringList{"Z", "X", "New", "Y"}));
}

// ---------------------------------------------------------------------------
// Closing

TEST_F(SetEditor, ClosingPutsTheUnitBack)
{
    store({sheet("Letter", "in")});
    // Closing removes one entry and ignores letter case: "Defaults" comes first and goes, while
    // the later "defaults" stays.
    Module1::openwindows = {"ups", "Defaults", "defaults"};
    defaults& w = open();
    EXPECT_EQ(Module1::pref_unit, "in");
    w.unit()->setCurrentText("cm");
    w.show();
    EXPECT_TRUE(w.close());
    // A changed unit alone is nothing to save, so the window closes without asking.
    EXPECT_TRUE(dialogs.questions().isEmpty());
    EXPECT_EQ(Module1::pref_unit, "mm");
    EXPECT_EQ(Module1::openwindows, (QStringList{"ups", "defaults"}));

    // With changes: "No" keeps everything open and unsaved, "Yes" closes.
    Module1::openwindows = {"defaults"};
    defaults& again = open();
    // Taken before the unsaved add, to show at the end that quitting without saving leaves the
    // file untouched.
    const QByteArray before = defaults_bytes();
    again.set_name()->setText("New");
    again.add_button()->click();
    again.unit()->setCurrentText("pt");
    again.show();
    dialogs.answer_yes_no(false);
    EXPECT_FALSE(again.close());
    // The refused close must not put the unit back, as the window is still open and shows its
    // lengths in points.
    EXPECT_EQ(Module1::pref_unit, "pt");
    EXPECT_TRUE(again.save_button()->isEnabled());
    EXPECT_EQ(Module1::openwindows, QStringList{"defaults"});
    dialogs.answer_yes_no(true);
    EXPECT_TRUE(again.close());
    // Questions add up over the test: one from the refused close and one from the accepted close.
    EXPECT_EQ(dialogs.questions(), (QStringList{"Quit without saving changes ?", "Quit without saving changes ?"}));
    EXPECT_EQ(Module1::pref_unit, "mm");
    EXPECT_TRUE(Module1::openwindows.isEmpty());
    EXPECT_EQ(defaults_bytes(), before);
    // The sets in memory keep the unsaved set until the next opening.
    EXPECT_EQ(Module1::default_group_name, (QStringList{"Letter", "New"}));
}

TEST_F(SetEditor, AnUninstalledDefaultFontStaysTheDefault)
{
    const QByteArray head = "default_font~Gone Sans,Bold,12\ndefault_sql~h,3306,,,\n";
    store({sheet("A4")}, head);
    defaults& w = open();
    // The font is not among the fixture's fonts, so the menu rests on its first entry. That entry
    // must not be taken for a choice, or opening the window would replace the default font.
    EXPECT_EQ(w.font_menu()->currentIndex(), 0);
    EXPECT_EQ(Module1::default_font, "Gone Sans");
    EXPECT_FALSE(w.save_button()->isEnabled());
    w.show();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(defaults_bytes().startsWith(head));

    defaults& again = open();
    again.set_name()->setText("A3");
    again.add_button()->click();
    again.save_button()->click();
    // Saving for another reason writes the missing font back with its style and size, because the
    // name comes from the stored default and not from the menu.
    EXPECT_TRUE(defaults_bytes().startsWith(head));
    EXPECT_TRUE(defaults_bytes().contains("A3:type:sheet"));

    // The operator's choice makes a new default font.
    again.font_menu()->setCurrentText("Times");
    // click() does nothing on a disabled button, so the save that follows also shows that choosing
    // a font counts as a change. Just the name is new; "Bold" and 12 are kept.
    again.save_button()->click();
    EXPECT_TRUE(defaults_bytes().startsWith("default_font~Times,Bold,12\n"));
}

}  // namespace
