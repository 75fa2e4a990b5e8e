#include "shared/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

#include "support/qstring_print.h"
#include "support/test_support.h"

TEST(DialogSeam, ScriptedAnswersInOrderAndRecords) {
    dialogs::ScriptedDialogs d;
    d.answer_yes_no(true);
    d.answer_file("/tmp/a.pdf");
    EXPECT_TRUE(dialogs::seam().yes_no("Quit ?"));
    EXPECT_EQ(dialogs::seam().open_file("Open", "PDF (*.pdf)"), "/tmp/a.pdf");
    // Nothing queued: the cancelling answer, counted.
    EXPECT_FALSE(dialogs::seam().yes_no("Again ?"));
    dialogs::seam().message("Done");
    EXPECT_EQ(d.questions(), (QStringList{"Quit ?", "Again ?"}));
    EXPECT_EQ(d.messages(), QStringList{"Done"});
    EXPECT_EQ(d.unanswered(), 1);
}

TEST(DialogSeam, WindowHandlerDecidesResult) {
    dialogs::ScriptedDialogs d;
    QDialog dlg;
    dlg.setWindowTitle("Name");
    d.answer_window([](QDialog& w) { return QDialog::Accepted; });
    EXPECT_EQ(dialogs::seam().exec(dlg), QDialog::Accepted);
    EXPECT_EQ(dialogs::seam().exec(dlg), QDialog::Rejected);
    EXPECT_EQ(d.unanswered(), 1);
}

TEST(DialogSeam, SaveAndFolderDialogsRecordWhatTheyOffer) {
    dialogs::ScriptedDialogs d;
    d.answer_folder("/tmp");
    EXPECT_EQ(dialogs::seam().select_folder("Folder Selection", "/home", "Selec Folder"), "/tmp");
    EXPECT_EQ(dialogs::seam().save_file("", "data.txt", "text/plain (*.txt)"), "");
    EXPECT_EQ(dialogs::seam().select_folder("Plain"), "");  // callers without a caption
    ASSERT_EQ(d.shown().size(), 3u);
    EXPECT_EQ(d.shown()[0].kind, dialogs::Shown::Folder);
    EXPECT_EQ(d.shown()[0].detail, "Selec Folder");
    EXPECT_EQ(d.shown()[1].kind, dialogs::Shown::SaveFile);
    EXPECT_EQ(d.shown()[1].detail, "data.txt");
    EXPECT_EQ(d.shown()[2].detail, "");
}

// ---- Where file dialogs start ---------------------------------------------------

TEST(DialogStart, AFolderThatIsNotThereIsNeverTakenForAName) {
    testsupport::TempHome home;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    ASSERT_EQ(desktop, home.file("Desktop"));
    ASSERT_FALSE(QFileInfo::exists(desktop));
    ASSERT_TRUE(testsupport::write_file(home.file("notes.txt"), "x"));
    const QString home_path = QDir::homePath();
    const struct {
        const char* what;
        QString start, folder;
    } folders[] = {
        {"no desktop", desktop, home_path},
        {"a file", home.file("notes.txt"), home_path},
        {"a folder", home.path(), home.path()},
        {"none", QString(), home_path},
    };
    for (const auto& c : folders) EXPECT_EQ(dialogs::start_folder(c.start), c.folder) << c.what;
    const struct {
        const char* what;
        QString suggested, start;
    } saves[] = {
        {"in no desktop", desktop + "/Untitled.pdf", home_path + "/Untitled.pdf"},
        {"in a folder", home.file("Untitled.pdf"), home.file("Untitled.pdf")},
        {"a bare name", "Untitled.txt", home_path + "/Untitled.txt"},
        {"a name relative to the working folder", "./data.txt", home_path + "/data.txt"},
        {"none", QString(), home_path},
    };
    for (const auto& c : saves) EXPECT_EQ(dialogs::save_start(c.suggested), c.start) << c.what;
    // Once the desktop is there, dialogs start in it, those that name no
    // folder too.
    ASSERT_TRUE(QDir().mkpath(desktop));
    EXPECT_EQ(dialogs::own_folder(), desktop);
    EXPECT_EQ(dialogs::start_folder(desktop), desktop);
    EXPECT_EQ(dialogs::start_folder(QString()), desktop);
    EXPECT_EQ(dialogs::save_start(desktop + "/Untitled.pdf"), desktop + "/Untitled.pdf");
    EXPECT_EQ(dialogs::save_start("data.txt"), desktop + "/data.txt");
    EXPECT_EQ(dialogs::save_start(QString()), desktop);
    // The scripted seam records the start as the Qt seam opens it.
    QDir(desktop).removeRecursively();
    dialogs::ScriptedDialogs d;
    dialogs::seam().open_file("Select PDF", "PDF (*.pdf)", desktop);
    dialogs::seam().open_files("Select PDF", "PDF (*.pdf)", desktop);
    dialogs::seam().select_folder("Folder Selection", desktop);
    dialogs::seam().save_file("Save", desktop + "/Untitled.pdf", "PDF (*.pdf)");
    ASSERT_EQ(d.shown().size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.shown()[i].start, home_path) << i;
    EXPECT_EQ(d.shown()[3].start, home_path + "/Untitled.pdf");
}

// The real dialogs, looked at while they are open: their folder and the text
// of their name field.
struct Opened {
    QString folder, name;
};

// Opens a dialog and reads where it opened, then closes it.
Opened shown(const std::function<void()>& open) {
    auto seen = std::make_shared<Opened>();
    QTimer::singleShot(0, [seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen->folder = dialog->directory().absolutePath();
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) seen->name = name->text();
        dialog->reject();
    });
    open();
    return *seen;
}

TEST(DialogStart, QtDialogsOpenInAFolderThatIsThere) {
    testsupport::TempHome home;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    dialogs::QtDialogs qt;
    const QString home_path = QDir(QDir::homePath()).absolutePath();
    for (const bool made : {false, true}) {
        if (made) ASSERT_TRUE(QDir().mkpath(desktop));
        const QString expected = made ? QDir(desktop).absolutePath() : home_path;
        const Opened one = shown([&] { EXPECT_TRUE(qt.open_file("Select PDF", "PDF (*.pdf)", desktop).isEmpty()); });
        EXPECT_EQ(one.folder, expected) << made;
        EXPECT_EQ(one.name, QString()) << made;
        const Opened several =
            shown([&] { EXPECT_TRUE(qt.open_files("Select PDF", "PDF (*.pdf)", desktop).isEmpty()); });
        EXPECT_EQ(several.folder, expected) << made;
        EXPECT_EQ(several.name, QString()) << made;
        const Opened save =
            shown([&] { EXPECT_TRUE(qt.save_file("Save", desktop + "/Untitled.pdf", "PDF (*.pdf)").isEmpty()); });
        EXPECT_EQ(save.folder, expected) << made;
        EXPECT_EQ(save.name, QStringLiteral("Untitled.pdf")) << made;
    }
}

// A dialog that proposes a bare name, or names no folder, opens where the
// open dialogs do, not in the program's working folder (a source checkout,
// when the program is started from one).
TEST(DialogStart, QtDialogsThatNameNoFolderOpenWhereTheOpenDialogsDo) {
    testsupport::TempHome home;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString working = home.file("checkout");
    ASSERT_TRUE(QDir().mkpath(working));
    const QString was = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working));
    dialogs::QtDialogs qt;
    const QString home_path = QDir(QDir::homePath()).absolutePath();
    for (const bool made : {false, true}) {
        if (made) ASSERT_TRUE(QDir().mkpath(desktop));
        const QString expected = made ? QDir(desktop).absolutePath() : home_path;
        const Opened save = shown([&] { EXPECT_TRUE(qt.save_file(QString(), "data.txt", "Text (*.txt)").isEmpty()); });
        EXPECT_EQ(save.folder, expected) << made;
        EXPECT_EQ(save.name, QStringLiteral("data.txt")) << made;
        const Opened open = shown([&] { EXPECT_TRUE(qt.open_file(QString(), "Text (*.txt)", QString()).isEmpty()); });
        EXPECT_EQ(open.folder, expected) << made;
        const Opened several = shown([&] { EXPECT_TRUE(qt.open_files(QString(), "Text (*.txt)", QString()).isEmpty()); });
        EXPECT_EQ(several.folder, expected) << made;
        const Opened folder = shown([&] { EXPECT_TRUE(qt.select_folder(QString(), QString()).isEmpty()); });
        EXPECT_EQ(folder.folder, expected) << made;
    }
    ASSERT_TRUE(QDir::setCurrent(was));
}

namespace {

// The characters of a laid-out line in the order in which they stand from
// the left (each at its first glyph); formatting characters, which show
// nothing, left out.
QString from_the_left(const QTextLayout& layout, const QString& line) {
    std::vector<std::pair<qreal, QChar>> at;
    for (int i = 0; i < line.size(); ++i) {
        if (line[i].category() == QChar::Other_Format) continue;
        qreal x = 1e9;
        for (const QGlyphRun& run : layout.glyphRuns(i, 1))
            for (const QPointF& p : run.positions()) x = std::min(x, p.x());
        at.emplace_back(x, line[i]);
    }
    std::stable_sort(at.begin(), at.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QString out;
    for (const auto& [x, c] : at) out.append(c);
    return out;
}

// A line laid out by Qt on its own in this direction, as from_the_left.
QString laid_out(const QString& line, Qt::LayoutDirection direction) {
    QTextLayout layout(line, QApplication::font());
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine().setLineWidth(1e6);
    layout.endLayout();
    return from_the_left(layout, line);
}

// What the real message box's label showed for the exchange that open()
// starts: its text format, its text, and each of its lines as the label
// laid it out (from_the_left); the box is closed at once.
struct BoxLabel {
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    QStringList lines;
};
BoxLabel box_label(const std::function<void()>& open) {
    auto seen = std::make_shared<BoxLabel>();
    QTimer::singleShot(0, [seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
            seen->format = label->textFormat();
            seen->text = label->text();
            // A label whose text can be selected lays it out in a document
            // of its own, a block a line; another draws it in the direction
            // of its text.
            if (auto* document = label->findChild<QTextDocument*>()) {
                document->size();
                for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
                    seen->lines << from_the_left(*b.layout(), b.text());
            } else {
                for (const QString& line : seen->text.split(u'\n'))
                    seen->lines << laid_out(line, seen->text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
            }
        }
        box->reject();
    });
    open();
    return *seen;
}

}  // namespace

// A message or question that starts like markup (a quoted data line) is
// shown as the text it is, tags and all, in the real message box.
TEST(DialogStart, QtMessageBoxesShowTheirTextAsPlainText) {
    dialogs::QtDialogs qt;
    const auto shown = [](const std::function<void()>& open) {
        const BoxLabel label = box_label(open);
        return std::pair(label.format, label.text);
    };
    const QString line = QStringLiteral("<b>Smith</b>\t<i>London</i>");
    const auto message = shown([&] { qt.message(line + "\r\rsecond line"); });
    EXPECT_EQ(message.first, Qt::PlainText);
    EXPECT_EQ(message.second, line + "\n\nsecond line");
    const auto question = shown([&] { EXPECT_FALSE(qt.yes_no(line + "\rIs this a heading ?")); });
    EXPECT_EQ(question.first, Qt::PlainText);
    EXPECT_EQ(question.second, line + "\nIs this a heading ?");
}

// A text laid out on its own, in its own direction (its first strong
// character's, isolates passed over), as from_the_left.
QString laid_out_alone(const QString& text) {
    return laid_out(text, text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
}

// A message or question naming a file or folder in Arabic, Persian or
// Hebrew, or one holding U+202E, reads in its sentence's order in the real
// box, the name in its own: each line, as the box's label lays it out, is
// the sentence's words around the name laid out alone.
TEST(DialogStart, ANameInAMessageStandsAsItsOwnTextInTheSentence) {
    dialogs::QtDialogs qt;
    const struct {
        const char* before;  // the sentence before the name, its end after it
        const char* name;
        const char* after;
    } cases[] = {
        // TAB TO LINE, on بيانات.txt and on rlo<U+202E>abc.txt.
        {"", "بيانات_line.txt", " : Created with 2 sets of data.\rMaximum lines : 5"},
        {"", "rlo\u202Eabc_line.txt", " : Created with 2 sets of data.\rMaximum lines : 5"},
        // A production run's end.
        {"", "بطاقة_variable.pdf", " created."},
        {"", "بطاقة_variable.pdf", " created with 3 errors. Check error file."},
        // A folder by its whole path, a name of two words, a name ending
        // the sentence, a sentence mark straight after the name.
        {"Unable to delete ", "/tmp/תיקייה/ישן", "\rI/O Error Code : 13"},
        {"Unable to read ", "گزارش ماه.txt", ""},
        {"Unable to read ", "گزارش.txt", "."},
        {"Unable to write ", "كتاب_Reverse.pdf", ": two of the files being imposed would write it."},
        // Formatting characters of the name's own that would reach past it:
        // a PDI that closes nothing, an isolate left open.
        {"Unable to open ", "x\u2069\u202Eevil.pdf", " for reading"},
        {"Unable to open ", "\u2067دفتر.pdf", " for reading"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name), message = QString::fromUtf8(c.before) + name + c.after;
        SCOPED_TRACE(message.toStdString());
        QString words = QString::fromUtf8(c.before) + u'\x1f' + QString::fromUtf8(c.after);
        QStringList expected = words.replace(u'\r', u'\n').split(u'\n');
        for (QString& line : expected) line.replace(u'\x1f', laid_out_alone(name));
        EXPECT_EQ(box_label([&] { qt.message(message); }).lines, expected);
        bool yes = true;
        EXPECT_EQ(box_label([&] { yes = qt.yes_no(message); }).lines, expected);
        EXPECT_FALSE(yes);
    }
    // The first two as they read.
    const auto line = [&](const char* message) { return box_label([&] { qt.message(QString::fromUtf8(message)); }).lines; };
    EXPECT_EQ(line("rlo\u202Eabc_line.txt : Created with 2 sets of data."),
              QStringList{"rlotxt.enil_cba : Created with 2 sets of data."});
    EXPECT_EQ(line("بيانات_line.txt : Created with 2 sets of data."),
              QStringList{QString::fromUtf8("line.txt_تانايب : Created with 2 sets of data.")});
}
