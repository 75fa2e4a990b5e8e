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

// How remove_arguments matches an end marker and what it does with an
// opening that has none after it.
struct ArgumentRules {
    Qt::CaseSensitivity end_case = Qt::CaseSensitive;
    // Keep the removals made before that opening and cut the text where
    // it starts (else the text is left as it was given).
    bool cut_when_unclosed = false;
};

// Removes from the text, again and again, the first place that starts with
// `opening` (letter case aside) and runs to the end marker that comes next
// from there (its last character included; an empty end marker is never
// found), until no opening is left, in one pass over the text. False when
// an opening has no end marker after it: the removals stop there.
bool remove_arguments(QString& text, const QString& opening, const QString& v_end, ArgumentRules rules = {});

// The text with the built-in tokens, the constants and the argument tokens
// removed, tested for a start and an end marker that are left.
DataReference refers_to_data(const QString& text, const QString& v_start, const QString& v_end,
                             const QStringList& constant_names);

}  // namespace vdjob
