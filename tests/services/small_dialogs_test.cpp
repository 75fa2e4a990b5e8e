// The small dialogs, filled and cancelled through the dialog seam.

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>

#include "services/services_fixture.h"
#include "services/small_dialogs.h"
#include "support/tab_keys.h"

namespace apptest {
namespace {

using Dialogs = ServicesTest;

// Sends only the press, not the release. sendEvent delivers it at once, so the target's handlers
// have run when this returns, and the target needs no focus. The text is passed apart from the key
// code because a key event carries both.
void press(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &down);
}

// ---- get_input ------------------------------------------------------------------

TEST_F(Dialogs, TextEditorOkStoresTheTextAndCancelLeavesIt) {
    // The check compares how many round brackets open and close, not their order. "((x)" has two
    // against one and is refused, while ") (" has one of each and passes. With the check off even
    // "(((" is stored.
    const struct {
        const char* name;
        const char* typed;
        bool check;
        bool accepted;
    } cases[] = {
        {"empty text", "", true, true},
        {"balanced", "Job (A) [filename]", true, true},
        {"closing first still counts as balanced", ") (", true, true},
        {"braces and squares are not counted", "{a [b ( c )", true, true},
        {"one opening bracket", "Job (A", true, false},
        {"two opening one closing", "((x)", true, false},
        {"check off accepts anything", "(((", false, true},
        {"line breaks kept", "line 1\nline 2\n", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the previous case left in the seam, so the messages compared at the end come
        // from this case alone.
        seam.clear();
        Module1::get_input_text = "before";
        // The answer must be queued before the dialog is opened. It runs while the dialog is up
        // and stands in for the operator, and what it returns becomes the result of the show call.
        // The captures by reference hold because that call comes in the same pass of the loop.
        seam.answer_window([&](QDialog& d) {
            auto& dlg = dynamic_cast<app::get_input&>(d);
            EXPECT_EQ(dlg.windowTitle(), "Text Input");
            EXPECT_EQ(dlg.TextArea1()->toPlainText(), "before");
            EXPECT_TRUE(dlg.brackets()->isChecked());
            dlg.TextArea1()->setPlainText(c.typed);
            dlg.brackets()->setChecked(c.check);
            dlg.PushButton1()->click();
            if (dlg.result() != QDialog::Accepted) {
                // Still open with the text; the operator gives up.
                EXPECT_EQ(dlg.TextArea1()->toPlainText(), c.typed);
                dlg.PushButton2()->click();
            }
            return dlg.result();
        });
        const int result = app::show_get_input();
        EXPECT_EQ(result == QDialog::Accepted, c.accepted);
        EXPECT_EQ(Module1::get_input_text, c.accepted ? QString(c.typed) : QString("before"));
        EXPECT_EQ(seam.messages(), c.accepted ? QStringList() : QStringList{"Brackets are not balanced."});
    }
}

// Way 0 clicks CANCEL and way 1 uses the close box. The text is changed first, since otherwise a
// dialog that stored it on closing would go unnoticed.
TEST_F(Dialogs, TextEditorCancelAndCloseBoxKeepTheOpenersText) {
    for (int way = 0; way < 2; ++way) {
        Module1::get_input_text = "[filename] (draft)";
        seam.answer_window([&](QDialog& d) {
            auto& dlg = dynamic_cast<app::get_input&>(d);
            dlg.TextArea1()->setPlainText("changed");
            if (way == 0) dlg.PushButton2()->click();
            else dlg.close();
            return dlg.result();
        });
        EXPECT_EQ(app::show_get_input(), QDialog::Rejected);
        EXPECT_EQ(Module1::get_input_text, "[filename] (draft)");
    }
}

// With "abcdefg", start 2 and length 3 select "cde", so the path lands between "ab" and "fg". A
// length of 0 selects nothing, and the path is inserted at the caret without removing any text.
TEST_F(Dialogs, TextEditorFilePathReplacesTheSelection) {
    const struct {
        const char* name;
        int start, length;
        const char* expected;
    } cases[] = {
        {"three characters in the middle", 2, 3, "ab/data/my file.pdffg"},
        {"caret at the start", 0, 0, "/data/my file.pdfabcdefg"},
        {"caret at the end", 7, 0, "abcdefg/data/my file.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seam.clear();
        Module1::get_input_text = "abcdefg";
        // The file answer waits in the seam until the button inside the text window asks for a
        // file.
        seam.answer_file("/data/my file.pdf");
        seam.answer_window([&](QDialog& d) {
            auto& dlg = dynamic_cast<app::get_input&>(d);
            QTextCursor cur = dlg.TextArea1()->textCursor();
            // The first call places both ends of the selection and the second moves only the
            // caret. textCursor() hands out a copy, so the selection takes effect only once it is
            // set back on the text area.
            cur.setPosition(c.start);
            cur.setPosition(c.start + c.length, QTextCursor::KeepAnchor);
            dlg.TextArea1()->setTextCursor(cur);
            dlg.PushButton3()->click();
            EXPECT_EQ(dlg.TextArea1()->toPlainText(), c.expected);
            dlg.PushButton1()->click();
            return dlg.result();
        });
        app::show_get_input();
        EXPECT_EQ(Module1::get_input_text, c.expected);
        // Dialogs are listed in the order they opened: the text window is entry 0 and the file
        // dialog opened from it is entry 1.
        ASSERT_EQ(seam.shown().size(), 2u);
        EXPECT_EQ(seam.shown()[1].kind, dialogs::Shown::OpenFile);
    }
}

TEST_F(Dialogs, TextEditorCancelledFilePathChangesNothing) {
    Module1::get_input_text = "abc";
    seam.answer_window([&](QDialog& d) {
        auto& dlg = dynamic_cast<app::get_input&>(d);
        // With everything selected, inserting an empty path would wipe the text, so "abc"
        // surviving shows that nothing was inserted.
        dlg.TextArea1()->selectAll();
        dlg.PushButton3()->click();  // no file queued: cancelled
        EXPECT_EQ(dlg.TextArea1()->toPlainText(), "abc");
        // Switched off here so that the new dialog at the end of the test can show that the
        // setting is not carried over.
        dlg.brackets()->setChecked(false);
        dlg.PushButton1()->click();
        return dlg.result();
    });
    app::show_get_input();
    EXPECT_EQ(Module1::get_input_text, "abc");
    EXPECT_TRUE(seam.messages().isEmpty());
    // A fresh opening has the check on again.
    app::get_input again;
    EXPECT_TRUE(again.brackets()->isChecked());
    EXPECT_EQ(again.size(), QSize(490, 226));
    EXPECT_FALSE(again.PushButton1()->isDefault());
    EXPECT_FALSE(again.PushButton2()->isDefault());
}

// ---- get_user_input ----------------------------------------------------------------

TEST_F(Dialogs, UserInputOkStoresAndCancelLeaves) {
    // A null text leaves the field as it opened, while "" empties it. The two must stay apart: the
    // first stores the opening text again and the second stores an empty one.
    const struct {
        const char* name;
        const char* typed;
        bool ok;
        const char* after;
    } cases[] = {
        {"ok without edit", nullptr, true, "If [Qty] > 10"},
        {"ok after emptying", "", true, ""},
        {"ok with line breaks", "a\nb\n\nc", true, "a\nb\n\nc"},
        {"cancel after edits", "something else", false, "If [Qty] > 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Module1::user_input = "If [Qty] > 10";
        seam.answer_window([&](QDialog& d) {
            auto& dlg = dynamic_cast<app::get_user_input&>(d);
            EXPECT_EQ(dlg.windowTitle(), "User Text");
            EXPECT_EQ(dlg.input_string()->toPlainText(), "If [Qty] > 10");
            if (c.typed) dlg.input_string()->setPlainText(c.typed);
            (c.ok ? dlg.PushButton1() : dlg.PushButton2())->click();
            return dlg.result();
        });
        EXPECT_EQ(app::show_get_user_input(), c.ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(Module1::user_input, c.after);
    }
}

TEST_F(Dialogs, UserInputHasNoCloseBoxAndEscapeDoesNothing) {
    Module1::user_input = "x";
    app::get_user_input dlg;
    EXPECT_EQ(dlg.size(), QSize(394, 164));
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    // Here OK is the default button, while in the text editor above neither button is.
    EXPECT_TRUE(dlg.PushButton1()->isDefault());
    EXPECT_EQ(dlg.PushButton1()->text(), "OK");
    EXPECT_EQ(dlg.PushButton2()->text(), "CANCEL");
    bool rejected = false;
    // QDialog normally turns Escape into a reject. Listening for the signal as well as checking
    // visibility catches a reject that would leave the window on screen.
    QObject::connect(&dlg, &QDialog::rejected, [&] { rejected = true; });
    dlg.show();
    press(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(rejected);
    EXPECT_TRUE(dlg.isVisible());
    // A long text with no scroll bars is stored whole.
    const QString long_text(5000, 'w');
    dlg.input_string()->setPlainText(long_text);
    dlg.PushButton1()->click();
    EXPECT_EQ(Module1::user_input, long_text);
}

// ---- message: the name prompt --------------------------------------------------------

TEST_F(Dialogs, NamePromptStoresItsTextHoweverItCloses) {
    // The close box stores the text as Return does, so this prompt has no way to cancel, and
    // closing it with an empty field replaces the earlier name with an empty one. The line feed
    // goes straight to the key handler rather than through a key event.
    const struct {
        const char* name;
        const char* typed;
        int way;  // 0 Return, 1 line feed, 2 close box
    } cases[] = {
        {"Return", "photos index", 0},
        {"line feed", "list.txt", 1},
        {"close box", "by the box", 2},
        {"empty field", "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Module1::index_name = "earlier name";
        bool closed_by_key = false;
        seam.answer_window([&](QDialog& d) {
            auto& dlg = dynamic_cast<app::message&>(d);
            EXPECT_EQ(dlg.windowTitle(), "Index Name");
            // The field starts empty, whatever was stored before.
            EXPECT_TRUE(dlg.TextField1()->text().isEmpty());
            // Shown explicitly because closing is judged by isVisible(), which would be false for
            // a window that was never shown.
            dlg.show();
            dlg.TextField1()->setText(c.typed);
            if (c.way == 0) press(dlg.TextField1(), Qt::Key_Return, "\r");
            else if (c.way == 1) EXPECT_FALSE(dlg.TextField1_KeyDown("\n"));
            else dlg.close();
            // Read inside the answer, before the show call can end the dialog itself. Despite its
            // name it is set for the close box too.
            closed_by_key = !dlg.isVisible();
            return dlg.result();
        });
        app::show_message();
        EXPECT_TRUE(closed_by_key);
        EXPECT_EQ(Module1::index_name, c.typed);
    }
}

TEST_F(Dialogs, NamePromptOtherKeysDoNotCloseIt) {
    app::message dlg;
    dlg.show();
    dlg.TextField1()->setFocus();
    // Each key goes to the field and then to the dialog itself, so neither one's own handling,
    // such as QDialog's for Escape, may close the prompt.
    for (int key : {int(Qt::Key_Tab), int(Qt::Key_Escape), int(Qt::Key_Left), int(Qt::Key_A)}) {
        press(dlg.TextField1(), key, key == Qt::Key_A ? "a" : "");
        press(&dlg, key, key == Qt::Key_A ? "a" : "");
        EXPECT_TRUE(dlg.isVisible()) << key;
    }
    EXPECT_FALSE(dlg.TextField1_KeyDown("a"));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.TextField1()->geometry(), QRect(37, 33, 368, 22));
}

// ---- get_variables -------------------------------------------------------------------

struct FillCase {
    const char* name;
    const char* templ;
    // Keys and values are paired by position, so both lists need the same length.
    QStringList keys;    // the rows, in order
    QStringList values;  // typed per row
    const char* filled;  // var_text_template after OK
};

TEST_F(Dialogs, TemplateVariablesListEachNameOnceAndFillEveryPlaceholder) {
    // A name runs from an opening brace to the next closing one. "{a{b}c}" therefore has the
    // single name "a{b", and with the value V the rest "c}" stays as text, giving "Vc}". Names
    // that differ only in case share one row under the first spelling, but blanks inside the
    // braces make a different name.
    const FillCase cases[] = {
        {"repeated name", "{a}-{b}-{a} [filename]", {"a", "b"}, {"1", "2"}, "1-2-1 [filename]"},
        {"names differ only in case", "{Name} and {NAME}", {"Name"}, {"Bo"}, "Bo and Bo"},
        {"empty braces", "x{}y", {""}, {"-"}, "x-y"},
        {"brace inside a name", "{a{b}c}", {"a{b"}, {"V"}, "Vc}"},
        {"empty value removes the placeholder", "A{gone}B", {"gone"}, {""}, "AB"},
        {"value is not scanned again", "{x}", {"x"}, {"{y} [date]"}, "{y} [date]"},
        {"blanks belong to the name", "{ a }{a}", {" a ", "a"}, {"1", "2"}, "12"},
        {"a lone closing brace is text", "a}b{c}", {"c"}, {"C"}, "a}bC"},
        {"an unclosed brace is text", "{a} {b", {"a"}, {"A"}, "A {b"},
        {"no placeholder at all", "plain text", {}, {}, "plain text"},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        Module1::var_text_title = "Data for Job Description";
        Module1::var_text_template = c.templ;
        seam.answer_window([&](QDialog& d) {
            auto& dlg = dynamic_cast<app::get_variables&>(d);
            EXPECT_EQ(dlg.windowTitle(), "Data for Job Description");
            EXPECT_EQ(dlg.TextArea1()->toPlainText(), c.templ);
            EXPECT_TRUE(dlg.TextArea1()->isReadOnly());
            EXPECT_EQ(dlg.v, c.keys);
            EXPECT_EQ(dlg.var_list()->rowCount(), c.keys.size());
            for (int row = 0; row < dlg.var_list()->rowCount(); ++row) {
                EXPECT_EQ(dlg.var_list()->item(row, 0)->text(), c.keys[row]);
                EXPECT_TRUE(dlg.var_list()->item(row, 1)->text().isEmpty());
                // Column 0 holds the name and column 1 the value, which opens empty. A value left
                // empty removes its placeholder instead of keeping it.
                dlg.var_list()->item(row, 1)->setText(c.values[row]);
            }
            dlg.PushButton1()->click();
            return dlg.result();
        });
        EXPECT_EQ(app::show_get_variables(), QDialog::Accepted);
        EXPECT_EQ(Module1::var_text_template, c.filled);
    }
}

// The Tab key moves the focus from the list of placeholders, with its
// rows, to the template, OK and Cancel, and round; Shift+Tab back.
TEST_F(Dialogs, TemplateVariablesTabMovesFromTheListToTheButtons) {
    Module1::var_text_template = "Job {client} {date} {place}";
    seam.answer_window([&](QDialog& d) {
        auto& dlg = dynamic_cast<app::get_variables&>(d);
        EXPECT_EQ(dlg.var_list()->rowCount(), 3);
        dlg.show();
        // The round starts on the list and must come back to it after one stop on each other
        // widget. A list that kept Tab for moving between its own cells would fail here.
        EXPECT_EQ(testsupport::widget_names(testsupport::expect_tab_rounds(dlg.var_list(), {dlg.var_list()})),
                  testsupport::widget_names({dlg.TextArea1(), dlg.PushButton1(), dlg.PushButton2(), dlg.var_list()}));
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(app::show_get_variables(), QDialog::Rejected);
}

TEST_F(Dialogs, TemplateVariablesCancelKeepsThePlaceholders) {
    for (int way = 0; way < 2; ++way) {
        Module1::var_text_template = "Job {client} {date}";
        seam.answer_window([&](QDialog& d) {
            auto& dlg = dynamic_cast<app::get_variables&>(d);
            // Fills one of the two values, so a cancel that still replaced placeholders would
            // change the stored template.
            dlg.var_list()->item(0, 1)->setText("ACME");
            if (way == 0) dlg.PushButton2()->click();
            else dlg.close();
            return dlg.result();
        });
        EXPECT_EQ(app::show_get_variables(), QDialog::Rejected);
        EXPECT_EQ(Module1::var_text_template, "Job {client} {date}");
    }
}

// A click in column 0 opens the text editor on that row's value, so one scripted answer runs
// inside another. Each inner answer is queued just before the click that uses it.
TEST_F(Dialogs, TemplateVariablesKeyCellEditsTheValueInTheTextEditor) {
    Module1::var_text_template = "{a}|{b}";
    seam.answer_window([&](QDialog& d) {
        auto& dlg = dynamic_cast<app::get_variables&>(d);
        dlg.var_list()->item(0, 1)->setText("old");
        dlg.var_list()->item(1, 1)->setText("keep");
        // Row 0: the editor gets the value and OK brings the edit back.
        seam.answer_window([&](QDialog& e) {
            auto& editor = dynamic_cast<app::get_input&>(e);
            EXPECT_EQ(editor.TextArea1()->toPlainText(), "old");
            // The brackets are balanced because the editor opens with its check on and would
            // refuse this text otherwise.
            editor.TextArea1()->setPlainText("new (1)");
            editor.PushButton1()->click();
            return editor.result();
        });
        EXPECT_FALSE(dlg.var_list_CellClick(0, 0, 3, 3));
        // Row 1: CANCEL there keeps the value.
        seam.answer_window([&](QDialog& e) {
            auto& editor = dynamic_cast<app::get_input&>(e);
            editor.TextArea1()->setPlainText("discarded");
            editor.PushButton2()->click();
            return editor.result();
        });
        EXPECT_FALSE(dlg.var_list_CellClick(1, 0, 3, 3));
        EXPECT_EQ(dlg.var_list()->item(0, 1)->text(), "new (1)");
        EXPECT_EQ(dlg.var_list()->item(1, 1)->text(), "keep");
        dlg.PushButton1()->click();
        return dlg.result();
    });
    app::show_get_variables();
    EXPECT_EQ(Module1::var_text_template, "new (1)|keep");
    // Zero means that both queued editor answers were used, so each of the two clicks really
    // opened the editor.
    EXPECT_EQ(seam.unanswered(), 0);
}

TEST_F(Dialogs, TemplateVariablesValueCellIsTypedInPlace) {
    Module1::var_text_template = "Dear {name}";
    seam.answer_window([&](QDialog& d) {
        auto& dlg = dynamic_cast<app::get_variables&>(d);
        dlg.show();
        // focusWidget() finds the cell's editor only when the application has an active window,
        // which showing the dialog alone does not ensure.
        QApplication::setActiveWindow(&dlg);
        EXPECT_FALSE(dlg.var_list_CellClick(0, 1, 0, 0));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // An ASSERT cannot be used here, since it returns without a value and this lambda returns
        // the result. The null check on the next line does its work.
        EXPECT_NE(editor, nullptr);
        if (editor) editor->setText("Ann");
        // OK while still typing takes the typed text.
        dlg.PushButton1()->click();
        return dlg.result();
    });
    app::show_get_variables();
    EXPECT_EQ(Module1::var_text_template, "Dear Ann");
}

// The scan that makes the rows and the fill that uses them must find the same placeholders,
// because values are matched by position. In "{a}{b" both see only "a", so "{b" stays as text.
// These functions take all they need as arguments, hence no fixture.
TEST(Placeholders, ScanAndFillAgreeOnUnclosedBraces) {
    EXPECT_EQ(app::placeholder_names("{a}{b"), QStringList{"a"});
    EXPECT_EQ(app::fill_placeholders("{a}{b", {"a"}, {"1"}), "1{b");
    EXPECT_EQ(app::placeholder_names("{"), QStringList());
    EXPECT_EQ(app::fill_placeholders("}{", {}, {}), "}{");
}

}  // namespace
}  // namespace apptest
