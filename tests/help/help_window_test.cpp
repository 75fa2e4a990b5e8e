/*
 * Checks the help windows through Google Test: their shared look, their one-at-a-time lifetime,
 * how tool windows open and close them, and the layout of their texts. Most tests loop over one
 * table of window classes whose entries reach the different types through the common base
 * help_window. Since an open window is state shared across the process, the fixture closes
 * whatever a test left open before the next one starts. The later tests need no window: they take
 * the stored text, split it at carriage returns and compare headings, numbering and indents with
 * expected values.
 */
#include "help/help_windows.h"

#include "services/app_object.h"
#include "shared/dialogs.h"
#include "support/qstring_print.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <functional>

namespace {

// One table row, hiding the concrete window class behind two callables. instance hands out a
// window, making one if needed; open only reports the current one and gives null when there is
// none.
struct HelpClass {
    const char* name;
    const char* title;
    const char* tool;  // a tool window that shows it
    // With a height of 366, a top of 14 ends the text area at 380, just where the label begins; a
    // top of 20 ends it at 386, six pixels into the label.
    int text_top;
    std::function<help_window&()> instance;
    std::function<help_window*()> open;
};

template <class H>
HelpClass help_class(const char* name, const char* title, const char* tool, int top = 14)
{
    // A plain return from the lambda would deduce a help_window by value. std::ref keeps it a
    // reference, and the wrapper converts to the help_window& that the std::function promises.
    return {name, title, tool, top, [] { return std::ref<help_window>(H::instance()); },
            [] { return static_cast<help_window*>(H::open_instance()); }};
}

const std::vector<HelpClass>& classes()
{
    static const std::vector<HelpClass> all = {
        help_class<help_ups>("help_ups", "MULTIPLE COPIES - Help", "ups", 20),
        help_class<help_single>("help_single", "SINGLE COPY - Help", "single_copy"),
        help_class<help_page>("help_page", "PAGES - Help", "page"),
        help_class<help_combine>("help_combine", "COMBINE - Help", "combine"),
        help_class<help_blank>("help_blank", "BLANK PAGE - Help", "blank_page"),
        help_class<help_blank_pdf>("help_blank_pdf", "BLANK PDF - Help", "blank_pdf"),
        help_class<help_pdf_info>("help_pdf_info", "HELP PDF INFO - Help", "pdf_info"),
        help_class<help_data_generator>("help_data_generator", "DATA GENERATOR - Help", "data_generator"),
        help_class<help_variable_data>("help_variable_data", "VARIABLE DATA - Help", "variable_data"),
        help_class<help_defaults>("help_defaults", "DEFAULTS - Help", "defaults"),
    };
    return all;
}

// Asks open() and not instance(), which would create the very windows to be closed. Deferred
// deletes are then delivered by hand, because no event loop is running here to do it.
void close_all()
{
    for (const HelpClass& c : classes())
        if (help_window* h = c.open())
            h->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class HelpWindows : public ::testing::Test {
protected:
    // Google Test calls this even after a failed ASSERT. The dialogs member is still alive at this
    // point, so the windows close while the scripted dialogs are in place.
    void TearDown() override { close_all(); }
    dialogs::ScriptedDialogs dialogs;
};

TEST_F(HelpWindows, OneShapeForEveryClass)
{
    for (const HelpClass& c : classes()) {
        SCOPED_TRACE(c.name);
        help_window& h = c.instance();
        EXPECT_EQ(h.windowTitle(), c.title);
        EXPECT_EQ(h.size(), QSize(600, 400));
        // Equal minimum and maximum sizes keep the user from resizing the window.
        EXPECT_EQ(h.minimumSize(), QSize(600, 400));
        EXPECT_EQ(h.maximumSize(), QSize(600, 400));
        const Qt::WindowFlags flags = h.windowFlags();
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowFullscreenButtonHint);

        QPlainTextEdit* text = h.TextArea1();
        EXPECT_EQ(text->geometry(), QRect(20, c.text_top, 560, 366));
        EXPECT_TRUE(text->isReadOnly());
        EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        EXPECT_TRUE(text->tabChangesFocus());
        EXPECT_EQ(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        const QString stored = help_window::help_text(QString::fromLatin1(c.name));
        ASSERT_FALSE(stored.isEmpty());
        // Stored texts separate lines with carriage returns, while toPlainText gives a newline
        // between blocks. The replacement works on a copy, as the next check counts the carriage
        // returns in stored.
        EXPECT_EQ(text->toPlainText(), QString(stored).replace(u'\r', u'\n'));
        // Separators number one fewer than lines: a text with two carriage returns makes three
        // blocks, blank lines included.
        EXPECT_EQ(text->document()->blockCount(), stored.count(u'\r') + 1);

        QLabel* label = h.copyright_label();
        // The right edge, 439 + 141 = 580, matches that of the text area, 20 + 560.
        EXPECT_EQ(label->geometry(), QRect(439, 380, 141, 20));
        EXPECT_EQ(label->text(), app::copyright_notice());
        EXPECT_TRUE(label->alignment() & Qt::AlignRight);
        EXPECT_EQ(label->textInteractionFlags(), Qt::NoTextInteraction);
        // In help_ups the label stands in front of the text area's foot.
        EXPECT_GT(h.children().indexOf(label), h.children().indexOf(text));
    }
}

TEST_F(HelpWindows, TypingChangesNothing)
{
    help_window& h = help_defaults::instance();
    h.show();
    QApplication::setActiveWindow(&h);
    // The widget gets the focus as it would in use, so a read-only text area is tested and not
    // merely an unfocused one.
    h.TextArea1()->setFocus();
    const QString before = h.TextArea1()->toPlainText();
    for (int key : {int(Qt::Key_X), int(Qt::Key_Backspace), int(Qt::Key_Delete), int(Qt::Key_Return)}) {
        // Only the X key carries text; the others act through their key code. sendEvent delivers
        // at once, so the text can be compared right after the loop.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_X ? "x" : "");
        QApplication::sendEvent(h.TextArea1(), &press);
    }
    EXPECT_EQ(h.TextArea1()->toPlainText(), before);
    h.TextArea1()->selectAll();
    // selectedText marks paragraph breaks with one U+2029 character where toPlainText has one
    // newline, so the lengths agree though the strings differ.
    EXPECT_EQ(h.TextArea1()->textCursor().selectedText().size(), before.size());
}

TEST_F(HelpWindows, OneInstanceAtATime)
{
    help_ups& a = help_ups::instance();
    EXPECT_EQ(&help_ups::instance(), &a);
    EXPECT_EQ(help_ups::open_instance(), &a);
    // Asking for another class's open window must not create it.
    EXPECT_EQ(help_single::open_instance(), nullptr);
    // Scrolls to the end first, so that the zero expected of the second window shows a fresh start
    // and not a kept position.
    a.TextArea1()->verticalScrollBar()->setValue(a.TextArea1()->verticalScrollBar()->maximum());
    a.Close();
    EXPECT_EQ(help_ups::open_instance(), nullptr);
    help_ups& b = help_ups::instance();
    EXPECT_NE(&b, &a);
    EXPECT_EQ(b.TextArea1()->verticalScrollBar()->value(), 0);
}

TEST_F(HelpWindows, HelpShowsModallyThroughTheSeamAndEnds)
{
    for (const HelpClass& c : classes()) {
        SCOPED_TRACE(c.name);
        // The record of shown dialogs spans the whole loop; without clearing it the count of one
        // would fail on the second class.
        dialogs.clear();
        help_window* seen = nullptr;
        // Stands in for the user: it receives the dialog and answers Rejected. The cast gives null
        // for a dialog that is not a help_window, which the check on seen would catch.
        dialogs.answer_window([&](QDialog& d) {
            seen = qobject_cast<help_window*>(&d);
            return int(QDialog::Rejected);
        });
        help::show_help(QString::fromLatin1(c.tool));
        // Must be an ASSERT, since the next lines index the first entry.
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].kind, dialogs::Shown::Window);
        EXPECT_EQ(dialogs.shown()[0].text, c.title);
        EXPECT_NE(seen, nullptr);
        // Closed by the operator: the instance has ended.
        EXPECT_EQ(c.open(), nullptr);
    }
    // The PDF viewer shows the variable-data help window.
    dialogs.clear();
    // Upper case here and lower case below: the tool name is matched in either form.
    help::show_help("PDF_VIEW");
    EXPECT_EQ(dialogs.shown().at(0).text, "VARIABLE DATA - Help");
    EXPECT_EQ(help::help_title("pdf_view"), "VARIABLE DATA - Help");
    // A window without a HELP button shows none.
    dialogs.clear();
    help::show_help("converter");
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(HelpWindows, ClosingAToolWindowClosesItsHelpExceptInBlankPdf)
{
    for (const HelpClass& c : classes()) {
        SCOPED_TRACE(c.name);
        c.instance();
        help::close_help(QString::fromLatin1(c.tool));
        // The blank_pdf help outlives its tool window, so it is still open after this loop turn
        // and is left for TearDown to close.
        if (QLatin1String(c.tool) == QLatin1String("blank_pdf"))
            EXPECT_NE(c.open(), nullptr);
        else
            EXPECT_EQ(c.open(), nullptr);
    }
    // Closing opens none.
    help::close_help("ups");
    EXPECT_EQ(help_ups::open_instance(), nullptr);
    // Both tool windows of the variable-data help close it.
    help_variable_data::instance();
    help::close_help("pdf_view");
    EXPECT_EQ(help::open_help("variable_data"), nullptr);
    // A window without a HELP button closes none.
    help_defaults& d = help_defaults::instance();
    help::close_help("converter");
    EXPECT_EQ(help::open_help("defaults"), &d);
}

// ---------------------------------------------------------------------------
// The texts

struct Item {
    QString prefix;  // the text before the number
    int number;
    QString after;   // the blanks after the full stop
};

struct Section {
    QList<Item> items;
    QStringList letters;        // lettered sub-items, in order
    QStringList letter_indents; // the blanks before each
};

struct Parsed {
    QStringList lines;
    Section uses, how_to;
    // Stays -1 when the heading is missing, which the test's lower bound on it turns into a
    // failure before it is used as an index.
    int how_to_line = -1;
};

// Walks the lines once, with section pointing at the list being filled. A heading switches it,
// lines before the first heading are skipped, and lines that are neither item nor sub-item are
// passed over.
Parsed parse(const QString& text)
{
    Parsed p;
    p.lines = text.split(u'\r');
    // For " 1. Tick" this captures one blank, "1" and one blank. The stop must be followed by a
    // blank and then text, so "2.5 mm" is not taken for an item.
    static const QRegularExpression item(QStringLiteral("^( {0,2})(\\d+)\\.( +)\\S"));
    static const QRegularExpression letter(QStringLiteral("^( +)([a-z])\\) .*"));
    Section* section = nullptr;
    for (int i = 0; i < p.lines.size(); ++i) {
        const QString& line = p.lines[i];
        if (line == u"USES :") {
            section = &p.uses;
            continue;
        }
        if (line == u"HOW TO") {
            section = &p.how_to;
            p.how_to_line = i;
            continue;
        }
        if (!section)
            continue;
        if (const auto m = item.match(line); m.hasMatch())
            section->items.append({m.captured(1), m.captured(2).toInt(), m.captured(3)});
        else if (const auto l = letter.match(line); l.hasMatch()) {
            section->letters << l.captured(2);
            section->letter_indents << l.captured(1);
        }
    }
    return p;
}

TEST_F(HelpWindows, TextsHaveTheirHeadingsItemsAndLines)
{
    const struct {
        const char* name;
        int uses;
        int how_to;
        const char* uses_indent;    // before a single-digit number
        const char* how_to_indent;
        const char* after;          // after a single-digit number's full stop
        const char* letters;        // the lettered sub-items of the steps
        const char* letter_indent;
    } cases[] = {
        {"help_ups", 2, 15, " ", " ", " ", "", ""},
        {"help_single", 2, 12, " ", " ", " ", "", ""},
        {"help_page", 4, 3, " ", " ", " ", "abcdefgh", "    "},
        {"help_combine", 5, 7, " ", " ", " ", "", ""},
        {"help_blank", 1, 3, " ", " ", " ", "", ""},
        {"help_blank_pdf", 1, 4, " ", " ", " ", "", ""},
        {"help_pdf_info", 1, 2, " ", " ", " ", "abc", "     "},
        {"help_data_generator", 3, 12, " ", "  ", " ", "", ""},
        {"help_variable_data", 2, 11, " ", "  ", " ", "", ""},
        {"help_defaults", 1, 11, " ", " ", "  ", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = help_window::help_text(QString::fromLatin1(c.name));
        EXPECT_FALSE(text.contains(u'\n'));
        // A closing carriage return would add an empty last line to the split.
        EXPECT_FALSE(text.endsWith(u'\r'));
        const Parsed p = parse(text);
        ASSERT_GE(p.lines.size(), 3);
        EXPECT_EQ(p.lines[0], "USES :");
        EXPECT_EQ(p.lines[1], "");
        ASSERT_GT(p.how_to_line, 2);
        EXPECT_EQ(p.lines[p.how_to_line - 1], "");
        EXPECT_EQ(p.lines[p.how_to_line + 1], "");
        for (const QString& line : p.lines) {
            EXPECT_LE(line.size(), 87) << line.toStdString();
            // Stripping blanks from the end must change nothing, so no line has trailing blanks.
            EXPECT_EQ(line, QString(line).remove(QRegularExpression(QStringLiteral("\\s+$"))));
        }

        ASSERT_EQ(p.uses.items.size(), c.uses);
        ASSERT_EQ(p.how_to.items.size(), c.how_to);
        for (const auto& [section, indent] : {std::pair{&p.uses, c.uses_indent}, std::pair{&p.how_to, c.how_to_indent}})
            for (int i = 0; i < section->items.size(); ++i) {
                const Item& it = section->items[i];
                EXPECT_EQ(it.number, i + 1);
                // Numbers from 10 up start at the margin. In help_data_generator step 9 begins
                // with two blanks and step 10 with none.
                EXPECT_EQ(it.prefix, it.number < 10 ? QString::fromLatin1(indent) : QString());
                EXPECT_EQ(it.after, it.number < 10 ? QString::fromLatin1(c.after) : QStringLiteral(" "));
            }
        EXPECT_TRUE(p.uses.letters.isEmpty());
        // Joining checks count and order together: sub-items a, b and c give "abc", and a text
        // without any gives an empty string.
        EXPECT_EQ(p.how_to.letters.join(QString()), c.letters);
        for (const QString& indent : p.how_to.letter_indents)
            EXPECT_EQ(indent, c.letter_indent);
        // Items are kept apart by a blank line.
        for (int i = 1; i < p.lines.size(); ++i)
            if (QRegularExpression(QStringLiteral("^ {0,2}\\d+\\. ")).match(p.lines[i]).hasMatch())
                EXPECT_EQ(p.lines[i - 1], QString()) << p.lines[i].toStdString();
    }
}

TEST_F(HelpWindows, PageAndPdfInfoSubItems)
{
    // The page tool: a blank line between sub-items, the first straight under
    // its item; the PDF information: one sub-item a line.
    const QStringList page = help_window::help_text("help_page").split(u'\r');
    // indexOf with an expression wants the whole line to match, hence the closing ".*".
    const qsizetype a = page.indexOf(QRegularExpression(QStringLiteral("^    a\\) .*")));
    // Excludes both -1, for not found, and 0, which would leave no line before it to look at.
    ASSERT_GT(a, 0);
    EXPECT_TRUE(page[a - 1].startsWith(" 1. "));
    for (const char* l : {"b", "c", "d", "e", "f", "g", "h"}) {
        const qsizetype at = page.indexOf(QRegularExpression(QStringLiteral("^    %1\\) .*").arg(l)));
        ASSERT_GT(at, 0) << l;
        EXPECT_EQ(page[at - 1], QString()) << l;
    }
    const QStringList info = help_window::help_text("help_pdf_info").split(u'\r');
    const qsizetype ia = info.indexOf(QRegularExpression(QStringLiteral("^     a\\) .*")));
    ASSERT_GT(ia, 0);
    EXPECT_TRUE(info[ia + 1].startsWith("     b) "));
    EXPECT_TRUE(info[ia + 2].startsWith("     c) "));
}

TEST_F(HelpWindows, CombineNamesItsOneInterleaveOptionTwice)
{
    const QStringList lines = help_window::help_text("help_combine").split(u'\r');
    // Unlike indexOf, filter accepts a partial match, so the start of the line is enough. Steps 4
    // and 5 must each occur once with the same option name.
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^ 4\\. Tick \"Interleave Files\""))).size() == 1);
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^ 5\\. Tick \"Interleave Files\""))).size() == 1);
}

}  // namespace
