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

class QLineEdit;

namespace Module1 {

// Lifts the field's length limit. The field's text, cursor and undo history
// are left as they are when the limit is already lifted; call it before the
// field is given a text.
void keep_whole_text(QLineEdit* field);

}  // namespace Module1
