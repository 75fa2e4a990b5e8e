// Import files, page import, boxes and templates.

#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cstring>

#include <qpdf/BufferInputSource.hh>
#include <qpdf/Constants.h>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFMatrix.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QUtil.hh>

#include "platform/files/resolved_file.h"
#include "platform/pdf/form_appearance.h"
#include "platform/pdf/pdf_engine_impl.h"

namespace pdf {

// The library reads a file in many small pieces at many places (all the
// more so to recover a damaged one), and each costs a seek and a read of the
// disk's file: a file of moderate size is read whole first.
void process_pdf_file(QPDF& q, const QString& path, const char* password, QByteArray* whole) {
    QFile file(path);
    if (file.size() <= PdfEngine::kMaxParsedInMemory) {
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
        const qint64 size = file.size();
        std::unique_ptr<Buffer> buf;
        if (whole) {
            // Read in place: the caller keeps the bytes.
            whole->resize(size);
            if (size > 0 && file.read(whole->data(), size) != size)
                throw std::runtime_error(file.errorString().toStdString());
            buf = std::make_unique<Buffer>(reinterpret_cast<unsigned char*>(whole->data()), static_cast<size_t>(size));
        } else {
            buf = std::make_unique<Buffer>(static_cast<size_t>(size));
            if (size > 0 && file.read(reinterpret_cast<char*>(buf->getBuffer()), size) != size)
                throw std::runtime_error(file.errorString().toStdString());
        }
        auto source = std::make_shared<BufferInputSource>(QFile::encodeName(path).toStdString(), buf.get(), true);
        buf.release();  // the source owns it now
        q.processInputSource(source, password);
    } else {
        q.processFile(QFile::encodeName(path).constData(), password);
    }
}

namespace {

constexpr size_t kMaxParsed = 32;
// What the files whose readings are kept for an open document may number
// and hold in all: a form of 100,000 widgets and its fields; a few files
// read whole.
constexpr size_t kMostParkedObjects = 250000;
constexpr size_t kMostParkedBytes = size_t(64) << 20;

bool parse_into(ImportFile& f) {
    QByteArray bytes;  // read from by q: made first, to go last
    auto q = std::make_unique<QPDF>();
    std::vector<QPDFObjectHandle> pages;
    try {
        q->setSuppressWarnings(true);
        // Copied stream data is taken at once (and moved to the spool), so an
        // output document never keeps a source file open.
        q->setImmediateCopyFrom(true);
        const char* password = f.password.isEmpty() ? nullptr : f.password.constData();
        process_pdf_file(*q, f.path, password, &bytes);
        pages = q->getAllPages();
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "cannot read" << f.path << ":" << e.what();
        return false;
    }
    bool asks = false;
    try {
        asks = form_asks_appearances(*q);
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "the form of" << f.path << "cannot be read:" << e.what();
    }
    f.drop_parsed();
    f.asks_appearances = asks;
    f.pages = std::move(pages);
    f.bytes = std::move(bytes);
    f.ahead = ReadAhead::of(*q, f.bytes);
    f.qpdf = std::move(q);
    ++f.generation;
    return true;
}

int normalise_rotation(int64_t r) {
    if (r % 90 != 0) return 0;
    return static_cast<int>(((r % 360) + 360) % 360);
}
}  // namespace

namespace {
std::atomic<int64_t> g_process_parses{0};
}  // namespace

int64_t PdfEngine::GetProcessParseCount() { return g_process_parses.load(); }

bool PdfEngine::Impl::unchanged(const ImportFile& f) const {
    const files::ResolvedFile fi = files::resolve(f.path);
    return fi.regular && fi.size == f.size && fi.mtime_ms == f.mtime.toMSecsSinceEpoch();
}

QPDF* PdfEngine::Impl::parsed(int64_t h) {
    if (h < 0 || h >= static_cast<int64_t>(files.size())) return nullptr;
    ImportFile& f = files[static_cast<size_t>(h)];
    f.last_use = ++use_counter;
    if (f.ahead) f.ahead->stop();
    if (f.qpdf) return f.qpdf.get();
    // An adopted file is the sharing engine's reading, never this one's.
    if (f.shared) return nullptr;
    // Keep at most kMaxParsed files parsed: drop the least recently used
    // (never a file shared with other engines). Only the parsed handles are
    // looked at, however many files were opened.
    std::erase_if(parsed_handles, [&](int64_t i) { return !files[static_cast<size_t>(i)].qpdf; });
    while (parsed_handles.size() >= kMaxParsed) {
        auto lru = parsed_handles.end();
        for (auto it = parsed_handles.begin(); it != parsed_handles.end(); ++it)
            if (*it != h && !files[static_cast<size_t>(*it)].pinned &&
                (lru == parsed_handles.end() ||
                 files[static_cast<size_t>(*it)].last_use < files[static_cast<size_t>(*lru)].last_use))
                lru = it;
        if (lru == parsed_handles.end()) break;
        drop_parsed(*lru);
        parsed_handles.erase(lru);
    }
    ++parse_count;
    ++g_process_parses;
    if (!parse_into(f)) return nullptr;
    parsed_handles.push_back(h);
    return f.qpdf.get();
}

void PdfEngine::Impl::read_ahead_but(int64_t h) {
    for (int64_t i : parsed_handles) {
        ImportFile& f = files[static_cast<size_t>(i)];
        if (i != h && f.open && f.qpdf && f.ahead) f.ahead->start();
    }
}

void PdfEngine::Impl::stop_reading_ahead() {
    for (int64_t i : parsed_handles)
        if (ImportFile& f = files[static_cast<size_t>(i)]; f.ahead) f.ahead->stop();
}

ImportFile* PdfEngine::Impl::current() {
    if (current_file < 0 || current_file >= static_cast<int64_t>(files.size())) return nullptr;
    ImportFile& f = files[static_cast<size_t>(current_file)];
    return f.open ? &f : nullptr;
}

QPDFObjectHandle PdfEngine::Impl::source_page(int64_t h, int64_t p) {
    if (!parsed(h)) return QPDFObjectHandle();
    ImportFile& f = files[static_cast<size_t>(h)];
    if (p < 1 || p > static_cast<int64_t>(f.pages.size())) return QPDFObjectHandle();
    return f.pages[static_cast<size_t>(p - 1)];
}

int64_t PdfEngine::OpenImportFile(const QString& file, int pwdType, const QString& pwd) {
    const files::ResolvedFile fi = files::resolve(file);
    if (!fi.regular) {
        qCWarning(lcPdf) << "OpenImportFile: no such file" << file;
        return -1;
    }
    const QString& canon = fi.path;
    const qint64 size = fi.size;
    const QDateTime mtime = QDateTime::fromMSecsSinceEpoch(fi.mtime_ms);
    std::vector<int64_t>& same_path = d->file_index[canon];
    for (int64_t i : same_path) {
        ImportFile& f = d->files[static_cast<size_t>(i)];
        if (f.size == size && f.mtime == mtime) {
            if (f.unreadable) {
                // Known to fail: not parsed again until the file changes.
                qCWarning(lcPdf) << "OpenImportFile: not a readable PDF:" << file;
                return -1;
            }
            if (!f.open && !f.shared && !d->parsed(i)) return -1;
            f.open = true;
            d->current_file = i;
            d->read_ahead_but(i);
            return i;
        }
    }
    ImportFile f;
    f.path = canon;
    if (pwdType != 0 || !pwd.isEmpty()) f.password = pwd.toUtf8();
    f.size = size;
    f.mtime = mtime;
    f.open = true;
    d->files.push_back(std::move(f));
    const int64_t h = static_cast<int64_t>(d->files.size()) - 1;
    same_path.push_back(h);
    if (!d->parsed(h)) {
        // The handle stays reserved but unusable; a changed file (a new
        // identity) is tried again.
        d->files.back().open = false;
        d->files.back().unreadable = true;
        return -1;
    }
    d->current_file = h;
    d->read_ahead_but(h);
    return h;
}

bool PdfEngine::ReOpenImportFile(int64_t h) {
    if (h < 0 || h >= static_cast<int64_t>(d->files.size())) {
        qCWarning(lcPdf) << "ReOpenImportFile: unknown handle" << h;
        return false;
    }
    ImportFile& f = d->files[static_cast<size_t>(h)];
    if (f.unreadable || (!f.open && !f.shared && !d->parsed(h))) return false;
    f.open = true;
    d->current_file = h;
    d->read_ahead_but(h);
    return true;
}

static void close_file(PdfEngine::Impl& d, int64_t h) {
    ImportFile& f = d.files[static_cast<size_t>(h)];
    f.open = false;
    d.let_go_parsed(h);
    for (auto it = d.poppler_cache.begin(); it != d.poppler_cache.end();)
        it = std::get<0>(it->first) == h ? d.poppler_cache.erase(it) : std::next(it);
    if (d.current_file == h) d.current_file = -1;
}

bool PdfEngine::CloseImportFile() {
    if (!d->current()) {
        d->current_file = -1;
        return false;
    }
    close_file(*d, d->current_file);
    return true;
}

bool PdfEngine::CloseImportFileEx(int64_t h) {
    if (h < 0 || h >= static_cast<int64_t>(d->files.size())) return false;
    close_file(*d, h);
    return true;
}

int64_t PdfEngine::GetInPageCount() {
    ImportFile* f = d->current();
    if (f && f->shared) return static_cast<int64_t>(f->shared->page_boxes.size());
    if (!f || !d->parsed(d->current_file)) return 0;
    return static_cast<int64_t>(f->pages.size());
}

// ---- copying -------------------------------------------------------------

static uint64_t og_key(const QPDFObjGen& og) {
    return (uint64_t(uint32_t(og.getObj())) << 16) ^ uint64_t(og.getGen());
}

// A page or page-tree node reached from a copied object (an action or a
// destination pointing into the source) would drag the whole source page
// tree along: such references become null.
bool is_page_node(QPDFObjectHandle o) {
    if (!o.isIndirect() || !o.isDictionary()) return false;
    QPDFObjectHandle t = o.getKey("/Type");
    return t.isName() && (t.getName() == "/Page" || t.getName() == "/Pages");
}

void PdfEngine::Impl::spool_copied(QPDFObjectHandle root) {
    std::vector<QPDFObjectHandle> todo{root};
    size_t guard = 0;
    while (!todo.empty() && ++guard < 50'000'000) {
        QPDFObjectHandle o = todo.back();
        todo.pop_back();
        if (o.isIndirect()) {
            if (!doc->spooled.insert(og_key(o.getObjGen())).second) continue;
        }
        if (o.isStream()) {
            QPDFObjectHandle dict = o.getDict();
            try {
                std::shared_ptr<Buffer> raw = o.getRawStreamData();
                QByteArray bytes(reinterpret_cast<const char*>(raw->getBuffer()),
                                 static_cast<qsizetype>(raw->getSize()));
                doc->spool->attach(o, bytes, dict.getKey("/Filter"), dict.getKey("/DecodeParms"));
            } catch (std::exception& e) {
                qCWarning(lcPdf) << "a stream of an imported page could not be read:" << e.what();
                o.replaceStreamData(std::string(), QPDFObjectHandle::newNull(),
                                    QPDFObjectHandle::newNull());
            }
            todo.push_back(dict);
        } else if (o.isArray()) {
            for (int i = 0; i < o.getArrayNItems(); ++i) {
                QPDFObjectHandle c = o.getArrayItem(i);
                if (is_page_node(c))
                    o.setArrayItem(i, QPDFObjectHandle::newNull());
                else todo.push_back(c);
            }
        } else if (o.isDictionary()) {
            for (auto& k : o.getKeys()) {
                QPDFObjectHandle c = o.getKey(k);
                if (is_page_node(c))
                    o.replaceKey(k, QPDFObjectHandle::newNull());
                else todo.push_back(c);
            }
        }
    }
}

// qpdf copies no node of a source's page tree. Asked for one at the top it
// maps the node to an empty handle, which every later copy that reaches the
// node from this source then puts into the document, where the document's
// destructor trips over it: the layer never asks for one. A copy that fails
// halfway (stream data that can no longer be read) leaves qpdf's record of
// what it copied from the source spoiled, and every later copy from it
// would fail: the source is read again before its next copy. The
// placeholders the failed copy made in the document are reached from
// nothing, so they are never written.
QPDFObjectHandle PdfEngine::Impl::copy_foreign(int64_t h, QPDFObjectHandle o) {
    if (is_page_node(o) && o.getKey("/Type").getName() == "/Pages")
        throw std::runtime_error("a page tree node cannot be copied");
    try {
        QPDFObjectHandle copied = doc->qpdf->copyForeignObject(o);
        if (!copied.isInitialized()) throw std::runtime_error("an object could not be copied");
        return copied;
    } catch (std::exception&) {
        drop_parsed(h);
        std::erase(parsed_handles, h);
        throw;
    }
}

namespace {

class IgnoreContent : public QPDFObjectHandle::ParserCallbacks {
public:
    void handleObject(QPDFObjectHandle) override {}
    void handleEOF() override {}
};

// The most decoded content a page may have: a few hundred bytes of a
// damaged or hostile file can claim gigabytes.
constexpr size_t kMaxContentBytes = size_t(256) << 20;

// Decoded stream data gathered into a string, at most kMaxContentBytes.
class Gather : public Pipeline {
public:
    explicit Gather(std::string& out) : Pipeline("content", nullptr), out_(out) {}
    void write(unsigned char const* data, size_t len) override {
        if (len > kMaxContentBytes - std::min(out_.size(), kMaxContentBytes))
            throw std::runtime_error("its decoded content is larger than 256 MB");
        out_.append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override {}

private:
    std::string& out_;
};

// The data of a stream decoded and passed through the token filters qpdf
// attached to it (which only decoding applies); none when it cannot be
// decoded or decodes to more than kMaxContentBytes.
std::optional<QByteArray> filtered_data(QPDFObjectHandle s) {
    std::string data;
    Gather gather(data);
    bool attempted = false;
    try {
        if (!s.pipeStreamData(&gather, &attempted, 0, qpdf_dl_specialized, true, false) || !attempted)
            return std::nullopt;
    } catch (std::exception&) {
        return std::nullopt;
    }
    return QByteArray::fromStdString(data);
}

// The stream items of a page's /Contents (a stream or an array of them);
// anything else there (a null left by a missing object, a number) draws
// nothing and is not carried.
std::vector<QPDFObjectHandle> content_streams(QPDFObjectHandle page) {
    std::vector<QPDFObjectHandle> out;
    QPDFObjectHandle c = page.getKey("/Contents");
    if (c.isStream()) out.push_back(c);
    for (int i = 0; c.isArray() && i < c.getArrayNItems(); ++i)
        if (c.getArrayItem(i).isStream()) out.push_back(c.getArrayItem(i));
    return out;
}

// "" when the stream's data can be decoded as far as qpdf decodes (every
// filter it knows, the lossy ones included); else the reason. A filter it
// does not know counts as sound except in content, which must be read. The
// decoded data goes to `into` (nowhere when null).
QString stream_fault(QPDFObjectHandle s, bool content, Pipeline* into = nullptr) {
    Pl_Discard discard;
    bool attempted = false;
    bool ok = false;
    try {
        ok = s.pipeStreamData(into ? into : &discard, &attempted, 0, qpdf_dl_all, true, false);
    } catch (std::exception& e) {
        return QStringLiteral("object %1: %2").arg(s.getObjectID()).arg(QString::fromStdString(e.what()));
    }
    if (!ok) return QStringLiteral("object %1 cannot be decoded").arg(s.getObjectID());
    if (content && !attempted && !s.getDict().getKey("/Filter").isNull())
        return QStringLiteral("content object %1 has a filter that cannot be decoded").arg(s.getObjectID());
    return {};
}

// Whether decoded content is plainly made of what qpdf's content parser
// reads without a complaint: numbers, names, operators, literal and hex
// strings, balanced arrays, comments and white space. Anything else
// (dictionaries, inline images, escapes in names, unusual bytes, damage) is
// left to the parser itself: false says only "not plainly", never "faulty".
// The scan costs a small part of a parse, and nearly every page's content
// passes it.
bool plainly_parses(std::string_view data) {
    auto white = [](unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0; };
    auto delimiter = [](unsigned char c) {
        return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
               c == '/' || c == '%';
    };
    auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
    auto letter = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto hex = [&](unsigned char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    const size_t n = data.size();
    auto at = [&](size_t i) { return static_cast<unsigned char>(data[i]); };
    // Where a token ends: white space, a delimiter or the end.
    auto ends = [&](size_t i) { return i >= n || white(at(i)) || delimiter(at(i)); };
    int depth = 0;
    size_t i = 0;
    while (i < n) {
        const unsigned char c = at(i);
        if (white(c)) {
            ++i;
        } else if (c == '%') {
            while (i < n && at(i) != '\n' && at(i) != '\r') ++i;
        } else if (c == '[') {
            if (++depth > 100) return false;
            ++i;
        } else if (c == ']') {
            if (--depth < 0) return false;
            ++i;
        } else if (c == '/') {
            const size_t start = ++i;
            while (i < n && !ends(i)) {
                if (at(i) == '#' || at(i) < 33 || at(i) > 126) return false;
                ++i;
            }
            if (i == start) return false;
        } else if (c == '(') {
            int open = 1;
            for (++i; open > 0; ++i) {
                if (i >= n) return false;
                const unsigned char s = at(i);
                if (s == '(') {
                    ++open;
                } else if (s == ')') {
                    --open;
                } else if (s == '\\') {
                    if (++i >= n) return false;
                    const unsigned char e = at(i);
                    if (e >= '0' && e <= '7') {
                        // At most three octal digits, of a value below 256.
                        size_t k = 1;
                        while (k < 3 && i + 1 < n && at(i + 1) >= '0' && at(i + 1) <= '7') ++i, ++k;
                        if (k == 3 && e > '3') return false;
                    } else if (!std::strchr("nrtbf()\\\r\n", e) || e == 0) {
                        return false;
                    }
                }
            }
        } else if (c == '<') {
            if (i + 1 < n && at(i + 1) == '<') return false;  // a dictionary
            for (++i;; ++i) {
                if (i >= n) return false;
                if (at(i) == '>') break;
                if (!hex(at(i)) && !white(at(i))) return false;
            }
            ++i;
        } else if (digit(c) || c == '-' || c == '.') {
            // An integer of at most 18 digits, or a number with one point.
            size_t digits = 0, points = 0;
            for (i += c == '-'; i < n && !ends(i); ++i) {
                if (digit(at(i))) ++digits;
                else if (at(i) == '.') ++points;
                else return false;
            }
            if (digits == 0 || points > 1 || (points == 0 && digits > 18)) return false;
        } else if (letter(c) || c == '\'' || c == '"' || c == '*') {
            const size_t start = i;
            for (; i < n && !ends(i); ++i)
                if (!letter(at(i)) && !digit(at(i)) && at(i) != '\'' && at(i) != '"' && at(i) != '*') return false;
            const std::string_view word = data.substr(start, i - start);
            // Inline images and references take the parser's own reading.
            if (word == "BI" || word == "ID" || word == "EI" || word == "R") return false;
        } else {
            return false;
        }
    }
    return depth == 0;
}

// Decoded content parsed by qpdf's content parser from a stream of a
// scratch document of this thread, so that nothing is decoded again; the
// warnings the parse gave, or the exception that ended it (rethrown after
// the stream is emptied).
std::vector<QPDFExc> parse_decoded(std::string data, QPDFObjectHandle::ParserCallbacks& callbacks) {
    struct Scratch {
        QPDF pdf;
        QPDFObjectHandle stream;
        Scratch() {
            pdf.emptyPDF();
            pdf.setSuppressWarnings(true);
            stream = QPDFObjectHandle::newStream(&pdf);
        }
    };
    static thread_local Scratch scratch;
    static thread_local QPDFObjectHandle null_obj = QPDFObjectHandle::newNull();
    scratch.stream.replaceStreamData(std::move(data), null_obj, null_obj);
    (void)scratch.pdf.getWarnings();
    struct Empty {
        ~Empty() { scratch.stream.replaceStreamData(std::string(), null_obj, null_obj); }
    } empty;
    QPDFObjectHandle::parseContentStream(scratch.stream, &callbacks);
    return scratch.pdf.getWarnings();
}

// The first complaint of qpdf's content parser about decoded content, ""
// when there is none.
QString parse_fault(std::string data) {
    QString fault;
    try {
        IgnoreContent ignore;
        const std::vector<QPDFExc> warnings = parse_decoded(std::move(data), ignore);
        if (!warnings.empty()) fault = QString::fromStdString(warnings.front().getMessageDetail());
    } catch (std::exception& e) {
        fault = QString::fromStdString(e.what());
    }
    return fault.isEmpty() ? fault : QStringLiteral("its content cannot be read: ") + fault;
}

}  // namespace

// Whether an annotation can be shown: a dictionary with a /Rect of four
// numbers. No other is carried or drawn (a damaged file may hold a "/Rect"
// of a million items).
bool usable_annotation(QPDFObjectHandle a) {
    if (!a.isDictionary()) return false;
    QPDFObjectHandle rect = a.getKey("/Rect");
    if (!rect.isArray() || rect.getArrayNItems() != 4) return false;
    for (int i = 0; i < 4; ++i)
        if (!rect.getArrayItem(i).isNumber()) return false;
    return true;
}

namespace {

// The annotations of a page that pass a test, in their order, each read
// from /Annots once.
template <class Test>
std::vector<QPDFObjectHandle> annotations_where(QPDFObjectHandle page, Test test) {
    std::vector<QPDFObjectHandle> passed;
    QPDFObjectHandle annots = page.getKey("/Annots");
    const int n = annots.isArray() ? annots.getArrayNItems() : 0;
    passed.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        if (QPDFObjectHandle a = annots.getArrayItem(i); test(a)) passed.push_back(std::move(a));
    return passed;
}

}  // namespace

// The annotations of a page that can be shown.
std::vector<QPDFObjectHandle> usable_annotations(QPDFObjectHandle page) {
    return annotations_where(page, usable_annotation);
}

namespace {

// Whether a usable annotation is carried with a whole page: neither a popup
// nor a link into the source.
bool carried_kind(QPDFObjectHandle a) {
    QPDFObjectHandle st = a.getKey("/Subtype");
    if (st.isName() && st.getName() == "/Popup") return false;
    if (st.isName() && st.getName() == "/Link") {
        if (a.hasKey("/Dest")) return false;  // a destination inside the source
        QPDFObjectHandle act = a.getKey("/A");
        if (act.isDictionary()) {
            QPDFObjectHandle s = act.getKey("/S");
            if (s.isName() && s.getName() == "/GoTo") return false;
        }
    }
    return true;
}

}  // namespace

// Whether an annotation is carried with a whole page.
bool keep_annotation(QPDFObjectHandle a) { return usable_annotation(a) && carried_kind(a); }

// The annotations carried with a whole page.
std::vector<QPDFObjectHandle> kept_annotations(QPDFObjectHandle page) {
    return annotations_where(page, keep_annotation);
}

const std::vector<QPDFObjectHandle>& usable_annotations(ImportFile& f, int64_t p) {
    ImportFile::PageAnnotations& lists = f.annotations[p];
    if (!lists.have_usable) {
        lists.usable = usable_annotations(f.pages[static_cast<size_t>(p - 1)]);
        lists.have_usable = true;
    }
    return lists.usable;
}

// The kept ones are those of the usable ones that are carried, each judged
// as keep_annotation judges it; read from the page, both lists are made at
// once.
const std::vector<QPDFObjectHandle>& kept_annotations(ImportFile& f, int64_t p) {
    ImportFile::PageAnnotations& lists = f.annotations[p];
    if (lists.have_kept) return lists.kept;
    std::vector<QPDFObjectHandle> kept;
    if (lists.have_usable) {
        kept.reserve(lists.usable.size());
        for (const QPDFObjectHandle& a : lists.usable)
            if (carried_kind(a)) kept.push_back(a);
    } else {
        lists.usable = annotations_where(f.pages[static_cast<size_t>(p - 1)], [&kept](QPDFObjectHandle a) {
            if (!usable_annotation(a)) return false;
            if (carried_kind(a)) kept.push_back(a);
            return true;
        });
        lists.have_usable = true;
    }
    lists.kept = std::move(kept);
    lists.have_kept = true;
    return lists.kept;
}

// Whether annotations hold a widget: a page that holds one has its
// annotations copied with their fields.
static bool has_widgets(const std::vector<QPDFObjectHandle>& annots) {
    for (QPDFObjectHandle a : annots)
        if (a.getKey("/Subtype").isNameAndEquals("/Widget")) return true;
    return false;
}

bool points_out_of_annotation(const std::string& key) {
    return key == "/P" || key == "/Parent" || key == "/Popup" || key == "/IRT" || key == "/StructParent";
}

// Why the content of a page cannot be carried: a stream that cannot be
// decoded, and with `parse` decoded content that does not parse (joined as
// qpdf joins a page's streams, so that the verdict is the one a check of
// the written file gives). Each stream is decoded once for its file to be
// judged; one is decoded again only to be parsed, and the content of a page
// of one stream is parsed once however many pages show it.
QString PdfEngine::Impl::content_fault(ImportFile& f, const std::vector<QPDFObjectHandle>& contents, bool parse) {
    if (contents.empty()) return {};
    const bool one = contents.size() == 1;
    const uint64_t key = og_key(contents.front().getObjGen());
    if (parse && one)
        if (auto it = f.parse_faults.find(key); it != f.parse_faults.end()) return it->second;
    std::string data;
    QString fault;
    for (const QPDFObjectHandle& c : contents) {
        auto known = f.content_faults.find(og_key(c.getObjGen()));
        if (known != f.content_faults.end() && (!known->second.isEmpty() || !parse)) {
            fault = known->second;
        } else {
            if (!data.empty() && data.back() != '\n') data += '\n';
            Gather gather(data);
            ++check_decodes;
            fault = stream_fault(c, true, parse ? &gather : nullptr);
            f.content_faults.insert_or_assign(og_key(c.getObjGen()), fault);
        }
        if (!fault.isEmpty()) break;
    }
    if (!parse) return fault;
    if (fault.isEmpty() && !plainly_parses(data)) {
        ++check_parses;
        fault = parse_fault(std::move(data));
    }
    if (one) f.parse_faults.emplace(key, fault);
    return fault;
}

QString PdfEngine::Impl::page_fault(int64_t h, int64_t p, bool whole) {
    QPDFObjectHandle sp = source_page(h, p);
    if (!sp.isDictionary()) return QStringLiteral("no such page");
    ImportFile& f = files[static_cast<size_t>(h)];
    if (whole)
        if (auto it = f.whole_page_faults.find(p); it != f.whole_page_faults.end()) return it->second;
    QString parsed;
    try {
        const std::vector<QPDFObjectHandle> contents = content_streams(sp);
        // A whole page's content is parsed too: a check of the written file
        // reads every page's content. A template's content goes into a form,
        // which no check reads: it is only decoded.
        if (whole) parsed = content_fault(f, contents, true);
        QString fault;
        if (auto it = f.page_faults.find(p); it != f.page_faults.end()) {
            fault = it->second;
        } else {
            f.page_faults.emplace(p, fault = stream_faults_of(f, p, sp, contents));
            // The engines drawing from this reading take the verdict from here.
            if (f.shared_out && p <= static_cast<int64_t>(f.shared_out->verdict.size()))
                f.shared_out->verdict[static_cast<size_t>(p - 1)].store(fault.isEmpty() ? 1 : -1,
                                                                        std::memory_order_release);
        }
        if (fault.isEmpty()) fault = parsed;
        if (whole) f.whole_page_faults.emplace(p, fault);
        return fault;
    } catch (std::exception& e) {
        return QString::fromStdString(e.what());
    }
}

QString PdfEngine::Impl::stream_faults_of(ImportFile& f, int64_t p, QPDFObjectHandle sp,
                                          const std::vector<QPDFObjectHandle>& contents) {
    QString fault;
    try {
        fault = content_fault(f, contents, false);
        // Every other stream the page carries (resources, the appearances
        // of the annotations it can show, thumbnails), each once: the walk
        // stops at objects an earlier page's check found sound, and what
        // this one walks is sound when it finds nothing.
        // The walk goes down only: an annotation's /P (its page) and /Parent
        // (the field it belongs to, or the annotation a popup belongs to)
        // point back up and are not followed. Under any other name, a
        // resource named /P or /Parent among them, every value is.
        std::vector<std::pair<QPDFObjectHandle, bool>> todo;  // with: an annotation
        std::unordered_set<uint64_t> seen;
        std::vector<uint64_t> walked;
        for (const std::string& k : sp.getKeys())
            if (k != "/Parent" && k != "/Contents" && k != "/B" && k != "/StructParents" && k != "/Annots")
                todo.emplace_back(sp.getKey(k), false);
        for (const QPDFObjectHandle& a : usable_annotations(f, p)) todo.emplace_back(a, true);
        if (!sp.hasKey("/Resources"))
            todo.emplace_back(QPDFPageObjectHelper(sp).getAttribute("/Resources", false), false);
        for (const QPDFObjectHandle& c : contents) seen.insert(og_key(c.getObjGen()));
        // A direct scalar holds nothing to walk: it is not taken up.
        auto walks = [](QPDFObjectHandle& v) {
            if (v.isIndirect()) return true;
            const qpdf_object_type_e t = v.getTypeCode();
            return t == ::ot_array || t == ::ot_dictionary;
        };
        while (fault.isEmpty() && !todo.empty()) {
            auto [o, annotation] = std::move(todo.back());
            todo.pop_back();
            if (o.isIndirect()) {
                const uint64_t key = og_key(o.getObjGen());
                if (f.sound.count(key)) continue;
                // A page tree node (a page's /Parent among them) is never walked.
                if (is_page_node(o) || !seen.insert(key).second) continue;
                walked.push_back(key);
            }
            if (o.isStream()) {
                const uint64_t key = og_key(o.getObjGen());
                auto known = f.stream_faults.find(key);
                if (known == f.stream_faults.end()) {
                    ++check_decodes;
                    known = f.stream_faults.emplace(key, stream_fault(o, false)).first;
                }
                fault = known->second;
                o = o.getDict();
            }
            if (o.isArray()) {
                // Item by item, not a copy of them all: a widget's /Rect
                // holds only numbers.
                for (int i = 0, n = o.getArrayNItems(); i < n; ++i)
                    if (QPDFObjectHandle item = o.getArrayItem(i); walks(item)) todo.emplace_back(std::move(item), false);
            } else if (o.isDictionary()) {
                std::map<std::string, QPDFObjectHandle> entries = o.getDictAsMap();
                if (!annotation)
                    if (auto t = entries.find("/Type"); t != entries.end()) annotation = t->second.isNameAndEquals("/Annot");
                for (auto& [k, v] : entries)
                    if ((!annotation || (k != "/Parent" && k != "/P")) && walks(v)) todo.emplace_back(std::move(v), false);
            }
        }
        if (fault.isEmpty()) f.sound.insert(walked.begin(), walked.end());
    } catch (std::exception& e) {
        fault = QString::fromStdString(e.what());
    }
    return fault;
}

// A copy of a value of another document: indirect objects are copied by
// `copy_indirect` (qpdf's copy, each object once per destination), pages and
// page tree nodes become null, and direct arrays and dictionaries are made
// again around their copied parts. Nothing is made in the source: qpdf
// reads every object of a file the first time one is made there. A short
// scalar is one object of `scalars` (a scalar is never changed in place):
// the copies of a form of many widgets hold a few numbers and names.
void copy_entries_in_place(std::map<std::string, QPDFObjectHandle>& entries,
                           const std::function<QPDFObjectHandle(QPDFObjectHandle)>& copy_indirect, int depth,
                           ScalarCopies* scalars) {
    for (auto it = entries.begin(); it != entries.end();) {
        // A null, or a reference to one, is an absent entry, as a copy
        // that comes out null is.
        if (!it->second.isNull()) {
            it->second = copy_value(it->second, copy_indirect, depth, scalars);
            if (it->second.isIndirect() || !it->second.isNull()) {
                ++it;
                continue;
            }
        }
        it = entries.erase(it);
    }
}

// The key of an integer among the scalar copies: "i" and its digits.
static std::string integer_key(long long n) {
    char digits[24] = {'i'};
    return std::string(digits, std::to_chars(digits + 1, digits + sizeof digits, n).ptr);
}

QPDFObjectHandle copy_value(QPDFObjectHandle v, const std::function<QPDFObjectHandle(QPDFObjectHandle)>& copy_indirect,
                            int depth, ScalarCopies* scalars) {
    if (v.isIndirect()) return is_page_node(v) ? QPDFObjectHandle::newNull() : copy_indirect(v);
    if (depth > 500) return QPDFObjectHandle::newNull();
    // Items and entries are copied in place in one copy of the array or
    // map and made into the copy at once: a form's widgets are many.
    if (v.isArray()) {
        // An array of direct scalars alone (a rectangle, a colour) is the
        // source's own, as its scalars are: nothing in it is changed in place.
        if (scalars) {
            const int n = v.getArrayNItems();
            bool plain = true;
            for (int i = 0; plain && i < n; ++i) {
                QPDFObjectHandle item = v.getArrayItem(i);
                plain = !item.isIndirect() && !item.isArray() && !item.isDictionary();
            }
            if (plain) return v;
        }
        std::vector<QPDFObjectHandle> items = v.getArrayAsVector();
        for (QPDFObjectHandle& item : items) item = copy_value(item, copy_indirect, depth + 1, scalars);
        return QPDFObjectHandle::newArray(items);
    }
    if (v.isDictionary()) {
        std::map<std::string, QPDFObjectHandle> entries = v.getDictAsMap();
        copy_entries_in_place(entries, copy_indirect, depth + 1, scalars);
        return QPDFObjectHandle::newDictionary(entries);
    }
    std::string key;
    if (scalars) {
        if (v.isInteger()) key = integer_key(v.getIntValue());
        else if (v.isReal()) key = "r" + v.getRealValue();
        else if (v.isName()) key = "n" + v.getName();
        else if (v.isBool()) key = v.getBoolValue() ? "t" : "f";
        else if (v.isNull()) key = "z";
        else if (v.isString()) key = "s" + v.getStringValue();
    }
    if (key.empty() || key.size() > 64) {
        v.makeDirect();  // a scalar of the destination's own
        return v;
    }
    auto [it, added] = scalars->try_emplace(std::move(key));
    if (added) {
        v.makeDirect();
        it->second = v;
    }
    return it->second;
}

QPDFObjectHandle PdfEngine::Impl::localize(int64_t h, QPDFObjectHandle v) {
    return copy_value(v, [&](QPDFObjectHandle o) { return copy_foreign(h, o); }, 0, &doc->scalars);
}

QPDFObjectHandle PdfEngine::Impl::copy_page(int64_t h, int64_t p, const std::vector<QPDFObjectHandle>& carried) {
    auto key = std::make_pair(h, p);
    auto it = doc->imported_pages.find(key);
    if (it != doc->imported_pages.end()) return it->second;
    QPDFObjectHandle sp = source_page(h, p);
    if (!sp.isDictionary()) return QPDFObjectHandle();
    QPDFObjectHandle c = QPDFObjectHandle::newDictionary();
    for (auto& k : sp.getKeys()) {
        if (k == "/Parent" || k == "/Annots" || k == "/B" || k == "/StructParents" || k == "/Contents") continue;
        c.replaceKey(k, localize(h, sp.getKey(k)));
    }
    QPDFPageObjectHelper ph(sp);
    for (const char* k : {"/MediaBox", "/CropBox", "/Resources", "/Rotate"}) {
        if (!c.hasKey(k)) {
            QPDFObjectHandle v = ph.getAttribute(k, false);
            if (!v.isNull()) c.replaceKey(k, localize(h, v));
        }
    }
    // Only the streams of /Contents go over: a null left by a missing
    // object or any other item there draws nothing.
    std::vector<QPDFObjectHandle> streams = content_streams(sp);
    for (QPDFObjectHandle& stream : streams) stream = copy_foreign(h, stream);
    if (streams.size() == 1) c.replaceKey("/Contents", streams.front());
    else if (streams.size() > 1) c.replaceKey("/Contents", QPDFObjectHandle::newArray(streams));
    if (!c.hasKey("/MediaBox")) c.replaceKey("/MediaBox", pdf_rect(0, 0, 612, 792));
    if (!c.hasKey("/Resources")) c.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    // The annotations carried, each without its links back to the source's
    // page tree; those of a page with form fields are copied with their
    // fields for each copy of the page (copy_fields).
    QPDFObjectHandle kept = QPDFObjectHandle::newArray();
    for (QPDFObjectHandle a : has_widgets(carried) ? std::vector<QPDFObjectHandle>{} : carried) {
        QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
        for (const std::string& k : a.getKeys())
            if (!points_out_of_annotation(k)) copy.replaceKey(k, localize(h, a.getKey(k)));
        kept.appendItem(doc->qpdf->makeIndirectObject(copy));
    }
    if (kept.getArrayNItems() > 0) c.replaceKey("/Annots", kept);
    QPDFObjectHandle copied = doc->qpdf->makeIndirectObject(c);
    spool_copied(copied);
    note_optional_content(h);
    doc->imported_pages.emplace(key, copied);
    return copied;
}

// ---- optional content ----------------------------------------------------
//
// A layer that a file hides by default (a watermark, a die line, a proof
// note) stays hidden in every output made of its pages: the document keeps,
// for each parse of a source it copied pages of, the source's groups and
// configurations (note_optional_content), and its /OCProperties are made
// of them when it is written or rendered (optional_content). Only the
// groups that copied pages reach go in: a group is reached when the walk
// of copied objects (spool_copied) met its copy. A document of several
// sources lists the groups of each in turn, each in the state its source
// gives it by default, with their orders, radio-button groups, locks and
// usage merged.

namespace {

// A configuration (or a part of one) of a source as a direct object, its
// groups replaced by their copies in the document; null for what is none of
// its parts (a group the source does not list, a stream). `budget` bounds
// the objects made, `path` the indirect arrays and dictionaries walked into:
// a damaged file's loops and shared branches cost nothing.
QPDFObjectHandle translate_config(QPDFObjectHandle o, const std::map<QPDFObjGen, QPDFObjectHandle>& groups,
                                  std::set<QPDFObjGen>& path, int depth, size_t& budget) {
    if (budget == 0 || depth > 32) return QPDFObjectHandle::newNull();
    --budget;
    const bool indirect = o.isIndirect();
    if (indirect) {
        auto it = groups.find(o.getObjGen());
        if (it != groups.end()) return it->second;
    }
    if (o.isArray() || (o.isDictionary() && !o.isStream())) {
        if (indirect && !path.insert(o.getObjGen()).second) return QPDFObjectHandle::newNull();
        QPDFObjectHandle made;
        if (o.isArray()) {
            made = QPDFObjectHandle::newArray();
            for (QPDFObjectHandle item : o.aitems()) {
                QPDFObjectHandle t = translate_config(item, groups, path, depth + 1, budget);
                if (!t.isNull()) made.appendItem(t);
            }
        } else {
            made = QPDFObjectHandle::newDictionary();
            for (auto& [k, v] : o.ditems()) {
                QPDFObjectHandle t = translate_config(v, groups, path, depth + 1, budget);
                if (!t.isNull()) made.replaceKey(k, t);
            }
        }
        if (indirect) path.erase(o.getObjGen());
        return made;
    }
    if (o.isName()) return QPDFObjectHandle::newName(o.getName());
    if (o.isString()) return QPDFObjectHandle::newString(o.getStringValue());
    if (o.isInteger()) return QPDFObjectHandle::newInteger(o.getIntValue());
    if (o.isReal()) return QPDFObjectHandle::newReal(o.getRealValue());
    if (o.isBool()) return QPDFObjectHandle::newBool(o.getBoolValue());
    return QPDFObjectHandle::newNull();
}

bool is_group(QPDFObjectHandle o) { return o.isIndirect(); }  // translated: every indirect item is a group

// Whether an (ordering) array holds a group anywhere.
bool holds_group(QPDFObjectHandle a, int depth = 0) {
    if (depth > 32) return false;
    for (QPDFObjectHandle item : a.aitems())
        if (is_group(item) || (item.isArray() && holds_group(item, depth + 1))) return true;
    return false;
}

using Reached = std::function<bool(QPDFObjectHandle)>;

// The groups of a list that copied pages reach.
QPDFObjectHandle reached_list(QPDFObjectHandle list, const Reached& reached) {
    QPDFObjectHandle out = QPDFObjectHandle::newArray();
    if (list.isArray())
        for (QPDFObjectHandle g : list.aitems())
            if (is_group(g) && reached(g)) out.appendItem(g);
    return out;
}

// An /Order with only the groups reached: a group left out gives its place
// to its children (the array after it), and an array that is left with no
// group (a label alone) goes too.
void reached_order(QPDFObjectHandle order, const Reached& reached, QPDFObjectHandle out, int depth = 0) {
    if (!order.isArray() || depth > 32) return;
    const int n = order.getArrayNItems();
    for (int i = 0; i < n; ++i) {
        QPDFObjectHandle item = order.getArrayItem(i);
        if (is_group(item)) {
            if (reached(item)) {
                out.appendItem(item);
            } else if (i + 1 < n && order.getArrayItem(i + 1).isArray()) {
                reached_order(order.getArrayItem(++i), reached, out, depth + 1);
            }
        } else if (item.isArray()) {
            QPDFObjectHandle sub = QPDFObjectHandle::newArray();
            reached_order(item, reached, sub, depth + 1);
            if (holds_group(sub)) out.appendItem(sub);
        } else if (item.isString()) {
            out.appendItem(item);
        }
    }
}

// The radio-button groups with the groups reached, those left empty gone.
QPDFObjectHandle reached_sets(QPDFObjectHandle sets, const Reached& reached) {
    QPDFObjectHandle out = QPDFObjectHandle::newArray();
    if (sets.isArray())
        for (QPDFObjectHandle set : sets.aitems())
            if (QPDFObjectHandle r = reached_list(set, reached); r.getArrayNItems() > 0) out.appendItem(r);
    return out;
}

// The usage applications with the groups reached, those left without one gone.
std::vector<QPDFObjectHandle> reached_usage(QPDFObjectHandle as, const Reached& reached) {
    std::vector<QPDFObjectHandle> out;
    if (!as.isArray()) return out;
    for (QPDFObjectHandle app : as.aitems()) {
        if (!app.isDictionary()) continue;
        QPDFObjectHandle r = reached_list(app.getKey("/OCGs"), reached);
        if (r.getArrayNItems() == 0) continue;
        QPDFObjectHandle copy = app.shallowCopy();
        copy.replaceKey("/OCGs", r);
        out.push_back(copy);
    }
    return out;
}

// Appends the items of b to a.
void append_all(QPDFObjectHandle a, QPDFObjectHandle b) {
    for (QPDFObjectHandle item : b.aitems()) a.appendItem(item);
}

// An alternate configuration with the groups reached.
QPDFObjectHandle reached_config(QPDFObjectHandle c, const Reached& reached) {
    QPDFObjectHandle out = QPDFObjectHandle::newDictionary();
    for (const char* k : {"/Name", "/Creator", "/BaseState", "/Intent", "/ListMode"})
        if (c.hasKey(k)) out.replaceKey(k, c.getKey(k));
    for (const char* k : {"/ON", "/OFF", "/Locked"})
        if (c.hasKey(k)) out.replaceKey(k, reached_list(c.getKey(k), reached));
    if (c.hasKey("/Order")) {
        QPDFObjectHandle order = QPDFObjectHandle::newArray();
        reached_order(c.getKey("/Order"), reached, order);
        out.replaceKey("/Order", order);
    }
    if (c.hasKey("/RBGroups")) out.replaceKey("/RBGroups", reached_sets(c.getKey("/RBGroups"), reached));
    if (c.hasKey("/AS")) out.replaceKey("/AS", QPDFObjectHandle::newArray(reached_usage(c.getKey("/AS"), reached)));
    return out;
}

std::set<QPDFObjGen> objects_of(QPDFObjectHandle list) {
    std::set<QPDFObjGen> out;
    if (list.isArray())
        for (QPDFObjectHandle g : list.aitems())
            if (g.isIndirect()) out.insert(g.getObjGen());
    return out;
}

// The most objects a source's configurations may make in the document.
constexpr size_t kConfigBudget = 200'000;

}  // namespace

void PdfEngine::Impl::note_optional_content(int64_t h) {
    ImportFile& f = files[static_cast<size_t>(h)];
    if (!f.qpdf || !doc->optional_content_read.emplace(h, f.generation).second) return;
    try {
        QPDFObjectHandle props = f.qpdf->getRoot().getKey("/OCProperties");
        QPDFObjectHandle list = props.isDictionary() ? props.getKey("/OCGs") : QPDFObjectHandle::newNull();
        if (!list.isArray() || list.getArrayNItems() == 0) return;
        Document::OptionalContent oc;
        std::map<QPDFObjGen, QPDFObjectHandle> copies;
        for (QPDFObjectHandle g : list.aitems()) {
            if (!g.isIndirect() || !g.isDictionary() || g.isStream() || is_page_node(g) || copies.count(g.getObjGen()))
                continue;
            // The copy the pages that use the group already made, or a new one.
            QPDFObjectHandle copy = copy_foreign(h, g);
            copies.emplace(g.getObjGen(), copy);
            oc.groups.push_back(copy);
        }
        if (oc.groups.empty()) return;
        size_t budget = kConfigBudget;
        std::set<QPDFObjGen> path;
        // A configuration, always a dictionary (empty when it is none).
        auto config = [&](QPDFObjectHandle c) {
            QPDFObjectHandle t = c.isDictionary() && !c.isStream() ? translate_config(c, copies, path, 0, budget)
                                                                   : QPDFObjectHandle::newNull();
            return t.isDictionary() ? t : QPDFObjectHandle::newDictionary();
        };
        oc.config = config(props.getKey("/D"));
        QPDFObjectHandle configs = props.getKey("/Configs");
        for (int i = 0; configs.isArray() && i < configs.getArrayNItems(); ++i)
            if (QPDFObjectHandle c = configs.getArrayItem(i); c.isDictionary() && !c.isStream())
                oc.configs.push_back(config(c));
        doc->optional_content.push_back(std::move(oc));
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "the optional content of" << f.path << "is not carried:" << e.what();
    }
}

namespace {

QPDFObjectHandle merged_optional_content(Document& doc) {
    const Reached reached = [&doc](QPDFObjectHandle g) {
        return g.isIndirect() && doc.spooled.count(og_key(g.getObjGen())) > 0;
    };
    QPDFObjectHandle groups = QPDFObjectHandle::newArray(), off = QPDFObjectHandle::newArray();
    QPDFObjectHandle order = QPDFObjectHandle::newArray(), sets = QPDFObjectHandle::newArray();
    QPDFObjectHandle locked = QPDFObjectHandle::newArray(), configs = QPDFObjectHandle::newArray();
    std::vector<QPDFObjectHandle> usage;
    std::map<std::string, size_t> usage_index;  // an application's event and categories -> its place
    std::set<std::string> intents;
    QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
    for (Document::OptionalContent& oc : doc.optional_content) {
        std::vector<QPDFObjectHandle> mine;
        for (const QPDFObjectHandle& g : oc.groups)
            if (reached(g)) mine.push_back(g);
        if (mine.empty()) continue;
        QPDFObjectHandle c = oc.config;
        // Each group in the state its source gives it: the base state, then
        // /ON, then /OFF (which prevails, as viewers read it).
        QPDFObjectHandle base = c.getKey("/BaseState");
        const bool base_on = !(base.isName() && base.getName() == "/OFF");
        const std::set<QPDFObjGen> on = objects_of(c.getKey("/ON")), offs = objects_of(c.getKey("/OFF"));
        for (const QPDFObjectHandle& g : mine) {
            groups.appendItem(g);
            const bool shown = offs.count(g.getObjGen()) ? false : on.count(g.getObjGen()) ? true : base_on;
            if (!shown) off.appendItem(g);
        }
        reached_order(c.getKey("/Order"), reached, order);
        append_all(sets, reached_sets(c.getKey("/RBGroups"), reached));
        append_all(locked, reached_list(c.getKey("/Locked"), reached));
        for (QPDFObjectHandle app : reached_usage(c.getKey("/AS"), reached)) {
            const std::string key = app.getKey("/Event").unparse() + " " + app.getKey("/Category").unparse();
            auto [it, added] = usage_index.try_emplace(key, usage.size());
            if (added) {
                usage.push_back(app);
                continue;
            }
            QPDFObjectHandle merged = usage[it->second].getKey("/OCGs");
            const std::set<QPDFObjGen> has = objects_of(merged);
            for (QPDFObjectHandle g : app.getKey("/OCGs").aitems())
                if (!has.count(g.getObjGen())) merged.appendItem(g);
        }
        QPDFObjectHandle intent = c.getKey("/Intent");
        if (intent.isName()) intents.insert(intent.getName());
        else if (intent.isArray())
            for (QPDFObjectHandle i : intent.aitems())
                if (i.isName()) intents.insert(i.getName());
        if (!intent.isName() && !intent.isArray()) intents.insert("/View");
        for (const char* k : {"/Name", "/Creator", "/ListMode"})
            if (!d.hasKey(k) && c.hasKey(k)) d.replaceKey(k, c.getKey(k));
        for (const QPDFObjectHandle& alt : oc.configs) configs.appendItem(reached_config(alt, reached));
    }
    if (groups.getArrayNItems() == 0) return QPDFObjectHandle::newNull();
    if (off.getArrayNItems() > 0) d.replaceKey("/OFF", off);
    if (order.getArrayNItems() > 0) d.replaceKey("/Order", order);
    if (sets.getArrayNItems() > 0) d.replaceKey("/RBGroups", sets);
    if (locked.getArrayNItems() > 0) d.replaceKey("/Locked", locked);
    if (!usage.empty()) d.replaceKey("/AS", QPDFObjectHandle::newArray(usage));
    if (intents != std::set<std::string>{"/View"}) {
        QPDFObjectHandle all = QPDFObjectHandle::newArray();
        for (const std::string& i : intents) all.appendItem(QPDFObjectHandle::newName(i));
        d.replaceKey("/Intent", all);
    }
    QPDFObjectHandle props = QPDFObjectHandle::newDictionary();
    props.replaceKey("/OCGs", groups);
    props.replaceKey("/D", d);
    if (configs.getArrayNItems() > 0) props.replaceKey("/Configs", configs);
    return props;
}

}  // namespace

QPDFObjectHandle PdfEngine::Impl::optional_content() {
    if (!doc || doc->optional_content.empty()) return QPDFObjectHandle::newNull();
    try {
        return merged_optional_content(*doc);
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "the optional content of the pages is not carried:" << e.what();
        return QPDFObjectHandle::newNull();
    }
}

QPDFObjectHandle PdfEngine::Impl::build_asked(int64_t h, QPDFObjectHandle widget, AppearanceTarget& target) {
    ImportFile& f = files[static_cast<size_t>(h)];
    if (!f.qpdf) return QPDFObjectHandle::newNull();
    if (!f.form_reading) f.form_reading = std::make_unique<FormReading>();
    try {
        return asked_appearance(*f.qpdf, widget, *f.form_reading, target);
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "the appearance of a field of" << f.path << "is not built:" << e.what();
        return QPDFObjectHandle::newNull();
    }
}

QPDFObjectHandle PdfEngine::Impl::asked_appearance_of(int64_t h, QPDFObjectHandle widget) {
    ImportFile& f = files[static_cast<size_t>(h)];
    if (!f.qpdf || !widget.isDictionary()) return QPDFObjectHandle::newNull();
    const auto key = std::make_tuple(h, f.generation, widget.isIndirect() ? og_key(widget.getObjGen()) : uint64_t(0));
    const bool cached = widget.isIndirect();
    if (cached)
        if (auto it = doc->asked_appearances.find(key); it != doc->asked_appearances.end()) return it->second;
    AppearanceTarget target{*doc->qpdf, [&](QPDFObjectHandle o) { return localize(h, o); }, fonts(),
                            [&]() -> FontEmbedder& {
                                if (!doc->fonts) doc->fonts = std::make_unique<FontEmbedder>(fonts());
                                return *doc->fonts;
                            },
                            &doc->built_appearances};
    QPDFObjectHandle built = build_asked(h, widget, target);
    // Its data and the fonts it takes from the file go to the spool.
    if (built.isStream()) spool_copied(built);
    if (cached) doc->asked_appearances.emplace(key, built);
    return built;
}

void PdfEngine::Impl::build_pending_widgets(int64_t h) {
    // The widgets may be of any file.
    stop_reading_ahead();
    if (!doc) return;
    std::vector<Document::PendingWidget> left;
    std::vector<Document::PendingWidget> pending = std::move(doc->pending_widgets);
    doc->pending_widgets.clear();
    for (Document::PendingWidget& w : pending) {
        if (h >= 0 && w.file != h) {
            left.push_back(std::move(w));
            continue;
        }
        const ImportFile& f = files[static_cast<size_t>(w.file)];
        if (f.qpdf && f.generation == w.generation)
            if (QPDFObjectHandle built = asked_appearance_of(w.file, w.source); built.isStream())
                doc->asked_widgets.emplace_back(w.copy, built);
    }
    doc->pending_widgets = std::move(left);
}

void PdfEngine::Impl::drop_parsed(int64_t h) {
    build_pending_widgets(h);
    files[static_cast<size_t>(h)].drop_parsed();
}

void PdfEngine::Impl::let_go_parsed(int64_t h) {
    ImportFile& f = files[static_cast<size_t>(h)];
    // Nothing more is read from it ahead.
    f.ahead.reset();
    // One kept already (opened again and let go again) is counted once.
    if (std::find(parked_files.begin(), parked_files.end(), h) == parked_files.end()) {
        // The objects its reading may hold: those its table lists. Only a
        // file read whole into memory waits (no file stays open for it); one
        // shared with other engines goes as it always has.
        size_t objects = SIZE_MAX;
        if (doc && f.qpdf && !f.bytes.isEmpty() && !f.pinned && !f.shared_out) {
            try {
                objects = f.qpdf->getXRefTable().size();
            } catch (std::exception&) {
            }
        }
        const size_t bytes = static_cast<size_t>(f.bytes.size());
        if (objects > kMostParkedObjects - parked_objects || bytes > kMostParkedBytes - parked_bytes) {
            drop_parsed(h);
            return;
        }
        parked_files.push_back(h);
        parked_objects += objects;
        parked_bytes += bytes;
    }
    // What its widgets still want is built now where the document will not
    // ask readers to build it, as when the reading goes; else it waits for
    // the document's close to tell.
    if (doc->stored_fields) build_pending_widgets(h);
}

void PdfEngine::Impl::drop_parked() {
    std::vector<int64_t> parked = std::move(parked_files);
    parked_files.clear();
    parked_objects = 0;
    parked_bytes = 0;
    for (int64_t h : parked)
        if (!files[static_cast<size_t>(h)].open) drop_parsed(h);
}

// ---- the form fields of whole pages -------------------------------------
//
// A whole page's annotations are copied for each copy of the page, each
// once however often the page lists it, a widget with the fields above it
// (copy_fields). Readers see what the source shows: the same fields,
// holding as kids those that reach a copied widget, so that a field whose
// widgets lie on several pages stays one field; the fields of a second
// copy of a file renamed beside the first's ("+1"); the entries a field
// takes from its file's form (/DA and /Q) given it where the document's
// form would give others; the file form's resources (/DR) merged into the
// document's, renamed where another file's take their names, and renamed
// in what names them. Nothing is made for a widget but its own copy: its
// stored appearances are the document's one copy of each.

namespace {

// Resource renamings by kind (/Font ...): old name to new.
using Renames = std::map<std::string, std::map<std::string, std::string>>;

// The kind of resource an operator names by the name before it, none for
// an operator that names none.
const char* named_resource(const std::string& op) {
    static const std::map<std::string, const char*> kinds = {
        {"CS", "/ColorSpace"}, {"cs", "/ColorSpace"}, {"gs", "/ExtGState"}, {"Tf", "/Font"},
        {"SCN", "/Pattern"},   {"scn", "/Pattern"},   {"BDC", "/Properties"}, {"DP", "/Properties"},
        {"sh", "/Shading"},    {"Do", "/XObject"},
    };
    auto it = kinds.find(op);
    return it == kinds.end() ? nullptr : it->second;
}

// Where content names resources: the last name before each operator that
// names a resource, with its kind.
class ResourceNames : public QPDFObjectHandle::ParserCallbacks {
public:
    struct Named {
        std::string kind, name;
        size_t offset, length;
    };
    std::vector<Named> found;

    void handleObject(QPDFObjectHandle o, size_t offset, size_t length) override {
        if (o.isOperator()) {
            if (const char* kind = named_resource(o.getOperatorValue()); kind && has_last_)
                found.push_back({kind, last_, last_offset_, last_length_});
        } else if (o.isName()) {
            last_ = o.getName();
            last_offset_ = offset;
            last_length_ = length;
            has_last_ = true;
        }
    }
    void handleEOF() override {}

private:
    std::string last_;
    size_t last_offset_ = 0, last_length_ = 0;
    bool has_last_ = false;
};

// Content (or a /DA) with the resources it names renamed; none when it
// cannot be parsed.
std::optional<std::string> renamed_content(const std::string& data, const Renames& renames) {
    ResourceNames names;
    try {
        parse_decoded(data, names);
    } catch (std::exception&) {
        return std::nullopt;
    }
    // A name named for two kinds takes the renaming of the later kind.
    std::map<size_t, std::pair<size_t, std::string>> at;
    for (const auto& [kind, by_name] : renames)
        for (const ResourceNames::Named& n : names.found)
            if (n.kind == kind)
                if (auto it = by_name.find(n.name); it != by_name.end())
                    at[n.offset] = {n.length, QPDFObjectHandle::newName(it->second).unparse()};
    std::string out;
    out.reserve(data.size() + 8 * at.size());
    size_t from = 0;
    for (const auto& [offset, what] : at) {
        if (offset < from || offset + what.first > data.size()) continue;
        out.append(data, from, offset - from);
        out += what.second;
        from = offset + what.first;
    }
    out.append(data, from, std::string::npos);
    return out;
}

std::string text_of(QPDFObjectHandle o) { return o.isString() ? o.getUTF8Value() : std::string(); }

// The field that lists widget w among its /Kids, though w names no
// /Parent, as qpdf reads a form: going down the form's list from its top as
// far as 100 levels, each field once, a widget being a dictionary with a
// /Subtype, /Rect or /AP and no /Kids. Null when none does.
QPDFObjectHandle listing_field(ImportFile& f, QPDFObjectHandle w) {
    if (!f.listing_read) {
        f.listing_read = true;
        QPDFObjectHandle form = f.qpdf->getRoot().getKey("/AcroForm");
        QPDFObjectHandle fields = form.isDictionary() ? form.getKey("/Fields") : QPDFObjectHandle();
        struct Todo {
            QPDFObjectHandle node, parent;
            int depth;
        };
        std::vector<Todo> todo;
        for (int i = fields.isArray() ? fields.getArrayNItems() - 1 : -1; i >= 0; --i)
            todo.push_back({fields.getArrayItem(i), QPDFObjectHandle(), 0});
        std::unordered_set<uint64_t> seen;
        while (!todo.empty()) {
            Todo t = todo.back();
            todo.pop_back();
            if (t.depth > 100 || !t.node.isIndirect() || !t.node.isDictionary()) continue;
            if (!seen.insert(og_key(t.node.getObjGen())).second) continue;
            QPDFObjectHandle kids = t.node.getKey("/Kids");
            if (kids.isArray()) {
                for (int i = kids.getArrayNItems() - 1; i >= 0; --i)
                    todo.push_back({kids.getArrayItem(i), t.node, t.depth + 1});
            } else if (t.depth > 0 && !t.node.hasKey("/Parent") &&
                       (t.node.hasKey("/Subtype") || t.node.hasKey("/Rect") || t.node.hasKey("/AP"))) {
                f.listing_fields.emplace(og_key(t.node.getObjGen()), t.parent);
            }
        }
    }
    auto it = f.listing_fields.find(og_key(w.getObjGen()));
    return it == f.listing_fields.end() ? QPDFObjectHandle() : it->second;
}

// One copy of a page's annotations, with their fields.
class FieldCopier {
public:
    // `annotations`: how many the page carries.
    FieldCopier(PdfEngine::Impl& d, int64_t h, int64_t copy, size_t annotations)
        : d_(d), h_(h), f_(d.files[static_cast<size_t>(h)]), copy_(copy) {
        nodes_.reserve(annotations);
        made_.reserve(annotations);
        QPDFObjectHandle ours = d_.doc->qpdf->getRoot().getKey("/AcroForm");
        theirs_ = f_.qpdf->getRoot().getKey("/AcroForm");
        const bool have_ours = ours.isDictionary(), have_theirs = theirs_.isDictionary();
        const std::string our_da = have_ours ? text_of(ours.getKey("/DA")) : std::string();
        their_da_ = have_theirs ? text_of(theirs_.getKey("/DA")) : std::string();
        auto quadding = [](bool have, QPDFObjectHandle form) {
            QPDFObjectHandle q = have ? form.getKey("/Q") : QPDFObjectHandle();
            return q.isInteger() ? q.getIntValueAsInt() : 0;
        };
        const int our_q = quadding(have_ours, ours);
        their_q_ = quadding(have_theirs, theirs_);
        override_da_ = have_theirs && their_da_ != our_da;
        override_q_ = have_theirs && their_q_ != our_q;
    }

    // The copy of annotation a of the page (a source's), on `page`.
    QPDFObjectHandle annotation(QPDFObjectHandle a, QPDFObjectHandle page) {
        const bool indirect = a.isIndirect();
        if (indirect)
            if (auto it = made_.find(og_key(a.getObjGen())); it != made_.end()) {
                // Listed again, or copied already as the field of a kid.
                Made& m = it->second;
                m.copy.replaceKey("/P", page);
                if (!m.annotation && !renames_.empty()) rename_appearances(m.copy);
                m.annotation = true;
                return m.copy;
            }
        QPDFObjectHandle c = copy_entries(a);
        c.replaceKey("/P", page);
        const bool widget = indirect && a.getKey("/Subtype").isNameAndEquals("/Widget");
        if (widget) {
            merge_resources();
            const size_t n = add_node(c);
            made_.emplace(og_key(a.getObjGen()), Made{c, n, true});
            join(n, a);
        } else {
            if (a.hasKey("/Parent")) c.replaceKey("/Parent", localize(a.getKey("/Parent")));
            if (indirect) made_.emplace(og_key(a.getObjGen()), Made{c, SIZE_MAX, true});
        }
        if (!renames_.empty()) rename_appearances(c);
        return c;
    }

    // The copied fields' entries adjusted and their names given, fields
    // above each first; the new ones added to the document's form.
    void finish() {
        std::vector<char> done(nodes_.size(), 0);
        std::vector<size_t> line;
        std::vector<uint32_t> named;
        for (size_t i = 0; i < nodes_.size(); ++i) {
            for (size_t j = i; j != SIZE_MAX && !done[j]; j = nodes_[j].parent) {
                done[j] = 1;
                line.push_back(j);
            }
            for (; !line.empty(); line.pop_back()) settle(line.back(), named);
        }
        // Names are taken once all are given: fields of one copy do not
        // rename each other.
        for (uint32_t id : named) ++d_.doc->field_name_uses[id];
        if (tops_.empty()) return;
        QPDFObjectHandle form = d_.doc->qpdf->getRoot().getKey("/AcroForm");
        QPDFObjectHandle fields = form.getKey("/Fields");
        if (!fields.isArray()) {
            fields = QPDFObjectHandle::newArray();
            form.replaceKey("/Fields", fields);
        }
        for (size_t t : tops_) fields.appendItem(nodes_[t].copy);
    }

private:
    // A copied field (or widget): the node it hangs under, copied here or
    // before (kept), or none for a top; whether it lies below a top copied
    // here (its name may then be renamed); its name and whether it or a
    // field above it holds a /DA, a /Q, once settled.
    struct Node {
        QPDFObjectHandle copy;
        size_t parent = SIZE_MAX;
        Document::JoinedField* kept = nullptr;    // the copy it joined, made before
        Document::JoinedField* joined = nullptr;  // its own entry, when it has kids
        bool top = false, fresh = false;
        uint32_t name = 0;
        bool da = false, q = false;
    };
    struct Made {
        QPDFObjectHandle copy;
        size_t node;     // SIZE_MAX: no field's
        bool annotation; // copied as an annotation of the page (not only as a field above one)
    };

    size_t add_node(QPDFObjectHandle copy) {
        nodes_.push_back(Node{copy});
        return nodes_.size() - 1;
    }

    // A value of the source copied into the document, what it reaches of
    // the source walked for the spool as it is copied.
    QPDFObjectHandle localize(QPDFObjectHandle v) { return copy_value(v, localizer_, 0, &d_.doc->scalars); }

    // A copy of a field or an annotation of the source in the document: its
    // entries but those that tie it to others, copied; no kid yet.
    QPDFObjectHandle copy_entries(QPDFObjectHandle o) {
        std::map<std::string, QPDFObjectHandle> entries = o.getDictAsMap();
        const auto kids = entries.find("/Kids");
        const bool has_kids = kids != entries.end() && kids->second.isArray();
        for (const char* k : {"/Parent", "/Kids", "/P"}) entries.erase(k);
        for (auto it = entries.begin(); it != entries.end();) {
            // A null, or a reference to one, is an absent entry, as a copy
            // that comes out null is (copy_entries_in_place).
            if (!it->second.isNull()) {
                it->second = copy_entry(it->second);
                if (it->second.isIndirect() || !it->second.isNull()) {
                    ++it;
                    continue;
                }
            }
            it = entries.erase(it);
        }
        if (has_kids) entries.emplace("/Kids", QPDFObjectHandle::newArray());
        return d_.doc->qpdf->makeIndirectObject(QPDFObjectHandle::newDictionary(entries));
    }

    // A copy of entry v of a field or an annotation. A direct dictionary
    // naming indirect objects alone (an /AP of one appearance) is copied
    // once for every entry like it: a form's widgets mostly show one. The
    // copies are never changed in place (rename_appearances and the built
    // appearances put a dictionary of their own).
    QPDFObjectHandle copy_entry(QPDFObjectHandle v) {
        if (v.isIndirect() || !v.isDictionary()) return localize(v);
        std::map<std::string, QPDFObjectHandle> entries = v.getDictAsMap();
        std::string key;
        for (const auto& [k, x] : entries) {
            if (!x.isIndirect()) return localize(v);
            const QPDFObjGen og = x.getObjGen();
            key += k;
            key += ' ';
            key += std::to_string(og.getObj());
            key += ' ';
            key += std::to_string(og.getGen());
            key += ' ';
        }
        if (auto it = shown_.find(key); it != shown_.end()) return it->second;
        QPDFObjectHandle c = localize(v);
        shown_.emplace(std::move(key), c);
        return c;
    }

    // The place of kid s among the kids of field sp (each field's kids
    // looked up once, however many they are; a few are read through, as
    // those of each field of a deep line are).
    int place_of(QPDFObjectHandle sp, QPDFObjectHandle s) {
        constexpr int kFew = 8;
        if (f_.kid_places.find(og_key(sp.getObjGen())) == f_.kid_places.end()) {
            QPDFObjectHandle kids = sp.getKey("/Kids");
            const int n = kids.isArray() ? kids.getArrayNItems() : 0;
            if (n <= kFew) {
                const uint64_t wanted = og_key(s.getObjGen());
                for (int i = 0; i < n; ++i)
                    if (QPDFObjectHandle k = kids.getArrayItem(i); k.isIndirect() && og_key(k.getObjGen()) == wanted)
                        return i;
                return INT_MAX;
            }
        }
        auto [places, added] = f_.kid_places.try_emplace(og_key(sp.getObjGen()));
        if (added) {
            QPDFObjectHandle kids = sp.getKey("/Kids");
            const int n = kids.isArray() ? kids.getArrayNItems() : 0;
            for (int i = 0; i < n; ++i)
                if (QPDFObjectHandle k = kids.getArrayItem(i); k.isIndirect())
                    places->second.try_emplace(og_key(k.getObjGen()), i);
        }
        const auto at = places->second.find(og_key(s.getObjGen()));
        return at == places->second.end() ? INT_MAX : at->second;
    }

    // Node n (the copy of source node s) hung under the copy of the field
    // above s, made as far up as no copy of this copy of the pages is made
    // yet; the top it reaches is a new field of the form. A line of fields
    // that leads back to one below is cut where the form's list names one
    // (else where it leads back).
    void join(size_t n, QPDFObjectHandle s) {
        join_line(n, s);
        // The line and the path are kept from widget to widget, most of a
        // form's widgets hanging right under a field; a deep field's are
        // not kept while its copies are settled.
        if (!path_set_.empty()) {
            std::vector<QPDFObjectHandle>().swap(line_);
            std::unordered_set<uint64_t>().swap(path_set_);
        }
    }

    void join_line(size_t n, QPDFObjectHandle s) {
        std::vector<QPDFObjectHandle>& line = line_;
        line.assign(1, s);
        path_.clear();
        path_set_.clear();
        on_path(og_key(s.getObjGen()));
        Document::JoinedField* kept = nullptr;
        QPDFObjectHandle kept_source;
        for (bool first = true;; first = false) {
            QPDFObjectHandle sp = line.back().getKey("/Parent");
            if (!(sp.isDictionary() && sp.isIndirect()))
                sp = first && !line.back().hasKey("/Parent") ? listing_field(f_, line.back()) : QPDFObjectHandle();
            if (!sp.isInitialized() || !sp.isDictionary()) break;
            if (!on_path(og_key(sp.getObjGen()))) {
                for (size_t i = 0; i + 1 < line.size(); ++i)
                    if (listed_on_top(line[i])) {
                        line.resize(i + 1);
                        break;
                    }
                break;
            }
            kept = joined(sp);
            if (kept) {
                kept_source = sp;
                break;
            }
            line.push_back(sp);
        }
        for (size_t i = 1; i <= line.size(); ++i) {
            if (i == line.size() && !kept) {
                nodes_[n].top = nodes_[n].fresh = true;
                tops_.push_back(n);
                return;
            }
            Document::JoinedField* above = kept;
            if (i < line.size()) {
                QPDFObjectHandle cp = copy_entries(line[i]);
                if (!cp.getKey("/Kids").isArray()) cp.replaceKey("/Kids", QPDFObjectHandle::newArray());
                const size_t up = add_node(cp);
                made_.emplace(og_key(line[i].getObjGen()), Made{cp, up, false});
                above = &d_.doc->joined_fields.try_emplace(key_of(line[i])).first->second;
                above->copy = cp;
                nodes_[up].joined = above;
                here_.emplace(above, up);
                hang(n, *above, place_of(line[i], line[i - 1]));
                n = up;
            } else {
                hang(n, *above, place_of(kept_source, line[i - 1]));
            }
        }
    }

    // Object k put on the path join walks; false when it is on it already.
    // A short path is searched through, a long one (a deep field) kept in
    // a set as well.
    bool on_path(uint64_t k) {
        constexpr size_t kShort = 32;
        if (path_.size() < kShort) {
            if (std::find(path_.begin(), path_.end(), k) != path_.end()) return false;
            path_.push_back(k);
            return true;
        }
        if (path_set_.empty()) path_set_.insert(path_.begin(), path_.end());
        return path_set_.insert(k).second;
    }

    std::tuple<int64_t, uint64_t, int64_t, uint64_t> key_of(QPDFObjectHandle source) const {
        return std::make_tuple(h_, f_.generation, copy_, og_key(source.getObjGen()));
    }

    // The copy of field sp this copy of the pages has made already, if any:
    // a widget with kids copied as an annotation of the page becomes one.
    Document::JoinedField* joined(QPDFObjectHandle sp) {
        auto it = d_.doc->joined_fields.find(key_of(sp));
        if (it != d_.doc->joined_fields.end()) return &it->second;
        auto m = made_.find(og_key(sp.getObjGen()));
        if (m == made_.end() || m->second.node == SIZE_MAX) return nullptr;
        Node& above = nodes_[m->second.node];
        Document::JoinedField& kept = d_.doc->joined_fields.try_emplace(key_of(sp)).first->second;
        kept.copy = above.copy;
        above.joined = &kept;
        here_.emplace(&kept, m->second.node);
        if (!above.copy.getKey("/Kids").isArray()) above.copy.replaceKey("/Kids", QPDFObjectHandle::newArray());
        return &kept;
    }

    // Whether the source's form lists field s at its top.
    bool listed_on_top(QPDFObjectHandle s) {
        if (!f_.top_fields_read) {
            f_.top_fields_read = true;
            QPDFObjectHandle form = f_.qpdf->getRoot().getKey("/AcroForm");
            QPDFObjectHandle fields = form.isDictionary() ? form.getKey("/Fields") : QPDFObjectHandle();
            for (int i = 0; fields.isArray() && i < fields.getArrayNItems(); ++i)
                if (QPDFObjectHandle t = fields.getArrayItem(i); t.isIndirect()) f_.top_fields.insert(og_key(t.getObjGen()));
        }
        return f_.top_fields.count(og_key(s.getObjGen())) > 0;
    }

    // Node n as the kid of a field's copy, at its place among the kids.
    void hang(size_t n, Document::JoinedField& kept, int place) {
        QPDFObjectHandle c = nodes_[n].copy;
        c.replaceKey("/Parent", kept.copy);
        if (auto it = here_.find(&kept); it != here_.end()) nodes_[n].parent = it->second;
        else nodes_[n].kept = &kept;
        if (!kept.listed.insert(c.getObjGen()).second) return;
        if (!kept.kids.empty() && place < kept.kids.back().first) kept.in_order = false;
        kept.kids.emplace_back(place, c);
        kept.copy.getKey("/Kids").appendItem(c);
    }

    // The file form's resources merged into the document's form, once, as
    // soon as a field is copied.
    void merge_resources() {
        if (merged_) return;
        merged_ = true;
        QPDF& q = *d_.doc->qpdf;
        QPDFObjectHandle form = q.getRoot().getKey("/AcroForm");
        if (!form.isDictionary()) {
            form = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
            q.getRoot().replaceKey("/AcroForm", form);
        }
        dr_ = form.getKey("/DR");
        if (!dr_.isDictionary()) dr_ = QPDFObjectHandle::newDictionary();
        dr_.makeResourcesIndirect(q);
        if (!dr_.isIndirect()) {
            dr_ = q.makeIndirectObject(dr_);
            form.replaceKey("/DR", dr_);
        }
        QPDFObjectHandle theirs = theirs_.isDictionary() ? theirs_.getKey("/DR") : QPDFObjectHandle();
        if (!theirs.isDictionary()) return;
        QPDFObjectHandle from = localize(theirs);
        from.makeResourcesIndirect(q);
        dr_.mergeResources(from, &renames_);
        for (const auto& [kind, by_name] : renames_)
            for (const auto& [old_name, new_name] : by_name) renames_key_ += kind + old_name + " " + new_name + " ";
    }

    uint32_t name_id(uint32_t above, const std::string& part) {
        auto [it, added] = d_.doc->field_name_ids.try_emplace({above, part}, 0);
        if (added) {
            it->second = static_cast<uint32_t>(d_.doc->field_name_uses.size());
            d_.doc->field_name_uses.push_back(0);
        }
        return it->second;
    }

    // Node n's entries from its file's form, and its name (`named` gets
    // it), the node above it settled.
    void settle(size_t n, std::vector<uint32_t>& named) {
        Node& node = nodes_[n];
        uint32_t above = 0;
        bool da = false, q = false, fresh = node.top;
        if (node.parent != SIZE_MAX) {
            const Node& p = nodes_[node.parent];
            above = p.name, da = p.da, q = p.q, fresh = p.fresh;
        } else if (node.kept) {
            above = node.kept->name, da = node.kept->da, q = node.kept->q;
        }
        node.fresh = fresh;
        QPDFObjectHandle c = node.copy;
        if (override_da_ && !da && !c.hasKey("/DA")) c.replaceKey("/DA", QPDFObjectHandle::newUnicodeString(their_da_));
        if (override_q_ && !q && !c.hasKey("/Q")) c.replaceKey("/Q", QPDFObjectHandle::newInteger(their_q_));
        // hasKey, not getKey: qpdf describes the null it gives for an absent
        // key, and a widget has none of these.
        const bool own_da = c.hasKey("/DA");
        node.da = da || own_da;
        node.q = q || c.hasKey("/Q");
        if (c.hasKey("/DR")) c.replaceKey("/DR", dr_);
        if (own_da && !renames_.empty())
            if (QPDFObjectHandle da_text = c.getKey("/DA"); da_text.isString())
                if (std::optional<std::string> renamed = renamed_content(da_text.getUTF8Value(), renames_))
                    c.replaceKey("/DA", QPDFObjectHandle::newString(*renamed));
        node.name = above;
        if (QPDFObjectHandle t = c.hasKey("/T") ? c.getKey("/T") : QPDFObjectHandle(); t.isString()) {
            std::string part = t.getUTF8Value();
            uint32_t id = name_id(above, part);
            if (fresh) {
                auto [suffix, added] = suffixes_.try_emplace(id, 0);
                if (added)
                    for (uint32_t at = id; d_.doc->field_name_uses[at] > 0;)
                        at = name_id(above, part + "+" + std::to_string(++suffix->second));
                if (suffix->second > 0) {
                    part += "+" + std::to_string(suffix->second);
                    c.replaceKey("/T", QPDFObjectHandle::newUnicodeString(part));
                    id = name_id(above, part);
                }
            }
            node.name = id;
            named.push_back(id);
        }
        if (node.joined) {
            node.joined->name = node.name;
            node.joined->da = node.da;
            node.joined->q = node.q;
        }
    }

    // The appearances of annotation copy c with the resources renamed.
    void rename_appearances(QPDFObjectHandle c) {
        QPDFObjectHandle ap = c.getKey("/AP");
        if (!ap.isDictionary()) return;
        ap = ap.shallowCopy();  // never the one another copy shows
        c.replaceKey("/AP", ap);
        for (const std::string& k : ap.getKeys()) {
            QPDFObjectHandle v = ap.getKey(k);
            if (v.isStream()) {
                ap.replaceKey(k, renamed_appearance(v));
            } else if (v.isDictionary()) {
                if (v.isIndirect()) {
                    v = v.shallowCopy();
                    ap.replaceKey(k, v);
                }
                for (const std::string& state : v.getKeys())
                    if (QPDFObjectHandle s = v.getKey(state); s.isStream()) v.replaceKey(state, renamed_appearance(s));
            }
        }
    }

    // Appearance s with the resources renamed: its own resources, renamed
    // as they are in the document's form, and its content naming them so
    // (decoded, stored anew); made once for every copy that shows it. One
    // without resources of its own, or whose data cannot be decoded, stays.
    QPDFObjectHandle renamed_appearance(QPDFObjectHandle s) {
        QPDFObjectHandle dict = s.getDict(), res = dict.getKey("/Resources");
        if (!res.isDictionary()) return s;
        const auto key = std::make_pair(og_key(s.getObjGen()), renames_key_);
        if (auto it = d_.doc->renamed_appearances.find(key); it != d_.doc->renamed_appearances.end())
            return it->second;
        QPDFObjectHandle renamed = s;
        if (const std::optional<QByteArray> data = filtered_data(s)) {
            QPDF& q = *d_.doc->qpdf;
            const bool indirect = res.isIndirect();
            res = res.shallowCopy();
            if (indirect) res = q.makeIndirectObject(res);
            // Each kind renamed its own, and a name taken by a renaming
            // moved out of the way (named anew, the content following).
            QPDFObjectHandle aside = QPDFObjectHandle::newDictionary();
            for (const auto& [kind, by_name] : renames_) aside.replaceKey(kind, QPDFObjectHandle::newDictionary());
            res.mergeResources(aside);
            for (const auto& [kind, by_name] : renames_) {
                QPDFObjectHandle named = res.getKey(kind);
                if (!named.isDictionary()) continue;
                for (const auto& [old_name, new_name] : by_name) {
                    if (QPDFObjectHandle taken = named.getKey(new_name); !taken.isNull())
                        aside.getKey(kind).replaceKey(new_name, taken);
                    if (QPDFObjectHandle moved = named.getKey(old_name); !moved.isNull()) {
                        named.replaceKey(new_name, moved);
                        named.removeKey(old_name);
                    }
                }
            }
            Renames own = renames_;
            res.mergeResources(aside, &own);
            for (const std::string& k : res.getKeys())
                if (QPDFObjectHandle v = res.getKey(k); v.isDictionary() && v.getKeys().empty()) res.removeKey(k);
            const std::string text = data->toStdString();
            const std::optional<std::string> content = renamed_content(text, own);
            renamed = QPDFObjectHandle::newStream(&q);
            QPDFObjectHandle rd = renamed.getDict();
            for (auto& [k, v] : dict.ditems())
                if (k != "/Length" && k != "/Filter" && k != "/DecodeParms" && k != "/DL") rd.replaceKey(k, v);
            rd.replaceKey("/Resources", res);
            renamed.replaceStreamData(flate(QByteArray::fromStdString(content ? *content : text)).toStdString(),
                                      QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
            d_.spool_copied(renamed);
        }
        d_.doc->renamed_appearances.emplace(key, renamed);
        return renamed;
    }

    PdfEngine::Impl& d_;
    const int64_t h_;
    ImportFile& f_;
    const int64_t copy_;
    // Copies an indirect object of the source (once a document: qpdf's own
    // record), walked for the spool as it is copied; each copy is kept here
    // too, as a form's widgets reach the same few appearances thousands of
    // times.
    const std::function<QPDFObjectHandle(QPDFObjectHandle)> localizer_ = [this](QPDFObjectHandle o) {
        auto [it, added] = copied_.try_emplace(og_key(o.getObjGen()));
        if (!added) return it->second;
        try {
            QPDFObjectHandle c = d_.copy_foreign(h_, o);
            d_.spool_copied(c);
            it->second = c;
            return c;
        } catch (...) {
            copied_.erase(og_key(o.getObjGen()));
            throw;
        }
    };
    std::vector<QPDFObjectHandle> line_;         // join's
    std::vector<uint64_t> path_;                 // join's, the first of it
    std::unordered_set<uint64_t> path_set_;      // join's, all of a long one
    std::unordered_map<uint64_t, QPDFObjectHandle> copied_;  // by source object
    std::unordered_map<std::string, QPDFObjectHandle> shown_;  // copy_entry's dictionaries
    QPDFObjectHandle theirs_;
    std::string their_da_;
    int their_q_ = 0;
    bool override_da_ = false, override_q_ = false;
    bool merged_ = false;
    QPDFObjectHandle dr_;
    Renames renames_;
    std::string renames_key_;
    std::vector<Node> nodes_;
    std::vector<size_t> tops_;
    std::unordered_map<uint64_t, Made> made_;  // by source object
    std::unordered_map<const Document::JoinedField*, size_t> here_;  // the joined fields made here
    std::unordered_map<uint32_t, int> suffixes_;  // the renaming of each name, once decided
};

}  // namespace

// The annotations of page p of import file h copied onto `page`, a whole
// copy of it, with their fields.
static void copy_fields(PdfEngine::Impl& d, int64_t h, int64_t p, QPDFObjectHandle page,
                        const std::vector<QPDFObjectHandle>& carried) {
    ImportFile& f = d.files[static_cast<size_t>(h)];
    const int64_t copy = d.doc->page_copies[std::make_tuple(h, f.generation, p)]++;
    FieldCopier copier(d, h, copy, carried.size());
    auto annots = QPDFObjectHandle::newArray();
    for (const QPDFObjectHandle& a : carried) {
        QPDFObjectHandle c = copier.annotation(a, page);
        annots.appendItem(c);
        // A field of a file that asks keeps its stored appearance; the one
        // it shows where readers are not asked is given it if the output
        // does not ask (a document in memory is never written), built once
        // that is known.
        if (f.asks_appearances && !d.doc->file.isEmpty())
            d.doc->pending_widgets.push_back({c, a, h, f.generation});
    }
    copier.finish();
    page.replaceKey("/Annots", annots);
}

void PdfEngine::Impl::order_joined_fields() {
    for (auto& [key, field] : doc->joined_fields) {
        if (field.in_order) continue;
        std::stable_sort(field.kids.begin(), field.kids.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        auto list = QPDFObjectHandle::newArray();
        for (const auto& [place, kid] : field.kids) list.appendItem(kid);
        field.copy.replaceKey("/Kids", list);
        field.in_order = true;
    }
}

static int64_t append_imported(PdfEngine::Impl& d, int64_t h, int64_t p) {
    // A document that is written must pass a check of its streams: a page
    // that would spoil it is refused. One in memory (the viewer) takes
    // every page as it is.
    if (!d.doc->file.isEmpty()) {
        const QString fault = d.page_fault(h, p, true);
        if (!fault.isEmpty()) {
            qCWarning(lcPdf) << "page" << p << "of" << d.files[static_cast<size_t>(h)].path
                             << "is not imported:" << fault;
            return -1;
        }
    }
    QPDFObjectHandle sp = d.source_page(h, p);
    const std::vector<QPDFObjectHandle> carried =
        sp.isDictionary() ? kept_annotations(d.files[static_cast<size_t>(h)], p) : std::vector<QPDFObjectHandle>{};
    QPDFObjectHandle copied = d.copy_page(h, p, carried);
    if (!copied.isDictionary()) return -1;
    QPDFObjectHandle dict = copied.shallowCopy();
    dict.replaceKey("/Parent", d.doc->qpdf->getRoot().getKey("/Pages"));
    QPDFObjectHandle page = d.doc->qpdf->makeIndirectObject(dict);
    QPDFObjectHandle annots = dict.getKey("/Annots");
    if (has_widgets(carried)) {
        // Form fields: the annotations are copied with their fields into
        // this document's form, privately for every copy of the page.
        page.removeKey("/Annots");
        // What the copies reach of the source is walked for the spool as it
        // is copied.
        copy_fields(d, h, p, page, carried);
        // The fields come from the reading open now, which need not be the
        // one the page was copied from (a file read again since): the groups
        // they reach are that reading's.
        d.note_optional_content(h);
        (d.files[static_cast<size_t>(h)].asks_appearances ? d.doc->asked_fields : d.doc->stored_fields) = true;
        annots = QPDFObjectHandle();
    }
    if (annots.isArray()) {
        // Every page owns its own annotation dictionaries.
        auto own = QPDFObjectHandle::newArray();
        for (int i = 0; i < annots.getArrayNItems(); ++i) {
            QPDFObjectHandle a = annots.getArrayItem(i).shallowCopy();
            a.replaceKey("/P", page);
            own.appendItem(d.doc->qpdf->makeIndirectObject(a));
        }
        page.replaceKey("/Annots", own);
    }
    PageInfo info;
    info.dict = page;
    // Pages beyond what 32 bits count are not rendered from their source.
    if (h >= 0 && h <= INT32_MAX && p >= 0 && p <= INT32_MAX) {
        info.src_file = static_cast<int32_t>(h);
        info.src_page = static_cast<int32_t>(p);
    }
    d.doc->pages.push_back(info);
    return static_cast<int64_t>(d.doc->pages.size());
}

int64_t PdfEngine::ImportPDFPage(int64_t p, double sx, double sy) {
    if (d->refuse_in_card("ImportPDFPage")) return -1;
    if (!d->doc) {
        qCWarning(lcPdf) << "ImportPDFPage: no document";
        return -1;
    }
    try {
        d->end_page();
        if (sx != 1 || sy != 1) {
            qCWarning(lcPdf) << "ImportPDFPage: scaled imports are refused" << sx << sy;
            return -1;
        }
        ImportFile* f = d->current();
        if (!f || !d->parsed(d->current_file)) {
            qCWarning(lcPdf) << "ImportPDFPage: no import file";
            return -1;
        }
        if (p < 1 || p > static_cast<int64_t>(f->pages.size())) {
            qCInfo(lcPdf) << "ImportPDFPage: no page" << p;
            return -1;
        }
        return append_imported(*d, d->current_file, p);
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "ImportPDFPage:" << e.what();
        return -1;
    }
}

int64_t PdfEngine::ImportPDFFile(int64_t dest, double sx, double sy) {
    if (d->refuse_in_card("ImportPDFFile")) return -1;
    if (!d->doc) {
        qCWarning(lcPdf) << "ImportPDFFile: no document";
        return -1;
    }
    try {
        d->end_page();
        if (sx != 1 || sy != 1) {
            qCWarning(lcPdf) << "ImportPDFFile: scaled imports are refused" << sx << sy;
            return -1;
        }
        ImportFile* f = d->current();
        if (!f || !d->parsed(d->current_file)) {
            qCWarning(lcPdf) << "ImportPDFFile: no import file";
            return -1;
        }
        if (dest != static_cast<int64_t>(d->doc->pages.size()) + 1)
            qCInfo(lcPdf) << "ImportPDFFile: destination" << dest << "taken as the end";
        const int64_t n = static_cast<int64_t>(f->pages.size());
        int64_t added = 0;
        for (int64_t p = 1; p <= n; ++p)
            if (append_imported(*d, d->current_file, p) > 0) ++added;
        return added;
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "ImportPDFFile:" << e.what();
        return -1;
    }
}

// ---- boxes -------------------------------------------------------------

static QPDFObjectHandle named_import_page(PdfEngine::Impl& d, int64_t& p) {
    ImportFile* f = d.current();
    if (!f) return QPDFObjectHandle();
    if (p == 0) p = f->last_template_page;
    return d.source_page(d.current_file, p);
}

const PdfPageBoxes* PdfEngine::Impl::shared_page(const ImportFile& f, int64_t p) const {
    if (!f.shared || p < 1 || p > static_cast<int64_t>(f.shared->page_boxes.size())) return nullptr;
    return &f.shared->boxes[f.shared->page_boxes[static_cast<size_t>(p - 1)]];
}

// The page of the current import file that a box query names, when that
// file is adopted: its shared boxes (null: no such page), the page last
// named noted as for a file read here.
static const PdfPageBoxes* named_shared_page(PdfEngine::Impl& d, int64_t p) {
    ImportFile* f = d.current();
    if (!f || !f->shared) return nullptr;
    if (p == 0) p = f->last_template_page;
    const PdfPageBoxes* b = d.shared_page(*f, p);
    if (b)
        if (auto v = visible_box(b->box[2], b->box[4]))
            d.last_named_size = std::make_pair(v->Right - v->Left, v->Top - v->Bottom);
    return b;
}

std::optional<PdfRect> PdfEngine::GetInBBox(int64_t p, int box) {
    static const char* const keys[] = {"/ArtBox", "/BleedBox", "/CropBox", "/TrimBox",
                                       "/MediaBox"};
    if (box < 0 || box > 4) return std::nullopt;
    if (d->current() && d->current()->shared) {
        const PdfPageBoxes* b = named_shared_page(*d, p);
        return b ? b->box[static_cast<size_t>(box)] : std::nullopt;
    }
    try {
        QPDFObjectHandle page = named_import_page(*d, p);
        if (!page.isDictionary()) return std::nullopt;
        if (auto v = visible_box(page))
            d->last_named_size = std::make_pair(v->Right - v->Left, v->Top - v->Bottom);
        return box_of_page(page, keys[box], box == 2 || box == 4);
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "GetInBBox:" << e.what();
        return std::nullopt;
    }
}

int64_t PdfEngine::GetInOrientation(int64_t p) {
    if (d->current() && d->current()->shared) {
        const PdfPageBoxes* b = named_shared_page(*d, p);
        return b ? b->rotate : 0;
    }
    try {
        QPDFObjectHandle page = named_import_page(*d, p);
        if (!page.isDictionary()) return 0;
        if (auto v = visible_box(page))
            d->last_named_size = std::make_pair(v->Right - v->Left, v->Top - v->Bottom);
        return rotate_of_page(page);
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "GetInOrientation:" << e.what();
        return 0;
    }
}

// ---- templates -----------------------------------------------------------

// The template box of a page: the part of it readers show (a page with
// neither box: US Letter).
static PdfRect template_box(const std::optional<PdfRect>& crop, const std::optional<PdfRect>& media) {
    return visible_box(crop, media).value_or(PdfRect{0, 0, 612, 792});
}

// Whether page p of adopted file h, which the sharing engine has not
// checked, can be used: checked once, on this engine's own reading of the
// same file (the sharing engine checks it again on its reading when it
// places a card that shows it).
static bool own_check(PdfEngine::Impl& d, int64_t h, int64_t p) {
    {
        const ImportFile& f = d.files[static_cast<size_t>(h)];
        if (auto it = f.own_verdicts.find(p); it != f.own_verdicts.end()) return it->second;
    }
    const QString path = d.files[static_cast<size_t>(h)].path;
    const qint64 size = d.files[static_cast<size_t>(h)].size;
    const QDateTime mtime = d.files[static_cast<size_t>(h)].mtime;
    int64_t own = -1;
    for (int64_t i : d.file_index.value(path)) {
        const ImportFile& o = d.files[static_cast<size_t>(i)];
        if (!o.shared && !o.unreadable && o.size == size && o.mtime == mtime) own = i;
    }
    QString fault = QStringLiteral("the file changed since it was shared");
    if (own < 0 && d.unchanged(d.files[static_cast<size_t>(h)])) {
        ImportFile o;
        o.path = path;
        o.size = size;
        o.mtime = mtime;
        d.files.push_back(std::move(o));  // h's entry may move: looked up again below
        own = static_cast<int64_t>(d.files.size()) - 1;
        d.file_index[path].push_back(own);
        if (!d.parsed(own)) d.files.back().unreadable = true;
    }
    if (own >= 0 && !d.files[static_cast<size_t>(own)].unreadable) {
        try {
            fault = d.page_fault(own, p, false);
        } catch (std::exception& e) {
            fault = QString::fromStdString(e.what());
        }
    }
    d.files[static_cast<size_t>(h)].own_verdicts.emplace(p, fault.isEmpty());
    if (!fault.isEmpty()) qCWarning(lcPdf) << "ImportPage: page" << p << "of" << path << "cannot be used:" << fault;
    return fault.isEmpty();
}

// ImportPage on an adopted file: a template of the shared page, unless the
// engine that read the file found the page unusable.
static int64_t import_shared_page(PdfEngine::Impl& d, ImportFile& f, int64_t p) {
    const PdfPageBoxes* b = d.shared_page(f, p);
    if (!b) {
        qCWarning(lcPdf) << "ImportPage: no page" << p;
        return -1;
    }
    f.last_template_page = p;
    const int8_t verdict = f.shared->verdict[static_cast<size_t>(p - 1)].load(std::memory_order_acquire);
    const int64_t adopted = d.current_file;
    if (verdict == 0 && !own_check(d, adopted, p)) return -1;
    if (verdict < 0) {
        qCWarning(lcPdf) << "ImportPage: page" << p << "of" << f.path << "cannot be used";
        return -1;
    }
    const auto key = std::make_tuple(d.current_file, p, -1);
    if (auto it = d.template_index.find(key); it != d.template_index.end()) return it->second;
    Template t;
    t.file = d.current_file;
    t.page = p;
    t.box = template_box(b->box[2], b->box[4]);
    t.rotation = normalise_rotation(b->rotate);
    d.templates.push_back(t);
    const int64_t handle = static_cast<int64_t>(d.templates.size()) - 1;
    d.template_index.emplace(key, handle);
    return handle;
}

int64_t PdfEngine::ImportPage(int64_t p) {
    ImportFile* f = d->current();
    if (!f) {
        qCWarning(lcPdf) << "ImportPage: no import file";
        return -1;
    }
    if (f->shared) return import_shared_page(*d, *f, p);
    try {
        QPDFObjectHandle page = d->source_page(d->current_file, p);
        if (!page.isDictionary()) {
            qCWarning(lcPdf) << "ImportPage: no page" << p;
            return -1;
        }
        f->last_template_page = p;
        const QString fault = d->page_fault(d->current_file, p, false);
        if (!fault.isEmpty()) {
            qCWarning(lcPdf) << "ImportPage: page" << p << "of" << f->path << "cannot be used:" << fault;
            return -1;
        }
        const auto key = std::make_tuple(d->current_file, p, -1);
        if (auto it = d->template_index.find(key); it != d->template_index.end())
            return it->second;
        Template t;
        t.file = d->current_file;
        t.page = p;
        t.box = template_box(box_of_page(page, "/CropBox", true), box_of_page(page, "/MediaBox", true));
        t.rotation = normalise_rotation(rotate_of_page(page));
        d->templates.push_back(t);
        const int64_t handle = static_cast<int64_t>(d->templates.size()) - 1;
        d->template_index.emplace(key, handle);
        return handle;
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "ImportPage:" << e.what();
        return -1;
    }
}

int64_t PdfEngine::RotateTemplate(int64_t t, int64_t angle, bool flag) {
    if (t < 0 || t >= static_cast<int64_t>(d->templates.size())) {
        qCWarning(lcPdf) << "RotateTemplate: unknown template" << t;
        return -1;
    }
    if (angle % 90 != 0) qCWarning(lcPdf) << "RotateTemplate: angle" << angle << "taken as 0";
    const int r = normalise_rotation(angle);
    Template base = d->templates[static_cast<size_t>(t)];
    const auto key = std::make_tuple(base.file, base.page, r);
    if (auto it = d->template_index.find(key); it != d->template_index.end()) {
        d->templates[static_cast<size_t>(it->second)].flag = flag;
        return it->second;
    }
    base.rotation = r;
    base.flag = flag;
    base.base = base.base >= 0 ? base.base : t;
    d->templates.push_back(base);
    const int64_t handle = static_cast<int64_t>(d->templates.size()) - 1;
    d->template_index.emplace(key, handle);
    return handle;
}

double PdfEngine::GetTemplWidth(int64_t t) {
    if (t < 0 || t >= static_cast<int64_t>(d->templates.size())) return 0;
    const PdfRect& b = d->templates[static_cast<size_t>(t)].box;
    return b.Right - b.Left;
}

double PdfEngine::GetTemplHeight(int64_t t) {
    if (t < 0 || t >= static_cast<int64_t>(d->templates.size())) return 0;
    const PdfRect& b = d->templates[static_cast<size_t>(t)].box;
    return b.Top - b.Bottom;
}

QPDFObjectHandle PdfEngine::Impl::form_box(const PdfRect& box) {
    const std::string key = fmt_num(box.Left) + " " + fmt_num(box.Bottom) + " " + fmt_num(box.Right) + " " +
                            fmt_num(box.Top);
    auto it = doc->form_boxes.find(key);
    if (it != doc->form_boxes.end()) return it->second;
    if (doc->form_boxes.size() > 4096) doc->form_boxes.clear();
    return doc->form_boxes.emplace(key, pdf_rect(box.Left, box.Bottom, box.Right, box.Top)).first->second;
}

namespace {

// Filters every reader decodes, whose data can go into a form as it is.
bool standard_filters(QPDFObjectHandle filter) {
    static const std::set<std::string> known = {"/FlateDecode", "/LZWDecode", "/ASCII85Decode",
                                                "/ASCIIHexDecode", "/RunLengthDecode"};
    if (filter.isNull()) return true;
    if (filter.isName()) return known.count(filter.getName()) > 0;
    if (!filter.isArray()) return false;
    for (int i = 0; i < filter.getArrayNItems(); ++i)
        if (!filter.getArrayItem(i).isName() || !known.count(filter.getArrayItem(i).getName())) return false;
    return true;
}

// The text of o with every indirect part resolved, at any depth (a filter
// array of indirect names, parameters whose /Columns is an indirect number);
// false for what no direct object can say: a stream inside, or more depth
// than a filter's parameters have (a loop).
bool resolved_text(QPDFObjectHandle o, std::string& out, int depth = 0) {
    if (depth > 8 || o.isStream()) return false;
    if (o.isArray()) {
        out += "[ ";
        for (QPDFObjectHandle item : o.aitems()) {
            if (!resolved_text(item, out, depth + 1)) return false;
            out += ' ';
        }
        out += ']';
    } else if (o.isDictionary()) {
        out += "<< ";
        for (auto& [k, v] : o.ditems()) {
            if (v.isNull()) continue;
            out += QPDFObjectHandle::newName(k).unparse();
            out += ' ';
            if (!resolved_text(v, out, depth + 1)) return false;
            out += ' ';
        }
        out += ">>";
    } else {
        out += o.isNull() ? std::string("null") : o.unparseResolved();
    }
    return true;
}

// A direct object equal to o (its indirect parts resolved) that belongs to
// no document: a filter or its parameters taken over from a source; none
// when o holds what a direct object cannot. Equal ones are one object,
// shared by the forms of every document of this thread (nothing changes
// them), so a long job holds a few.
std::optional<QPDFObjectHandle> fresh(QPDFObjectHandle o) {
    static thread_local std::map<std::string, QPDFObjectHandle> made;
    std::string text;
    if (!resolved_text(o, text)) return std::nullopt;
    auto it = made.find(text);
    if (it != made.end()) return it->second;
    if (made.size() >= 64) made.clear();
    QPDFObjectHandle parsed;
    try {
        parsed = QPDFObjectHandle::parse(text);
    } catch (std::exception&) {
        return std::nullopt;
    }
    return made.emplace(text, parsed).first->second;
}

// The encoded content of a form made of a page.
struct FormContent {
    QByteArray data;
    QPDFObjectHandle filter, parms;
};

// A page's content as it is stored, when it can go into a form unchanged:
// one stream whose filters every reader decodes (its data with its /Filter
// and /DecodeParms), or unfiltered streams joined as qpdf joins them.
std::optional<FormContent> stored_content(const std::vector<QPDFObjectHandle>& streams) {
    FormContent c;
    for (QPDFObjectHandle s : streams) {
        QPDFObjectHandle dict = s.getDict();
        QPDFObjectHandle filter = dict.getKey("/Filter");
        if (dict.hasKey("/F") || !standard_filters(filter)) return std::nullopt;
        const bool filtered = !filter.isNull() && !(filter.isArray() && filter.getArrayNItems() == 0);
        if (filtered && streams.size() > 1) return std::nullopt;
        if (filtered) {
            // Filters that no direct object can state are decoded instead.
            std::optional<QPDFObjectHandle> f = fresh(filter), parms = fresh(dict.getKey("/DecodeParms"));
            if (!f || !parms) return std::nullopt;
            c.filter = *f;
            c.parms = *parms;
        }
        if (!c.data.isEmpty() && !c.data.endsWith('\n')) c.data.append('\n');
        std::shared_ptr<Buffer> raw = s.getRawStreamData();
        c.data.append(reinterpret_cast<const char*>(raw->getBuffer()), static_cast<qsizetype>(raw->getSize()));
    }
    if (!c.filter.isInitialized()) c.filter = c.parms = QPDFObjectHandle::newNull();
    return c;
}

// Content made to leave the graphics state as it found it: inside "q" and
// "Q", a restore that has no save in the content left out (readers pass
// over it), the end of a text object it leaves open and the restores of the
// saves it leaves open before the last "Q". An operand the content never
// finishes (a string, an array, a dictionary or an inline image open at
// its end) is left out as readers leave it out: what follows it would be
// read as part of it. An inline image takes everything up to its ID into
// its dictionary, as readers read it: one whose dictionary the content
// never ends is left out from its BI.
QByteArray enclosed_content(const QByteArray& content) {
    // The tokenizer reads the content where it is (the buffer only wraps it).
    Buffer wrapped(reinterpret_cast<unsigned char*>(const_cast<char*>(content.constData())),
                   static_cast<size_t>(content.size()));
    auto input = std::make_shared<BufferInputSource>("page content", &wrapped, false);
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    int depth = 0;
    bool in_text = false;
    std::vector<qsizetype> unmatched;  // where the restores with no save stand
    qsizetype end = content.size();    // where what readers read ends
    int open = 0;                      // arrays and dictionaries open
    qsizetype open_at = -1, image_at = -1;  // where the outermost of them, and an inline image, begin
    try {
        for (;;) {
            QPDFTokenizer::Token t = tokenizer.readToken(input, "page content", true);
            const qsizetype at = static_cast<qsizetype>(input->getLastOffset());
            const QPDFTokenizer::token_type_e type = t.getType();
            if (type == QPDFTokenizer::tt_eof) break;
            if (type == QPDFTokenizer::tt_bad && input->tell() >= static_cast<qpdf_offset_t>(content.size())) {
                // A token the content's end cuts off.
                end = image_at >= 0 ? image_at : open > 0 ? open_at : at;
                break;
            }
            if (type == QPDFTokenizer::tt_array_open || type == QPDFTokenizer::tt_dict_open) {
                if (open++ == 0) open_at = at;
                continue;
            }
            if (type == QPDFTokenizer::tt_array_close || type == QPDFTokenizer::tt_dict_close) {
                if (open > 0) --open;
                continue;
            }
            if (type == QPDFTokenizer::tt_inline_image) {
                image_at = -1;
                continue;
            }
            // Operators inside an array or a dictionary are its items.
            if (type != QPDFTokenizer::tt_word || open > 0) continue;
            const std::string& w = t.getValue();
            if (image_at >= 0) {
                // An inline image's dictionary, up to its data.
                if (w == "ID") tokenizer.expectInlineImage(input);
                continue;
            }
            if (w == "q") {
                ++depth;
            } else if (w == "Q") {
                if (depth > 0) --depth;
                else unmatched.push_back(at);
            } else if (w == "BT") {
                in_text = true;
            } else if (w == "ET") {
                in_text = false;
            } else if (w == "BI") {
                image_at = at;
            }
        }
        if (image_at >= 0) end = std::min(end, image_at);
        if (open > 0) end = std::min(end, open_at);
    } catch (std::exception&) {
        // What cannot be read is left as it is: the saves counted so far.
    }
    QByteArray out;
    out.reserve(content.size() + 16 + depth * 2);
    out.append("q\n");
    qsizetype from = 0;
    for (const qsizetype at : unmatched) {
        if (at >= end) break;
        out.append(content.constData() + from, at - from);
        out.append(' ');
        from = at + 1;
    }
    out.append(content.constData() + from, end - from);
    out.append('\n');
    if (in_text) out.append("ET\n");
    for (int i = 0; i < depth; ++i) out.append("Q\n");
    out.append("Q\n");
    return out;
}

}  // namespace

namespace {

// A normal appearance as the content of a page draws it, read once however
// many annotations show it: its name in the page's resources (none until
// one draws it), its /BBox and /Matrix.
struct ShownAppearance {
    std::string name;
    bool read = false, boxed = false, marked = false;
    QPDFMatrix matrix;
    QPDFObjectHandle::Rectangle box, placed;  // its box, and that box through its matrix
};

// The content that draws annotation a's appearance `ap` (its normal one,
// `shown` what is read of it) as the form XObject `name` on its page
// (turned by `rotate`), as qpdf's getPageContentForAppearance makes it for
// a printed annotation that is neither hidden nor invisible, its matrix
// fitting the appearance's box to the annotation's and keeping one that
// must not turn upright; "" when the annotation is not drawn. The
// appearance is marked a form, as qpdf marks it.
std::string appearance_content(QPDFObjectHandle a, QPDFObjectHandle ap, ShownAppearance& shown,
                               const std::string& name, int rotate) {
    static const std::string flags_key = "/F", rect_key = "/Rect", bbox_key = "/BBox", matrix_key = "/Matrix",
                             subtype_key = "/Subtype", form_name = "/Form";
    QPDFObjectHandle flags_obj = a.getKey(flags_key);
    const int flags = flags_obj.isInteger() ? flags_obj.getIntValueAsInt() : 0;
    if ((flags & (an_invisible | an_hidden)) || !(flags & an_print)) return {};
    if (!shown.read) {
        shown.read = true;
        QPDFObjectHandle as = ap.getDict();
        shown.boxed = read_rectangle(as.getKey(bbox_key), shown.box);
        if (QPDFObjectHandle matrix_obj = as.getKey(matrix_key); matrix_obj.isMatrix())
            shown.matrix = QPDFMatrix(matrix_obj.getArrayAsMatrix());
        if (shown.boxed) shown.placed = shown.matrix.transformRectangle(shown.box);
    }
    QPDFObjectHandle::Rectangle rect;
    if (!shown.boxed || !read_rectangle(a.getKey(rect_key), rect)) return {};
    QPDFObjectHandle::Rectangle t = shown.placed;
    const bool turned = rotate && (flags & an_no_rotate);
    if (turned) {
        QPDFMatrix mr;
        mr.rotatex90(rotate);
        mr.concat(shown.matrix);
        const double w = rect.urx - rect.llx, h = rect.ury - rect.lly;
        if (rotate == 90) rect = QPDFObjectHandle::Rectangle(rect.llx, rect.ury, rect.llx + h, rect.ury + w);
        else if (rotate == 180) rect = QPDFObjectHandle::Rectangle(rect.llx - w, rect.ury, rect.llx, rect.ury + h);
        else if (rotate == 270) rect = QPDFObjectHandle::Rectangle(rect.llx - h, rect.ury - w, rect.llx, rect.ury);
        t = mr.transformRectangle(shown.box);
    }
    if (t.urx == t.llx || t.ury == t.lly) return {};
    QPDFMatrix m;
    m.translate(rect.llx, rect.lly);
    m.scale((rect.urx - rect.llx) / (t.urx - t.llx), (rect.ury - rect.lly) / (t.ury - t.lly));
    m.translate(-t.llx, -t.lly);
    if (turned) m.rotatex90(rotate);
    if (!shown.marked) {
        shown.marked = true;
        QPDFObjectHandle as = ap.getDict();
        if (!as.getKey(subtype_key).isNameAndEquals(form_name))
            as.replaceKey(subtype_key, QPDFObjectHandle::newName(form_name));
    }
    std::string out;
    out.reserve(96 + name.size());
    out += "q\n";
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
        append_five_decimals(out, v);
        out += ' ';
    }
    out += "cm\n";
    out += name;
    out += " Do\nQ\n";
    return out;
}

}  // namespace

QPDFObjectHandle PdfEngine::Impl::form_for(int64_t h, int64_t p, const PdfRect& box) {
    auto key = std::make_pair(h, p);
    auto it = doc->forms.find(key);
    if (it != doc->forms.end()) return it->second;
    QPDFObjectHandle sp = source_page(h, p);  // reopens the source if needed
    if (!sp.isDictionary()) return QPDFObjectHandle();
    // The content is read again for every document that places the page,
    // never kept: a long job holds no copy of its pages' content.
    QPDFPageObjectHelper ph(sp);
    // A page whose resources are one indirect dictionary (pages that share
    // their resources) and that brings nothing else along (no group, no
    // annotations) has them copied as they are, once for all the pages that
    // share them. Any other page gets a resource dictionary of its own, made
    // in the document around the copied parts of its resources.
    QPDFObjectHandle own_res = ph.getAttribute("/Resources", false);
    // Resources that are a page or a page tree node (a damaged file) are none.
    if (is_page_node(own_res)) own_res = QPDFObjectHandle::newNull();
    const std::vector<QPDFObjectHandle> annots = usable_annotations(sp);
    QPDFObjectHandle group = sp.getKey("/Group");
    const bool plain = own_res.isIndirect() && own_res.isDictionary() && !group.isDictionary() && annots.empty();
    QPDFObjectHandle res;
    if (plain) {
        res = copy_foreign(h, own_res);
    } else {
        res = QPDFObjectHandle::newDictionary();
        for (const std::string& k : own_res.isDictionary() ? own_res.getKeys() : std::set<std::string>{})
            res.replaceKey(k, localize(h, own_res.getKey(k)));
    }
    // Print-visible annotation appearances become part of the content, each
    // under the optional content of its annotation (a group or a membership
    // dictionary, named in the resources' /Properties): what the file's
    // layers hide stays hidden.
    std::string shown_annots;
    if (!annots.empty()) {
        QPDFObjectHandle xo = res.getKey("/XObject");
        xo = xo.isDictionary() ? xo.shallowCopy() : QPDFObjectHandle::newDictionary();
        QPDFObjectHandle props = res.getKey("/Properties");
        props = props.isDictionary() ? props.shallowCopy() : QPDFObjectHandle::newDictionary();
        int n = 0, layered = 0;
        const int rot = normalise_rotation(rotate_of_page(sp));
        const bool asks = files[static_cast<size_t>(h)].asks_appearances;
        // Each appearance is one form of the resources, however many
        // annotations show it: by its source (a stored one) or by itself
        // (one built in the document).
        std::unordered_map<uint64_t, ShownAppearance> stored_shown, built_shown;
        std::string next_name = "/KvAnnot0";
        static const std::string subtype_key = "/Subtype", widget_name = "/Widget", oc_key = "/OC", normal = "/N";
        for (QPDFObjectHandle a : annots) {
            // A field of a form that asks readers to build its appearance
            // shows the one they build (or its stored one, where that
            // stands): drawn as an annotation that has it.
            QPDFObjectHandle built = asks && a.getKey(subtype_key).isNameAndEquals(widget_name)
                                         ? asked_appearance_of(h, a)
                                         : QPDFObjectHandle::newNull();
            const bool own = built.isStream();
            QPDFObjectHandle ap = own ? built : QPDFAnnotationObjectHelper(a).getAppearanceStream(normal);
            if (!ap.isStream()) continue;
            ShownAppearance& shown = (own ? built_shown : stored_shown)[og_key(ap.getObjGen())];
            const bool first = shown.name.empty();
            std::string text = appearance_content(a, ap, shown, first ? next_name : shown.name, rot);
            if (text.empty()) continue;
            if (first) {
                shown.name = next_name;
                xo.replaceKey(shown.name, own ? built : copy_foreign(h, ap));
                next_name = "/KvAnnot" + std::to_string(++n);
            }
            QPDFObjectHandle oc = a.hasKey(oc_key) ? a.getKey(oc_key) : QPDFObjectHandle::newNull();
            if (oc.isDictionary() && !oc.isStream() && !is_page_node(oc)) {
                std::string tag;
                do tag = "/KvOC" + std::to_string(layered++);
                while (props.hasKey(tag));
                props.replaceKey(tag, localize(h, oc));
                text = "/OC " + tag + " BDC\n" + text + "EMC\n";
            }
            shown_annots += text;
        }
        if (n > 0) res.replaceKey("/XObject", xo);
        if (layered > 0) res.replaceKey("/Properties", props);
    }
    // The content goes in as it is stored where it can; otherwise it is
    // decoded, joined with the appearances and compressed again.
    const std::vector<QPDFObjectHandle> streams = content_streams(sp);
    std::optional<FormContent> content;
    if (shown_annots.empty()) content = stored_content(streams);
    if (!content) {
        QByteArray joined;
        for (QPDFObjectHandle stream : streams) {
            Pl_Buffer buf("page content");
            stream.pipeStreamData(&buf, 0, qpdf_dl_specialized);
            std::shared_ptr<Buffer> b = buf.getBufferSharedPointer();
            joined.append(reinterpret_cast<const char*>(b->getBuffer()), static_cast<qsizetype>(b->getSize()));
            joined.append('\n');
        }
        // The appearances are drawn in the page's own space, as readers draw
        // annotations: the content goes inside a save of its own, whatever
        // transform, clip or save it leaves open.
        if (!shown_annots.empty()) joined = enclosed_content(joined);
        joined.append(shown_annots.data(), static_cast<qsizetype>(shown_annots.size()));
        static thread_local QPDFObjectHandle flate_name = QPDFObjectHandle::newName("/FlateDecode");
        content = FormContent{flate(joined), flate_name, QPDFObjectHandle::newNull()};
    }
    spool_copied(res);
    QPDFObjectHandle copied_group;
    if (group.isDictionary()) {
        copied_group = localize(h, group);
        spool_copied(copied_group);
    }
    QPDFObjectHandle form = QPDFObjectHandle::newStream(doc->qpdf.get());
    // The names and the box are direct objects shared by every form of the
    // document (nothing changes them): a long job holds one of each.
    static thread_local QPDFObjectHandle xobject_name = QPDFObjectHandle::newName("/XObject");
    static thread_local QPDFObjectHandle form_name = QPDFObjectHandle::newName("/Form");
    doc->spool->attach(form, content->data, content->filter, content->parms);
    QPDFObjectHandle dict = form.getDict();
    dict.replaceKey("/Type", xobject_name);
    dict.replaceKey("/Subtype", form_name);
    dict.replaceKey("/BBox", form_box(box));
    dict.replaceKey("/Resources", res);
    if (copied_group.isInitialized()) dict.replaceKey("/Group", copied_group);
    note_optional_content(h);
    doc->forms.emplace(key, form);
    return form;
}

bool PdfEngine::PlaceTemplateEx(int64_t t, double x, double y, double w, double h) {
    if (!d->need_page("PlaceTemplateEx")) return false;
    if (t < 0 || t >= static_cast<int64_t>(d->templates.size())) {
        qCWarning(lcPdf) << "PlaceTemplateEx: unknown template" << t;
        return false;
    }
    if (!finite_all({x, y, w, h})) {
        qCWarning(lcPdf) << "PlaceTemplateEx: refused arguments";
        return false;
    }
    const Template& tp = d->templates[static_cast<size_t>(t)];
    const double bw = tp.box.Right - tp.box.Left, bh = tp.box.Top - tp.box.Bottom;
    const bool swap = tp.rotation == 90 || tp.rotation == 270;
    const double dw = swap ? bh : bw, dh = swap ? bw : bh;
    if (dw <= 0 || dh <= 0) {
        qCWarning(lcPdf) << "PlaceTemplateEx: the template's box is empty";
        return false;
    }
    if (w == 0 && h == 0) {
        w = dw;
        h = dh;
    } else if (w == 0) {
        w = std::fabs(h) * dw / dh;
    } else if (h == 0) {
        h = std::fabs(w) * dh / dw;
    }
    const ImportFile& src = d->files[static_cast<size_t>(tp.file)];
    if (src.shared && !d->canvas) {
        qCWarning(lcPdf) << "PlaceTemplateEx: a page of a shared file is placed on cards only";
        return false;
    }
    try {
        // A card names the page by its file, page and box: the document it
        // goes to makes the form from its own reading of the file (PlaceCard).
        QPDFObjectHandle form;
        if (!d->canvas) {
            form = d->form_for(tp.file, tp.page, tp.box);
            if (!form.isStream()) {
                qCWarning(lcPdf) << "PlaceTemplateEx: the template's page cannot be read";
                return false;
            }
        }
        PdfMatrix rot;
        switch (tp.rotation) {
        case 90: rot = PdfMatrix(0, -1, 1, 0, 0, bw); break;
        case 180: rot = PdfMatrix(-1, 0, 0, -1, bw, bh); break;
        case 270: rot = PdfMatrix(0, 1, -1, 0, bh, 0); break;
        default: break;
        }
        PdfMatrix m = mat_mul(PdfMatrix(1, 0, 0, 1, -tp.box.Left, -tp.box.Bottom), rot);
        m = mat_mul(m, PdfMatrix(w / dw, 0, 0, h / dh, 0, 0));
        m = mat_mul(m, PdfMatrix(1, 0, 0, 1, x, y));
        // On a card the form is named by the template its rotations share.
        const int64_t card_id = -1 - (tp.base >= 0 ? tp.base : t);
        const std::string name = (d->canvas ? "/KT" + std::to_string(-card_id) : "/KX" + std::to_string(form.getObjectID())) +
                                 d->page->tag;
        d->close_text();
        d->write_pending_cm();
        // The page's content takes what it does not set from the state in force.
        d->sync_state(Impl::kFill | Impl::kStroke | Impl::kLine | Impl::kExt | Impl::kTextMode);
        CardResource placed;  // what a card's document needs to make the form itself
        if (d->canvas) {
            placed.file = src.path;
            placed.number = tp.page;
            placed.box = tp.box;
            placed.size = src.size;
            placed.mtime = src.mtime;
            placed.shared = src.shared;
        }
        // A form is drawn inside a state of its own: with no transform it needs no q.
        if (!is_identity(m)) d->put("q " + fmt_matrix(m) + " cm ");
        d->put_name(name, CardResource::Kind::Form, d->canvas ? card_id : form.getObjectID(), &placed);
        d->put(is_identity(m) ? " Do\n" : " Do Q\n");
        if (!d->canvas) d->page->xobjects[name] = form;
        return true;
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "PlaceTemplateEx:" << e.what();
        return false;
    }
}

}  // namespace pdf
