#pragma once

// Line fields that keep a text of any length.
//
// A QLineEdit holds at most 32,767 characters unless told otherwise: a
// longer text given to it (by setText, a paste or an item editor) is cut
// without a word, and what is read back from the field is the cut text. A
// field that can be given a text from a file or a data record (a cell of a
// list opened for typing, a setting loaded from a job or defaults file, an
// item of a replayed tool script, a description read back) is made with
// keep_whole_text, so that the text comes back whole. GUI thread only.
//
// A list's cells that can hold such a text show it through a
// ShownPartDelegate: by its start, as shown_part gives it, while the cell
// and its line editor keep the whole text.

#include <QStyledItemDelegate>

class QLineEdit;

namespace Module1 {

// Lifts the field's length limit. The field's text, cursor and undo history
// are left as they are when the limit is already lifted; call it before the
// field is given a text.
void keep_whole_text(QLineEdit* field);

// The cells of a list, each shown by its start: laying out a cell of
// megabytes (a line read from a file, a field of a data record) would hold
// up every paint. A line editor opened on a cell keeps its whole text.
class ShownPartDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

}  // namespace Module1
