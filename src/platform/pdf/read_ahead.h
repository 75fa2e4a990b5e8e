#pragma once

// Reading an import file's objects ahead, on a thread of its own, while the
// engine works on other files: a job that copies one large form after
// another finds the second one's objects already parsed when it comes to
// it.
//
// The library parses the objects of an object stream all at once, the
// first time one of them is looked at. A reader resolves one object of each
// object stream of the file in turn, touching that file's QPDF and nothing
// else. Resolving is the same whatever order objects are first looked at in,
// as long as the library never rebuilds its table of objects midway; so a
// file is read ahead only when nothing can make it do that: its objects'
// places in the table all begin the objects they name, and each object
// stream read ahead has a dictionary of plain names and numbers whose
// /Length ends its data at "endstream". Anything else the reader leaves to
// the engine's own order, and it gives up at the first warning the library
// notes. Its exceptions are dropped: the engine meets the same fault itself.
//
// The engine owns the QPDF: it stops the reader (which waits for the object
// stream being read, no more) before every use of the file, and may let it
// go on later.

#include <QByteArray>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>

namespace pdf {

class ReadAhead {
public:
    // What is read ahead: files of at least so many objects and bytes (a
    // smaller one is not worth a thread), at most so many object streams
    // each time a reader is let go on.
    struct Limits {
        size_t least_objects = 10000;
        int64_t least_bytes = 32 << 10;
        size_t streams_a_start = SIZE_MAX;
    };
    static Limits limits();
    // For tests and benchmarks: readers made after it follow these.
    static void set_limits(const Limits& l);
    // Readers whose thread runs now, in the process.
    static int running_readers();
    // Object streams read ahead so far, in the process.
    static int64_t streams_read_ahead();

    // A reader of q, parsed from `bytes` (the file's whole content, which
    // must outlive the reader); none for a file too small, or one whose
    // reading the library may not share.
    static std::unique_ptr<ReadAhead> of(QPDF& q, const QByteArray& bytes);

    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Goes on reading on a thread of its own (nothing when it is running or
    // has read all it will).
    void start();
    // Stops the thread and waits for it: after it, the file is the calling
    // thread's alone.
    void stop();
    bool running() const { return thread_.joinable(); }
    // It has nothing more to read.
    bool done() const { return done_; }
    // The object streams it has read so far (while it is stopped).
    size_t streams_read() const { return read_; }

private:
    ReadAhead(QPDF& q, std::string_view bytes, const Limits& l) : q_(q), bytes_(bytes), limits_(l) {}
    void run();
    // The first run: what to read, or nothing (done_) when the file does not
    // qualify.
    void plan();

    QPDF& q_;
    const std::string_view bytes_;
    const Limits limits_;
    // Touched by the reading thread while it runs, by the engine's only
    // when it is stopped.
    bool planned_ = false;
    bool done_ = false;
    size_t warnings_ = 0;
    std::vector<QPDFObjGen> members_;  // one object of each stream to read
    size_t next_ = 0;
    size_t read_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace pdf
