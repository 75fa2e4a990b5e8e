#pragma once

// The look through the field texts that comes before a run: does a text
// refer to a data field? No state: safe on any thread.

#include <QString>
#include <QStringList>

namespace vdjob {

struct DataReference {
    bool refers = false;
    // A token that takes an argument was found with no end marker after it;
    // such a text counts as referring to data.
    bool unterminated = false;
};

// The text with the built-in tokens, the constants and the argument tokens
// removed, tested for a start and an end marker that are left.
DataReference refers_to_data(const QString& text, const QString& v_start, const QString& v_end,
                             const QStringList& constant_names);

}  // namespace vdjob
