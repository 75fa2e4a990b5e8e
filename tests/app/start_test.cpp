// Start-up: the application-data folder and its start PDF, "pref.txt",
// "defaults.txt", the shared PDF object and the font list.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <memory>

#include "app/main_menu.h"
#include "app_fixture.h"
#include "platform/pdf/pdf_engine.h"
#include "services/app_object.h"
#include "shared/dialogs.h"

namespace apptest {
namespace {

using StartUp = AppTest;

// The folder must be absent at first, or the later checks would not show that opening the main
// window made it. The file is then checked in two ways: byte by byte against the hex text in
// Module1, and as a PDF that qpdf accepts and that renders.
TEST_F(StartUp, FirstStartMakesTheFolderAndAByteExactValidStartPdf) {
    ASSERT_FALSE(QFileInfo::exists(home.app_data()));
    app::main_menu& w = open_main();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(QFileInfo(home.app_data()).isDir());
    EXPECT_EQ(app::app_data_folder(), home.app_data());

    const QByteArray bytes = testsupport::read_file(data("start_pdfo.pdf"));
    EXPECT_EQ(bytes.size(), 334);
    EXPECT_EQ(bytes, QByteArray::fromHex(Module1::startpdf.toLatin1()));
    EXPECT_TRUE(bytes.startsWith("%PDF-1.5\r"));
    EXPECT_TRUE(bytes.endsWith("%%EOF"));
    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(data("start_pdfo.pdf"), &report)) << report.toStdString();
    EXPECT_EQ(testsupport::page_count(data("start_pdfo.pdf")), 1);
    const QImage page = testsupport::render_page(data("start_pdfo.pdf"), 1, 72);
    // At 72 dpi one PDF point becomes one pixel, so the image size is the page size in points: 595
    // by 842, A4 upright.
    EXPECT_EQ(page.size(), QSize(595, 842));

    // The paths, whether or not the files exist; nothing else is written.
    EXPECT_EQ(Module1::defaults_folder, data("defaults.txt"));
    EXPECT_EQ(Module1::pref_folder, data("pref.txt"));
    EXPECT_EQ(Module1::spot_folder, data("spot.txt"));
    EXPECT_EQ(w.start_pdf_folder, data("start_pdfo.pdf"));
    EXPECT_EQ(Module1::plate_desc_folder, data("job_desc.txt"));
    EXPECT_FALSE(QFileInfo::exists(data("defaults.txt")));
    EXPECT_FALSE(QFileInfo::exists(data("pref.txt")));

    // No "pref.txt": "mm" and the view option off.
    EXPECT_EQ(Module1::pref_unit, "mm");
    // False and "mm" are the values that hold without a preference file, and the file case table
    // further down uses the same two for keys it does not set.
    EXPECT_FALSE(Module1::view_imposed);
    EXPECT_EQ(Module1::unit_array, (QStringList{"mm", "in", "cm", "pt"}));
    EXPECT_EQ(Module1::run_mode, "");
    EXPECT_TRUE(Module1::openwindows.isEmpty());
    EXPECT_EQ(Module1::actual_product_name, "Kelvory");
    EXPECT_EQ(Module1::actual_product_version, "1.0.0");
    EXPECT_EQ(Module1::build_type, " - 64 Bit");
    EXPECT_TRUE(seam.shown().empty());
}

// Stage 3 gives "Version", while 2 and 0 both give "Beta Version". The long title appears in two
// places, the window and the first tab of its panel, and both have to agree.
TEST_F(StartUp, TitleSaysVersionForAFinalStageAndBetaOtherwise) {
    const struct {
        int stage;
        const char* title;
    } cases[] = {
        {3, "Kelvory Utilities - Version : 1.0.0 - 64 Bit"},
        {2, "Kelvory Utilities - Beta Version : 1.0.0 - 64 Bit"},
        {0, "Kelvory Utilities - Beta Version : 1.0.0 - 64 Bit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        // version_data() hands out the shared record itself, so the stage written here is what the
        // next Event_Open reads. It has to be set before that call, since the title is composed
        // there.
        app::version_data().stage = c.stage;
        // Built directly and not with open_main(), so that the short title the constructor gives
        // can be seen before Event_Open replaces it.
        app::main_menu w;
        EXPECT_EQ(w.windowTitle(), "Kelvory Utilities");
        ASSERT_TRUE(w.Event_Open());
        EXPECT_EQ(w.windowTitle(), c.title);
        EXPECT_EQ(w.menu_panel()->tabText(0), c.title);
        EXPECT_EQ(w.menu_panel()->count(), 1);
    }
}

// Start-up writes the start PDF when it is missing and does not look at what an existing one
// holds. A file with the right name and wrong contents therefore stays, and start-up still
// succeeds.
TEST_F(StartUp, AnExistingStartPdfIsLeftAloneEvenWhenItIsNoPdf) {
    write_data("start_pdfo.pdf", "this is not a PDF");
    open_main();
    ASSERT_TRUE(opened);
    EXPECT_EQ(testsupport::read_file(data("start_pdfo.pdf")), QByteArray("this is not a PDF"));
    // The shared object exists all the same and nothing is reported.
    EXPECT_TRUE(Module1::pdfo != nullptr);
    EXPECT_TRUE(seam.shown().empty());
    // The font types are filled as in a normal start, so this step does not depend on a readable
    // start PDF.
    EXPECT_EQ(Module1::font_types, (QStringList{"Normal", "Bold", "Italic", "BoldItalic"}));
}

// Complements the test above with a valid file: the first start writes it, and the second finds it
// there and must not change it.
TEST_F(StartUp, SecondStartKeepsTheStartPdfByteForByte) {
    open_main();
    const QByteArray first = testsupport::read_file(data("start_pdfo.pdf"));
    // The first window is destroyed before the second start, so the two do not exist side by side.
    window.reset();
    open_main();
    EXPECT_EQ(testsupport::read_file(data("start_pdfo.pdf")), first);
}

// Event_Open reports the failure in three ways: it returns false, shows one message and hides the
// window that was visible. With quitOnLastWindowClosed still true, Qt may end the program once no
// window is left.
TEST_F(StartUp, AFolderThatCannotBeMadeStopsTheProgram) {
    // The user's data folder lies under a plain file: nothing can be made.
    ASSERT_TRUE(testsupport::write_file(home.file("blocker"), "x"));
    // "blocker" is a plain file, so "blocker/share" cannot be created by anyone, whatever the
    // user's rights. The variable must be changed before Event_Open, which looks up the folder.
    qputenv("XDG_DATA_HOME", home.file("blocker/share").toUtf8());
    app::main_menu w;
    w.show();
    EXPECT_FALSE(w.Event_Open());
    EXPECT_EQ(seam.messages(), QStringList{"Unable to install application."});
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    // None of the later steps ran.
    EXPECT_TRUE(Module1::defaults_folder.isEmpty());
    EXPECT_TRUE(Module1::pdfo == nullptr);
    // A thread that is still running is not finished either, so this check alone proves little;
    // the empty font list after it shows that no fonts were delivered.
    EXPECT_FALSE(w.Thread1()->isFinished());
    EXPECT_TRUE(Module1::fonts.isEmpty());
}

// One "pref.txt" and what start-up makes of it.
struct PrefCase {
    // Printed by SCOPED_TRACE when a check fails, to tell which row of the table it was.
    const char* name;
    // A byte array and not a C string, so that a case can hold zero bytes.
    QByteArray file;
    const char* unit;       // pref_unit afterwards
    bool view;              // view_imposed afterwards
    bool bookmarks;         // "Ignore Bookmarks" ticked
    const char* popup;      // the popup's shown row ("" none)
};

// The format the cases pin down: the first line counts, "|" parts the items and "~" parts key from
// value. Items are applied from left to right, so "pref_unit~in|pref_unit~cm" ends as "cm". A
// value is taken with its blanks, so " in" matches no unit and "mm" stays.
TEST_F(StartUp, PrefFileItemsAreAppliedAsWritten) {
    // The junk case passes its length of 9 because the data begins with a zero byte; without the
    // length, QByteArray would stop there and the case would be a second empty file.
    const PrefCase cases[] = {
        {"unit and view", "pref_unit~in|view_imposed~1", "in", true, false, "in"},
        {"key ignores case", "PREF_UNIT~cm", "cm", false, false, "cm"},
        {"empty value keeps mm", "pref_unit~", "mm", false, false, "mm"},
        {"text after a second ~ ignored", "pref_unit~in~more text", "in", false, false, "in"},
        {"later item wins", "pref_unit~in|pref_unit~cm", "cm", false, false, "cm"},
        {"second line ignored", "view_imposed~1\npref_unit~in", "mm", true, false, "mm"},
        {"CR line end", "pref_unit~pt\r\nview_imposed~1", "pt", false, false, "pt"},
        {"the word true is false", "view_imposed~true", "mm", false, false, "mm"},
        {"one is true", "view_imposed~1", "mm", true, false, "mm"},
        {"bookmarks on", "ignore_bookmarks~1", "mm", false, true, "mm"},
        {"bookmarks off", "ignore_bookmarks~0", "mm", false, false, "mm"},
        {"item without ~", "pref_unit|view_imposed", "mm", false, false, "mm"},
        {"unknown keys", "colour~red|size~12", "mm", false, false, "mm"},
        {"empty file", "", "mm", false, false, "mm"},
        {"blank values belong to the value", "pref_unit~ in", "mm", false, false, "mm"},
        {"a unit we do not know keeps mm", "pref_unit~furlong", "mm", false, false, "mm"},
        {"unit in capitals takes the row's case", "pref_unit~IN", "in", false, false, "in"},
        {"binary junk", QByteArray("\x00\xff\xfe|~~|\x01", 9), "mm", false, false, "mm"},
    };
    for (const PrefCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round begins with fresh globals. The first case leaves "in" and true behind, and
        // the next one expects the view option off, so a leftover could otherwise be taken for a
        // result of the file.
        reset_globals();
        write_data("pref.txt", c.file);
        app::main_menu& w = open_main();
        ASSERT_TRUE(opened);
        EXPECT_EQ(Module1::pref_unit, c.unit);
        EXPECT_EQ(Module1::view_imposed, c.view);
        EXPECT_EQ(w.ignore_bookmarks()->isChecked(), c.bookmarks);
        EXPECT_EQ(w.unit_menu()->currentText(), c.popup);
        // The popup keeps its four units whatever the file says: "furlong" is not added as a fifth
        // row, and "IN" selects the existing "in".
        EXPECT_EQ(w.unit_menu()->count(), 4);
        // The check box shows the option in force.
        EXPECT_EQ(w.view_imposed_pdf()->isChecked(), c.view);
        EXPECT_TRUE(seam.shown().empty());
    }
}

// A file that names some keys sets the others from their defaults, as a
// missing file does: nothing stays from before the reading.
TEST_F(StartUp, PrefFileStartsEveryKeyFromItsDefault) {
    // Three kinds of file: one that names the unit but not the view option, an empty one, and one
    // with an unknown key. None of them mentions view_imposed.
    for (const QByteArray& file : {QByteArray("pref_unit~in"), QByteArray(""), QByteArray("colour~red")}) {
        SCOPED_TRACE(file.toStdString());
        reset_globals();
        // Set after reset_globals(), which would wipe them, and before the start. Both differ from
        // the defaults, so a key that start-up forgot to reset would show up as true or "cm".
        Module1::view_imposed = true;
        Module1::pref_unit = QStringLiteral("cm");
        write_data("pref.txt", file);
        open_main();
        ASSERT_TRUE(opened);
        EXPECT_FALSE(Module1::view_imposed);
        // The first file expects its own "in" and the other two "mm"; the "cm" planted above is
        // wrong in all three.
        EXPECT_EQ(Module1::pref_unit, file.startsWith("pref_unit") ? "in" : "mm");
    }
}

// The option is set to true beforehand, as false might simply be its untouched value. With no file
// at all the result has to equal that of an empty file.
TEST_F(StartUp, MissingPrefFileTurnsTheViewOptionOff) {
    Module1::view_imposed = true;
    open_main();
    EXPECT_FALSE(Module1::view_imposed);
    EXPECT_EQ(Module1::pref_unit, "mm");
}

// Here the path exists, so a mere existence test would pass and the failure comes when the file is
// opened. It must end like a missing file, with start-up still succeeding.
TEST_F(StartUp, UnreadablePrefFileGivesTheDefaults) {
    // A folder in place of the file cannot be read as one.
    ASSERT_TRUE(QDir().mkpath(data("pref.txt")));
    open_main();
    ASSERT_TRUE(opened);
    EXPECT_EQ(Module1::pref_unit, "mm");
    EXPECT_FALSE(Module1::view_imposed);
}

// The file turns the option on, so the first click turns it off and the second on again. The
// bookmark box is then clicked twice, back to its own first state, and the view option must still
// be on: the two boxes do not share a variable.
TEST_F(StartUp, ViewImposedCheckBoxFollowsClicksAndLeavesBookmarksAlone) {
    write_data("pref.txt", "view_imposed~1");
    app::main_menu& w = open_main();
    EXPECT_TRUE(Module1::view_imposed);
    w.view_imposed_pdf()->click();
    EXPECT_FALSE(Module1::view_imposed);
    w.view_imposed_pdf()->click();
    EXPECT_TRUE(Module1::view_imposed);
    w.ignore_bookmarks()->click();
    w.ignore_bookmarks()->click();
    EXPECT_TRUE(Module1::view_imposed);
}

// The family is the first part of the comma list, "No Such Family". Loading the font list
// afterwards must not replace it with an installed one, although the list does not contain it;
// replacing it would silently change what the user had saved.
TEST_F(StartUp, DefaultsFileFontStaysEvenWhenNotInstalled) {
    write_data("defaults.txt", "default_font~No Such Family,Bold,12\ndefault_sql~localhost,3306,db,user,\n");
    open_main();
    ASSERT_TRUE(opened);
    EXPECT_EQ(Module1::default_font, "No Such Family");
    EXPECT_FALSE(Module1::fonts.contains("No Such Family", Qt::CaseInsensitive));
}

// Junk bytes, a key with an empty value and stray section marks. The same bytes go into
// "spot.txt", so both readers meet them in one start. Start-up must still reach its end, which the
// shared PDF object and the font types show.
TEST_F(StartUp, BrokenDefaultsFileStillStarts) {
    const QByteArray files[] = {
        QByteArray("\x00\x01\x02garbage~~~,,,\n:::\n", 19),
        "default_font~\n",
        "sheet\n:sheet:\n\n\n",
    };
    // The globals are cleared per round, so that the PDF object and font found afterwards come
    // from this start and not from the one before.
    for (const QByteArray& f : files) {
        reset_globals();
        write_data("defaults.txt", f);
        write_data("spot.txt", f);
        open_main();
        ASSERT_TRUE(opened);
        EXPECT_TRUE(Module1::pdfo != nullptr);
        // Holds for "default_font~" too: an empty value in the file does not leave the program
        // without a font.
        EXPECT_FALSE(Module1::default_font.isEmpty());
        EXPECT_EQ(Module1::font_types, (QStringList{"Normal", "Bold", "Italic", "BoldItalic"}));
    }
}

// With no "defaults.txt" the default font comes from the installed families. The thread has to be
// finished by the time open_main() is back, as the checks below read the lists it is there to
// fill.
TEST_F(StartUp, SharedPdfObjectExistsAndTheFontListComesFromIt) {
    open_main();
    ASSERT_TRUE(Module1::pdfo != nullptr);
    EXPECT_TRUE(window->Thread1()->isFinished());
    EXPECT_FALSE(Module1::sysfonts.isEmpty());
    // Needs the DejaVu Sans family on the machine that runs the tests.
    EXPECT_TRUE(Module1::fonts.contains("DejaVu Sans", Qt::CaseInsensitive));
    for (const QString& f : Module1::fonts) EXPECT_FALSE(f.startsWith('.')) << f.toStdString();
    // Compares each pair once, j starting after i, and ignores case: "Arial" and "arial" would
    // count as the same family twice.
    for (qsizetype i = 0; i < Module1::fonts.size(); ++i)
        for (qsizetype j = i + 1; j < Module1::fonts.size(); ++j)
            EXPECT_NE(Module1::fonts[i].compare(Module1::fonts[j], Qt::CaseInsensitive), 0);
    // Asks the same function start-up should use, so the check holds whatever fonts the machine
    // has.
    EXPECT_EQ(Module1::default_font, app::default_font_for(Module1::fonts));
    EXPECT_EQ(Module1::font_types, (QStringList{"Normal", "Bold", "Italic", "BoldItalic"}));
    // The shared object can be used on this thread at once.
    EXPECT_GE(Module1::pdfo->OpenImportFile(data("start_pdfo.pdf")), 0);
}

// Of seven entries three remain. "dejavu sans" and the second "DejaVu Sans" repeat the first entry
// when case is ignored, ".Hidden" starts with a dot and one name is empty. The order is that of
// the system list, not alphabetical: "Arial" stays last.
TEST(FontList, FamiliesOnceInFirstCaseWithoutHiddenOnes) {
    // Sets the family name alone, since the result here depends on nothing else.
    auto font = [](const char* family) {
        pdf::PdfSysFont f;
        f.FamilyName = family;
        return f;
    };
    const QList<pdf::PdfSysFont> sys = {font("DejaVu Sans"), font(".Hidden"), font("dejavu sans"),
                                        font("DejaVu Serif"), font("DejaVu Sans"), font(""),
                                        font("Arial")};
    EXPECT_EQ(app::font_families(sys), (QStringList{"DejaVu Sans", "DejaVu Serif", "Arial"}));
}

// The order of preference beats the order in the list: "Helvetica" wins although "Arial" stands
// before it. Case is ignored when matching, but the answer has the fixed spelling, so "arial"
// gives "Arial". With none of the three the first family is taken, and an empty list still gives
// "Helvetica".
TEST(FontList, DefaultFontPrefersHelveticaThenArialThenCourier) {
    const struct {
        QStringList fonts;
        const char* expected;
    } cases[] = {
        {{"Arial", "Helvetica", "Courier"}, "Helvetica"},
        {{"Courier", "arial"}, "Arial"},
        {{"Zapf", "COURIER"}, "Courier"},
        {{"DejaVu Sans", "DejaVu Serif"}, "DejaVu Sans"},
        {{}, "Helvetica"},
    };
    for (const auto& c : cases) EXPECT_EQ(app::default_font_for(c.fonts), c.expected) << c.fonts.join(",").toStdString();
}

// The message boxes are titled "Kelvory"; the application has no display
// name of its own, which the platform would add to every window's title,
// and no folder of the program moves with the name.
using AppName = AppTest;

// The window title of the next message box, which it then closes.
std::shared_ptr<QString> title_of_next_box() {
    // Shared with the timer's function, which holds its own copy, so the text stays valid
    // whichever side ends first. "no box" remains if no message box was open when the timer fired.
    auto title = std::make_shared<QString>(QStringLiteral("no box"));
    // The call that shows a box blocks until the box closes, so the timer has to be started first.
    // It fires inside the box's own event loop, when the box is the active modal widget.
    QTimer::singleShot(0, [title] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        *title = box->windowTitle();
        // Ends the box with code 0, which is not that of the Yes button; a question closed like
        // this is answered with false.
        box->done(0);
    });
    return title;
}

// Uses the real Qt boxes, not the scripted ones, because the title is set on the box itself.
TEST_F(AppName, MessageBoxesAreTitledKelvoryAndTheFoldersStay) {
    const QString program = QCoreApplication::applicationName();
    dialogs::QtDialogs qt;
    auto title = title_of_next_box();
    qt.message(QStringLiteral("Done"));
    EXPECT_EQ(*title, QStringLiteral("Kelvory"));
    // A new timer for the second box, as a single shot is spent after the first.
    title = title_of_next_box();
    EXPECT_FALSE(qt.yes_no(QStringLiteral("Quit ?")));
    EXPECT_EQ(*title, QStringLiteral("Kelvory"));

    // The application-data folder and the files in it.
    open_main();
    ASSERT_TRUE(opened);
    EXPECT_EQ(app::app_data_folder(), home.path() + QStringLiteral("/.local/share/Kelvory"));
    EXPECT_EQ(app::app_data_folder(), home.app_data());
    EXPECT_EQ(Module1::pref_folder, data("pref.txt"));
    EXPECT_EQ(Module1::defaults_folder, data("defaults.txt"));
    EXPECT_EQ(QCoreApplication::applicationName(), program);
    // Without a display name of its own the application's is its program
    // name, and follows it.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), program);
    // The display name changes with the program name, which shows that it was not set on its own:
    // a name set explicitly would have stayed.
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    // The name belongs to the whole process, so it is put back for the tests that run later.
    QCoreApplication::setApplicationName(program);
}

}  // namespace
}  // namespace apptest
