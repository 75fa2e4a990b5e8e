// Sheet sets, plate sets, the unit change and the job description file, as
// the "IMPOSE FOLD && FUSE" window uses them.

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "services/small_dialogs.h"
#include "ups_fixture.h"

namespace upstest {
namespace {

using Presets = UpsTest;

TEST_F(Presets, OnlyTheChosenSetsLinesApply)
{
    // A record that also holds lines of another set (a hand-edited file).
    Module1::default_group_name = {"Poster", "Card"};
    Module1::default_group_val = {
        set_record("Poster", {{"pref_unit", "mm"}, {"sh_wd", "500"}}) + "\rCard:sh_wd:99\rCard:prt_wd:98",
        set_record("Card", {{"pref_unit", "cm"}, {"sh_wd", "32"}, {"sh_ht", "45"}, {"prt_wd", "30"},
                            {"prt_ht", "44"}})};
    ups& w = open();
    EXPECT_EQ(w.set_names()->currentText(), "Poster");
    EXPECT_EQ(w.sh_wd()->text(), "500.00");
    EXPECT_EQ(w.prt_wd()->text(), "315.00");  // the design value: no Poster line
    w.set_names()->setCurrentIndex(2);
    EXPECT_EQ(w.sh_wd()->text(), "320.00");
    EXPECT_EQ(w.sh_ht()->text(), "450.00");
    EXPECT_EQ(w.prt_wd()->text(), "300.00");
    EXPECT_EQ(w.prt_ht()->text(), "440.00");
}

TEST_F(Presets, ALengthBeforeTheUnitLineIsInThePreferredUnit)
{
    Module1::pref_unit = "cm";
    add_sheet_set("Late unit", {{"sh_wd", "40"}, {"pref_unit", "mm"}, {"sh_ht", "450"}, {"left_margin", ""},
                                {"bottom_margin", "12"}, {"cut_mark_color", "Magenta"}});
    ups& w = open();
    EXPECT_EQ(w.sh_wd()->text(), "40.00");
    EXPECT_EQ(w.sh_ht()->text(), "45.00");
    EXPECT_TRUE(w.left_margin()->text().isEmpty());
    EXPECT_EQ(w.bottom_margin()->text(), "1.20");
    EXPECT_EQ(w.cut_color_picker()->currentText(), "Magenta");
    EXPECT_EQ(w.cut_mark_color()->text(), "0 1 0 0");
}

TEST_F(Presets, ASetEmptiesRowsAndColumnsAndDecidesAutoSheetSize)
{
    add_sheet_set("SRA3", {{"pref_unit", "mm"}, {"sh_wd", "320"}});
    ups& w = open();
    w.set_names()->setCurrentIndex(0);  // "Custom"
    EXPECT_TRUE(w.auto_()->isEnabled());
    w.rows()->setText("2");
    w.columns()->setText("3");
    w.auto_()->setChecked(true);
    w.set_names()->setCurrentIndex(1);
    EXPECT_TRUE(w.rows()->text().isEmpty());
    EXPECT_TRUE(w.columns()->text().isEmpty());
    EXPECT_FALSE(w.auto_()->isChecked());
    EXPECT_FALSE(w.auto_()->isEnabled());
    EXPECT_TRUE(w.auto_rotate()->isChecked());
    EXPECT_EQ(w.auto_rotate()->text(), "Auto Rotate");
    EXPECT_TRUE(w.sh_wd()->isEnabled());  // "Auto Sheet Size" off again
    EXPECT_EQ(w.sh_wd()->text(), "320.00");
    // "Custom" again: usable, not checked.
    w.set_names()->setCurrentIndex(0);
    EXPECT_TRUE(w.auto_()->isEnabled());
    EXPECT_FALSE(w.auto_()->isChecked());
    EXPECT_EQ(w.sh_wd()->text(), "320.00");
    EXPECT_EQ(w.prt_wd()->text(), "310.00");
}

TEST_F(Presets, APlateSetLoadsItsSizeAndItsControls)
{
    add_plate_set("SM74", {{"pref_unit", "mm"}, {"pl_wd", "1030"}, {"pl_ht", "790"}, {"pl_o", "20"}, {"pl_g", "8"}});
    add_plate_set("Odd", {{"pref_unit", "mm"}, {"pl_ht", "400"}, {"pl_wd", "520"}});
    ups& w = open();
    w.plate_names()->setCurrentIndex(1);
    EXPECT_EQ(w.plate_label()->text(), "1030.00x790.00");
    EXPECT_EQ(w.pl_x, 1030);
    EXPECT_EQ(w.pl_y, 790);
    EXPECT_EQ(w.pl_o, 20);
    EXPECT_EQ(w.pl_g, 8);
    EXPECT_TRUE(w.r_mark()->isChecked());
    EXPECT_TRUE(w.plate_desc()->isEnabled());
    EXPECT_TRUE(w.plate_desc_size()->isEnabled());
    EXPECT_TRUE(w.side_lay()->isChecked() && w.side_lay()->isEnabled());
    EXPECT_TRUE(w.sheet_outline()->isChecked() && w.sheet_outline()->isEnabled());

    // Height before width: the label is "x" and the height.
    w.plate_names()->setCurrentIndex(2);
    EXPECT_EQ(w.plate_label()->text(), "x400.00");
    EXPECT_EQ(w.pl_x, 520);
    EXPECT_EQ(w.pl_o, 20);  // the set has no offset line

    // "None" after a plate: the description goes, the values stay,
    // "Side Reg. Mark Offset" stays checked.
    w.plate_desc()->setText("PLATE 1");
    w.plate_names()->setCurrentIndex(0);
    EXPECT_TRUE(w.plate_label()->text().isEmpty());
    EXPECT_TRUE(w.plate_desc()->text().isEmpty());
    EXPECT_FALSE(w.plate_desc()->isEnabled());
    EXPECT_FALSE(w.plate_desc_size()->isEnabled());
    EXPECT_FALSE(w.side_lay()->isChecked() || w.side_lay()->isEnabled());
    EXPECT_FALSE(w.sheet_outline()->isChecked() || w.sheet_outline()->isEnabled());
    EXPECT_TRUE(w.r_mark()->isChecked());
    EXPECT_EQ(w.pl_x, 520);
    EXPECT_EQ(w.pl_y, 400);
}

TEST_F(Presets, AUnitChangeReExpressesEveryLength)
{
    add_plate_set("SM74", {{"pref_unit", "mm"}, {"pl_wd", "1030"}, {"pl_ht", "790"}});
    ups& w = open();
    w.plate_names()->setCurrentIndex(1);
    w.xg()->setText("5");
    w.cg()->setText("10");
    w.scale_x()->setText("254");
    w.opa()->setChecked(true);
    ASSERT_EQ(w.sh_wd()->text(), "320.00");

    w.unit()->setCurrentIndex(2);  // "in"
    EXPECT_EQ(Module1::pref_unit, "in");
    EXPECT_EQ(w.unit()->currentIndex(), 0);
    EXPECT_EQ(w.unit()->currentText(), "Change Units to");
    for (int i = 0; i < 12; ++i) EXPECT_EQ(w.unit_label(i)->text(), "in") << i;
    EXPECT_EQ(w.sh_wd()->text(), "12.60");
    EXPECT_EQ(w.sh_ht()->text(), "18.70");
    EXPECT_EQ(w.bleed_length()->text(), "0.04");
    EXPECT_EQ(w.xg()->text(), "0.20");
    EXPECT_TRUE(w.yg()->text().isEmpty());
    EXPECT_TRUE(w.left_margin()->text().isEmpty());
    // The lengths the window used to leave as they were keep their meaning.
    EXPECT_EQ(w.opa_dia()->text(), "0.16");
    EXPECT_EQ(w.s_margin()->text(), "0.12");
    EXPECT_EQ(w.t_margin()->text(), "0.49");
    EXPECT_EQ(w.w_margin()->text(), "0.08");
    EXPECT_EQ(w.r_offset()->text(), "0.12");
    EXPECT_EQ(w.cg()->text(), "0.39");
    EXPECT_EQ(w.scale_x()->text(), "10.00");
    EXPECT_TRUE(w.scale_y()->text().isEmpty());
    EXPECT_EQ(w.pl_x, 40.55);
    EXPECT_EQ(w.pl_y, 31.1);
    EXPECT_EQ(w.plate_label()->text(), "1030.00x790.00");

    // And back: two-decimal rounding drifts.
    w.unit()->setCurrentIndex(1);
    EXPECT_EQ(Module1::pref_unit, "mm");
    EXPECT_EQ(w.sh_wd()->text(), "320.04");

    // Percentages stay percentages.
    w.percent()->setChecked(true);
    w.scale_x()->setText("50");
    w.unit()->setCurrentIndex(3);  // "cm"
    EXPECT_EQ(w.scale_x()->text(), "50");
    EXPECT_EQ(w.unit_label(6)->text(), "%");
    EXPECT_EQ(w.unit_label(5)->text(), "cm");
    EXPECT_EQ(w.sh_wd()->text(), "32.00");
    // Choosing the prompt row does nothing.
    w.unit()->setCurrentIndex(0);
    EXPECT_EQ(Module1::pref_unit, "cm");
}

TEST_F(Presets, TheUnitStaysInForceAfterTheWindowCloses)
{
    ups& w = open();
    w.show();
    w.unit()->setCurrentIndex(3);
    w.close();
    EXPECT_EQ(Module1::pref_unit, "cm");
}

// ---- Descriptions -------------------------------------------------------------------

QByteArray file_bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

TEST_F(Presets, DescriptionsRoundTripWithoutALineEnd)
{
    add_plate_set("SM74", {{"pref_unit", "mm"}, {"pl_wd", "1030"}, {"pl_ht", "790"}});
    ups& w = open();
    w.plate_names()->setCurrentIndex(1);
    w.job_desc()->setText("job");
    w.plate_desc()->setText("plate");
    w.PushButton6()->click();
    EXPECT_TRUE(dialogs.shown().empty());  // no question the first time, no message after
    EXPECT_EQ(file_bytes(Module1::plate_desc_folder), "job|plate");

    w.job_desc()->clear();
    w.plate_desc()->clear();
    w.PushButton7()->click();
    EXPECT_EQ(w.job_desc()->text(), "job");
    EXPECT_EQ(w.plate_desc()->text(), "plate");

    // Non-ASCII text is kept (the file is UTF-8).
    w.job_desc()->setText("Zürich – வணக்கம்");
    dialogs.answer_yes_no(true);
    w.PushButton6()->click();
    EXPECT_EQ(dialogs.questions(), QStringList{"Replace existing description ?"});
    w.job_desc()->clear();
    w.PushButton7()->click();
    EXPECT_EQ(w.job_desc()->text(), "Zürich – வணக்கம்");
}

TEST_F(Presets, EmptyDescriptionsSaveAsABar)
{
    add_plate_set("SM74", {{"pref_unit", "mm"}, {"pl_wd", "1030"}, {"pl_ht", "790"}});
    ups& w = open();
    w.PushButton6()->click();
    EXPECT_EQ(file_bytes(Module1::plate_desc_folder), "|");
    w.plate_names()->setCurrentIndex(1);
    w.job_desc()->setText("old job");
    w.plate_desc()->setText("old plate");
    w.PushButton7()->click();
    EXPECT_TRUE(w.job_desc()->text().isEmpty());
    EXPECT_TRUE(w.plate_desc()->text().isEmpty());
}

TEST_F(Presets, NoToReplaceKeepsTheFile)
{
    ASSERT_TRUE(testsupport::write_file(Module1::plate_desc_folder, "saved|before"));
    ups& w = open();
    w.job_desc()->setText("new");
    dialogs.answer_yes_no(false);
    w.PushButton6()->click();
    EXPECT_EQ(dialogs.questions(), QStringList{"Replace existing description ?"});
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(file_bytes(Module1::plate_desc_folder), "saved|before");
}

TEST_F(Presets, AFailedSaveOrAnUnreadableFileChangesNothing)
{
    // The description file's place is taken by a folder: neither written
    // nor read, and what is there stays.
    ASSERT_TRUE(QDir().mkpath(Module1::plate_desc_folder));
    ASSERT_TRUE(testsupport::write_file(Module1::plate_desc_folder + "/inside.txt", "x"));
    ups& w = open();
    w.job_desc()->setText("job");
    dialogs.answer_yes_no(true);
    w.PushButton6()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Unable to save description."});
    EXPECT_EQ(file_bytes(Module1::plate_desc_folder + "/inside.txt"), "x");
    dialogs.clear();
    w.PushButton7()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Saved description not available."});
    EXPECT_EQ(w.job_desc()->text(), "job");
}

TEST_F(Presets, LoadingWithoutAFileSaysSo)
{
    ups& w = open();
    w.job_desc()->setText("as typed");
    w.PushButton7()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Saved description not available."});
    EXPECT_EQ(w.job_desc()->text(), "as typed");
}

TEST_F(Presets, PlaceholdersAreFilledUnderBothTitles)
{
    add_plate_set("SM74", {{"pref_unit", "mm"}, {"pl_wd", "1030"}, {"pl_ht", "790"}});
    ASSERT_TRUE(testsupport::write_file(Module1::plate_desc_folder,
                                        "Job {no} for {client}|Plate {colour}|ignored\r\nsecond line"));
    ups& w = open();
    w.plate_names()->setCurrentIndex(1);
    QStringList keys;
    auto fill = [&](const QStringList& values) {
        dialogs.answer_window([&keys, values](QDialog& d) {
            auto& g = dynamic_cast<app::get_variables&>(d);
            for (int r = 0; r < g.var_list()->rowCount(); ++r) {
                keys << g.var_list()->item(r, 0)->text();
                g.var_list()->item(r, 1)->setText(values.value(r));
            }
            g.PushButton1_Action();
            return QDialog::Accepted;
        });
    };
    fill({"1042", "Acme"});
    fill({"Cyan"});
    w.PushButton7()->click();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].text, "Data for Job Description");
    EXPECT_EQ(dialogs.shown()[1].text, "Data for Plate Description");
    EXPECT_EQ(keys, (QStringList{"no", "client", "colour"}));
    EXPECT_EQ(w.job_desc()->text(), "Job 1042 for Acme");
    EXPECT_EQ(w.plate_desc()->text(), "Plate Cyan");

    // Cancelled: the templates as they are.
    dialogs.clear();
    dialogs.answer_window([](QDialog&) { return QDialog::Rejected; });
    dialogs.answer_window([](QDialog&) { return QDialog::Rejected; });
    w.PushButton7()->click();
    EXPECT_EQ(w.job_desc()->text(), "Job {no} for {client}");
    EXPECT_EQ(w.plate_desc()->text(), "Plate {colour}");
}

TEST_F(Presets, ThePlatePartLoadsOnlyWithAPlateSet)
{
    ASSERT_TRUE(testsupport::write_file(Module1::plate_desc_folder, "Job A|Plate {x}"));
    ups& w = open();  // plate "None"
    w.PushButton7()->click();
    EXPECT_TRUE(dialogs.shown().empty());  // no dialog for the plate's placeholder
    EXPECT_EQ(w.job_desc()->text(), "Job A");
    EXPECT_TRUE(w.plate_desc()->text().isEmpty());
}

TEST_F(Presets, ABarInTheJobDescriptionCutsIt)
{
    add_plate_set("SM74", {{"pref_unit", "mm"}, {"pl_wd", "1030"}, {"pl_ht", "790"}});
    ups& w = open();
    w.plate_names()->setCurrentIndex(1);
    w.job_desc()->setText("A|B");
    w.plate_desc()->setText("P");
    w.PushButton6()->click();
    w.PushButton7()->click();
    EXPECT_EQ(w.job_desc()->text(), "A");
    EXPECT_EQ(w.plate_desc()->text(), "B");
}

TEST_F(Presets, ClickingTheLabelsEditsTheDescriptions)
{
    add_plate_set("SM74", {{"pref_unit", "mm"}, {"pl_wd", "1030"}, {"pl_ht", "790"}});
    ups& w = open();
    w.job_desc()->setText("old");
    auto edit = [&](const QString& text, bool ok) {
        dialogs.answer_window([text, ok](QDialog& d) {
            auto& g = dynamic_cast<app::get_input&>(d);
            EXPECT_EQ(g.TextArea1()->toPlainText(), Module1::get_input_text);
            g.TextArea1()->setPlainText(text);
            if (ok) g.PushButton1_Action();
            else g.PushButton2_Action();
            return ok ? QDialog::Accepted : QDialog::Rejected;
        });
    };
    auto click = [](QLabel* l) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(l, &e);
    };
    edit("new [date]", true);
    click(w.Label38());
    EXPECT_EQ(w.job_desc()->text(), "new [date]");
    edit("thrown away", false);
    click(w.Label38());
    EXPECT_EQ(w.job_desc()->text(), "new [date]");

    // "Plate" while the plate set is "None": nothing opens.
    dialogs.clear();
    click(w.Label37());
    EXPECT_TRUE(dialogs.shown().empty());
    w.plate_names()->setCurrentIndex(1);
    edit("PLATE [page]", true);
    click(w.Label37());
    EXPECT_EQ(w.plate_desc()->text(), "PLATE [page]");
}

}  // namespace
}  // namespace upstest
