#pragma once

// Opening a file with the application that the system registers for its
// type (the tools' view option opens their outputs this way). Tests replace
// the opener so that nothing is launched.

#include <QString>
#include <functional>

namespace Module1 {

// Opens the file when it exists; a missing file, or one the system cannot
// open, is passed over without a report. GUI thread only.
void open_document(const QString& file);

// Replaces the opener for every later call (an empty function puts the
// system's back). The opener is given only files that exist.
void set_document_opener(std::function<void(const QString& file)> opener);

}  // namespace Module1
