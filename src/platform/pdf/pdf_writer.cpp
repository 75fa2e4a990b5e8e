#include "platform/pdf/pdf_writer.h"

#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <memory>
#include <zlib.h>

#include "platform/pdf/work_pool.h"

namespace pdf {

Q_DECLARE_LOGGING_CATEGORY(lcPdf)

namespace {

constexpr size_t kBatchObjects = 100;         // objects of one object stream
constexpr size_t kBatchBytes = 1 << 16;
constexpr size_t kPieceBytes = 1 << 16;       // text made and compressed at a time at the end
constexpr size_t kContentsPerJob = 4;         // pages' contents compressed by one job
constexpr size_t kContentsBytes = 1 << 18;
// A document written without a pool gets threads of its own at its end
// once finish() made this many object streams or has this many objects to
// write.
constexpr size_t kStreamsBeforeOwnPool = 2;
constexpr size_t kObjectsForOwnPool = 1024;
// The objects left at the end go to the pool in runs of up to kRunObjects,
// while at least kLeastRun are numbered and not written.
constexpr size_t kRunObjects = 128;
constexpr size_t kLeastRun = 64;
constexpr uint64_t kAtOffset = uint64_t(1) << 62;
constexpr uint64_t kInStream = uint64_t(2) << 62;

uint64_t key_of(QPDFObjGen og) { return (uint64_t(uint32_t(og.getObj())) << 32) | uint32_t(og.getGen()); }

void append_uint(std::string& out, uint64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// A name in PDF syntax: the characters that are not regular, and '#',
// written as #xx.
void append_name(std::string& out, const std::string& name) {
    static const char* hex = "0123456789ABCDEF";
    static const auto escaped = [] {
        std::array<bool, 256> e{};
        for (int u = 0; u < 256; ++u) e[u] = u < 33 || u > 126 || std::strchr("#()<>[]{}/%", u);
        return e;
    }();
    out += '/';
    // Runs of regular characters are appended whole: a form's copied
    // widgets are many names.
    size_t from = 1;
    for (size_t i = 1; i < name.size(); ++i) {
        const auto u = static_cast<unsigned char>(name[i]);
        if (!escaped[u]) continue;
        out.append(name, from, i - from);
        out += '#';
        out += hex[u >> 4];
        out += hex[u & 15];
        from = i + 1;
    }
    if (from < name.size()) out.append(name, from, std::string::npos);
}

// "n 0 obj" ... "endobj" of a stream: its dictionary entries (each followed
// by a blank), its /Length and its data.
void append_stream_object(std::string& s, uint32_t number, const std::string& entries, const char* data, size_t size) {
    s.reserve(s.size() + size + entries.size() + 64);
    append_uint(s, number);
    s += " 0 obj\n<< ";
    s += entries;
    s += "/Length ";
    append_uint(s, size);
    s += " >>\nstream\n";
    s.append(data, size);
    s += "\nendstream\nendobj\n";
}

std::string stream_object(uint32_t number, const std::string& entries, const char* data, size_t size) {
    std::string s;
    append_stream_object(s, number, entries, data, size);
    return s;
}

}  // namespace

namespace {

// Deflate states kept for reuse, reset between streams: making a state
// afresh allocates and clears some 256 KB each time, a reset clears only its
// hash table. The output is that of compress2 at the same level.
class Deflater {
public:
    explicit Deflater(int level) { ok_ = deflateInit(&z_, level) == Z_OK; }
    ~Deflater() {
        if (ok_) deflateEnd(&z_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    std::string pack(const char* data, size_t size) {
        if (!ok_ || deflateReset(&z_) != Z_OK) throw std::runtime_error("compression failed");
        std::string out(deflateBound(&z_, static_cast<uLong>(size)), '\0');
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z_.avail_in = static_cast<uInt>(size);
        z_.next_out = reinterpret_cast<Bytef*>(out.data());
        z_.avail_out = static_cast<uInt>(out.size());
        if (deflate(&z_, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("compression failed");
        out.resize(z_.total_out);
        return out;
    }

    // One stream given a piece at a time, `last` with its final piece.
    void begin() {
        if (!ok_ || deflateReset(&z_) != Z_OK) throw std::runtime_error("compression failed");
    }
    void add(const std::string& piece, bool last, std::string& out) {
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        z_.avail_in = static_cast<uInt>(piece.size());
        const int flush = last ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            const size_t had = out.size();
            out.resize(had + deflateBound(&z_, static_cast<uLong>(z_.avail_in)) + 64);
            z_.next_out = reinterpret_cast<Bytef*>(out.data() + had);
            z_.avail_out = static_cast<uInt>(out.size() - had);
            const int r = deflate(&z_, flush);
            out.resize(out.size() - z_.avail_out);
            if (r == Z_STREAM_END) return;
            if (r != Z_OK && r != Z_BUF_ERROR) throw std::runtime_error("compression failed");
            if (!last && z_.avail_in == 0) return;  // the rest comes with later pieces
        }
    }

private:
    z_stream z_{};
    bool ok_ = false;
};

}  // namespace

namespace {

// As many states of a level as streams were ever compressed at once at it
// (a few), not one for every thread that ever compressed one.
std::mutex idle_mutex;
std::vector<std::unique_ptr<Deflater>> idle_deflaters[10];

std::unique_ptr<Deflater> take_deflater(int level) {
    if (level < 0 || level > 9) throw std::runtime_error("no such compression level");
    {
        std::lock_guard<std::mutex> lock(idle_mutex);
        if (!idle_deflaters[level].empty()) {
            std::unique_ptr<Deflater> d = std::move(idle_deflaters[level].back());
            idle_deflaters[level].pop_back();
            return d;
        }
    }
    return std::make_unique<Deflater>(level);
}

// Only a state that did its work is given back.
void give_back(int level, std::unique_ptr<Deflater> d) {
    std::lock_guard<std::mutex> lock(idle_mutex);
    idle_deflaters[level].push_back(std::move(d));
}

// The text that `next` gives a piece at a time (it returns false after its
// last piece), compressed at the level of object streams without ever being
// held whole (the page tree, the cross-reference table).
std::string deflate_pieces(const std::function<bool(std::string& piece)>& next) {
    std::unique_ptr<Deflater> d = take_deflater(kObjectsLevel);
    d->begin();
    std::string out, piece;
    for (bool more = true; more;) {
        piece.clear();
        more = next(piece);
        d->add(piece, !more, out);
    }
    give_back(kObjectsLevel, std::move(d));
    return out;
}

}  // namespace

std::string deflate_text(const char* data, size_t size, int level) {
    if (size > std::numeric_limits<uInt>::max() / 2) throw std::runtime_error("a stream too large to compress");
    std::unique_ptr<Deflater> d = take_deflater(level);
    std::string out = d->pack(data, size);
    give_back(level, std::move(d));
    return out;
}

DocWriter::DocWriter(const QString& target, std::shared_ptr<WorkPool> pool)
    : file_(target), pool_(std::move(pool)) {}

DocWriter::~DocWriter() { stop(); }

void DocWriter::stop() {
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_ = true;
    items_.clear();
    contents_.clear();
    // The jobs handed in name this writer: they end before it does.
    while (running_ > 0 || writing_) {
        lock.unlock();
        const bool ran = pool_ && pool_->run_one();
        lock.lock();
        if (ran) continue;
        ++waiters_;
        moved_.wait(lock, [this] { return running_ == 0 && !writing_; });
        --waiters_;
    }
    lock.unlock();
    file_.cancel();
}

bool DocWriter::open() {
    if (!file_.open()) {
        fail(QStringLiteral("cannot create a file beside the output: ") + file_.error_string());
        return false;
    }
    // Binary bytes in the second line tell transfer programs the file is binary.
    put_bytes(std::string("%PDF-1.6\n%\xE2\xE3\xCF\xD3\n"));
    return true;
}

void DocWriter::fail(const QString& why) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (failed_.load(std::memory_order_relaxed)) return;
        error_ = why;
        failed_.store(true, std::memory_order_release);
    }
    qCWarning(lcPdf) << "writing" << file_.target() << "failed:" << why;
}

QString DocWriter::error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

DocWriter::Slot& DocWriter::slot(QPDFObjGen og) {
    const int id = og.getObj();
    if (og.getGen() == 0 && id > 0 && static_cast<size_t>(id) < kFlatObjects) {
        const auto at = static_cast<size_t>(id);
        if (at >= flat_.size()) flat_.resize(std::min(kFlatObjects, std::max(at + 1, 2 * flat_.size())));
        return flat_[at];
    }
    return other_[key_of(og)];
}

uint32_t DocWriter::number_of(QPDFObjectHandle o) {
    Slot& s = slot(o.getObjGen());
    if (s.number == 0) {
        s.number = new_number();
        pending_.push_back(o);
    }
    return s.number;
}

void DocWriter::stand_for_written(QPDFObjectHandle o, uint32_t number) {
    Slot& s = slot(o.getObjGen());
    s.number = number;
    s.done = true;
}

namespace {

// The text of an object's value as DocWriter::unparse gives it; `named`
// writes an indirect object inside it (named(o, out)). Only reads the
// objects: the text of a form's many objects is made on several threads.
template <class Named>
void unparse_value(QPDFObjectHandle& o, int type, std::string& out, Named& named) {
    switch (static_cast<qpdf_object_type_e>(type)) {
    case ::ot_array: {
        // Spaced as qpdf spaces them: "[ 1 2 ]", "<< /A 1 >>".
        out += "[ ";
        // Item by item, not a copy of them all.
        for (int i = 0, n = o.getArrayNItems(); i < n; ++i) {
            QPDFObjectHandle item = o.getArrayItem(i);
            if (item.isIndirect()) named(item, out);
            else unparse_value(item, item.getTypeCode(), out, named);
            out += ' ';
        }
        out += ']';
        return;
    }
    case ::ot_dictionary: {
        out += "<< ";
        // The entries as one copy of the map, not a set of the keys and a
        // look-up of each: a form's copied widgets are most of a file.
        // A null, or a reference to one, is absent. Each value's type is
        // asked once.
        for (auto& [k, v] : o.getDictAsMap()) {
            const bool indirect = v.isIndirect();
            const int value_type = v.getTypeCode();
            if (value_type == ::ot_null) continue;
            append_name(out, k);
            out += ' ';
            if (indirect) named(v, out);
            else unparse_value(v, value_type, out, named);
            out += ' ';
        }
        out += ">>";
        return;
    }
    case ::ot_stream: {
        // A stream is always indirect: only its dictionary could stand here.
        QPDFObjectHandle dict = o.getDict();
        unparse_value(dict, ::ot_dictionary, out, named);
        return;
    }
    case ::ot_name:
        append_name(out, o.getName());
        return;
    case ::ot_integer:
        if (o.getIntValue() < 0) {
            out += '-';
            append_uint(out, uint64_t(-(o.getIntValue() + 1)) + 1);
        } else {
            append_uint(out, uint64_t(o.getIntValue()));
        }
        return;
    case ::ot_null:
    case ::ot_uninitialized:
    case ::ot_reserved:
    case ::ot_destroyed:
        out += "null";
        return;
    default:
        // Booleans, reals, strings, operators: their value, also where the
        // object is an indirect one (a font's /Registry string, a link's
        // /URI) that stands here as itself. unparse() would give its
        // reference in the document's own numbering, not in the file's.
        out += o.unparseResolved();
        return;
    }
}

}  // namespace

void DocWriter::unparse_item(QPDFObjectHandle o, std::string& out) {
    if (o.isIndirect()) {
        append_uint(out, number_of(o));
        out += " 0 R";
    } else {
        unparse(o, out);
    }
}

void DocWriter::unparse(QPDFObjectHandle o, std::string& out) {
    const auto named = [this](QPDFObjectHandle& indirect, std::string& text) {
        append_uint(text, number_of(indirect));
        text += " 0 R";
    };
    unparse_value(o, o.getTypeCode(), out, named);
}

void DocWriter::set_offset(uint32_t number, uint64_t offset) {
    if (xref_.size() <= number) xref_.resize(number + 1, 0);
    xref_[number] = kAtOffset | (offset << 16);
}

void DocWriter::set_in_stream(uint32_t number, uint32_t stream, uint32_t index) {
    if (xref_.size() <= number) xref_.resize(number + 1, 0);
    xref_[number] = kInStream | (uint64_t(stream) << 16) | index;
}

namespace {

QByteArray piece_digest(const char* data, size_t size) {
    return QCryptographicHash::hash(QByteArrayView(data, static_cast<qsizetype>(size)), QCryptographicHash::Md5);
}

}  // namespace

void DocWriter::put_bytes(const char* data, size_t size, const QByteArray& digest) {
    if (failed_) return;
    md5_.addData(digest.isEmpty() ? piece_digest(data, size) : digest);
    // The file buffers what it is given (and reads it back from there).
    if (!file_.write(data, static_cast<qint64>(size))) {
        fail(QStringLiteral("writing failed: ") + file_.error_string());
        return;
    }
    written_ += size;
}

size_t DocWriter::in_flight() const { return pool_ ? size_t(4 * pool_->threads() + 4) : 0; }

void DocWriter::queue(Item item) {
    flush_contents();
    std::unique_lock<std::mutex> lock(mutex_);
    items_.push_back(std::move(item));
    write_ready(lock);
    hold_back(lock, in_flight());
}

void DocWriter::queue_job(uint32_t number, std::string source, Make make, std::vector<uint32_t> in_stream) {
    Item item;
    item.number = number;
    item.in_stream = std::move(in_stream);
    if (!pool_) {
        item.text = make(source);
        {
            std::lock_guard<std::mutex> spares(spare_mutex_);
            keep_buffer(std::move(source));
        }
        queue(std::move(item));
        return;
    }
    flush_contents();
    auto job = std::make_shared<Job>();
    job->sources.emplace_back(number, std::move(source));
    post(std::move(item), std::move(job), [make = std::move(make)](Job& j) {
        j.text = make(j.sources.front().second);
        j.digest = piece_digest(j.text.data(), j.text.size());
    });
}

void DocWriter::post(Item item, std::shared_ptr<Job> job, std::function<void(Job&)> work) {
    item.job = job;
    bool full;
    {
        // Queued before it is handed in: the job finds its place when it ends.
        std::lock_guard<std::mutex> lock(mutex_);
        items_.push_back(std::move(item));
        ++running_;
        full = items_.size() > in_flight();
    }
    // Before other work of the pool: the file waits for it in its order.
    pool_->post_next([this, job = std::move(job), work = std::move(work)] {
        try {
            work(*job);
        } catch (...) {
            job->error = std::current_exception();
        }
        std::unique_lock<std::mutex> lock(mutex_);
        job->done = true;
        write_ready(lock);
        if (--running_ == 0 && waiters_ > 0) moved_.notify_all();
    });
    if (full) {
        std::unique_lock<std::mutex> lock(mutex_);
        hold_back(lock, in_flight());
    }
}

void DocWriter::flush_contents() {
    if (contents_.empty()) return;
    auto job = std::make_shared<Job>();
    job->sources = std::move(contents_);
    contents_.clear();
    contents_bytes_ = 0;
    post(Item(), std::move(job), [](Job& j) {
        j.parts.reserve(j.sources.size());
        for (const auto& [number, content] : j.sources) {
            const std::string packed = deflate_text(content.data(), content.size(), kContentLevel);
            const size_t at = j.text.size();
            append_stream_object(j.text, number, "/Filter /FlateDecode ", packed.data(), packed.size());
            j.parts.push_back(Part{number, j.text.size() - at, piece_digest(j.text.data() + at, j.text.size() - at)});
        }
    });
}

void DocWriter::write_ready(std::unique_lock<std::mutex>& lock) {
    if (writing_ || stopped_) return;
    while (!items_.empty() && ready(items_.front())) {
        writing_ = true;
        do {
            writing_items_.push_back(std::move(items_.front()));
            items_.pop_front();
        } while (!items_.empty() && ready(items_.front()));
        lock.unlock();
        for (Item& item : writing_items_) write_item(item);
        // The buffers go back; the rest is freed here, not under the lock.
        {
            std::lock_guard<std::mutex> spares(spare_mutex_);
            for (Item& item : writing_items_)
                if (item.job)
                    for (auto& source : item.job->sources) keep_buffer(std::move(source.second));
        }
        writing_items_.clear();
        lock.lock();
        if (waiters_ > 0) moved_.notify_all();
        if (stopped_) break;
    }
    writing_ = false;
}

void DocWriter::hold_back(std::unique_lock<std::mutex>& lock, size_t most) {
    const auto done = [&] { return items_.size() <= most && (most > 0 || !writing_); };
    while (!done()) {
        write_ready(lock);
        if (done()) break;
        // The first item is being made, or another thread writes.
        lock.unlock();
        const bool ran = pool_ && pool_->run_one();
        lock.lock();
        if (ran) continue;
        ++waiters_;
        moved_.wait(lock, [&] { return done() || (!writing_ && ready(items_.front())); });
        --waiters_;
    }
}

void DocWriter::drain_all() {
    flush_contents();
    std::unique_lock<std::mutex> lock(mutex_);
    hold_back(lock, 0);
}

std::string DocWriter::take_buffer() {
    std::lock_guard<std::mutex> spares(spare_mutex_);
    if (spare_.empty()) return {};
    std::string b = std::move(spare_.back());
    spare_.pop_back();
    spare_bytes_ -= b.capacity();
    return b;
}

void DocWriter::keep_buffer(std::string b) {
    if (b.capacity() < 256 || b.capacity() > kSpareBytes || spare_.size() >= kSpares ||
        spare_bytes_ + b.capacity() > kSpareTotal)
        return;
    spare_bytes_ += b.capacity();
    b.clear();
    spare_.push_back(std::move(b));
}

void DocWriter::write_item(Item& item) {
    if (item.job) {
        Job& job = *item.job;
        if (job.error) {
            try {
                std::rethrow_exception(job.error);
            } catch (std::exception& e) {
                fail(QString::fromStdString(e.what()));
            } catch (...) {
                fail(QStringLiteral("a stream could not be made"));
            }
            return;
        }
        if (!job.parts.empty()) {
            size_t at = 0;
            for (const Part& part : job.parts) {
                set_offset(part.number, written_);
                put_bytes(job.text.data() + at, part.size, part.digest);
                at += part.size;
            }
            job.text = std::string();
            return;
        }
        item.text = std::move(job.text);
    }
    for (size_t i = 0; i < item.in_stream.size(); ++i)
        set_in_stream(item.in_stream[i], item.number, static_cast<uint32_t>(i));
    if (item.number) set_offset(item.number, written_);
    put_bytes(item.text, item.job ? item.job->digest : QByteArray());
    // Freed here, not under the lock.
    item.text = std::string();
    item.in_stream = std::vector<uint32_t>();
}

uint32_t DocWriter::add_content(std::string content) {
    const uint32_t n = new_number();
    if (!pool_) {
        queue_job(n, std::move(content), [n](const std::string& c) {
            const std::string packed = deflate_text(c.data(), c.size(), kContentLevel);
            return stream_object(n, "/Filter /FlateDecode ", packed.data(), packed.size());
        });
        return n;
    }
    // A few pages to a job: a run's thread hands in a job every few pages,
    // not one a page.
    contents_bytes_ += content.size();
    contents_.emplace_back(n, std::move(content));
    if (contents_.size() >= kContentsPerJob || contents_bytes_ >= kContentsBytes) flush_contents();
    return n;
}

void DocWriter::add_object(uint32_t number, std::string text) {
    begin_object(number);
    batch_body_ += text;
    end_object();
}

void DocWriter::begin_object(uint32_t number) {
    if (batch_numbers_.empty() && batch_body_.capacity() == 0) batch_body_ = take_buffer();
    batch_numbers_.push_back(number);
    batch_offsets_.push_back(batch_body_.size());
}

void DocWriter::end_object() {
    batch_bytes_ += batch_body_.size() - batch_offsets_.back();
    batch_body_ += '\n';
    if (batch_numbers_.size() >= kBatchObjects || batch_bytes_ >= kBatchBytes) flush_objects();
}

void DocWriter::flush_objects() {
    if (batch_numbers_.empty()) return;
    // A document written without a pool that has many objects left at its
    // end (a form's widgets) gets a thread of its own for them: their
    // streams are compressed there while this thread makes the next ones.
    if (!pool_ && finishing_ && ++finish_streams_ == kStreamsBeforeOwnPool + 1) make_own_pool();
    const uint32_t stm = new_number();
    // The stream's head is made where it is compressed; the objects' text
    // was made in one buffer, which comes back for a later stream.
    auto offsets = std::make_shared<std::vector<size_t>>(std::move(batch_offsets_));
    std::vector<uint32_t> numbers = std::move(batch_numbers_);
    batch_offsets_.clear();
    batch_numbers_.clear();
    batch_bytes_ = 0;
    std::string body = std::move(batch_body_);
    batch_body_ = std::string();
    queue_job(stm, std::move(body), [stm, numbers, offsets](const std::string& body) {
        std::string head;
        for (size_t i = 0; i < numbers.size(); ++i) {
            append_uint(head, numbers[i]);
            head += ' ';
            append_uint(head, (*offsets)[i]);
            head += ' ';
        }
        std::string entries = "/Type /ObjStm /N ";
        append_uint(entries, numbers.size());
        entries += " /First ";
        append_uint(entries, head.size());
        entries += " /Filter /FlateDecode ";
        head.reserve(head.size() + body.size());
        head += body;
        const std::string packed = deflate_text(head.data(), head.size(), kObjectsLevel);
        return stream_object(stm, entries, packed.data(), packed.size());
    }, numbers);
}

std::optional<QByteArray> DocWriter::stream_data(uint32_t number) {
    drain_all();
    if (failed_ || number >= xref_.size() || (xref_[number] >> 62) != 1) return std::nullopt;
    const qint64 at = static_cast<qint64>((xref_[number] & ~(uint64_t(3) << 62)) >> 16);
    char head[256];
    const qint64 n = std::min<qint64>(sizeof head, static_cast<qint64>(written_) - at);
    if (n <= 0 || !file_.read_back(at, head, n)) return std::nullopt;
    const std::string_view h(head, static_cast<size_t>(n));
    const size_t len_at = h.find("/Length ");
    const size_t data_at = h.find(">>\nstream\n");
    if (len_at == std::string_view::npos || data_at == std::string_view::npos) return std::nullopt;
    uint64_t length = 0;
    std::from_chars(h.data() + len_at + 8, h.data() + h.size(), length);
    QByteArray data(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (!file_.read_back(at + static_cast<qint64>(data_at) + 10, data.data(), static_cast<qint64>(length)))
        return std::nullopt;
    return data;
}

void DocWriter::write_qpdf_object(QPDFObjectHandle o,
                                  const std::function<std::optional<QByteArray>(QPDFObjGen)>& spooled) {
    const uint32_t n = slot(o.getObjGen()).number;
    if (n == 0) throw std::logic_error("an object written without a number");
    if (!o.isStream()) {
        // Made in the object stream's buffer: no string of its own.
        begin_object(n);
        unparse(o, batch_body_);
        end_object();
        return;
    }
    write_stream(o, n, spooled);
}

void DocWriter::write_stream(QPDFObjectHandle o, uint32_t n,
                             const std::function<std::optional<QByteArray>(QPDFObjGen)>& spooled) {
    QPDFObjectHandle dict = o.getDict();
    std::string entries;
    bool filtered = false;
    for (auto& [k, v] : dict.getDictAsMap()) {
        if (k == "/Length" || v.isNull()) continue;
        if (k == "/Filter" || k == "/DecodeParms") filtered = true;
        append_name(entries, k);
        entries += ' ';
        unparse_item(v, entries);
        entries += ' ';
    }
    std::optional<QByteArray> data = spooled(o.getObjGen());
    if (!data) {
        std::shared_ptr<Buffer> raw = o.getRawStreamData();
        data = QByteArray(reinterpret_cast<const char*>(raw->getBuffer()), static_cast<qsizetype>(raw->getSize()));
    }
    Item item;
    item.number = n;
    if (!filtered && data->size() >= 64) {
        const std::string packed = deflate_text(data->constData(), static_cast<size_t>(data->size()));
        item.text = stream_object(n, entries + "/Filter /FlateDecode ", packed.data(), packed.size());
    } else {
        item.text = stream_object(n, entries, data->constData(), static_cast<size_t>(data->size()));
    }
    queue(std::move(item));
}

// A run of the objects left at the end, in the order they were numbered:
// a pool thread makes the texts of those that are no streams, the
// references in them left out (where each stands, and the object it names),
// for the writer's thread to number the objects named in the order one
// thread alone would, and to place them.
struct DocWriter::Ahead {
    struct Ref {
        size_t at;
        QPDFObjectHandle o;
    };
    std::vector<QPDFObjectHandle> objects;
    std::vector<char> stream;   // the streams: written by the writer's thread
    std::string text;           // the others' texts one after another
    std::vector<size_t> ends;   // where each object's text ends
    std::vector<Ref> refs;      // the references left out, in order
    std::vector<size_t> ref_ends;  // where each object's references end
    size_t made = 0;            // the objects made (when one threw, its index)
    std::exception_ptr error;   // what making object `made` threw
    bool done = false;          // under ahead_mutex_
};

void DocWriter::make_own_pool() {
    const int threads = own_threads_.load(std::memory_order_relaxed);
    if (threads <= 0) return;
    pool_ = std::make_shared<WorkPool>(threads);
    own_pool_ = true;
}

void DocWriter::make_texts(Ahead& run) {
    const auto named = [&run](QPDFObjectHandle& indirect, std::string& text) {
        run.refs.push_back(Ahead::Ref{text.size(), indirect});
    };
    run.ends.reserve(run.objects.size());
    run.ref_ends.reserve(run.objects.size());
    for (size_t i = 0; i < run.objects.size(); ++i) {
        if (!run.stream[i]) {
            try {
                unparse_value(run.objects[i], run.objects[i].getTypeCode(), run.text, named);
            } catch (...) {
                run.error = std::current_exception();
                run.made = i;
                return;
            }
        }
        run.ends.push_back(run.text.size());
        run.ref_ends.push_back(run.refs.size());
    }
    run.made = run.objects.size();
}

void DocWriter::wait_ahead(Ahead& run) {
    std::unique_lock<std::mutex> lock(ahead_mutex_);
    while (!run.done) {
        lock.unlock();
        const bool ran = pool_->run_one();
        lock.lock();
        if (!ran) ahead_moved_.wait(lock, [&run] { return run.done; });
    }
}

bool DocWriter::take_pending(QPDFObjectHandle& o) {
    while (!pending_.empty()) {
        o = std::move(pending_.front());
        pending_.pop_front();
        Slot& s = slot(o.getObjGen());
        if (s.done) continue;
        s.done = true;
        return true;
    }
    return false;
}

void DocWriter::write_pending(const std::function<std::optional<QByteArray>(QPDFObjGen)>& spooled) {
    std::deque<std::unique_ptr<Ahead>> ahead;
    // The runs handed in read the document's objects: they end before this
    // returns, thrown or not.
    struct Waited {
        DocWriter& w;
        std::deque<std::unique_ptr<Ahead>>& ahead;
        ~Waited() {
            for (auto& run : ahead) w.wait_ahead(*run);
        }
    } waited{*this, ahead};
    for (;;) {
        if (failed_) return;
        if (!pool_ && !tried_own_pool_ && pending_.size() >= kObjectsForOwnPool) {
            tried_own_pool_ = true;
            make_own_pool();
        }
        const size_t most = pool_ ? size_t(2 * pool_->threads() + 2) : 0;
        while (ahead.size() < most && pending_.size() >= kLeastRun) {
            auto run = std::make_unique<Ahead>();
            QPDFObjectHandle o;
            while (run->objects.size() < kRunObjects && take_pending(o)) {
                run->stream.push_back(o.isStream());
                run->objects.push_back(std::move(o));
            }
            if (run->objects.empty()) continue;
            Ahead* r = run.get();
            ahead.push_back(std::move(run));
            pool_->post_next([this, r] {
                make_texts(*r);
                std::lock_guard<std::mutex> lock(ahead_mutex_);
                r->done = true;
                ahead_moved_.notify_all();
            });
        }
        if (ahead.empty()) {
            // Few objects numbered and not written: one at a time here.
            QPDFObjectHandle o;
            if (!take_pending(o)) return;
            write_qpdf_object(o, spooled);
            continue;
        }
        wait_ahead(*ahead.front());
        std::unique_ptr<Ahead> run = std::move(ahead.front());
        ahead.pop_front();
        place(*run, spooled);
    }
}

void DocWriter::place(Ahead& run, const std::function<std::optional<QByteArray>(QPDFObjGen)>& spooled) {
    for (size_t i = 0; i < run.objects.size() && !failed_; ++i) {
        QPDFObjectHandle& o = run.objects[i];
        const uint32_t n = slot(o.getObjGen()).number;
        if (run.stream[i]) {
            write_stream(o, n, spooled);
            continue;
        }
        if (i == run.made && run.error) std::rethrow_exception(run.error);
        size_t from = i == 0 ? 0 : run.ends[i - 1];
        const size_t first_ref = i == 0 ? 0 : run.ref_ends[i - 1];
        begin_object(n);
        for (size_t r = first_ref; r < run.ref_ends[i]; ++r) {
            const Ahead::Ref& ref = run.refs[r];
            batch_body_.append(run.text, from, ref.at - from);
            append_uint(batch_body_, number_of(ref.o));
            batch_body_ += " 0 R";
            from = ref.at;
        }
        batch_body_.append(run.text, from, run.ends[i] - from);
        end_object();
    }
}

bool DocWriter::finish(QPDFObjectHandle root, QPDFObjectHandle pages_node, const std::vector<uint32_t>& kids,
                       const std::function<std::optional<QByteArray>(QPDFObjGen)>& spooled, bool later) {
    try {
        const uint32_t pages = number_of(pages_node);
        slot(pages_node.getObjGen()).done = true;
        // The page tree goes in an object stream of its own, its text made
        // and compressed a piece at a time: a long run's list of pages is
        // never held as text.
        {
            const uint32_t stm = new_number();
            std::string head;
            append_uint(head, pages);
            head += " 0 ";
            std::string entries = "/Type /ObjStm /N 1 /First ";
            append_uint(entries, head.size());
            entries += " /Filter /FlateDecode ";
            // Compressed on the pool while the shared objects are written
            // (kids outlives the job: the queue is drained before finish
            // returns, or stopped).
            queue_job(stm, std::string(), [stm, head, entries, &kids](const std::string&) {
                size_t next_kid = 0;
                bool opened = false;
                const std::string packed = deflate_pieces([&](std::string& piece) {
                    if (!opened) {
                        opened = true;
                        piece = head;
                        piece += "<< /Type /Pages /Count ";
                        append_uint(piece, kids.size());
                        piece += " /Kids [ ";
                    }
                    for (; next_kid < kids.size() && piece.size() < kPieceBytes; ++next_kid) {
                        append_uint(piece, kids[next_kid]);
                        piece += " 0 R ";
                    }
                    if (next_kid < kids.size()) return true;
                    piece += "] >>\n";
                    return false;
                });
                return stream_object(stm, entries, packed.data(), packed.size());
            }, {pages});
        }
        const uint32_t catalog = number_of(root);
        finishing_ = true;
        write_pending(spooled);
        flush_objects();
        drain_all();
        // Nothing runs on the writer's own thread any more: it ends here.
        if (own_pool_) {
            pool_.reset();
            own_pool_ = false;
        }
        if (failed_) {
            file_.cancel();
            return false;
        }
        // The cross-reference stream.
        const uint32_t xref = new_number();
        const uint64_t at = written_;
        set_offset(xref, at);
        xref_.resize(next_, 0);
        const QByteArray digest = md5_.result().toHex().toUpper();
        uint64_t widest = 0;
        for (uint64_t e : xref_) widest = std::max(widest, (e & ~(uint64_t(3) << 62)) >> 16);
        int w2 = 1;
        while (w2 < 8 && (widest >> (8 * w2)) != 0) ++w2;
        // The table is made and compressed a piece at a time too.
        size_t next_entry = 0;
        const std::string packed = deflate_pieces([&](std::string& table) {
            for (; next_entry < xref_.size() && table.size() < kPieceBytes; ++next_entry) {
                const size_t i = next_entry;
                const uint64_t e = xref_[i];
                const int type = i == 0 ? 0 : int(e >> 62);
                const uint64_t f2 = (e & ~(uint64_t(3) << 62)) >> 16;
                const uint32_t f3 = i == 0 ? 65535 : type == 2 ? uint32_t(e & 0xFFFF) : 0;
                table += char(type);
                for (int b = w2 - 1; b >= 0; --b) table += char((f2 >> (8 * b)) & 0xFF);
                table += char(f3 >> 8);
                table += char(f3 & 0xFF);
            }
            return next_entry < xref_.size();
        });
        std::string entries = "/Type /XRef /Size ";
        append_uint(entries, xref_.size());
        entries += " /W [1 ";
        append_uint(entries, uint64_t(w2));
        entries += " 2] /Root ";
        append_uint(entries, catalog);
        entries += " 0 R /ID [<" + digest.toStdString() + "><" + digest.toStdString() + ">] /Filter /FlateDecode ";
        std::string text = stream_object(xref, entries, packed.data(), packed.size());
        text += "startxref\n";
        append_uint(text, at);
        text += "\n%%EOF\n";
        put_bytes(text);
        if (failed_) {
            file_.cancel();
            return false;
        }
        if (later) return true;
        if (!file_.commit()) {
            fail(QStringLiteral("finishing the file failed: ") + file_.error_string());
            return false;
        }
        return true;
    } catch (std::exception& e) {
        fail(QString::fromStdString(e.what()));
        stop();
        return false;
    }
}

void DocWriter::cancel() { stop(); }

}  // namespace pdf
