#pragma once

// Reading and writing the settings text files ("defaults.txt", "spot.txt",
// the exported defaults file). Writes go to a temporary file in the same
// folder that is renamed over the old file, so a failed write leaves the old
// file whole.

#include <QString>
#include <QtGlobal>

namespace settings {

// The largest settings file read into memory.
inline constexpr qint64 max_settings_file_size = qint64(16) << 20;

// Reads a whole text file as UTF-8 (a text that is not valid UTF-8 is taken
// as Latin-1; a byte-order mark is dropped). False, with *error set, when the
// file cannot be opened or read, is no file, or is larger than
// max_settings_file_size.
bool read_text_file(const QString& path, QString* text, QString* error = nullptr);

// Writes the text as UTF-8, replacing the file whole. False, with *error
// set, when the file cannot be written; the old file is then unchanged.
bool write_text_file(const QString& path, const QString& text, QString* error = nullptr);

// The message shown when a settings file cannot be written or read: the
// file's name and the system's reason.
QString unable_to_write(const QString& path, const QString& error);
QString unable_to_read(const QString& path, const QString& error);

// The text split into lines at CR, LF and CR LF alike; a line end at the
// very end of the text gives no further empty line.
QStringList text_lines(const QString& text);

}  // namespace settings
