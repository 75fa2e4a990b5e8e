// The converter window driven through its controls: its opening state and
// layout, the conversion dispatch and the text areas, the input and output
// files, and the encodings and fonts. Dialogs are answered by the scripted
// seam.

#include "converter/converter.h"

#include "converter/tamil_test_text.h"
#include "shared/dialogs.h"
#include "shared/encodings.h"
#include "shared/module1.h"
#include "support/file_changes.h"
#include "support/qstring_print.h"
#include "support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using tamiltest::bytes;
using tamiltest::Codes;
using tamiltest::codes;
using tamiltest::text;

namespace {

// Gives the row texts in popup order, so a comparison checks the order as well as the content.
QStringList rows(const QComboBox* popup) {
    QStringList out;
    for (int i = 0; i < popup->count(); ++i) out << popup->itemText(i);
    return out;
}

// Chooses the row of a popup that reads text, as the operator does.
void choose(QComboBox* popup, const QString& text) {
    // findText gives -1 for a missing row. The ASSERT then leaves only this helper, with the popup
    // unchanged, and the calling test runs on with its failure recorded.
    const int at = popup->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    popup->setCurrentIndex(at);
}

// Adds a row to an encoding popup (the window as opened offers only
// Unicode Tamil as the source) and chooses it.
void offer(QComboBox* popup, const QString& text) {
    // The row is added once at most, so a test can offer the same encoding again without making
    // duplicates.
    if (popup->findText(text) < 0) popup->addItem(text);
    choose(popup, text);
}

// Each test gets a new window, home folder and set of scripted dialogs. Answers are queued before
// the click that opens the dialog, because click() runs the whole action before it returns.
class Converter : public ::testing::Test {
protected:
    void SetUp() override {
        // The window's own name stands between two others, so a test can see that closing takes
        // out that one and leaves its neighbours in order.
        Module1::openwindows = {QStringLiteral("defaults"), QStringLiteral("converter"), QStringLiteral("vcard")};
        window = std::make_unique<converter>();
    }
    void TearDown() override {
        // The window goes before the shared list is cleared, and before the home folder and
        // dialogs, which are members and outlive TearDown.
        window.reset();
        Module1::openwindows.clear();
    }

    converter& w() { return *window; }
    QString file(const QString& name) const { return home.file(name); }

    // Types into the input area as the operator does.
    void type(const QString& s) { w().TextArea1()->insertPlainText(s); }

    // Opens a file with "Open File" in the given file encoding.
    void open(const QString& path, const QString& encoding) {
        // The encoding must be chosen first, since the file is read during the click with the
        // encoding the popup shows then.
        choose(w().in_file_encoding(), encoding);
        dialogs.answer_file(path);
        w().open_file()->click();
    }

    // Saves with "Save File" to the given path in the given file encoding.
    QByteArray save(const QString& encoding, const QString& name = QStringLiteral("out.txt")) {
        // Choosing the encoding comes first for the same reason as in open(). The result is read
        // back from the disk, so a refused save returns whatever the file held before.
        choose(w().out_file_encoding(), encoding);
        dialogs.answer_file(file(name));
        w().save_file()->click();
        return testsupport::read_file(file(name));
    }

    testsupport::TempHome home;
    dialogs::ScriptedDialogs dialogs;
    // Declared last so that, even without TearDown, it would be destroyed before the dialogs and
    // the folder it uses.
    std::unique_ptr<converter> window;
};

// ---- Opening and layout ---------------------------------------------------------

TEST_F(Converter, OpensInItsRestingState) {
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Tamil Encoding Converter"));
    EXPECT_EQ(w().size(), QSize(770, 507));
    // Only one source row is offered at first; tests that need TAM or TACE as the source add the
    // row with offer().
    EXPECT_EQ(rows(w().in_encode()), QStringList{"UNICODE"});
    EXPECT_EQ(w().in_encode()->currentIndex(), 0);
    EXPECT_EQ(rows(w().out_encode()), (QStringList{"TAM", "TACE"}));
    EXPECT_EQ(w().out_encode()->currentText(), QStringLiteral("TAM"));
    EXPECT_EQ(w().input_text(), QString());
    EXPECT_EQ(w().TextArea1()->toPlainText(), QString());
    // Of "Latha", "Inaimathi" and "Lohit Tamil" the test fonts hold only Lohit Tamil.
    EXPECT_EQ(w().TextArea1()->font().family(), QStringLiteral("Lohit Tamil"));
    EXPECT_EQ(w().TextArea2()->toPlainText(), QString());
    EXPECT_EQ(w().TextArea2()->font().family(), converter::tam_default_font);
    EXPECT_EQ(w().in_file_encoding()->currentText(), QStringLiteral("UTF16"));
    EXPECT_EQ(w().out_file_encoding()->currentText(), QStringLiteral("MacRoman"));
    EXPECT_EQ(w().in_filename()->text(), QString());
    EXPECT_FALSE(w().infile_name()->isChecked());
    // The check box for using the input file's name becomes available only once a file has been
    // read.
    EXPECT_FALSE(w().infile_name()->isEnabled());
    EXPECT_EQ(w().completed()->value(), 0);
    // isHidden() asks about the bar's own state. isVisible() would be false here in any case,
    // since the window has not been shown.
    EXPECT_TRUE(w().completed()->isHidden());
    EXPECT_EQ(rows(w().e_menu()), (QStringList{"TAM", "UNICODE", "TACE"}));
    EXPECT_EQ(w().e_menu()->currentIndex(), 0);
    EXPECT_EQ(w().font_list, QFontDatabase::families());
    EXPECT_EQ(rows(w().font_menu()), w().font_list);
    EXPECT_EQ(w().font_menu()->currentIndex(), 0);
    EXPECT_EQ(w().encoding_list, (QStringList{"TAM", "UNICODE", "TACE"}));
    // encoding_font runs parallel to encoding_list: index 0 is TAM, 1 is UNICODE and 2 is TACE. A
    // change to the order of one list must be made in the other.
    EXPECT_EQ(w().encoding_font,
              (QStringList{converter::tam_default_font, "Lohit Tamil", converter::tace_default_font}));
    EXPECT_FALSE(w().font_change);
    // The input area was empty already: the buttons keep their design state.
    EXPECT_TRUE(w().convert_button()->isEnabled());
    EXPECT_TRUE(w().show_progress()->isEnabled());
    EXPECT_EQ(w().in_length()->text(), QStringLiteral("0"));
    EXPECT_EQ(w().out_length()->text(), QStringLiteral("0"));
    // The result is a variant: text for Unicode and TACE, bytes for TAM. It starts as text, and
    // std::get throws when asked for the kind it does not hold.
    EXPECT_TRUE(std::holds_alternative<QString>(w().o_text));
    // The doubled ampersand is Qt's way of writing a single one in a label; one alone would mark a
    // shortcut key.
    EXPECT_EQ(w().replace_hyphen()->text(), QStringLiteral("Replace && with -"));
    EXPECT_EQ(w().TabPanel1()->currentIndex(), 0);

    // A second window builds everything again.
    converter again;
    // Counts of 6 and 4 here would mean that the second window had added its rows to those of the
    // first.
    EXPECT_EQ(again.encoding_list.size(), 3);
    EXPECT_EQ(again.e_menu()->count(), 3);
    EXPECT_EQ(again.out_encode()->count(), 2);
}

TEST_F(Converter, ControlsStandAtTheirWindowPositions) {
    // The rectangles are in window coordinates, although the controls have different parents. The
    // tab panel leaves 20 pixels on every side: 20 + 730 + 20 = 770 across and 20 + 467 + 20 = 507
    // down. Rectangles of controls on different tab pages may overlap.
    struct Place {
        QWidget* control;
        QRect rect;
    };
    const Place places[] = {
        {w().TabPanel1(), {20, 20, 730, 467}},      {w().in_filename(), {112, 73, 192, 22}},
        {w().infile_name(), {483, 74, 169, 20}},    {w().out_file_encoding(), {572, 106, 124, 19}},
        {w().save_file(), {460, 106, 100, 20}},     {w().in_file_encoding(), {180, 107, 124, 19}},
        {w().in_encode(), {134, 132, 99, 20}},      {w().out_encode(), {529, 131, 99, 20}},
        {w().open_file(), {68, 107, 100, 20}},      {w().Label3(), {38, 74, 62, 20}},
        {w().out_length(), {344, 377, 80, 22}},     {w().Label2(), {334, 357, 100, 20}},
        {w().in_length(), {344, 323, 80, 22}},      {w().Label1(), {334, 303, 100, 20}},
        {w().show_progress(), {326, 218, 119, 20}}, {w().completed(), {334, 278, 100, 20}},
        {w().convert_button(), {339, 248, 90, 21}}, {w().TextArea2(), {446, 161, 280, 306}},
        {w().TextArea1(), {40, 161, 280, 306}},     {w().e_menu(), {160, 132, 102, 20}},
        {w().font_menu(), {274, 132, 309, 20}},     {w().filter_text(), {426, 100, 123, 22}},
        {w().begins(), {293, 101, 131, 20}},        {w().PushButton1(), {325, 187, 80, 20}},
        {w().replace_hyphen(), {245, 133, 129, 20}},
    };
    for (const Place& p : places) {
        // mapTo adds up the offsets of all parents between the control and the window. It runs
        // before show(), so the places must already be right when the window has been built.
        const QRect at(p.control->mapTo(window.get(), QPoint(0, 0)), p.control->size());
        EXPECT_EQ(at, p.rect) << p.control->objectName().toStdString();
    }
    // Each page's controls show only with their page.
    w().show();
    // isVisible() is true only when the control and all its parents are shown, which is why the
    // window had to be shown first.
    EXPECT_TRUE(w().TextArea1()->isVisible());
    EXPECT_FALSE(w().font_menu()->isVisible());
    w().TabPanel1()->setCurrentIndex(1);
    EXPECT_FALSE(w().TextArea1()->isVisible());
    EXPECT_TRUE(w().font_menu()->isVisible());
    w().TabPanel1()->setCurrentIndex(0);
    EXPECT_TRUE(w().convert_button()->isVisible());
    // Its siblings on this page are showing again, so the bar is hidden by its own setting and not
    // by the page.
    EXPECT_FALSE(w().completed()->isVisible());
}

TEST_F(Converter, TextAreasShowTheirSelectionOnlyWithTheFocus) {
    // Both areas must be set up alike. A text area draws its selection from the inactive colours
    // while it lacks the focus, so making those equal to the plain colours hides the selection
    // without removing it.
    for (QPlainTextEdit* area : {w().TextArea1(), w().TextArea2()}) {
        SCOPED_TRACE(area->objectName().toStdString());
        EXPECT_FALSE(area->isReadOnly());
        // Tab moves to the next control and so cannot be typed into the text.
        EXPECT_TRUE(area->tabChangesFocus());
        EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(area->font().pixelSize(), 16);
        const QPalette p = area->palette();
        EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight), p.color(QPalette::Inactive, QPalette::Base));
        EXPECT_EQ(p.color(QPalette::Inactive, QPalette::HighlightedText), p.color(QPalette::Inactive, QPalette::Text));
        // The active colours must differ, or the selection would be invisible with the focus too.
        EXPECT_NE(p.color(QPalette::Active, QPalette::Highlight), p.color(QPalette::Active, QPalette::Base));
    }
}

TEST_F(Converter, ClosingRemovesItsNameOnly) {
    w().show();
    // close() runs the window's close handling before it returns, so the list can be checked at
    // once.
    w().close();
    EXPECT_EQ(Module1::openwindows, (QStringList{"defaults", "vcard"}));
}

// ---- Conversions and text areas ----------------------------------------------------

TEST_F(Converter, TypingEmptiesTheOutputAndFollowsTheLength) {
    // The letter and its vowel sign are two code units, and the length counts units, not the
    // syllables seen on screen.
    type(text({0x0B95, 0x0BBE}));
    EXPECT_EQ(w().in_length()->text(), QStringLiteral("2"));
    EXPECT_TRUE(w().convert_button()->isEnabled());
    w().convert_button()->click();
    // TAM stores one byte per glyph: E8 for the letter and A3 for the sign after it. The area
    // cannot show bytes, so it holds them decoded as Mac OS Roman.
    EXPECT_EQ(codes(std::get<QByteArray>(w().o_text)), (Codes{0xE8, 0xA3}));
    EXPECT_EQ(w().output_text(), encodings::decode(bytes({0xE8, 0xA3}), encodings::Encoding::MacRoman));
    EXPECT_EQ(w().out_length()->text(), QStringLiteral("2"));

    // Editing the output changes nothing that is saved.
    w().TextArea2()->insertPlainText(QStringLiteral("xyz"));
    // The length field follows the area, 2 + 3 = 5, while the stored result does not. Saving uses
    // the stored result.
    EXPECT_EQ(w().out_length()->text(), QStringLiteral("5"));
    EXPECT_EQ(codes(std::get<QByteArray>(w().o_text)), (Codes{0xE8, 0xA3}));

    // A change of the input empties the output area and the result.
    type(QStringLiteral(" "));
    EXPECT_EQ(w().output_text(), QString());
    EXPECT_EQ(w().out_length()->text(), QStringLiteral("0"));
    // The type matters as well as the value: the variant has gone back from bytes to text, and
    // std::get would throw if the TAM bytes were still there.
    EXPECT_EQ(std::get<QString>(w().o_text), QString());
    EXPECT_EQ(w().in_length()->text(), QStringLiteral("3"));

    w().TextArea1()->clear();
    // An emptied input disables both controls, unlike the opening state, where no change of the
    // text has happened yet.
    EXPECT_FALSE(w().convert_button()->isEnabled());
    EXPECT_FALSE(w().show_progress()->isEnabled());
    EXPECT_EQ(w().in_length()->text(), QStringLiteral("0"));
}

TEST_F(Converter, TheButtonRunsTheConversionThePopupsChoose) {
    const QString ka = text({0x0B95});
    w().set_input_text(ka);
    // With the popups as opened, this runs UNICODE to TAM.
    w().convert_button()->click();
    EXPECT_EQ(codes(std::get<QByteArray>(w().o_text)), (Codes{0xE8}));

    choose(w().out_encode(), "TACE");
    // Changing the target also sets the output file encoding and the area's font, so a test that
    // wants another file encoding must choose it after the target.
    EXPECT_EQ(w().out_file_encoding()->currentText(), QStringLiteral("UTF16"));
    EXPECT_EQ(w().TextArea2()->font().family(), converter::tace_default_font);
    w().convert_button()->click();
    // TACE has one code unit for a whole syllable or letter and is held as text, not bytes.
    EXPECT_EQ(codes(std::get<QString>(w().o_text)), (Codes{0xE211}));
    EXPECT_EQ(codes(w().output_text()), (Codes{0xE211}));
    // The input as it was converted is kept in a variant of its own, as text for a Unicode source.
    EXPECT_EQ(codes(std::get<QString>(w().i_text)), (Codes{0x0B95}));

    // TACE16 to Unicode, and back.
    offer(w().in_encode(), "TACE");
    EXPECT_EQ(w().TextArea1()->font().family(), converter::tace_default_font);
    EXPECT_EQ(w().in_file_encoding()->currentText(), QStringLiteral("UTF16"));
    offer(w().out_encode(), "UNICODE");
    w().set_input_text(text({0xE212, 0xE213, 0xE214}));
    w().convert_button()->click();
    // Each TACE unit opens into a letter and a vowel sign, so three units become six.
    EXPECT_EQ(codes(std::get<QString>(w().o_text)), (Codes{0x0B95, 0x0BBE, 0x0B95, 0x0BBF, 0x0B95, 0x0BC0}));
    EXPECT_EQ(w().out_length()->text(), QStringLiteral("6"));
    choose(w().out_encode(), "TAM");
    w().convert_button()->click();
    // The input is still there after the change of target. The first syllable takes two bytes, E8
    // A3, and the other two have a single glyph each, 41 and 57, so three units give four bytes.
    EXPECT_EQ(codes(std::get<QByteArray>(w().o_text)), (Codes{0xE8, 0xA3, 0x41, 0x57}));

    // The same encoding on both sides runs nothing.
    offer(w().in_encode(), "TAM");
    w().set_input_text(QStringLiteral("x"));
    // This has to come after the input is set, since a change of the input empties the output
    // area. That the text survives the click shows that the conversion did not even clear the
    // area.
    w().TextArea2()->setPlainText(QStringLiteral("kept"));
    w().convert_button()->click();
    EXPECT_EQ(w().TextArea2()->toPlainText(), QStringLiteral("kept"));
}

TEST_F(Converter, TamInputIsReadAsTheBytesItIsShownIn) {
    offer(w().in_encode(), "TAM");
    EXPECT_EQ(w().TextArea1()->font().family(), converter::tam_default_font);
    EXPECT_EQ(w().in_file_encoding()->currentText(), QStringLiteral("MacRoman"));
    offer(w().out_encode(), "UNICODE");
    // In TAM the glyphs stand in the order they are seen: AA, drawn before the letter, and A3,
    // drawn after it, enclose E8. Unicode puts one vowel sign, 0BCA, after the letter, so the
    // three bytes become two units. AE is a whole syllable and also becomes two.
    const QByteArray tam = bytes({170, 232, 163, ' ', 38, ' ', 174});
    w().set_input_text(encodings::decode(tam, encodings::Encoding::MacRoman));
    w().convert_button()->click();
    // For a TAM source the stored input is bytes, got by encoding the shown text back with the
    // input file encoding.
    EXPECT_EQ(codes(std::get<QByteArray>(w().i_text)), codes(tam));
    EXPECT_EQ(codes(std::get<QString>(w().o_text)), (Codes{0x0B95, 0x0BCA, ' ', '&', ' ', 0x0B9F, 0x0BBF}));
    // The option was off in the run before, where the ampersand came through as it was; now byte
    // 38 becomes a hyphen.
    w().replace_hyphen()->setChecked(true);
    choose(w().out_encode(), "TACE");
    w().convert_button()->click();
    EXPECT_EQ(codes(std::get<QString>(w().o_text)), (Codes{0xE21A, ' ', '-', ' ', 0xE253}));

    // Shown in Windows Latin 1, the same glyph bytes come back.
    choose(w().in_file_encoding(), "WindowsLatin1");
    // The text shown differs from the Mac OS Roman one although the bytes are the same, so the
    // text must be decoded with the encoding the popup now shows.
    w().set_input_text(encodings::decode(tam, encodings::Encoding::WindowsLatin1));
    w().convert_button()->click();
    EXPECT_EQ(codes(std::get<QByteArray>(w().i_text)), codes(tam));
}

TEST_F(Converter, TamOutputIsShownInTheEncodingItIsMeantFor) {
    // The opening quotation mark is what tells the encodings apart: it is D2 in Mac OS Roman and
    // 93 in Windows Latin 1. The Tamil glyph bytes are the same in both.
    const QString input = text({0x0B95, 0x0BCA, 0x201C});
    w().set_input_text(input);
    w().convert_button()->click();
    EXPECT_EQ(codes(std::get<QByteArray>(w().o_text)), (Codes{0xAA, 0xE8, 0xA3, 0xD2}));
    EXPECT_EQ(w().output_text(), encodings::decode(bytes({0xAA, 0xE8, 0xA3, 0xD2}), encodings::Encoding::MacRoman));

    choose(w().out_file_encoding(), "WindowsLatin1");
    // The file encoding is read when the conversion runs, so the button is clicked again after the
    // choice.
    w().convert_button()->click();
    EXPECT_EQ(codes(std::get<QByteArray>(w().o_text)), (Codes{0xAA, 0xE8, 0xA3, 0x93}));
    EXPECT_EQ(w().output_text(),
              encodings::decode(bytes({0xAA, 0xE8, 0xA3, 0x93}), encodings::Encoding::WindowsLatin1));

    // Chosen for a Unicode file, TAM is shown read in Mac OS Roman.
    for (const char* row : {"UTF16", "UTF8"}) {
        // Neither Unicode row changes the stored bytes from the Windows Latin 1 run: the quotation
        // mark is 93 for both. Of the four rows, only MacRoman gives D2.
        choose(w().out_file_encoding(), row);
        w().convert_button()->click();
        EXPECT_EQ(w().output_text(),
                  encodings::decode(bytes({0xAA, 0xE8, 0xA3, 0x93}), encodings::Encoding::MacRoman))
            << row;
    }
}

TEST_F(Converter, ProgressShowsWhileAConversionRunsAndCloseWaitsForItsEnd) {
    w().show();
    w().set_input_text(QString(250, u'x'));
    w().show_progress()->setChecked(true);
    // The starting values are the failing ones, so the test cannot pass if the timer never fires
    // while the conversion runs.
    bool seen = false;
    bool still_open = false;
    int maximum = -1;
    // The zero timer fires when events are next processed, which here happens inside click(),
    // during the conversion. Naming the window as the context drops the call if the window is
    // gone.
    QTimer::singleShot(0, window.get(), [&] {
        seen = w().completed()->isVisible() && w().converting();
        maximum = w().completed()->maximum();
        // A close during the conversion must be put off: the conversion is still using the window
        // and its controls, so still_open is true right after the call.
        w().close();  // as the title bar's close box would
        still_open = w().isVisible();
    });
    w().convert_button()->click();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(still_open);
    // The maximum is the length of the input, one step for each of the 250 characters.
    EXPECT_EQ(maximum, 250);
    EXPECT_EQ(std::get<QByteArray>(w().o_text), QByteArray(250, 'x'));
    EXPECT_EQ(w().completed()->value(), 0);
    // The window is closed by now, so isVisible() would be false whatever the bar's state;
    // isHidden() shows that the bar itself was hidden again.
    EXPECT_TRUE(w().completed()->isHidden());
    // The close came after the conversion had finished.
    EXPECT_FALSE(w().isVisible());
    EXPECT_EQ(Module1::openwindows, (QStringList{"defaults", "vcard"}));
}

TEST_F(Converter, WithoutShowProgressTheBarStaysHidden) {
    w().show();
    w().set_input_text(QString(50, u'x'));
    // Seven serves as a marker. A conversion that prepared the bar would set the maximum to 50,
    // the length of the input.
    w().completed()->setMaximum(7);
    // Starts as true so that only a timer that really ran during the conversion can make the check
    // pass.
    bool shown = true;
    QTimer::singleShot(0, window.get(), [&] { shown = w().completed()->isVisible(); });
    w().convert_button()->click();
    EXPECT_FALSE(shown);
    EXPECT_EQ(w().completed()->maximum(), 7);
    EXPECT_TRUE(w().completed()->isHidden());
}

// ---- Files ----------------------------------------------------------------------

TEST_F(Converter, AUtf16FileWithItsMarkConvertsToTamAndSavesAsMacRoman) {
    // கொடி, a line break, and “ஸ்ரீ”, little-endian after its mark.
    const QString poem = text({0x0B95, 0x0BCA, 0x0B9F, 0x0BBF, '\r', '\n', 0x201C, 0x0BB8, 0x0BCD, 0x0BB0, 0x0BC0,
                               0x201D});
    const QString path = file("poem.txt");
    // The two bytes FF FE are the byte order mark; the encoded text follows without a mark of its
    // own.
    ASSERT_TRUE(testsupport::write_file(path, bytes({0xFF, 0xFE}) + encodings::encode(poem, encodings::Encoding::Utf16)));
    open(path, "UTF16");
    // The mark stays in the input as its first character, and the line break keeps both of its
    // characters.
    EXPECT_EQ(w().input_text(), QChar(0xFEFF) + poem);
    // The poem has 12 code units, counting both of the line break, so the field shows 13 with the
    // mark.
    EXPECT_EQ(w().in_length()->text(), QString::number(poem.size() + 1));
    EXPECT_EQ(w().in_filename()->text(), QStringLiteral("poem.txt"));
    EXPECT_TRUE(w().infile_name()->isChecked());
    EXPECT_TRUE(w().infile_name()->isEnabled());
    // The name is the input's base name, then the target and the file encoding in lower case, then
    // .txt.
    EXPECT_EQ(w().output_name(), QStringLiteral("poem_tam_macroman.txt"));

    w().convert_button()->click();
    // The 13 units become 9 bytes: the mark gives none, AA E8 A3 is the first syllable, AE the
    // second, the line break passes through, and the four units between the quotation marks D2 and
    // D3 become the single glyph FF.
    const Codes expected{0xAA, 0xE8, 0xA3, 0xAE, '\r', '\n', 0xD2, 0xFF, 0xD3};
    EXPECT_EQ(codes(save("MacRoman")), expected);

    // The same text big-endian after its mark reads alike.
    const QString big = file("big.txt");
    QByteArray be = bytes({0xFE, 0xFF});
    // The high byte goes first, so U+0B95 is written as 0B 95. The mark FE FF in front tells the
    // reader to use this order.
    for (QChar c : poem) be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    ASSERT_TRUE(testsupport::write_file(big, be));
    open(big, "UTF16");
    EXPECT_EQ(w().input_text(), QChar(0xFEFF) + poem);
    w().convert_button()->click();
    EXPECT_EQ(codes(save("MacRoman", "big_out.txt")), expected);
}

// What iconv makes of a file, as UTF-8 text.
QString iconv_text(const QString& path, const char* from) {
    // iconv serves as an independent judge of the decoding and must be installed where the tests
    // run.
    QProcess p;
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QLatin1String(from), QStringLiteral("-t"),
                                      QStringLiteral("UTF-8"), path});
    // A program that does not start also makes waitForFinished return false. The marker text makes
    // the comparison fail visibly, where an empty string could pass for an empty file.
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return QStringLiteral("<iconv failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(Converter, EachInputEncodingReadsTheTextIconvReads) {
    QByteArray high;
    // The counter is an int because a char could not pass 0xFF and end the loop. The range gives
    // 224 bytes, 223 without the delete character 7F.
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != 0x7F) high.append(char(b));
    QByteArray cp1252;
    // These five bytes have no character in CP1252, and iconv would stop at them; 218 bytes
    // remain.
    for (char c : high)
        if (!QByteArray("\x81\x8D\x8F\x90\x9D").contains(c)) cp1252.append(c);
    const QByteArray tamil_utf8 = tamiltest::prose().toUtf8();
    // The mark is needed here: iconv picks the byte order of "UTF-16" from it.
    QByteArray utf16le = bytes({0xFF, 0xFE}) + encodings::encode(tamiltest::prose(), encodings::Encoding::Utf16);
    struct Input {
        const char* row;
        const char* iconv;
        QByteArray content;
    };
    // Each row pairs the popup's name for an encoding with iconv's name for the same one.
    const Input inputs[] = {
        {"MacRoman", "MACINTOSH", high},
        {"WindowsLatin1", "CP1252", cp1252},
        {"UTF8", "UTF-8", tamil_utf8},
        {"UTF16", "UTF-16", utf16le},
    };
    for (const Input& in : inputs) {
        const QString path = file(QStringLiteral("in_%1.txt").arg(QLatin1String(in.row)));
        ASSERT_TRUE(testsupport::write_file(path, in.content));
        open(path, in.row);
        QString read = w().input_text();
        if (read.startsWith(QChar(0xFEFF))) read.remove(0, 1);  // iconv drops the mark
        EXPECT_EQ(read, iconv_text(path, in.iconv)) << in.row;
    }
}

TEST_F(Converter, DefaultNamesFollowTheInputFileAndTheChoices) {
    // Without an input file the base name is "output".
    EXPECT_EQ(w().output_name(), QStringLiteral("output_tam_macroman.txt"));
    choose(w().out_encode(), "TACE");
    // Only the target was chosen; the utf16 part follows because choosing TACE sets the file
    // encoding as well.
    EXPECT_EQ(w().output_name(), QStringLiteral("output_tace_utf16.txt"));

    const QString poem = file("poem.txt");
    ASSERT_TRUE(testsupport::write_file(poem, "x"));
    open(poem, "UTF8");
    choose(w().out_file_encoding(), "UTF8");
    EXPECT_EQ(w().output_name(), QStringLiteral("poem_tace_utf8.txt"));
    // The file stays the input; clearing the box only stops its name from being used, and checking
    // it again below brings the name back.
    w().infile_name()->setChecked(false);
    choose(w().out_encode(), "TAM");
    // This must follow the choice of TAM, which sets the file encoding to MacRoman and would undo
    // an earlier choice.
    choose(w().out_file_encoding(), "WindowsLatin1");
    EXPECT_EQ(w().output_name(), QStringLiteral("output_tam_windowslatin1.txt"));
    w().infile_name()->setChecked(true);
    EXPECT_EQ(w().output_name(), QStringLiteral("poem_tam_windowslatin1.txt"));

    // A cancelled open leaves no input file, though the name field keeps
    // the earlier name.
    w().open_file()->click();
    EXPECT_FALSE(w().infile_name()->isChecked());
    EXPECT_FALSE(w().infile_name()->isEnabled());
    EXPECT_EQ(w().in_filename()->text(), QStringLiteral("poem.txt"));
    EXPECT_EQ(w().input_text(), QStringLiteral("x"));
    EXPECT_EQ(w().output_name(), QStringLiteral("output_tam_windowslatin1.txt"));
}

TEST_F(Converter, SavesTheLastResultInTheChosenEncoding) {
    // Before any conversion the file is empty; a UTF-16 file holds its mark.
    EXPECT_EQ(save("MacRoman"), QByteArray());
    // The mark is written for UTF-16 even when there is no text, so the file has two bytes. The
    // MacRoman file before it has none.
    EXPECT_EQ(codes(save("UTF16")), (Codes{0xFF, 0xFE}));
    // An empty result still creates the file.
    ASSERT_TRUE(QFileInfo::exists(file("out.txt")));

    const QString ko = text({0x0B95, 0x0BCA});
    w().set_input_text(ko);
    w().convert_button()->click();
    const QByteArray tam = bytes({0xAA, 0xE8, 0xA3});
    // TAM bytes go into a single-byte file as they are, with no decoding and encoding in between.
    EXPECT_EQ(save("WindowsLatin1"), tam);
    // TAM glyph bytes in a Unicode file: as they are shown, read in Mac OS Roman.
    EXPECT_EQ(save("UTF8"), encodings::decode(tam, encodings::Encoding::MacRoman).toUtf8());
    // The bytes are first decoded to the text seen on the screen, and that text is written after
    // the mark, low byte first.
    EXPECT_EQ(save("UTF16"), bytes({0xFF, 0xFE}) + encodings::encode(encodings::decode(tam, encodings::Encoding::MacRoman),
                                                                   encodings::Encoding::Utf16));

    choose(w().out_encode(), "TACE");
    // The conversion has to run again, because choosing the new target dropped the TAM result.
    w().convert_button()->click();
    EXPECT_EQ(save("UTF8"), text({0xE21A}).toUtf8());
    // U+E21A is stored low byte first, as 1A E2.
    EXPECT_EQ(codes(save("UTF16")), (Codes{0xFF, 0xFE, 0x1A, 0xE2}));
    // Characters a single-byte file cannot hold become question marks.
    EXPECT_EQ(save("MacRoman"), QByteArray("?"));
    // What is typed into the output area is not saved.
    w().TextArea2()->setPlainText(QStringLiteral("typed"));
    // The stored result is written here too, the same as before the typing.
    EXPECT_EQ(save("UTF8"), text({0xE21A}).toUtf8());
    // This test has written out.txt again and again, and neither that nor the question mark
    // brought up a message.
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(Converter, ANewInputLeavesNoEarlierResultToSave) {
    const QString first = file("poem1.txt");
    const QString second = file("poem2.txt");
    // The two files hold different letters, so bytes left over from the first would be seen in the
    // second's output.
    ASSERT_TRUE(testsupport::write_file(first, text({0x0B95}).toUtf8()));
    ASSERT_TRUE(testsupport::write_file(second, text({0x0B99}).toUtf8()));
    open(first, "UTF8");
    w().convert_button()->click();
    EXPECT_EQ(codes(std::get<QByteArray>(w().o_text)), (Codes{0xE8}));
    open(second, "UTF8");
    // The proposed name follows the new file at once. A result kept from the first file would
    // therefore be saved under the second one's name.
    EXPECT_EQ(w().output_name(), QStringLiteral("poem2_tam_macroman.txt"));
    // The save still goes through, but with nothing in it until the new input is converted.
    EXPECT_EQ(save("MacRoman", "poem2_tam_macroman.txt"), QByteArray());
    // A change of target drops the result made for the other one.
    w().convert_button()->click();
    choose(w().out_encode(), "TACE");
    // Without the drop, TAM bytes would be written to a file named for TACE.
    EXPECT_EQ(save("UTF8"), QByteArray());
}

TEST_F(Converter, FilesThatCannotBeReadOrWrittenAreReportedAndChangeNothing) {
    w().set_input_text(text({0x0B95}));
    w().convert_button()->click();

    // The file was never made, so the open fails with code 2, the system's "No such file or
    // directory". The message names the file without its folder and separates its parts with
    // carriage returns.
    open(file("missing.txt"), "UTF8");
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0],
              QStringLiteral("Unable to open missing.txt\rI/O Error Code : 2\rNo such file or directory"));
    // A failed open must leave the input, the name field and the stored path alone; they are set
    // only once the text has been read.
    EXPECT_EQ(w().input_text(), text({0x0B95}));
    EXPECT_EQ(w().in_filename()->text(), QString());
    EXPECT_TRUE(w().in_file.isEmpty());

    // Clearing the messages lets the size check below count this save alone.
    dialogs.clear();
    // The folder does not exist, so the file cannot be created.
    dialogs.answer_file(file("no folder/out.txt"));
    w().save_file()->click();
    ASSERT_EQ(dialogs.messages().size(), 1);
    // Only the start is compared, so the code and its text may differ here.
    EXPECT_TRUE(dialogs.messages()[0].startsWith(QStringLiteral("Unable to save out.txt\rI/O Error Code : ")))
        << dialogs.messages()[0].toStdString();
}

// A UTF-16 file whose bytes are no UTF-16 text, and a file that another
// program changes while it is read, are refused with the read message and
// the cause, and the input stays as it was.
TEST_F(Converter, BrokenUtf16AndAFileChangedWhileReadAreRefused) {
    const QString poem = text({0x0B95, 0x0BCA, 0x0B9F, 0x0BBF, '\r', '\n', 0x0BB8});
    using testsupport::FileChange;
    // A case without a change has broken content; a case with one has good content that is altered
    // during the read. The expected cause in the message is picked by this.
    struct Case {
        std::string what;
        const char* encoding;
        QByteArray bytes;
        std::optional<FileChange> change = std::nullopt;
    };
    // A character above U+FFFF is a pair, a first half from D800 to DBFF and then a second half
    // from DC00 to DFFF; a half alone or out of order is no text. The odd byte breaks the size
    // instead: 7 units and the mark make 16 bytes, and 'A' makes 17, or 15 without the mark.
    std::vector<Case> cases = {
        {"a lone first half of a pair", "UTF16", testsupport::utf16(poem + QChar(0xD800) + poem, false)},
        {"a lone second half of a pair", "UTF16", testsupport::utf16(QChar(0xDC00) + poem, true)},
        {"a pair the wrong way round", "UTF16", testsupport::utf16(poem + QChar(0xDE00) + QChar(0xD83D), false)},
        {"a first half last", "UTF16", testsupport::utf16(poem + QChar(0xD83D), false)},
        {"an odd last byte", "UTF16", testsupport::utf16(poem, false) + 'A'},
        {"an odd last byte, no mark", "UTF16", testsupport::utf16(poem, false, false) + 'A'},
    };
    // Every kind of change is tried with both encodings, as the check on the file must not depend
    // on how its bytes are decoded.
    for (FileChange change : testsupport::every_file_change()) {
        cases.push_back({std::string("UTF-8 ") + testsupport::name_of(change), "UTF8", poem.toUtf8(), change});
        cases.push_back({std::string("UTF-16 ") + testsupport::name_of(change), "UTF16",
                         testsupport::utf16(poem, true), change});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window is shared by all cases, so the input, the stored path and the messages are
        // reset, and a failure in one case cannot carry over into the next.
        w().set_input_text(text({0x0B95}));
        w().in_file.clear();
        dialogs.clear();
        const QString path = file("in.txt");
        ASSERT_TRUE(testsupport::write_file(path, c.bytes));
        std::optional<testsupport::ChangeWhileRead> changing;
        // Set up after the file is written and before it is opened, so the change falls within the
        // read. The object lives until the end of this case.
        if (c.change) changing.emplace(path, *c.change);
        open(path, c.encoding);
        // The whole list is compared, so a second message would fail as well.
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("Unable to read in.txt\r") +
                              (c.change ? "The file changed while it was read." : "The file is not UTF-16 text.")});
        EXPECT_EQ(w().input_text(), text({0x0B95}));
        EXPECT_TRUE(w().in_file.isEmpty());
        // Confirms that the change took place, so the refusal was put to the test.
        if (changing) EXPECT_TRUE(changing->made());
    }
    // Whole, the same text reads.
    dialogs.clear();
    // The counterpart to the cases above: without it, a reader that refused every file would pass
    // them all.
    ASSERT_TRUE(testsupport::write_file(file("in.txt"), testsupport::utf16(poem, true)));
    open(file("in.txt"), "UTF16");
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(w().input_text(), QChar(0xFEFF) + poem);
}

TEST_F(Converter, ASaveOntoTheInputFileIsRefused) {
    const QString poem = file("poem.txt");
    const QByteArray original = text({0x0B95, 0x0BBE}).toUtf8();
    ASSERT_TRUE(testsupport::write_file(poem, original));
    open(poem, "UTF8");
    w().convert_button()->click();
    // save() returns what is on the disk afterwards, so this shows that the input file was not
    // touched.
    EXPECT_EQ(save("MacRoman", "poem.txt"), original);
    EXPECT_EQ(dialogs.messages(), QStringList{"The output poem.txt would replace the input file."});
    // Through another spelling of the same path too.
    dialogs.clear();
    // The "/./" makes the path a different string for the same file, so comparing the two strings
    // alone would miss it.
    dialogs.answer_file(home.path() + "/./poem.txt");
    w().save_file()->click();
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(testsupport::read_file(poem), original);
}

// Drops the files on the input area as a drag from a file manager does.
void drop(QWidget* area, const QStringList& paths) {
    // The data can live on the stack because sendEvent delivers both events before this function
    // returns.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    // Qt sends a drag enter before a drop, and a widget accepts or refuses the drag there, so both
    // are sent in that order.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &enter);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &event);
}

TEST_F(Converter, ADroppedFileIsReadAsText) {
    // The ending .pdf is one of the application's types, but the content is plain UTF-8 and is
    // read as text whatever the ending says.
    const QString first = file("first.pdf");
    const QString second = file("second.txt");
    ASSERT_TRUE(testsupport::write_file(first, text({0x0B95, 0x0BBF}).toUtf8()));
    ASSERT_TRUE(testsupport::write_file(second, "second"));
    // A drop shows no dialog, so the file is read with the encoding the popup already has.
    choose(w().in_file_encoding(), "UTF8");
    // A text area receives its mouse and drop events through its viewport, so they are sent there.
    // Of the two files only the first is read.
    drop(w().TextArea1()->viewport(), {first, second});
    EXPECT_EQ(w().input_text(), text({0x0B95, 0x0BBF}));
    EXPECT_EQ(w().in_filename()->text(), QStringLiteral("first.pdf"));
    EXPECT_EQ(w().in_length()->text(), QStringLiteral("2"));
    EXPECT_TRUE(w().infile_name()->isChecked());
    EXPECT_EQ(w().output_name(), QStringLiteral("first_tam_macroman.txt"));

    // A file of none of the application's types is not taken.
    const QString other = file("notes.xyz");
    ASSERT_TRUE(testsupport::write_file(other, "other"));
    // The name in the field is still the earlier one, so the drop was refused before anything of
    // the input changed.
    drop(w().TextArea1()->viewport(), {other});
    EXPECT_EQ(w().in_filename()->text(), QStringLiteral("first.pdf"));
}

// ---- Encodings and fonts -----------------------------------------------------------------

TEST_F(Converter, TheTargetPopupSetsItsAreaFontAndFileEncoding) {
    // The input side gets values other than the opening ones, so the checks at the end would
    // notice if the target popup reset them.
    w().set_input_text(QStringLiteral("in"));
    w().in_filename()->setText(QStringLiteral("name"));
    choose(w().in_file_encoding(), "UTF8");
    w().TextArea2()->setPlainText(QStringLiteral("out"));
    choose(w().out_encode(), "TACE");
    EXPECT_EQ(w().output_text(), QString());
    EXPECT_EQ(w().TextArea2()->font().family(), converter::tace_default_font);
    EXPECT_EQ(w().out_file_encoding()->currentText(), QStringLiteral("UTF16"));
    // The area was just emptied; it needs text again for the second change to have something to
    // clear.
    w().TextArea2()->setPlainText(QStringLiteral("out"));
    choose(w().out_encode(), "TAM");
    EXPECT_EQ(w().output_text(), QString());
    EXPECT_EQ(w().TextArea2()->font().family(), converter::tam_default_font);
    EXPECT_EQ(w().out_file_encoding()->currentText(), QStringLiteral("MacRoman"));
    // A change of target touches the output side only, so the input, its name and its file
    // encoding are as they were set.
    EXPECT_EQ(w().input_text(), QStringLiteral("in"));
    EXPECT_EQ(w().in_filename()->text(), QStringLiteral("name"));
    EXPECT_EQ(w().in_file_encoding()->currentText(), QStringLiteral("UTF8"));
}

// Types a key into the filter field.
void key(QLineEdit* field, int code, const QString& text) {
    // A key press with its text is enough for a line edit to insert the character or act on
    // Return; no release is sent.
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &press);
}

TEST_F(Converter, TheFontFilterNarrowsTheListOnReturn) {
    // The filter works on this list, so replacing it makes the results independent of the
    // installed fonts. The popup keeps its old rows until Return is pressed.
    w().font_list = {"Lohit Tamil", "DejaVu Sans", "Tamil Sangam MN", "Sans", "Ta"};
    w().filter_text()->setText(QStringLiteral("TAMI"));
    key(w().filter_text(), Qt::Key_L, QStringLiteral("L"));
    // The press puts the letter at the cursor, which setText left at the end, so the field has a
    // complete word to filter by.
    EXPECT_EQ(w().filter_text()->text(), QStringLiteral("TAMIL"));
    EXPECT_EQ(rows(w().font_menu()), QFontDatabase::families());  // no Return, no change
    key(w().filter_text(), Qt::Key_Return, QStringLiteral("\r"));
    // Case is ignored and the text may stand anywhere in the name. "Ta" is not taken: the name
    // must contain the filter, not the other way round.
    EXPECT_EQ(rows(w().font_menu()), (QStringList{"Lohit Tamil", "Tamil Sangam MN"}));
    EXPECT_EQ(w().font_menu()->currentIndex(), 0);
    w().begins()->setChecked(true);
    // After the box is checked Return is pressed again to run the filter with it, which drops
    // "Lohit Tamil", where the word comes second.
    key(w().filter_text(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(rows(w().font_menu()), QStringList{"Tamil Sangam MN"});
    w().filter_text()->setText(QStringLiteral("TAMIL SANGAM MN PRO"));
    // The Enter key of the number pad works like Return. The filter is longer than the name it
    // resembles, so nothing matches and the popup is left empty.
    key(w().filter_text(), Qt::Key_Enter, QStringLiteral("\r"));
    EXPECT_EQ(w().font_menu()->count(), 0);
    // With nothing to choose "Set Font" asks nothing.
    w().PushButton1()->click();
    // shown() covers questions and messages alike, so the button did nothing without a font to
    // choose.
    EXPECT_TRUE(dialogs.shown().empty());
    w().filter_text()->clear();
    key(w().filter_text(), Qt::Key_Return, QStringLiteral("\r"));
    // An empty filter matches every name, even with the box still checked.
    EXPECT_EQ(rows(w().font_menu()), w().font_list);
    EXPECT_EQ(w().font_menu()->currentIndex(), 0);
}

TEST_F(Converter, SetFontAppliesTheFontToTheAreasOfTheEncoding) {
    // Two known rows make the choice independent of the installed fonts.
    w().font_menu()->clear();
    w().font_menu()->addItems({"DejaVu Sans", "Lohit Tamil"});
    choose(w().font_menu(), "DejaVu Sans");

    // TACE while the target shows TAM: no area changes, the message comes all the same.
    choose(w().e_menu(), "TACE");
    // The answer is queued before the click, since the question is asked and answered within it.
    dialogs.answer_yes_no(true);
    w().PushButton1()->click();
    EXPECT_EQ(dialogs.questions(), QStringList{"Set font for TACE to DejaVu Sans"});
    EXPECT_EQ(dialogs.messages(), QStringList{"Font for TACE set to DejaVu Sans"});
    // The areas show UNICODE and TAM at this point, so a font for TACE has no area to go to.
    EXPECT_EQ(w().TextArea1()->font().family(), QStringLiteral("Lohit Tamil"));
    EXPECT_EQ(w().TextArea2()->font().family(), converter::tam_default_font);
    // The font is stored for the encoding even though no area shows it; index 2 is TACE.
    EXPECT_EQ(w().encoding_font[2], QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(w().font_change);

    // UNICODE: the input area.
    choose(w().e_menu(), "UNICODE");
    dialogs.answer_yes_no(true);
    w().PushButton1()->click();
    // UNICODE is the source, so its font goes to the input area, and the output area keeps the TAM
    // font.
    EXPECT_EQ(w().TextArea1()->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(w().TextArea2()->font().family(), converter::tam_default_font);

    // Declined: nothing changes and nothing is shown.
    dialogs.clear();
    choose(w().e_menu(), "TAM");
    dialogs.answer_yes_no(false);
    w().PushButton1()->click();
    EXPECT_EQ(dialogs.messages(), QStringList());
    EXPECT_EQ(w().TextArea2()->font().family(), converter::tam_default_font);
    // The stored font stays as well, not just the one on screen.
    EXPECT_EQ(w().encoding_font[0], converter::tam_default_font);

    // TAM, with text in the area: only the font changes, until the target
    // changes again.
    choose(w().out_encode(), "TAM");
    w().set_input_text(text({0x0B95}));
    w().convert_button()->click();
    // Kept for the comparison below: a new font changes how the same characters look, not the text
    // or the stored bytes.
    const QString shown = w().output_text();
    dialogs.answer_yes_no(true);
    w().PushButton1()->click();
    EXPECT_EQ(w().TextArea2()->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(w().output_text(), shown);
    EXPECT_EQ(codes(std::get<QByteArray>(w().o_text)), (Codes{0xE8}));
    // TAM is already chosen, and choosing the current row again changes nothing. Going by way of
    // TACE makes the second choice a real change, which sets the area's font anew.
    choose(w().out_encode(), "TACE");
    choose(w().out_encode(), "TAM");
    EXPECT_EQ(w().TextArea2()->font().family(), converter::tam_default_font);
}

}  // namespace
