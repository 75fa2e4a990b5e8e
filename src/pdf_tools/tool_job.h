#pragma once

// The frame that the PDF tool engines share. An engine is a set of plain
// functions: input paths and a record of the option values that its window
// read from its controls, worked on a pdf::PdfEngine, with the window's
// hooks for captions, progress, row marks, questions and cooperative
// yields, and the outcome returned. The engine touches no widget and no
// global, so it runs the same under a window, a test or a benchmark.
//
// The helpers below hold the rules every tool keeps: an input is a PDF whose
// page tree is sound (pdf::PdfEngine::InPageTreeSound: at least one page,
// and every page it lists is a page), checked before any output begins, the
// same for every tool and for the PDF information; an output never
// replaces an input; an output that cannot be written is reported by name,
// and a document that is not finished is discarded (the PDF layer writes a
// temporary file and renames it, so an existing file is replaced only by a
// complete one).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/files/folder_tree.h"

namespace pdf {
class PdfEngine;
}

namespace pdf_tools {

// What a job shows while it runs. Every hook may be left empty.
struct JobHooks {
    // The action button's caption, drawn at once.
    std::function<void(const QString& caption)> caption;
    // Shows the progress bar at value 0 with this maximum.
    std::function<void(int64_t maximum)> show_progress;
    // Sets the progress bar's value and draws it at once (shown or not).
    std::function<void(int64_t value)> progress;
    // Marks a row of the window's input list as being worked on.
    std::function<void(int row)> mark_row;
    // A Yes/No question; true for "Yes". Unset: "No".
    std::function<bool(const QString& question)> confirm;
    // Lets other cooperative work run (once per page, file or output).
    std::function<void()> yield;
    // Deletes a folder a job found (an old output at its hidden place) with
    // everything in it, reporting what stops it; true when it is gone.
    // Unset: deleted without a report. Either way through descriptors,
    // never through a link nor by its path looked up again.
    std::function<bool(const files::FoundEntry& folder)> remove_folder;

    void set_caption(const QString& text) const { if (caption) caption(text); }
    void start_progress(int64_t maximum) const { if (show_progress) show_progress(maximum); }
    void step(int64_t value) const { if (progress) progress(value); }
    void mark(int row) const { if (mark_row) mark_row(row); }
    bool ask(const QString& question) const { return confirm && confirm(question); }
    void pause() const { if (yield) yield(); }
    bool delete_folder(const files::FoundEntry& folder) const;
};

// What a job ends with.
struct JobOutcome {
    bool ok = false;
    // Messages about what stopped the job, shown in this order before the
    // operation's own result message.
    QStringList messages;
    // Every output written whole, in order; the last one is the job's.
    QStringList outputs;
    QString output() const { return outputs.isEmpty() ? QString() : outputs.last(); }
};

// The output beside an input: in the input's folder, the input's name
// without its extension followed by the suffix ("_Combined.pdf").
QString output_beside(const QString& input, const QString& suffix);

// Whether two paths name the same file (by their canonical paths when the
// files exist, else by their cleaned absolute paths).
bool same_file(const QString& a, const QString& b);

// "Unable to read <name>": the refusal of an input that is no readable PDF.
QString unable_to_read(const QString& path);

// Checks, before anything is written, that the outputs may be written:
// false, with the reason in the outcome, for the first that would replace
// one of the inputs ("The output <name> would replace an input file."), or
// whose old file could not be replaced ("Unable to write <name>", a
// carriage return, "I/O Error Code : " and the error number: what its
// deletion would meet, files::OldOutput; EISDIR for a folder). The old
// files stay as they are until each new output is whole.
bool outputs_may_be_written(const QStringList& outputs, const QStringList& inputs, JobOutcome& out);

// The import files of one job. Each is opened and its pages counted when it
// is added; every file still open is closed when the set goes.
class ImportSet {
public:
    explicit ImportSet(pdf::PdfEngine& pdf) : pdf_(pdf) {}
    ~ImportSet();
    ImportSet(const ImportSet&) = delete;
    ImportSet& operator=(const ImportSet&) = delete;

    // Opens the file as the current import file. A file that is no readable
    // PDF with a sound page tree gives false, with "Unable to read <name>"
    // in the outcome.
    bool add(const QString& path, JobOutcome& out);
    size_t size() const { return files_.size(); }
    int64_t handle(size_t i) const { return files_[i].handle; }
    int64_t pages(size_t i) const { return files_[i].pages; }
    const QString& path(size_t i) const { return files_[i].path; }
    // The largest page count of the set (0 when empty).
    int64_t most_pages() const;
    // Makes file i the current import file again.
    void make_current(size_t i);
    // Closes file i (CloseImportFileEx; nothing when it is closed already,
    // or when the set lists it again after i).
    void close(size_t i);
    // Closes every file still open, in the order they were added.
    void close_all();

private:
    struct File {
        QString path;
        int64_t handle = -1;
        int64_t pages = 0;
        bool open = false;
    };
    void mark_closed(int64_t handle);
    pdf::PdfEngine& pdf_;
    std::vector<File> files_;
};

// An output document of a job: CreateNewPDF when begun, CloseFile when
// finished. One not finished when it goes is discarded unwritten.
class OutputDocument {
public:
    explicit OutputDocument(pdf::PdfEngine& pdf) : pdf_(pdf) {}
    ~OutputDocument();
    OutputDocument(const OutputDocument&) = delete;
    OutputDocument& operator=(const OutputDocument&) = delete;

    // Begins a document for the file (a document begun before and not
    // finished is discarded). False, with "Unable to write <name>" in the
    // outcome, when the file's folder cannot take it.
    bool begin(const QString& path, JobOutcome& out);
    // Writes the document; on success the file joins the outcome's outputs,
    // on failure "Unable to write <name>" is reported and the old file of
    // that name, if any, is left as it was.
    bool finish(JobOutcome& out);
    // Discards a begun document unwritten.
    void discard();

private:
    pdf::PdfEngine& pdf_;
    QString path_;
    bool open_ = false;
};

// Writes a PDF of these pages of import file `file` of the set, in this
// order, each a whole copy of its page. The progress bar steps from
// first_step, one step a page. False, with the reason in the outcome, when
// the output cannot be begun or written or a page cannot be copied; the
// written file then joins the outcome's outputs.
bool write_pages(pdf::PdfEngine& pdf, ImportSet& in, size_t file, const QString& target,
                 const std::vector<int64_t>& pages, const JobHooks& h, JobOutcome& out,
                 int64_t first_step = 0);

// The most pages a count the operator types may add to an output (blank
// pages at the beginning, at the end, up to a multiple ...), and the refusal
// of a count field's value above it: "Please enter numbers of pages up to
// 100000." ("" for a value within the bound).
inline constexpr int64_t kMaxPageCount = 100000;
QString page_count_refusal(double value);

// A whole number from a number read out of a text, its fraction dropped
// (toward zero); values beyond the 64-bit range stay at its ends, and a
// value that is not finite gives 0.
int64_t whole_number(double value);

}  // namespace pdf_tools
