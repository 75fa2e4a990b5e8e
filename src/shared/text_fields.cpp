#include "shared/text_fields.h"

#include <QLineEdit>
#include <limits>

namespace Module1 {

void keep_whole_text(QLineEdit* field) {
    constexpr int unlimited = std::numeric_limits<int>::max();
    // Setting the limit sets the text again (which resets the cursor and the
    // undo history), so a field that has it already is left alone.
    if (field->maxLength() != unlimited) field->setMaxLength(unlimited);
}

}  // namespace Module1
