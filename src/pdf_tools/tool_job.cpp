/*
 * Runs the PDF side of a tool job on one shared pdf::PdfEngine and turns each failure into a
 * message in the JobOutcome. Output paths are checked first, inputs are then opened into an
 * ImportSet, and pages are copied into an OutputDocument that joins the outcome once it is
 * written. The engine has one current import file, changed by opening or reopening, and its page
 * calls act on that file. Both classes keep flags of what is open, so their destructors can clean
 * up after an early return.
 */
#include "pdf_tools/tool_job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <limits>

#include "platform/files/file_names.h"
#include "platform/files/folder_tree.h"
#include "platform/files/old_output.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/helpers.h"

namespace pdf_tools {

bool JobHooks::delete_folder(const files::FoundEntry& folder) const {
    return remove_folder ? remove_folder(folder) : files::remove_folder(folder);
}

QString output_beside(const QString& input, const QString& suffix) {
    const QFileInfo fi(input);
    return fi.dir().filePath(files::NameWithoutExtension(input) + suffix);
}

static QString identity(const QString& path) {
    const QFileInfo fi(path);
    const QString canon = fi.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, as with an output not yet
    // written. The cleaned absolute path still makes "a/../b.pdf" and "b.pdf" compare equal; links
    // are followed only in the canonical case.
    return canon.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : canon;
}

bool same_file(const QString& a, const QString& b) { return identity(a) == identity(b); }

QString unable_to_read(const QString& path) { return QStringLiteral("Unable to read ") + files::FileName(path); }

bool outputs_may_be_written(const QStringList& outputs, const QStringList& inputs, JobOutcome& out) {
    QStringList taken;
    for (const QString& in : inputs) taken << identity(in);
    for (const QString& o : outputs) {
        if (taken.contains(identity(o))) {
            out.messages << QStringLiteral("The output ") + files::FileName(o) +
                                QStringLiteral(" would replace an input file.");
            return false;
        }
    }
    // An old output that could not be replaced stops the job now, not once
    // a whole new one has been written.
    for (const QString& o : outputs) {
        const QFileInfo old(o);
        // exists() follows links and is false for a dangling one, so isSymLink() is needed to see
        // the link itself as an old entry.
        if (!old.exists() && !old.isSymLink()) continue;
        const int code = old.isDir() ? EISDIR : files::entry_deletion_error(o);
        if (code == 0) continue;
        out.messages << Module1::io_error(QStringLiteral("Unable to write "), o, code);
        return false;
    }
    return true;
}

// ---- ImportSet -------------------------------------------------------------

ImportSet::~ImportSet() { close_all(); }

bool ImportSet::add(const QString& path, JobOutcome& out) {
    File f;
    f.path = path;
    f.handle = pdf_.OpenImportFile(path, 0, QString());
    if (f.handle >= 0) {
        f.open = true;
        // The count takes no handle: it belongs to the file just opened, so nothing may change the
        // current file in between.
        f.pages = pdf_.GetInPageCount();
    }
    if (f.handle < 0 || f.pages < 1 || !pdf_.InPageTreeSound()) {
        out.messages << unable_to_read(path);
        if (f.handle >= 0) {
            pdf_.CloseImportFileEx(f.handle);
            // The new entry is not in the list yet; this clears the flag of earlier listings that
            // share the handle just closed.
            mark_closed(f.handle);
        }
        return false;
    }
    // The same file listed twice shares one handle: it is open again.
    for (File& g : files_)
        if (g.handle == f.handle) g.open = true;
    files_.push_back(f);
    return true;
}

int64_t ImportSet::most_pages() const {
    int64_t n = 0;
    for (const File& f : files_) n = std::max(n, f.pages);
    return n;
}

void ImportSet::make_current(size_t i) {
    pdf_.ReOpenImportFile(files_[i].handle);
    for (File& g : files_)
        if (g.handle == files_[i].handle) g.open = true;
}

void ImportSet::close(size_t i) {
    if (!files_[i].open) return;
    // A file listed again after it stays open for that listing: closing it
    // would drop its reading, and the next listing would read it again.
    for (size_t j = i + 1; j < files_.size(); ++j)
        if (files_[j].handle == files_[i].handle) return;
    pdf_.CloseImportFileEx(files_[i].handle);
    mark_closed(files_[i].handle);
}

void ImportSet::close_all() {
    // For the list A, B, A, close(0) does nothing, close(1) closes B and close(2) closes A, once.
    for (size_t i = 0; i < files_.size(); ++i) close(i);
}

void ImportSet::mark_closed(int64_t handle) {
    for (File& g : files_)
        if (g.handle == handle) g.open = false;
}

// ---- OutputDocument ----------------------------------------------------------

OutputDocument::~OutputDocument() { discard(); }

bool OutputDocument::begin(const QString& path, JobOutcome& out) {
    discard();
    path_ = path;
    if (!pdf_.CreateNewPDF(path)) {
        out.messages << QStringLiteral("Unable to write ") + files::FileName(path);
        return false;
    }
    open_ = true;
    return true;
}

bool OutputDocument::finish(JobOutcome& out) {
    if (!open_) return false;
    // Cleared before CloseFile, so that the destructor does not discard the document after either
    // result.
    open_ = false;
    if (!pdf_.CloseFile()) {
        out.messages << QStringLiteral("Unable to write ") + files::FileName(path_);
        return false;
    }
    out.outputs << path_;
    return true;
}

void OutputDocument::discard() {
    if (!open_) return;
    open_ = false;
    // The layer's one way to drop a document unwritten; it also closes the
    // import files, which a job that stops has no more use for.
    pdf_.FreePDF();
}

bool write_pages(pdf::PdfEngine& pdf, ImportSet& in, size_t file, const QString& target,
                 const std::vector<int64_t>& pages, const JobHooks& h, JobOutcome& out, int64_t first_step) {
    OutputDocument doc(pdf);
    if (!doc.begin(target, out)) return false;
    // ImportPDFPage is given only a page number, so the source has to be the current import file
    // before the loop starts.
    in.make_current(file);
    int64_t step = first_step;
    for (int64_t p : pages) {
        h.step(step++);
        if (pdf.ImportPDFPage(p, 1.0, 1.0) < 0) {
            out.messages << unable_to_read(in.path(file));
            // Leaving here destroys doc with its document still open, which discards the pages
            // copied so far.
            return false;
        }
        h.pause();
    }
    return doc.finish(out);
}

QString page_count_refusal(double value) {
    // 100000 passes and 100000.5 is refused. NaN compares false and passes too; whole_number turns
    // it into 0.
    if (!(value > static_cast<double>(kMaxPageCount))) return QString();
    return QStringLiteral("Please enter numbers of pages up to ") + QString::number(kMaxPageCount) + u'.';
}

int64_t whole_number(double value) {
    if (!std::isfinite(value)) return 0;
    // Just below 2^63 (about 9.223e18): converting a double outside the 64-bit range is undefined,
    // so larger values never reach the cast.
    constexpr double limit = 9.2e18;
    if (value >= limit) return std::numeric_limits<int64_t>::max();
    if (value <= -limit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::trunc(value));
}

}  // namespace pdf_tools
