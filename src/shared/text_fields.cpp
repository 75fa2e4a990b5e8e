#include "shared/text_fields.h"

#include <QLineEdit>
#include <limits>

#include "shared/helpers.h"

namespace Module1 {

void keep_whole_text(QLineEdit* field) {
    constexpr int unlimited = std::numeric_limits<int>::max();
    // Setting the limit sets the text again (which resets the cursor and the
    // undo history), so a field that has it already is left alone.
    if (field->maxLength() != unlimited) field->setMaxLength(unlimited);
}

QString ShownPartDelegate::displayText(const QVariant& value, const QLocale& locale) const {
    return shown_part(QStyledItemDelegate::displayText(value, locale));
}

QWidget* ShownPartDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) keep_whole_text(line);
    return editor;
}

}  // namespace Module1
