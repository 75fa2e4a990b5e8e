#pragma once

// The writer of an output document that has a file. The file is made beside
// the target when the document starts (files::SafeFile) and receives the
// document as it is made:
// - the content of each page the layer draws, Flate-compressed on the work
//   pool when there is one, a few pages to a job, as the pages end; the
//   page's dictionary goes into an object stream of up to 100 objects, also
//   as the page ends;
// - at the end (finish): every object of the document's qpdf that a written
//   object named or that the catalog reaches (fonts, forms, colour spaces,
//   ExtGStates, shadings, shared resources and boxes, imported pages), the
//   page tree (in an object stream of its own), the last object stream, the
//   cross-reference stream and the trailer; then the file is synced and
//   renamed over the target (or, for the files of a series the engine puts
//   in place in turn, left for another thread to sync and rename: see
//   PdfEngine::CloseFileSoon). The page tree and the cross-reference table
//   are made and compressed a piece at a time, never held whole as text;
//   the page tree on the pool, while the shared objects are written.
//   The texts of the objects left at the end are made on the pool too, in
//   runs of them, where many are numbered and not yet written (a form's
//   widgets): the pool's threads only read the objects, the engine's thread
//   numbers the objects they name, in the order one thread alone numbers
//   them, and places the texts in order. A document begun without a pool
//   gets a few threads of its own for this and for its object streams'
//   compression once it has many objects at its end; they end with finish().
//
// Every write goes through one queue in the order the document asked for
// it, and a job that is still being compressed holds back the writes after
// it: the file is the same byte for byte whatever the number of threads.
// The thread that makes the queue's first item ready writes it and every
// ready one after it (a pool thread that compressed a page, mostly), so the
// engine's thread hands its pages in and goes on; one thread at a time
// writes, and the engine's thread waits only when the queue is long.
// The /ID is the MD5 of the MD5s of the pieces written before the
// cross-reference stream, each piece hashed where it was made (a compressed
// stream on the pool): the same for the same document.
//
// Where this differs from a document in memory (spooled pages, written
// whole by qpdf's writer when it is saved):
// - no spool for drawn pages: their content and dictionaries go straight to
//   the new file beside the target, so a page that ended holds only its
//   numbers in the file, its own /Resources (an imposed sheet's) and a
//   shared dictionary without /Contents and /Resources (equal ones stored
//   once): about sixty bytes a page instead of a dictionary in qpdf;
//   pictures and imported streams still go through the spool;
// - the file is written by this writer, not by qpdf's: object streams are
//   made of the layer's page dictionaries as pages end (100 to a stream) and
//   of the shared objects at the end, beside the page tree's own and the
//   cross-reference stream; streams the layer made are Flate-compressed,
//   streams already filtered go as they are; the version is 1.6;
// - the /ID is the MD5 of the MD5s of the file's pieces (header, objects,
//   object streams) before the cross-reference stream, both halves alike:
//   deterministic for the same document, and the bytes are hashed on the
//   threads that made them;
// - the new file is made at CreateNewPDF, so a folder that cannot take it
//   fails the document at its start; a write that fails later (a full disk)
//   fails CloseFile, which removes the new file and leaves the target as it
//   was;
// - a written page is read back from the new file when it is rendered or
//   edited (stand_for_written), and only for that.
// Fonts are still subset, and their ToUnicode maps built, at the end.
//
// Object numbers: a qpdf object gets its number in the file the first time
// it is named (number_of); the layer's own page objects are numbered as they
// end. One thread (the engine's) uses a writer; the pool's threads write
// only what that thread queued.

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "platform/files/safe_file.h"

namespace pdf {

class WorkPool;

// zlib's deflate, at level 6 unless told: as the layer compresses every
// stream it makes.
std::string deflate_text(const char* data, size_t size, int level = 6);

// The level of pages' content streams: the bulk of a long run's output and
// of its compression time. zlib's fast levels (1 to 3) take less than half
// the time of level 6 on page content, for a stream about a quarter larger.
inline constexpr int kContentLevel = 3;
// The level of object streams: a form's copied widgets or fields are most
// of its file, each a short dictionary much like the next. zlib's level 5
// takes a half to three quarters of the time of level 6 on them, for streams
// within 1 % of its size; the fast levels (1 to 3) save a little more time
// for streams a fifth larger on a chain of fields, a quarter on long values.
// The page tree and the cross-reference stream take it too.
inline constexpr int kObjectsLevel = 5;

class DocWriter {
public:
    DocWriter(const QString& target, std::shared_ptr<WorkPool> pool);
    ~DocWriter();
    DocWriter(const DocWriter&) = delete;
    DocWriter& operator=(const DocWriter&) = delete;

    // Makes the file beside the target; false when that cannot be done.
    bool open();
    // True once a write failed (a full disk): the document can no longer be
    // written, and finish() reports it.
    bool failed() const { return failed_.load(std::memory_order_acquire); }
    QString error() const;
    // The pool the writer compresses on (none: the engine's thread does).
    WorkPool* pool() const { return pool_.get(); }

    uint32_t new_number() { return next_++; }
    // The number in the file of an indirect object of the document's qpdf:
    // assigned the first time, and the object is then written by finish()
    // unless it stands for one already written.
    uint32_t number_of(QPDFObjectHandle indirect);
    // Makes a qpdf object stand for the object `number` already in the file
    // (a written page's content read back): it is named, never written.
    void stand_for_written(QPDFObjectHandle indirect, uint32_t number);

    // Appends the text of an object's value (of an indirect object, the
    // value its object in the file holds); the indirect objects inside it
    // become references "n 0 R" through number_of. Dictionary entries whose
    // value is null are left out, as PDF reads them absent.
    void unparse(QPDFObjectHandle o, std::string& out);
    // The same for an item inside an object: a reference when indirect.
    void unparse_item(QPDFObjectHandle o, std::string& out);

    // A page's content stream, compressed on the pool: its number.
    uint32_t add_content(std::string content);
    // An empty string with room, given back by a stream made earlier (the
    // next page's content is made in it): a run's pages reuse the buffers of
    // the pages written before them instead of allocating one a page and
    // freeing it on another thread.
    std::string take_buffer();
    // A non-stream object (its text without "obj"/"endobj"), in an object stream.
    void add_object(uint32_t number, std::string text);

    // The encoded data of a stream this writer wrote (a page's content),
    // read back from the file; nullopt when it cannot be read.
    std::optional<QByteArray> stream_data(uint32_t number);

    // Writes what is left (see above) and renames the file over the target.
    // `kids` are the numbers of the pages in order; `spooled` gives the
    // encoded data of a stream the layer keeps in its spool. With `later`,
    // the file is left whole but neither synced nor in place: sync_file()
    // and place_file() finish it, on any thread, once nothing else uses
    // the writer.
    bool finish(QPDFObjectHandle root, QPDFObjectHandle pages_node, const std::vector<uint32_t>& kids,
                const std::function<std::optional<QByteArray>(QPDFObjGen)>& spooled, bool later = false);
    // The last steps of a file finish() left: its sync to the disk, and its
    // rename over the target (the folder's sync left to the caller, see
    // files::SafeFile::place). False on failure: the new file is removed,
    // the target untouched, and file_error() says why (nothing is logged).
    bool sync_file() { return file_.sync(); }
    bool place_file(QString* folder_to_sync) { return file_.place(folder_to_sync); }
    QString file_error() const { return file_.error_string(); }
    const QString& target() const { return file_.target(); }
    // Removes the file; the target stays as it was.
    void cancel();

    // The jobs of every writer that are handed to the pool or queued and not
    // yet freed (tests: none is left once its writer is gone).
    static int64_t jobs_alive() { return jobs_alive_.load(); }
    // The threads of a writer's own, when its document was begun without a
    // pool and has many objects at its end (0: none, all is written on the
    // engine's thread; tests compare the two).
    static void set_own_threads(int threads) { own_threads_.store(threads); }
    static int own_threads() { return own_threads_.load(); }

private:
    using Make = std::function<std::string(const std::string&)>;
    // One object of a job's text that holds several (pages' contents).
    struct Part {
        uint32_t number;
        size_t size;
        QByteArray digest;
    };
    // A job of the pool making an object's text (or several objects');
    // `done` is set under the writer's lock, by the job's thread.
    struct Job {
        Job() { jobs_alive_.fetch_add(1, std::memory_order_relaxed); }
        ~Job() { jobs_alive_.fetch_sub(1, std::memory_order_relaxed); }
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;
        bool done = false;
        std::string text;
        QByteArray digest;        // the text's MD5, when it is one object
        std::vector<Part> parts;  // or the objects it holds, in order
        std::exception_ptr error;  // what making it threw
        // What the text is made of: the buffers come back to the writer.
        std::vector<std::pair<uint32_t, std::string>> sources;
    };
    struct Item {
        uint32_t number = 0;        // the object's number (0: no object)
        std::string text;           // the whole object, when known now
        std::shared_ptr<Job> job;   // or the job that makes it
        std::vector<uint32_t> in_stream;  // an object stream's objects, by index
    };
    static bool ready(const Item& item) { return !item.job || item.job->done; }
    // An item whose text is known.
    void queue(Item item);
    // An item whose text `make` gives of `source`, made on the pool when
    // there is one; the source's buffer comes back to this thread.
    void queue_job(uint32_t number, std::string source, Make make, std::vector<uint32_t> in_stream = {});
    // The same for a job that fills in its own text (and parts).
    void post(Item item, std::shared_ptr<Job> job, std::function<void(Job&)> work);
    // The pages' contents gathered so far, as one job: handed in every few
    // pages, and before anything else is queued.
    void flush_contents();
    // Writes the queue's ready items from its front, unless another thread
    // is writing them (the lock held, released while writing).
    void write_ready(std::unique_lock<std::mutex>& lock);
    // Waits until the queue holds at most `most` items (none: and nothing
    // is being written), running the pool's queued jobs meanwhile.
    void hold_back(std::unique_lock<std::mutex>& lock, size_t most);
    void drain_all();
    // Drops what is queued and waits for the jobs this writer handed in
    // and for the thread writing, then removes the file.
    void stop();
    size_t in_flight() const;  // items queued before the engine thread waits
    void keep_buffer(std::string b);  // spare_mutex_ held
    void write_item(Item& item);       // the writing thread's, unlocked
    // A piece of the file and its MD5 (hashed here when not given).
    void put_bytes(const char* data, size_t size, const QByteArray& digest = {});
    void put_bytes(const std::string& s, const QByteArray& digest = {}) { put_bytes(s.data(), s.size(), digest); }
    void flush_objects();
    // An object of the next object stream, its text appended to batch_body_
    // between the two.
    void begin_object(uint32_t number);
    void end_object();
    void write_qpdf_object(QPDFObjectHandle o, const std::function<std::optional<QByteArray>(QPDFObjGen)>& spooled);
    void write_stream(QPDFObjectHandle o, uint32_t number,
                      const std::function<std::optional<QByteArray>(QPDFObjGen)>& spooled);
    // The objects numbered and not yet written, and those they name, in
    // the order they were numbered: with a pool, the texts of runs of them
    // made on its threads (Ahead), numbered and placed here in order.
    struct Ahead;
    // The next numbered object not yet written, taken from pending_ and
    // marked written; false when none is left.
    bool take_pending(QPDFObjectHandle& o);
    void write_pending(const std::function<std::optional<QByteArray>(QPDFObjGen)>& spooled);
    static void make_texts(Ahead& run);  // a pool thread's: reads the objects only
    void wait_ahead(Ahead& run);
    void place(Ahead& run, const std::function<std::optional<QByteArray>(QPDFObjGen)>& spooled);
    void make_own_pool();
    void fail(const QString& why);
    void set_offset(uint32_t number, uint64_t offset);
    void set_in_stream(uint32_t number, uint32_t stream, uint32_t index);

    // The file, written_, md5_ and xref_ belong to the thread writing (the
    // one that set writing_), or to the engine's thread once the queue is
    // drained.
    static inline std::atomic<int64_t> jobs_alive_{0};
    static inline std::atomic<int> own_threads_{3};
    files::SafeFile file_;
    std::shared_ptr<WorkPool> pool_;
    std::atomic<bool> failed_{false};
    QString error_;             // under mutex_
    uint32_t next_ = 1;
    uint64_t written_ = 0;      // bytes handed to the file
    QCryptographicHash md5_{QCryptographicHash::Md5};
    // Per object number: 0 free; 1 << 62 | offset << 16: at an offset;
    // 2 << 62 | stream << 16 | index: in an object stream.
    std::vector<uint64_t> xref_;
    std::vector<Item> writing_items_;  // the writing thread's
    // Under mutex_: the queue, who writes, the jobs handed in and not yet
    // ended, the threads waiting for moved_.
    mutable std::mutex mutex_;
    std::condition_variable moved_;  // the queue moved, or a job ended
    std::deque<Item> items_;
    bool writing_ = false;
    bool stopped_ = false;
    int running_ = 0;
    int waiters_ = 0;
    // Buffers given back (take_buffer), under spare_mutex_: as many as the
    // pages in flight, none over kSpareBytes, kSpareTotal in all.
    std::mutex spare_mutex_;
    static constexpr size_t kSpares = 512, kSpareBytes = size_t(2) << 20, kSpareTotal = size_t(16) << 20;
    std::vector<std::string> spare_;
    size_t spare_bytes_ = 0;
    // The engine thread's own.
    // A qpdf object's number (0: none yet) and whether it is written or
    // stands for a written one. The objects of generation 0 numbered below
    // kFlatObjects (a document's own, made or copied) have a slot of a
    // table by their number, any other one of a map: a form's widgets are
    // many objects, each numbered once.
    struct Slot {
        uint32_t number = 0;
        bool done = false;
    };
    static constexpr size_t kFlatObjects = size_t(1) << 22;
    Slot& slot(QPDFObjGen og);
    std::vector<Slot> flat_;
    std::unordered_map<uint64_t, Slot> other_;
    std::deque<QPDFObjectHandle> pending_;            // numbered, still to be written
    // finish() is writing the objects left; the object streams it made so
    // far; whether pool_ is the writer's own (made by finish(), ended there).
    bool finishing_ = false;
    size_t finish_streams_ = 0;
    bool own_pool_ = false;
    bool tried_own_pool_ = false;
    std::mutex ahead_mutex_;             // a run's `done`
    std::condition_variable ahead_moved_;
    // The objects for the next object stream: their numbers, where each
    // starts in the text of them all (each ended by a newline), the size of
    // their texts.
    std::vector<uint32_t> batch_numbers_;
    std::vector<size_t> batch_offsets_;
    std::string batch_body_;
    size_t batch_bytes_ = 0;
    std::vector<std::pair<uint32_t, std::string>> contents_;  // pages' contents for the next job
    size_t contents_bytes_ = 0;
};

}  // namespace pdf
