#include "shared/text_fields.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <gtest/gtest.h>

#include "shared/helpers.h"

namespace {

// Longer than the 32,767 characters a line field holds unless told
// otherwise, with a character of two UTF-16 units across that bound.
QString long_text() {
    QString text(32766, QLatin1Char('a'));
    text += QString::fromUcs4(U"\U0001F600") + QString(40000, QLatin1Char('b'));
    return text;
}

TEST(TextFields, AFieldKeptWholeTakesALongTextByEveryWayIn) {
    const QString text = long_text();
    QLineEdit plain;
    plain.setText(text);
    EXPECT_LT(plain.text().size(), text.size());  // what the helper is for

    QLineEdit field;
    Module1::keep_whole_text(&field);
    field.setText(text);
    EXPECT_EQ(field.text().size(), text.size());
    EXPECT_TRUE(field.text() == text);
    // Typed or pasted at the end of what it holds.
    field.end(false);
    field.insert(QStringLiteral("cd"));
    EXPECT_TRUE(field.text() == text + "cd");
    QApplication::clipboard()->setText(text);
    field.clear();
    field.paste();
    EXPECT_TRUE(field.text() == text);
}

TEST(TextFields, KeepingAFieldWholeAgainLeavesItsTextCursorAndUndo) {
    QLineEdit field;
    Module1::keep_whole_text(&field);
    field.setText(QStringLiteral("abc"));
    field.insert(QStringLiteral("d"));
    field.setCursorPosition(1);
    int changes = 0;
    QObject::connect(&field, &QLineEdit::textChanged, [&] { ++changes; });
    Module1::keep_whole_text(&field);
    EXPECT_EQ(field.text(), QStringLiteral("abcd"));
    EXPECT_EQ(field.cursorPosition(), 1);
    EXPECT_TRUE(field.isUndoAvailable());
    EXPECT_EQ(changes, 0);
}

// A list's cell of a long text is shown by its start; the cell keeps the
// whole text, and a line editor opened on it gives it back whole.
TEST(TextFields, ACellIsShownByItsStartAndEditedWhole) {
    const QString text = long_text();
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), text);
    QWidget parent;
    Module1::ShownPartDelegate delegate;
    EXPECT_EQ(delegate.displayText(text, QLocale()), Module1::shown_part(text));
    EXPECT_EQ(delegate.displayText(QStringLiteral("Name"), QLocale()), QStringLiteral("Name"));
    QWidget* editor = delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0));
    auto* line = qobject_cast<QLineEdit*>(editor);
    ASSERT_NE(line, nullptr);
    delegate.setEditorData(editor, model.index(0, 0));
    EXPECT_EQ(line->text().size(), text.size());
    line->end(false);
    line->insert(QStringLiteral("cd"));
    delegate.setModelData(editor, &model, model.index(0, 0));
    EXPECT_TRUE(model.data(model.index(0, 0)).toString() == text + "cd");
}

}  // namespace
