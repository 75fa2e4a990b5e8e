#pragma once

// Helpers shared by the test suites: a private application-data folder,
// and PDF checks that read the output back for real (qpdf, Poppler).

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace testsupport {

// A fresh temporary folder; HOME and XDG_DATA_HOME/XDG_CONFIG_HOME point
// into it for the lifetime of the object and are put back afterwards.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString path() const { return dir_.path(); }
    // The application-data folder Kelvory uses under this home.
    QString app_data() const;
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QByteArray old_home_, old_data_, old_config_;
};

// A folder on a small file system that is full. Where the process may
// mount one (root with the right to mount, as on the build machines), a
// tmpfs of 1 MiB is mounted on the folder for the object's lifetime;
// otherwise the folder is a plain one, and fill() makes every SafeFile write
// fail past its byte budget instead, so a test of a full disk never skips.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    bool mounted() const { return mounted_; }
    // Takes the free space down to at most free_bytes: a filler file on the
    // tmpfs, else the SafeFile write limit.
    void fill(qint64 free_bytes = 0);

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

// What a program run by run_program gave: its exit code (-1 when it could
// not be started, was killed by a signal or ran past its time) and what it
// wrote to its standard output and error.
struct ProgramRun {
    int exit_code = -1;
    QByteArray out, err;
};
// Runs a program (found on PATH) with the arguments and waits for it, at
// most timeout_ms (then it is killed). Not through QProcess: ThreadSanitizer
// cannot follow how QProcess starts its child and, after it, misses the
// locks of the thread that started it, reporting races that are not there.
ProgramRun run_program(const QString& program, const QStringList& args, int timeout_ms = 60000);

// Runs "qpdf --check" on the file; returns true when qpdf reports no error
// or warning. The output goes to *report when given.
bool qpdf_check(const QString& file, QString* report = nullptr);

// Renders page (1-based) of the file with Poppler at dpi; null on failure.
QImage render_page(const QString& file, int page, double dpi = 72.0);
// The same, the page turned half round (as Poppler renders it so).
QImage render_page_half_turned(const QString& file, int page, double dpi);

// Text of page (1-based) as Poppler extracts it, from its text boxes in
// reading order: words of a line joined by a space where Poppler sees one,
// each line ended by LF. Works whatever the page's crop box.
QString page_text(const QString& file, int page);

// Number of pages Poppler sees; -1 when it cannot open the file.
int page_count(const QString& file);

// A word on a page as Poppler extracts it, with its box in PDF points
// (origin at the page's lower left, y up).
struct Word {
    QString text;
    QRectF box;
    QPointF centre() const { return box.center(); }
};
// The words of page (1-based); none when the page or file is missing.
std::vector<Word> words(const QString& file, int page);
// The words of page (1-based) line by line from the top, each line's from
// the left (words whose centres are within 4 points of height share a
// line). A right-to-left word reads as written: Poppler's boxes hold its
// characters in the order they are drawn.
std::vector<QStringList> word_lines(const QString& file, int page);
// The page's size in points as Poppler shows it; empty when missing.
QSizeF page_size(const QString& file, int page);

// The process's peak resident memory in bytes since it started or since the
// last reset_peak_memory() (Linux: VmHWM); -1 when it cannot be read.
qint64 peak_memory();
// Starts the peak over from the memory held now (Linux: "5" to clear_refs),
// after the allocator gives back what it holds free, so that the peak counts
// what is allocated from here on.
void reset_peak_memory();
// The bytes the allocator has given out and not had back (glibc's
// mallinfo2): what the process holds, whatever the allocator keeps free.
qint64 allocated_memory();

// The text in UTF-16 of either byte order, after its byte-order mark when
// `mark` is true.
QByteArray utf16(const QString& text, bool big_endian, bool mark = true);
// The same in UTF-32 (characters of the Basic Multilingual Plane).
QByteArray utf32(const QString& text, bool big_endian, bool mark = true);

// The bytes of a Flate stream (zlib) decoded; empty when they do not decode.
QByteArray inflated(const QByteArray& flate);

// Writes bytes to a file; true on success.
bool write_file(const QString& path, const QByteArray& bytes);
QByteArray read_file(const QString& path);

}  // namespace testsupport
