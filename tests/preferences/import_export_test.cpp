/*
 * Checks how sets and font settings are exported to a chosen file and imported again. An exported
 * file is a header line, a font line and one line for each set, whose fields are split by carriage
 * returns. Import checks the header first, then replaces the sets in memory, and the font too if
 * the file has a font line; the defaults file changes only with the next save. File dialogs are
 * answered by a script, so an answer has to be set before the button is clicked.
 */
#include "prefs_fixture.h"

#include "support/qstring_print.h"

#include <QFileInfo>

namespace {

class ImportExport : public Prefs {
protected:
    // The initialiser may use home because the base class part of the fixture is built before this
    // member.
    QString exported = home.file("kelvory_impose defaults.txt");
};

TEST_F(ImportExport, ExportedSetsImportBackEqual)
{
    defaults& w = open();
    add("A4");
    add(QString::fromUtf8("Größe, ~"));
    // A plate set with the name of a sheet set: both must come back, each in its own list.
    add("A4", "745");
    w.font_menu()->setCurrentText("Courier");
    w.style_menu()->setCurrentText("Bold");
    w.font_size()->setText("11.5");
    const QStringList sheets = Module1::default_group_name, sheet_records = Module1::default_group_val;
    const QStringList plates = Module1::default_plate_name, plate_records = Module1::default_plate_val;

    dialogs.answer_file(exported);
    w.export_button()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Defaults saved as kelvory_impose defaults.txt"});
    const QByteArray file = testsupport::read_file(exported);
    EXPECT_TRUE(file.startsWith("Kelvory IMPOSE Defaults\ndefault_font~Courier,Bold,11.5\n"));
    // The connection settings stay out of the exported file.
    EXPECT_FALSE(file.contains("default_sql"));
    EXPECT_EQ(file.count('\n'), 5);  // header, font line, three records
    // Thirteen separators in each of the three records, so each record has fourteen fields.
    EXPECT_EQ(file.count('\r'), 3 * 13);

    // Change everything, then import.
    w.save_button()->click();
    dialogs.answer_yes_no(true);
    // Sets, font, style and size all end up different from the exported ones, in memory and on
    // disk, so nothing that matches later can be a leftover.
    w.clear_button()->click();
    w.font_menu()->setCurrentText("Times");
    w.style_menu()->setCurrentText("Normal");
    w.font_size()->setText("8");
    // This puts Times, Normal, 8 on disk, the content that must still be there after the import.
    w.save_button()->click();
    dialogs.clear();

    dialogs.answer_file(exported);
    w.import_button()->click();
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Defaults imported.\rClick the Save Defaults Button to confirm."});
    EXPECT_EQ(Module1::default_group_name, sheets);
    EXPECT_EQ(Module1::default_group_val, sheet_records);
    EXPECT_EQ(Module1::default_plate_name, plates);
    EXPECT_EQ(Module1::default_plate_val, plate_records);
    EXPECT_EQ(list_rows(w.paper_names()), sheets);
    EXPECT_EQ(list_rows(w.plate_names()), plates);
    EXPECT_EQ(Module1::default_font, "Courier");
    EXPECT_EQ(w.default_style, "Bold");
    EXPECT_EQ(w.default_size, 11.5);
    // The imported values differ from the file until they are saved, so the button has to be on.
    EXPECT_TRUE(w.save_button()->isEnabled());
    // The font controls show what "Save Defaults" will write.
    EXPECT_EQ(w.font_menu()->currentText(), "Courier");
    EXPECT_EQ(w.style_menu()->currentText(), "Bold");
    EXPECT_EQ(w.font_size()->text(), "11.5");
    // Nothing was written by the import.
    EXPECT_TRUE(testsupport::read_file(Module1::defaults_folder).startsWith("default_font~Times,Normal,8\n"));

    w.save_button()->click();
    EXPECT_TRUE(testsupport::read_file(Module1::defaults_folder).startsWith("default_font~Courier,Bold,11.5\n"));
}

TEST_F(ImportExport, ExportWithoutSetsIsTwoLines)
{
    defaults& w = open();
    dialogs.answer_file(exported);
    w.export_button()->click();
    EXPECT_EQ(testsupport::read_file(exported),
              QByteArray("Kelvory IMPOSE Defaults\ndefault_font~Helvetica,Normal,10\n"));
}

TEST_F(ImportExport, ExportNeverOverwritesTheSettingsFiles)
{
    defaults& w = open();
    add("A4");
    w.sql_host()->setText("h");
    w.save_button()->click();
    const QByteArray saved = defaults_bytes();
    // Both settings files are offered as the export target in turn. Each try must end in a
    // message, with the first file unchanged and the second not created.
    dialogs.answer_file(Module1::defaults_folder);
    w.export_button()->click();
    dialogs.answer_file(Module1::spot_folder);
    w.export_button()->click();
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_TRUE(dialogs.messages()[0].startsWith("Please choose another file: defaults.txt"));
    EXPECT_EQ(defaults_bytes(), saved);
    EXPECT_FALSE(QFileInfo::exists(Module1::spot_folder));
}

TEST_F(ImportExport, RefusedImportChangesNothing)
{
    defaults& w = open();
    add("A4");
    w.save_button()->click();  // this "defaults.txt" is no exported file
    const QStringList names = Module1::default_group_name, records = Module1::default_group_val;
    // The blank after the header is enough for a refusal. The font line below it is valid, so an
    // import that applied anything before refusing would show up as Arial.
    const QByteArray trailing_blank = "Kelvory IMPOSE Defaults \ndefault_font~Arial,Bold,9\n";
    ASSERT_TRUE(testsupport::write_file(home.file("blank.txt"), trailing_blank));
    ASSERT_TRUE(testsupport::write_file(home.file("empty.txt"), ""));
    // The three files fail in different ways: the window's own defaults file starts with its font
    // line, the second has an inexact header and the third has no line at all.
    for (const QString& file : {Module1::defaults_folder, home.file("blank.txt"), home.file("empty.txt")}) {
        dialogs.clear();
        dialogs.answer_file(file);
        w.import_button()->click();
        EXPECT_EQ(dialogs.messages(), QStringList{"Invalid Default File"}) << file.toStdString();
        EXPECT_EQ(Module1::default_group_name, names);
        EXPECT_EQ(Module1::default_group_val, records);
        EXPECT_EQ(list_rows(w.paper_names()), names);
        EXPECT_EQ(Module1::default_font, "Helvetica");
        EXPECT_EQ(w.default_style, "Normal");
        EXPECT_EQ(w.default_size, 10);
        // A refused import is not a change, so there is nothing to save.
        EXPECT_FALSE(w.save_button()->isEnabled());
    }
    // A missing file is reported the same careful way.
    dialogs.clear();
    dialogs.answer_file(home.file("missing.txt"));
    w.import_button()->click();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith("Unable to read missing.txt."));
    EXPECT_EQ(Module1::default_group_name, names);
}

// Records the filter of every file dialog, answering as the scripted seam does.
class FilterRecorder : public dialogs::ScriptedDialogs {
public:
    QStringList filters;
    QString open_file(const QString& title, const QString& filter, const QString& start) override
    {
        // The filter is noted before the base class answers, so it is recorded even when the
        // dialog ends as cancelled.
        filters << filter;
        return ScriptedDialogs::open_file(title, filter, start);
    }
    QString save_file(const QString& title, const QString& suggested, const QString& filter) override
    {
        filters << filter;
        return ScriptedDialogs::save_file(title, suggested, filter);
    }
};

TEST_F(ImportExport, DialogsOfferEveryPlainTextKind)
{
    defaults& w = open();
    // Constructing the recorder is all that is needed for the window's dialogs to reach it,
    // although the fixture has its own scripted object. No file is set as an answer, so both
    // clicks are cancelled after the filters are noted.
    FilterRecorder recorder;
    w.export_button()->click();
    w.import_button()->click();
    ASSERT_EQ(recorder.filters.size(), 2);
    for (const QString& filter : recorder.filters) {
        for (const char* pattern : {"*.txt", "*.text", "*.asc", "*.ascii", "*.cpp", "*.mak"})
            EXPECT_TRUE(filter.contains(QLatin1String(pattern))) << filter.toStdString() << " " << pattern;
        EXPECT_FALSE(filter.contains(QLatin1String("*.pdf"))) << filter.toStdString();
    }
}

TEST_F(ImportExport, CancelledDialogsDoNothing)
{
    defaults& w = open();
    add("A4");
    w.save_button()->click();
    // No file answer was set, which the scripted dialogs treat as a cancelled choice.
    w.export_button()->click();
    w.import_button()->click();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(Module1::default_group_name, QStringList{"A4"});
    EXPECT_FALSE(w.save_button()->isEnabled());
}

TEST_F(ImportExport, HeaderOnlyOrNoFontLine)
{
    defaults& w = open();
    add("A4");
    // The header matches in any letter case and needs no line end. A file with nothing else is
    // still a valid import of zero sets, so the unsaved A4 disappears.
    ASSERT_TRUE(testsupport::write_file(home.file("only.txt"), "KELVORY impose DEFAULTS"));
    dialogs.answer_file(home.file("only.txt"));
    w.import_button()->click();
    EXPECT_TRUE(Module1::default_group_name.isEmpty());
    EXPECT_EQ(w.paper_names()->count(), 0);
    EXPECT_EQ(dialogs.messages().size(), 1);

    ASSERT_TRUE(testsupport::write_file(home.file("sets.txt"),
                                        "Kelvory IMPOSE Defaults\nP:type:plate\nP:pl_wd:745\n"));
    dialogs.answer_file(home.file("sets.txt"));
    w.import_button()->click();
    EXPECT_EQ(Module1::default_plate_name, QStringList{"P"});
    // A record spread over several lines is joined with carriage returns, as in the defaults file,
    // and its type field puts it in the plate list.
    EXPECT_EQ(Module1::default_plate_val, QStringList{"P:type:plate\rP:pl_wd:745"});
    // Without a font line the font and style in use stay as they are.
    EXPECT_EQ(Module1::default_font, "Helvetica");
    EXPECT_EQ(w.default_style, "Normal");
}

}  // namespace
