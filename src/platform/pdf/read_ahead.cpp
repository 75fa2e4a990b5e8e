#include "platform/pdf/read_ahead.h"

#include <cstring>
#include <map>
#include <string_view>
#include <system_error>

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFXRefEntry.hh>

namespace pdf {

namespace {

std::atomic<size_t> g_least_objects{ReadAhead::Limits{}.least_objects};
std::atomic<int64_t> g_least_bytes{ReadAhead::Limits{}.least_bytes};
std::atomic<size_t> g_streams_a_start{ReadAhead::Limits{}.streams_a_start};
std::atomic<int> g_running{0};
std::atomic<int64_t> g_streams_read{0};

bool is_white(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f'; }
bool is_delimiter(char c) { return c != '\0' && std::strchr("()<>[]{}/%", c) != nullptr; }

// The bytes of a file, read from a place on: only what the library reads
// the same way without a doubt is taken, anything else refused.
class Cursor {
public:
    Cursor(std::string_view bytes, int64_t at)
        : data_(bytes.data()), size_(static_cast<int64_t>(bytes.size())), at_(at) {}
    bool inside() const { return at_ >= 0 && at_ <= size_; }
    int64_t at() const { return at_; }
    void skip_white() {
        while (at_ < size_ && is_white(data_[at_])) ++at_;
    }
    // The token ends here: at the end, white space or a delimiter.
    bool ends_token() const { return at_ >= size_ || is_white(data_[at_]) || is_delimiter(data_[at_]); }
    // A number of plain digits ending its token.
    bool number(int64_t& v) {
        const int64_t start = at_;
        v = 0;
        while (at_ < size_ && data_[at_] >= '0' && data_[at_] <= '9' && at_ - start < 10)
            v = v * 10 + (data_[at_++] - '0');
        return at_ > start && ends_token();
    }
    // These bytes, ending their token where `whole`.
    bool word(std::string_view w, bool whole = true) {
        if (at_ + static_cast<int64_t>(w.size()) > size_ || std::string_view(data_ + at_, w.size()) != w) return false;
        at_ += static_cast<int64_t>(w.size());
        return !whole || ends_token();
    }
    // A name of regular characters (its text with the slash).
    bool name(std::string_view& n) {
        if (at_ >= size_ || data_[at_] != '/') return false;
        const int64_t start = at_++;
        while (at_ < size_ && !is_white(data_[at_]) && !is_delimiter(data_[at_])) ++at_;
        n = std::string_view(data_ + start, static_cast<size_t>(at_ - start));
        return true;
    }
    bool seek(int64_t to) {
        if (to < 0 || to > size_) return false;
        at_ = to;
        return true;
    }

private:
    const char* data_;
    int64_t size_;
    int64_t at_;
};

// "N G obj" for object og, after white space.
bool begins_object(Cursor& c, QPDFObjGen og) {
    if (!c.inside()) return false;
    int64_t n = 0, g = 0;
    c.skip_white();
    if (!c.number(n)) return false;
    c.skip_white();
    if (!c.number(g)) return false;
    c.skip_white();
    return c.word("obj") && n == og.getObj() && g == og.getGen() && n > 0;
}

// A stream object at `offset` whose dictionary holds names and numbers
// only, its /Length reaching "endstream" from a plain end of line after
// "stream": one the library reads without looking at another object.
bool plain_stream(std::string_view bytes, int64_t offset, QPDFObjGen og) {
    Cursor c(bytes, offset);
    if (!begins_object(c, og)) return false;
    c.skip_white();
    if (!c.word("<<", false)) return false;
    int64_t length = -1;
    for (;;) {
        c.skip_white();
        if (c.word(">>", false)) break;
        std::string_view key, value;
        if (!c.name(key)) return false;
        c.skip_white();
        int64_t v = 0;
        if (c.name(value)) {
            if (key == "/Length") return false;
        } else if (c.number(v)) {
            if (key == "/Length") {
                if (length >= 0) return false;
                length = v;
            }
        } else {
            return false;
        }
    }
    if (length < 0) return false;
    c.skip_white();
    if (!c.word("stream", false) || !(c.word("\n", false) || c.word("\r\n", false))) return false;
    if (!c.seek(c.at() + length)) return false;
    c.skip_white();
    return c.word("endstream");
}

}  // namespace

ReadAhead::Limits ReadAhead::limits() {
    Limits l;
    l.least_objects = g_least_objects.load();
    l.least_bytes = g_least_bytes.load();
    l.streams_a_start = g_streams_a_start.load();
    return l;
}

void ReadAhead::set_limits(const Limits& l) {
    g_least_objects.store(l.least_objects);
    g_least_bytes.store(l.least_bytes);
    g_streams_a_start.store(l.streams_a_start);
}

int ReadAhead::running_readers() { return g_running.load(); }

int64_t ReadAhead::streams_read_ahead() { return g_streams_read.load(); }

std::unique_ptr<ReadAhead> ReadAhead::of(QPDF& q, const QByteArray& bytes) {
    const Limits l = limits();
    if (bytes.isEmpty() || bytes.size() < l.least_bytes || q.isEncrypted() || q.anyWarnings()) return nullptr;
    return std::unique_ptr<ReadAhead>(
        new ReadAhead(q, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), l));
}

ReadAhead::~ReadAhead() { stop(); }

void ReadAhead::start() {
    if (thread_.joinable() || done_) return;  // done_ is the thread's while it runs
    stopping_.store(false, std::memory_order_relaxed);
    try {
        ++g_running;
        thread_ = std::thread([this] {
            run();
            --g_running;
        });
    } catch (const std::system_error&) {
        --g_running;
        done_ = true;  // no thread to be had: the engine reads it in its own order
    }
}

void ReadAhead::stop() {
    if (!thread_.joinable()) return;
    stopping_.store(true, std::memory_order_relaxed);
    thread_.join();
}

void ReadAhead::plan() {
    planned_ = true;
    done_ = true;
    const std::map<QPDFObjGen, QPDFXRefEntry> table = q_.getXRefTable();
    if (table.size() < limits_.least_objects) return;
    std::map<int, QPDFObjGen> first_member;  // by object stream
    for (const auto& [og, e] : table) {
        if (e.getType() == 1) {
            // An object not where the table places it would have the library
            // rebuild the table when it is first looked at.
            Cursor c(bytes_, e.getOffset());
            if (!begins_object(c, og)) return;
        } else if (e.getType() == 2) {
            first_member.try_emplace(e.getObjStreamNumber(), og);
        }
    }
    for (const auto& [stream, member] : first_member) {
        auto it = table.find(QPDFObjGen(stream, 0));
        if (it != table.end() && it->second.getType() == 1 &&
            plain_stream(bytes_, it->second.getOffset(), QPDFObjGen(stream, 0)))
            members_.push_back(member);
    }
    warnings_ = q_.numWarnings();
    done_ = members_.empty();
}

void ReadAhead::run() {
    try {
        if (!planned_) plan();
        for (size_t n = 0; !done_ && n < limits_.streams_a_start && !stopping_.load(std::memory_order_relaxed); ++n) {
            // Parses the whole object stream of this object.
            q_.getObjectByObjGen(members_[next_]).getTypeCode();
            ++read_;
            ++g_streams_read;
            // A fault met: the rest is read in the engine's order.
            if (++next_ == members_.size() || q_.numWarnings() != warnings_) done_ = true;
        }
    } catch (...) {
        done_ = true;
    }
}

}  // namespace pdf
