#pragma once

// The variable-data window with its field editor: reading the field table
// and its headings, clicking cells and typing into the in-place editor as
// the operator does.

#include "window_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>

#include "services/small_dialogs.h"

class FieldTest : public WindowTest {
protected:
    QStringList headings(variable_data& w) {
        QStringList h;
        for (int c = 0; c < w.variable_box()->columnCount(); ++c) {
            const QTableWidgetItem* item = w.variable_box()->horizontalHeaderItem(c);
            h << (item ? item->text() : QString());
        }
        return h;
    }

    QStringList row_cells(variable_data& w, int row) {
        QStringList cells;
        for (int c = 0; c < 12; ++c) cells << w.cell(row, c);
        return cells;
    }

    // A click on a cell: the list makes the cell current (which closes an
    // editor open elsewhere), then raises the click.
    void click(variable_data& w, int row, int column) {
        w.variable_box()->setCurrentCell(row, column);
        emit w.variable_box()->cellClicked(row, column);
    }

    // The in-place editor open on the field table, or nullptr.
    QLineEdit* open_editor(variable_data& w) {
        for (QLineEdit* e : w.variable_box()->viewport()->findChildren<QLineEdit*>())
            if (!e->isHidden()) return e;
        return nullptr;
    }
    // The cell the open editor works on: {row, column}, or {-1, -1}.
    std::pair<int, int> editing(variable_data& w) {
        if (!open_editor(w)) return {-1, -1};
        const QModelIndex i = w.variable_box()->currentIndex();
        return {i.row(), i.column()};
    }

    // Keystrokes into the open editor ('\b' is Backspace).
    void type(QLineEdit* editor, const QString& keys) {
        for (const QChar ch : keys) {
            const bool back = ch == QLatin1Char('\b');
            QKeyEvent press(QEvent::KeyPress, back ? Qt::Key_Backspace : Qt::Key_unknown, Qt::NoModifier,
                            back ? QString() : QString(ch));
            QApplication::sendEvent(editor, &press);
        }
    }
    // Ends typing with Return: the editor commits and closes.
    void commit(QLineEdit* editor) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &press);
        QApplication::processEvents();  // the list commits and closes in a queued call
    }

    // Clicks a cell, types into its editor and commits.
    void type_cell(variable_data& w, int row, int column, const QString& text) {
        click(w, row, column);
        QLineEdit* e = open_editor(w);
        ASSERT_NE(e, nullptr);
        e->selectAll();
        type(e, text.isEmpty() ? QStringLiteral("\b") : text);
        commit(e);
    }

    // Makes variable_type offer the given type and chooses it.
    void choose_type(variable_data& w, const QString& type) {
        QComboBox* p = w.variable_type();
        int i = p->findText(type);
        if (i < 0) {
            p->addItem(type);
            i = p->count() - 1;
        }
        p->setCurrentIndex(i);
    }

    // The next "User Text" dialog gets this text and OK.
    void answer_user_text(const QString& text) {
        dialogs->answer_window([text](QDialog& d) {
            auto& u = dynamic_cast<app::get_user_input&>(d);
            u.input_string()->setPlainText(text);
            u.PushButton1()->click();
            return u.result();
        });
    }

    void add(variable_data& w, const QString& type, bool header = false) {
        choose_type(w, type);
        w.variable_header()->setCurrentIndex(header ? 1 : 0);
        w.PushButton1()->click();
    }
};
