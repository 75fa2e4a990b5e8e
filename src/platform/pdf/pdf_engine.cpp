// Documents and pages, the spool, writing, settings.

#include "platform/pdf/pdf_engine.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdio>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include "platform/files/safe_file.h"
#include "platform/pdf/form_appearance.h"
#include "platform/pdf/pdf_engine_impl.h"

namespace pdf {

Q_LOGGING_CATEGORY(lcPdf, "kelvory.pdf")

// ---- numbers and matrices ----------------------------------------------

// Beyond this a number means nothing on a page, and readers hold no more.
constexpr double kMaxNumber = 1e15;
// Integers beyond the 32-bit range are written as reals (with a point).
constexpr double kMaxInteger = 2147483647.0;

namespace {

// The common case of append_num without the general decimal conversion:
// a page coordinate scaled to an integer of at most 2^40 rounds the same way
// as the exact decimal expansion unless the product lies within its own
// rounding error of a half; those few (and everything large) go the long way.
// Writes the same text as the general path; false when it cannot decide.
bool append_num_fast(std::string& out, double v, int decimals) {
    // Whole numbers (most of a page's 0s and 1s, and integer coordinates).
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        if (v == 0) {
            out += '0';  // never "-0"
            return true;
        }
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
        out.append(buf, r.ptr);
        if (std::fabs(v) > kMaxInteger) out += ".0";
        return true;
    }
    static constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    static constexpr std::uint64_t kPow10i[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL,
                                                1000000ULL, 10000000ULL, 100000000ULL,
                                                1000000000ULL, 10000000000ULL};
    const double a = std::fabs(v) * kPow10[decimals];  // the product's error is below a * 2^-53
    if (!(a < 0x1p40) || std::fabs(v) > kMaxInteger) return false;
    const double whole = std::floor(a);
    const double frac = a - whole;  // exact
    if (std::fabs(frac - 0.5) <= a * 0x1p-50) return false;
    const std::uint64_t r = static_cast<std::uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
    if (r == 0) {
        out += '0';  // never "-0"
        return true;
    }
    const std::uint64_t ip = r / kPow10i[decimals];
    std::uint64_t fp = r % kPow10i[decimals];
    char buf[32];
    char* p = buf + sizeof buf;
    int digits = decimals;
    while (digits > 0 && fp % 10 == 0) {  // no trailing zeros, no bare point
        fp /= 10;
        --digits;
    }
    if (digits > 0) {
        for (int k = 0; k < digits; ++k) {
            *--p = char('0' + fp % 10);
            fp /= 10;
        }
        *--p = '.';
    }
    std::uint64_t n = ip;
    do {
        *--p = char('0' + n % 10);
        n /= 10;
    } while (n);
    if (std::signbit(v)) *--p = '-';
    out.append(p, static_cast<size_t>(buf + sizeof buf - p));
    return true;
}

}  // namespace

void append_num(std::string& out, double v, int decimals) {
    if (!std::isfinite(v)) {
        out += '0';
        return;
    }
    v = std::clamp(v, -kMaxNumber, kMaxNumber);
    decimals = std::clamp(decimals, 0, 10);
    if (append_num_fast(out, v, decimals)) return;
    // to_chars writes exactly what printf's %.*f does, many times faster
    // (every coordinate of every page goes through here).
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed,
                                   std::clamp(decimals, 0, 10));
    char* end = res.ec == std::errc() ? res.ptr : buf;
    bool point = std::find(buf, end, '.') != end;
    if (point) {
        while (end != buf && end[-1] == '0') --end;
        if (end != buf && end[-1] == '.') --end;
        point = std::find(buf, end, '.') != end;
    }
    if (end == buf || (end - buf == 2 && buf[0] == '-' && buf[1] == '0')) {
        out += '0';
        point = false;
    } else {
        out.append(buf, static_cast<size_t>(end - buf));
    }
    if (std::fabs(v) > kMaxInteger && !point) out += ".0";
}

void append_five_decimals(std::string& out, double v) {
    // append_num writes the same text but for "-0", a point on a large
    // whole number and what is not finite.
    if (std::isfinite(v) && std::fabs(v) <= kMaxInteger && (!std::signbit(v) || v <= -1e-5)) {
        append_num(out, v, 5);
        return;
    }
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::fixed, 5);
    if (res.ec != std::errc()) {
        out += QUtil::double_to_string(v, 5);
        return;
    }
    size_t n = static_cast<size_t>(res.ptr - buf);
    while (n > 1 && buf[n - 1] == '0') --n;
    if (n > 1 && buf[n - 1] == '.') --n;
    out.append(buf, n);
}

int64_t fixed_units(double v) {
    // The digits append_num writes, read back: the same rounding whatever the number.
    std::string s;
    append_num(s, std::clamp(v, -1e14, 1e14), 4);
    int64_t whole = 0, frac = 0;
    int decimals = 0;
    bool neg = false, point = false;
    for (char c : s) {
        if (c == '-') neg = true;
        else if (c == '.') point = true;
        else if (c >= '0' && c <= '9') {
            if (point) {
                frac = frac * 10 + (c - '0');
                ++decimals;
            } else {
                whole = whole * 10 + (c - '0');
            }
        }
    }
    for (; decimals < 4; ++decimals) frac *= 10;
    const int64_t u = whole * 10000 + frac;
    return neg ? -u : u;
}

void append_units(std::string& out, int64_t units) {
    if (units == 0) {
        out += '0';
        return;
    }
    const uint64_t a = units < 0 ? uint64_t(0) - uint64_t(units) : uint64_t(units);
    uint64_t ip = a / 10000, fp = a % 10000;
    char buf[32];
    char* p = buf + sizeof buf;
    int digits = 4;
    while (digits > 0 && fp % 10 == 0) {
        fp /= 10;
        --digits;
    }
    for (int k = 0; k < digits; ++k) {
        *--p = char('0' + fp % 10);
        fp /= 10;
    }
    if (digits > 0) *--p = '.';
    do {
        *--p = char('0' + ip % 10);
        ip /= 10;
    } while (ip);
    if (units < 0) *--p = '-';
    out.append(p, static_cast<size_t>(buf + sizeof buf - p));
    if (digits == 0 && a / 10000 > uint64_t(kMaxInteger)) out += ".0";
}

std::string fmt_num(double v, int decimals) {
    std::string s;
    append_num(s, v, decimals);
    return s;
}

PdfMatrix mat_mul(const PdfMatrix& m1, const PdfMatrix& m2) {
    return PdfMatrix(m1.a * m2.a + m1.b * m2.c, m1.a * m2.b + m1.b * m2.d,
                     m1.c * m2.a + m1.d * m2.c, m1.c * m2.b + m1.d * m2.d,
                     m1.x * m2.a + m1.y * m2.c + m2.x, m1.x * m2.b + m1.y * m2.d + m2.y);
}

std::optional<PdfMatrix> mat_inverse(const PdfMatrix& m) {
    double det = m.a * m.d - m.b * m.c;
    double scale = std::max({std::fabs(m.a), std::fabs(m.b), std::fabs(m.c), std::fabs(m.d)});
    if (!std::isfinite(det) || scale == 0 || std::fabs(det) <= 1e-12 * scale * scale)
        return std::nullopt;
    PdfMatrix r(m.d / det, -m.b / det, -m.c / det, m.a / det, 0, 0);
    r.x = -(m.x * r.a + m.y * r.c);
    r.y = -(m.x * r.b + m.y * r.d);
    return r;
}

void append_matrix(std::string& s, const PdfMatrix& m) {
    append_num(s, m.a, 6);
    s += ' ';
    append_num(s, m.b, 6);
    s += ' ';
    append_num(s, m.c, 6);
    s += ' ';
    append_num(s, m.d, 6);
    s += ' ';
    append_num(s, m.x);
    s += ' ';
    append_num(s, m.y);
}

std::string fmt_matrix(const PdfMatrix& m) {
    std::string s;
    s.reserve(64);
    append_matrix(s, m);
    return s;
}

QPDFObjectHandle pdf_num(double v) {
    if (std::fabs(v) <= kMaxInteger && v == std::trunc(v))
        return QPDFObjectHandle::newInteger(static_cast<long long>(v));
    return QPDFObjectHandle::newReal(fmt_num(v));
}

QPDFObjectHandle pdf_rect(double l, double b, double r, double t) {
    auto a = QPDFObjectHandle::newArray();
    a.appendItem(pdf_num(l));
    a.appendItem(pdf_num(b));
    a.appendItem(pdf_num(r));
    a.appendItem(pdf_num(t));
    return a;
}

std::string pdf_name_escape(const QString& name) {
    std::string out = "/";
    for (char c : name.toUtf8().toStdString()) {
        auto u = static_cast<unsigned char>(c);
        if (u < 33 || u > 126 || std::string("#()<>[]{}/%").find(c) != std::string::npos) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "#%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray flate(const QByteArray& data) {
    try {
        const std::string packed = deflate_text(data.constData(), static_cast<size_t>(data.size()));
        return QByteArray(packed.data(), static_cast<qsizetype>(packed.size()));
    } catch (std::exception&) {
        return {};
    }
}

// ---- the spool -----------------------------------------------------------

Spool::Spool() : file_(QDir::tempPath() + "/kelvory-spool-XXXXXX") {
    ok_ = file_.open();
    if (!ok_) qCWarning(lcPdf) << "cannot create the spool file in" << QDir::tempPath();
}

Spool::~Spool() = default;

bool Spool::reset() {
    places_.clear();
    end_ = 0;
    ok_ = ok_ && file_.resize(0);
    return ok_;
}

bool Spool::append(const QByteArray& bytes, int64_t& offset) {
    if (!ok_) return false;
    if (!file_.seek(end_)) return false;
    if (file_.write(bytes) != bytes.size()) {
        qCWarning(lcPdf) << "spool write failed:" << file_.errorString();
        return false;
    }
    offset = end_;
    end_ += bytes.size();
    return true;
}

bool Spool::attach(QPDFObjectHandle stream, const QByteArray& encoded, QPDFObjectHandle filter,
                   QPDFObjectHandle decode_parms) {
    int64_t off = 0;
    if (!append(encoded, off)) return false;
    QPDFObjGen og = stream.getObjGen();
    places_[(uint64_t(og.getObj()) << 16) ^ uint64_t(og.getGen())] = {off, encoded.size()};
    stream.replaceStreamData(shared_from_this(), filter, decode_parms);
    return true;
}

std::optional<QByteArray> Spool::data_of(QPDFObjGen og) {
    auto it = places_.find((uint64_t(og.getObj()) << 16) ^ uint64_t(og.getGen()));
    if (it == places_.end()) return std::nullopt;
    QByteArray b = read(it->second.first, it->second.second);
    if (b.size() != it->second.second) throw std::runtime_error("the spool file could not be read back");
    return b;
}

QByteArray Spool::read(int64_t offset, int64_t length) {
    if (!file_.seek(offset)) return {};
    return file_.read(length);
}

void Spool::provideStreamData(QPDFObjGen const& og, Pipeline* pipeline) {
    auto it = places_.find((uint64_t(og.getObj()) << 16) ^ uint64_t(og.getGen()));
    if (it != places_.end()) {
        QByteArray b = read(it->second.first, it->second.second);
        if (b.size() != it->second.second) {
            // Never write a file with a damaged stream: the writing fails.
            qCWarning(lcPdf) << "spool read failed for object" << og.getObj();
            throw std::runtime_error("the spool file could not be read back");
        }
        pipeline->write(reinterpret_cast<const unsigned char*>(b.constData()),
                        static_cast<size_t>(b.size()));
    }
    pipeline->finish();
}

// ---- engine ------------------------------------------------------------

PdfEngine::PdfEngine() : d(std::make_unique<Impl>()) {}

PdfEngine::~PdfEngine() {
    d->stop_reading_ahead();
    d->wait_closing();
    d->page.reset();
    d->doc.reset();
    d->poppler_cache.clear();
    d->files.clear();
}

FontEngine& PdfEngine::Impl::fonts() {
    if (!font_engine) font_engine = std::make_unique<FontEngine>();
    return *font_engine;
}

bool PdfEngine::Impl::need_page(const char* op) {
    if (page) return true;
    qCWarning(lcPdf) << op << ": no page is open";
    return false;
}

void PdfEngine::Impl::put(std::string_view s) {
    page->content.append(s);
    page->drawn = true;
}

void PdfEngine::Impl::close_text() {
    if (page && page->in_text) {
        put("ET\n");
        page->in_text = false;
    }
}

void PdfEngine::Impl::close_saves() {
    close_text();
    for (const SavedState& saved : page->stack)
        if (saved.q_written) put("Q\n");
    page->stack.clear();
    page->path.clear();
}

void PdfEngine::Impl::set_ctm_op(const PdfMatrix& m) {
    if (is_identity(m)) return;  // changes nothing
    page->gs.ctm = mat_mul(m, page->gs.ctm);
    page->gs.pending.push_back(m);
    // Written when something is drawn; a long series with nothing drawn is
    // written on the way.
    constexpr size_t kMaxPending = 64;
    if (page->gs.pending.size() >= kMaxPending) write_pending_cm();
}

// Pages of one size share one indirect box array: a long run holds one
// array instead of one per page.
QPDFObjectHandle PdfEngine::Impl::shared_box(double l, double b, double r, double t) {
    // The same numbers (bit for bit: -0 is written apart from 0) give the
    // same text, so the same box as the text finds.
    const auto same = [](double x, double y) { return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y); };
    std::vector<Document::RecentBox>& recent = doc->recent_boxes;
    for (const Document::RecentBox& e : recent)
        if (same(e.l, l) && same(e.b, b) && same(e.r, r) && same(e.t, t)) return e.box;
    const std::string key = fmt_num(l) + " " + fmt_num(b) + " " + fmt_num(r) + " " + fmt_num(t);
    auto it = doc->boxes.find(key);
    QPDFObjectHandle a;
    if (it != doc->boxes.end()) {
        a = it->second;
    } else {
        if (doc->boxes.size() > 4096) {
            doc->boxes.clear();
            recent.clear();
        }
        a = doc->qpdf->makeIndirectObject(pdf_rect(l, b, r, t));
        doc->boxes.emplace(key, a);
    }
    constexpr size_t kRecentBoxes = 4;
    if (recent.size() >= kRecentBoxes) recent.erase(recent.begin());
    recent.push_back({l, b, r, t, a});
    return a;
}

void PdfEngine::Impl::discard_document(const char* why) {
    stop_reading_ahead();
    if (!doc) return;
    if (why) qCInfo(lcPdf) << "document discarded unwritten:" << why;
    page.reset();
    std::shared_ptr<Spool> spool = std::move(doc->spool);
    doc.reset();
    drop_parked();
    // Kept for the next document when nothing else reads from it any more.
    if (spool && spool.use_count() == 1 && spool->reset()) spare_spool = std::move(spool);
}

QPDFObjectHandle PdfEngine::Impl::make_stream(const QByteArray& data, bool compress) {
    // One name and one null serve every page stream of a long run.
    static thread_local QPDFObjectHandle flate_name = QPDFObjectHandle::newName("/FlateDecode");
    static thread_local QPDFObjectHandle null_obj = QPDFObjectHandle::newNull();
    auto s = QPDFObjectHandle::newStream(doc->qpdf.get());
    QByteArray enc = compress ? flate(data) : data;
    QPDFObjectHandle filter = compress ? flate_name : null_obj;
    if (!doc->spool->attach(s, enc, filter, null_obj)) {
        // Spool trouble: keep the data in memory rather than lose it.
        s.replaceStreamData(enc.toStdString(), filter, null_obj);
    }
    return s;
}

static const char* const kResKinds[] = {"/Font", "/XObject", "/ExtGState", "/ColorSpace",
                                        "/Shading"};

QPDFObjectHandle PdfEngine::Impl::page_resources(const OpenPage& p, QPDFObjectHandle existing) {
    const std::map<std::string, QPDFObjectHandle>* maps[] = {&p.fonts, &p.xobjects, &p.extg,
                                                             &p.spaces, &p.shadings};
    if (existing.isDictionary()) {
        // Merged into a private copy of the page's own resources.
        QPDFObjectHandle res = existing.shallowCopy();
        for (int i = 0; i < 5; ++i) {
            if (maps[i]->empty()) continue;
            QPDFObjectHandle sub = res.getKey(kResKinds[i]);
            sub = sub.isDictionary() ? sub.shallowCopy() : QPDFObjectHandle::newDictionary();
            for (auto& [name, obj] : *maps[i]) sub.replaceKey(name, obj);
            res.replaceKey(kResKinds[i], sub);
        }
        return res;
    }
    // The same resources as a page of late: the same dictionary.
    const auto same_as = [&](const Document::RecentResources& r) {
        for (int i = 0; i < 5; ++i) {
            const auto& named = r.named[i];
            if (named.size() != maps[i]->size()) return false;
            size_t j = 0;
            for (auto& [name, obj] : *maps[i]) {
                if (named[j].first != name || named[j].second != obj.getObjectID()) return false;
                ++j;
            }
        }
        return true;
    };
    auto& recent = doc->recent_resources;
    for (size_t k = 0; k < recent.size(); ++k) {
        if (!same_as(recent[k])) continue;
        std::rotate(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(k),
                    recent.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        return recent.front().dict;
    }
    const auto remember = [&](QPDFObjectHandle res) {
        constexpr size_t kRecent = 8;
        if (recent.size() < kRecent) recent.emplace_back();
        std::rotate(recent.begin(), recent.end() - 1, recent.end());
        Document::RecentResources& r = recent.front();
        for (int i = 0; i < 5; ++i) {
            r.named[i].clear();
            for (auto& [name, obj] : *maps[i]) r.named[i].emplace_back(name, obj.getObjectID());
        }
        r.dict = res;
        return res;
    };
    std::string key, parts[5];
    for (int i = 0; i < 5; ++i) {
        parts[i] = kResKinds[i];
        for (auto& [name, obj] : *maps[i])
            parts[i] += name + "=" + std::to_string(obj.getObjectID()) + ";";
        key += parts[i];
    }
    auto it = doc->resources_cache.find(key);
    if (it != doc->resources_cache.end()) return remember(it->second);
    auto res = QPDFObjectHandle::newDictionary();
    // Each kind's dictionary is a direct object shared by the pages that
    // name the same resources of that kind (the marks of every imposed
    // sheet): nothing changes one once made, and each page's text is the same.
    if (doc->resource_parts.size() > 4096) doc->resource_parts.clear();
    for (int i = 0; i < 5; ++i) {
        if (maps[i]->empty()) continue;
        QPDFObjectHandle& sub = doc->resource_parts[parts[i]];
        if (!sub.isInitialized()) {
            sub = QPDFObjectHandle::newDictionary();
            for (auto& [name, obj] : *maps[i]) sub.replaceKey(name, obj);
        }
        res.replaceKey(kResKinds[i], sub);
    }
    res = doc->qpdf->makeIndirectObject(res);
    doc->resources_cache.emplace(key, res);
    return remember(res);
}

bool PdfEngine::Impl::end_page() {
    if (!page) return false;
    if (canvas) {
        end_card_segment();
        return true;
    }
    close_saves();
    PageInfo& info = doc->pages[static_cast<size_t>(page->index)];
    QPDFObjectHandle dict = info.dict;
    if (page->editing) {
        if (!page->content.empty()) {
            QPDFObjectHandle old = dict.getKey("/Contents");
            auto arr = QPDFObjectHandle::newArray();
            arr.appendItem(make_stream("q\n", false));
            if (old.isArray()) {
                for (int i = 0; i < old.getArrayNItems(); ++i) arr.appendItem(old.getArrayItem(i));
            } else if (old.isStream()) {
                arr.appendItem(old);
            }
            arr.appendItem(make_stream(QByteArray("Q\n") + QByteArray::fromStdString(page->content)));
            dict.replaceKey("/Contents", arr);
            QPDFObjectHandle res = dict.getKey("/Resources");
            if (!res.isDictionary()) res = QPDFObjectHandle::newDictionary();
            dict.replaceKey("/Resources", page_resources(*page, res));
            info.modified = true;
        }
    } else {
        QPDFObjectHandle res = page_resources(*page, QPDFObjectHandle());
        if (doc->writer) {
            // Named by the written page's entry, not set in its dictionary.
            write_page(info, res);
        } else {
            dict.replaceKey("/Resources", res);
            if (!page->content.empty())
                dict.replaceKey("/Contents", make_stream(QByteArray::fromStdString(page->content)));
        }
    }
    recycle_page();
    doc->shadings.clear();  // shading handles last until their page ends
    return true;
}

std::unique_ptr<OpenPage> PdfEngine::Impl::new_page() {
    if (!spare_page) return std::make_unique<OpenPage>();
    return std::move(spare_page);
}

namespace {

// What a fresh page draws from.
const PageDrawing kFreshDrawing;

}  // namespace

void PdfEngine::Impl::recycle_page() {
    if (!page) return;
    // Emptied in place, as a fresh page: its stack of saved states and its
    // buffers keep their room (most pages, and cards, save a state or two).
    static_assert(sizeof(OpenPage) == sizeof(PageDrawing) + 328, "a field of OpenPage must be emptied here too");
    OpenPage& p = *page;
    static_cast<PageDrawing&>(p) = kFreshDrawing;
    p.index = -1;
    p.content.clear();
    p.drawn = false;
    p.editing = false;
    p.tag.clear();
    p.fonts.clear();
    p.xobjects.clear();
    p.extg.clear();
    p.spaces.clear();
    p.shadings.clear();
    p.media_at_origin = false;
    spare_page = std::move(page);
}

namespace {

// The content of a written page, read back from the document's file when
// the page is rendered or edited.
class WrittenContent : public QPDFObjectHandle::StreamDataProvider {
public:
    WrittenContent(DocWriter& writer, uint32_t number) : writer_(writer), number_(number) {}
    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override {
        std::optional<QByteArray> data = writer_.stream_data(number_);
        if (!data) throw std::runtime_error("a written page could not be read back");
        pipeline->write(reinterpret_cast<const unsigned char*>(data->constData()), static_cast<size_t>(data->size()));
        pipeline->finish();
    }

private:
    DocWriter& writer_;
    uint32_t number_;
};

}  // namespace

void PdfEngine::Impl::write_page(PageInfo& info, QPDFObjectHandle res) {
    DocWriter& w = *doc->writer;
    QPDFObjectHandle dict = info.dict;
    // Pages of one size share one shape, whatever their resources: an
    // imposed sheet has resources of its own, named by the page's entry
    // (any /Resources of the dictionary gives way to them).
    const bool own_res = res.isIndirect();
    if (!own_res) dict.replaceKey("/Resources", res);
    // The entries by name, as qpdf's own iteration gives them (a null is
    // none), from one copy of the map: the iteration reads the keys twice.
    std::map<std::string, QPDFObjectHandle> entries = dict.getDictAsMap();
    const auto counts = [&](const std::string& k, QPDFObjectHandle& v) {
        return k != "/Contents" && !(own_res && k == "/Resources") && !v.isNull();
    };
    // The entries of the page before, where each is the same object or the
    // same name or number: the same shape, without its key.
    const auto same_as_last = [&] {
        if (doc->last_shape < 0 || doc->last_shape_own_res != own_res) return false;
        auto a = entries.begin(), b = doc->last_shape_entries.begin();
        for (;;) {
            while (a != entries.end() && !counts(a->first, a->second)) ++a;
            while (b != doc->last_shape_entries.end() && !counts(b->first, b->second)) ++b;
            if (a == entries.end() || b == doc->last_shape_entries.end())
                return a == entries.end() && b == doc->last_shape_entries.end();
            QPDFObjectHandle &x = a->second, &y = b->second;
            if (a->first != b->first || x.isIndirect() != y.isIndirect()) return false;
            const bool same = x.isIndirect() ? x.getObjGen() == y.getObjGen()
                              : x.isSameObjectAs(y) || (x.isName() && y.isName() && x.getName() == y.getName()) ||
                                    (x.isInteger() && y.isInteger() && x.getIntValue() == y.getIntValue());
            if (!same) return false;
            ++a;
            ++b;
        }
    };
    if (same_as_last()) {
        info.shape = doc->last_shape;
    } else {
        std::string key;
        for (auto& [k, v] : entries) {
            if (!counts(k, v)) continue;
            key += k;
            key += '=';
            key += v.isIndirect() ? std::to_string(v.getObjectID()) + "R" : v.unparse();
            key += ';';
        }
        auto [it, added] = doc->shape_index.try_emplace(key, static_cast<int32_t>(doc->shapes.size()));
        if (added) {
            QPDFObjectHandle shape = dict.shallowCopy();
            shape.removeKey("/Contents");
            // The text is cut where the resources stand (a name holds the place),
            // so every page's entry goes in the order the dictionary has.
            static const std::string slot = "/KvResourcesSlot";
            if (own_res) shape.replaceKey("/Resources", QPDFObjectHandle::newName(slot));
            std::string text;
            w.unparse(shape, text);
            text.resize(text.size() - 2);  // open for the /Contents entry
            Document::ShapeText st;
            if (own_res) {
                const size_t at = text.find("/Resources " + slot + " ");
                if (at == std::string::npos) throw std::logic_error("a page's shape lost its resources");
                st.head = text.substr(0, at + 11);
                st.tail = text.substr(at + 11 + slot.size() + 1);
                shape.removeKey("/Resources");
            } else {
                st.head = std::move(text);
            }
            doc->shapes.push_back(shape);
            doc->shape_text.push_back(std::move(st));
        }
        info.shape = it->second;
        doc->last_shape = info.shape;
        doc->last_shape_own_res = own_res;
        doc->last_shape_entries = std::move(entries);
    }
    const uint32_t res_number = own_res ? w.number_of(res) : 0;
    doc->last_content = page->content.size();
    info.written_contents = page->content.empty() ? 0 : w.add_content(std::move(page->content));
    page->content = std::string();
    info.written_dict = w.new_number();
    const Document::ShapeText& st = doc->shape_text[static_cast<size_t>(info.shape)];
    std::string text = st.head;
    if (own_res) {
        text += std::to_string(res_number);
        text += " 0 R ";
        text += st.tail;
    }
    if (info.written_contents) {
        text += "/Contents ";
        text += std::to_string(info.written_contents);
        text += " 0 R ";
    }
    text += ">>";
    w.add_object(info.written_dict, std::move(text));
    info.dict = own_res ? res : QPDFObjectHandle();
}

QPDFObjectHandle PdfEngine::Impl::page_dict(PageInfo& info) {
    if (!info.written()) return info.dict;
    QPDFObjectHandle dict = doc->shapes[static_cast<size_t>(info.shape)].shallowCopy();
    if (info.written_resources().isInitialized()) dict.replaceKey("/Resources", info.written_resources());
    if (info.written_contents) {
        QPDFObjectHandle s = QPDFObjectHandle::newStream(doc->qpdf.get());
        s.replaceStreamData(std::make_shared<WrittenContent>(*doc->writer, info.written_contents),
                            QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
        doc->writer->stand_for_written(s, info.written_contents);
        dict.replaceKey("/Contents", s);
    }
    return dict;
}

void PdfEngine::SetWorkPool(std::shared_ptr<WorkPool> pool) { d->pool = std::move(pool); }

bool PdfEngine::CreateNewPDF(const QString& file) {
    if (d->refuse_in_card("CreateNewPDF")) return false;
    if (d->doc) d->discard_document("a new document was started");
    if (!file.isEmpty()) {
        QFileInfo dir(QFileInfo(file).absolutePath());
        if (!dir.isDir() || !dir.isWritable()) {
            qCWarning(lcPdf) << "CreateNewPDF: the folder of" << file
                             << "is missing or not writable";
            return false;
        }
    }
    auto doc = std::make_unique<Document>();
    doc->file = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    doc->spool = d->spare_spool ? std::move(d->spare_spool) : std::make_shared<Spool>();
    if (!doc->spool->ok()) return false;
    if (!doc->file.isEmpty()) {
        // The file is written as the document is made, beside the target.
        doc->writer = std::make_unique<DocWriter>(doc->file, d->pool);
        if (!doc->writer->open()) return false;
    }
    try {
        doc->qpdf = std::make_unique<QPDF>();
        doc->qpdf->emptyPDF();
        doc->qpdf->setSuppressWarnings(true);
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "CreateNewPDF:" << e.what();
        return false;
    }
    d->doc = std::move(doc);
    static std::atomic<uint64_t> documents{0};
    d->document_serial = ++documents;
    return true;
}

// Writes what the file still lacks: the fonts (subset now), every page not
// written yet, the page tree and the objects they name, the cross-reference
// stream; the file is then renamed over the target, only when every byte is
// on the disk (later: left whole for CloseFileSoon's thread to sync and
// rename). On failure the new file is removed and the target stays as it
// was.
static bool write_document(Document& doc, bool later) {
    DocWriter& w = *doc.writer;
    try {
        if (doc.fonts && !doc.fonts->finish(*doc.qpdf, w.pool()))
            qCWarning(lcPdf) << "CloseFile: a font could not be embedded";
        QPDFObjectHandle pages_node = doc.qpdf->getRoot().getKey("/Pages");
        std::vector<uint32_t> kids;
        kids.reserve(doc.pages.size());
        for (PageInfo& p : doc.pages) {
            if (p.written()) {
                kids.push_back(p.written_dict);
            } else if (p.dict.isIndirect()) {
                kids.push_back(w.number_of(p.dict));
            } else {
                const uint32_t n = w.new_number();
                std::string text;
                w.unparse(p.dict, text);
                w.add_object(n, std::move(text));
                kids.push_back(n);
            }
        }
        Spool& spool = *doc.spool;
        return w.finish(
            doc.qpdf->getRoot(), pages_node, kids, [&spool](QPDFObjGen og) { return spool.data_of(og); }, later);
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "CloseFile: writing" << doc.file << "failed:" << e.what();
        w.cancel();
        return false;
    }
}

bool PdfEngine::CloseFile() {
    if (!d->doc || d->refuse_in_card("CloseFile")) return false;
    // After the files closed before it.
    d->wait_closing();
    return close_document(false);
}

bool PdfEngine::CloseFileSoon() {
    if (!d->doc || d->refuse_in_card("CloseFileSoon")) return false;
    if (!d->pool || d->doc->file.isEmpty()) return CloseFile();
    const bool ok = close_document(true);
    return ok && d->closing_failed().isEmpty();
}

bool PdfEngine::FilesPlaced() { return d->wait_closing(); }

QString PdfEngine::FileNotPlaced() { return d->closing_failed(); }

void ClosingFiles::place_ready(std::unique_lock<std::mutex>& lock) {
    if (placing) return;
    placing = true;
    while (!entries.empty() && entries.front()->synced) {
        std::vector<std::shared_ptr<Entry>> ready;
        while (!entries.empty() && entries.front()->synced) {
            ready.push_back(std::move(entries.front()));
            entries.pop_front();
        }
        bool given_up = !failed.isEmpty();
        QString lost, why;
        lock.unlock();
        // Renamed in order, and the folders synced once for the files put
        // in place together.
        QStringList folders;
        for (const std::shared_ptr<Entry>& e : ready) {
            QString folder;
            if (given_up) {
                e->writer->cancel();
            } else if (!e->ok || !e->writer->place_file(&folder)) {
                given_up = true;
                lost = e->writer->target();
                why = e->writer->file_error();
            } else if (!folder.isEmpty() && !folders.contains(folder)) {
                folders.append(folder);
            }
            e->writer.reset();
        }
        for (const QString& folder : std::as_const(folders)) files::sync_folder(folder);
        ready.clear();
        lock.lock();
        if (!lost.isEmpty() && failed.isEmpty()) {
            failed = lost;
            error = why;
        }
    }
    placing = false;
    moved.notify_all();
}

bool PdfEngine::Impl::wait_closing() {
    if (!closing) return true;
    {
        std::unique_lock<std::mutex> lock(closing->mutex);
        while (!closing->entries.empty() || closing->placing) {
            lock.unlock();
            const bool ran = pool && pool->run_one();
            lock.lock();
            if (ran) continue;
            closing->moved.wait(lock, [this] { return closing->entries.empty() && !closing->placing; });
        }
    }
    return closing_failed().isEmpty();
}

QString PdfEngine::Impl::closing_failed() {
    if (!closing) return {};
    std::lock_guard<std::mutex> lock(closing->mutex);
    if (!closing->failed.isEmpty() && !closing->logged) {
        closing->logged = true;
        qCWarning(lcPdf) << "writing" << closing->failed << "failed: finishing the file failed:" << closing->error;
    }
    return closing->failed;
}

bool PdfEngine::close_document(bool soon) {
    // The document is made whole and written with nothing else at work on
    // the files it copies from.
    d->stop_reading_ahead();
    try {
        d->end_page();
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "CloseFile: ending the page failed:" << e.what();
    }
    if (d->doc->file.isEmpty()) {
        d->discard_document(nullptr);
        return true;
    }
    // Fields that all came from files that ask readers to build their
    // appearances are built by readers as in their files, their stored
    // appearances as the files have them. Beside fields of files that do
    // not ask, they get the appearances readers build.
    QPDFObjectHandle form = d->doc->qpdf->getRoot().getKey("/AcroForm");
    const bool asks = d->doc->asked_fields && !d->doc->stored_fields && form.isDictionary();
    if (!asks) d->build_pending_widgets();
    d->doc->pending_widgets.clear();
    d->order_joined_fields();
    // What the pages' sources hide stays hidden.
    if (QPDFObjectHandle oc = d->optional_content(); oc.isDictionary())
        d->doc->qpdf->getRoot().replaceKey("/OCProperties", oc);
    if (asks) {
        form.replaceKey("/NeedAppearances", QPDFObjectHandle::newBool(true));
    } else {
        if (form.isDictionary()) form.removeKey("/NeedAppearances");
        for (auto& [widget, built] : d->doc->asked_widgets) give_appearance(widget, built);
    }
    d->doc->asked_widgets.clear();
    const bool ok = write_document(*d->doc, soon);
    if (ok && soon) {
        // Synced on the pool and put in place in turn; a few at a time.
        if (!d->closing) d->closing = std::make_shared<ClosingFiles>();
        ClosingFiles& c = *d->closing;
        const size_t most = size_t(2 * d->pool->threads() + 2);
        std::unique_lock<std::mutex> lock(c.mutex);
        while (c.entries.size() >= most) {
            lock.unlock();
            const bool ran = d->pool->run_one();
            lock.lock();
            if (!ran) c.moved.wait(lock, [&] { return c.entries.size() < most; });
        }
        auto entry = std::make_shared<ClosingFiles::Entry>();
        entry->writer = std::move(d->doc->writer);
        c.entries.push_back(entry);
        lock.unlock();
        d->pool->post_next([closing = d->closing, entry] {
            const bool synced = entry->writer->sync_file();
            std::unique_lock<std::mutex> lock(closing->mutex);
            entry->synced = true;
            entry->ok = synced;
            closing->place_ready(lock);
        });
    }
    d->discard_document(nullptr);
    return ok;
}

bool PdfEngine::FreePDF() {
    if (d->refuse_in_card("FreePDF")) return false;
    d->discard_document(nullptr);
    d->wait_closing();
    d->closing.reset();
    d->poppler_cache.clear();
    d->given_up.clear();
    for (auto& f : d->files) {
        f.open = false;
        f.drop_parsed();
    }
    d->current_file = -1;
    return true;
}

int64_t PdfEngine::Append() {
    if (!d->doc) {
        qCWarning(lcPdf) << "Append: no document";
        return -1;
    }
    try {
        d->end_page();
        if (d->canvas) {
            // A further page of a card: a segment of its own.
            d->canvas->segments.emplace_back();
            d->page = d->new_page();
            ++d->page_serial;
            return static_cast<int64_t>(d->canvas->segments.size());
        }
        auto dict = QPDFObjectHandle::newDictionary();
        // One name serves every page of the document: nothing changes a name.
        if (!d->doc->page_type.isInitialized()) d->doc->page_type = QPDFObjectHandle::newName("/Page");
        dict.replaceKey("/Type", d->doc->page_type);
        if (!d->doc->pages_root.isInitialized()) d->doc->pages_root = d->doc->qpdf->getRoot().getKey("/Pages");
        dict.replaceKey("/Parent", d->doc->pages_root);
        dict.replaceKey("/MediaBox", d->shared_box(0, 0, 595.276, 841.89));
        PageInfo info;
        // A page written as it ends is no object of the document's qpdf.
        info.dict = d->doc->writer ? dict : d->doc->qpdf->makeIndirectObject(dict);
        d->doc->pages.push_back(info);
        d->page = d->new_page();
        d->page->index = static_cast<int64_t>(d->doc->pages.size()) - 1;
        d->page->media_at_origin = true;
        if (d->doc->writer) d->page->content = d->doc->writer->take_buffer();
        if (d->doc->writer && d->doc->last_content > 0) {
            // A buffer given back that holds as much is kept; a new one
            // holds half as much again, rounded up to a power of two, so
            // pages of about the same size fit in the buffers the pages
            // before them gave back and never grow them.
            const size_t last = std::min(d->doc->last_content, Document::kContentReserveMax);
            if (d->page->content.capacity() < last) d->page->content.reserve(std::bit_ceil(last + last / 2));
        }
        ++d->page_serial;
        return static_cast<int64_t>(d->doc->pages.size());
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "Append:" << e.what();
        return -1;
    }
}

bool PdfEngine::EndPage() {
    if (!d->page) return false;
    try {
        return d->end_page();
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "EndPage:" << e.what();
        d->page.reset();
        return false;
    }
}

static std::optional<PdfRect> rect_of(QPDFObjectHandle a) {
    if (!a.isArray() || a.getArrayNItems() != 4) return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle it = a.getArrayItem(i);
        if (!it.isNumber()) return std::nullopt;
        v[i] = it.getNumericValue();
        if (!std::isfinite(v[i])) return std::nullopt;
    }
    PdfRect r{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
              std::max(v[1], v[3])};
    return r;
}

std::optional<PdfRect> box_of_page(QPDFObjectHandle page, const char* key, bool inherit) {
    QPDFObjectHandle node = page;
    for (int depth = 0; depth < 64 && node.isDictionary(); ++depth) {
        if (node.hasKey(key)) return rect_of(node.getKey(key));
        if (!inherit) break;
        node = node.getKey("/Parent");
    }
    return std::nullopt;
}

int64_t rotate_of_page(QPDFObjectHandle page) {
    QPDFObjectHandle node = page;
    for (int depth = 0; depth < 64 && node.isDictionary(); ++depth) {
        if (node.hasKey("/Rotate")) {
            QPDFObjectHandle r = node.getKey("/Rotate");
            if (r.isInteger()) return r.getIntValue();  // exactly as stored
            if (!r.isNumber()) return 0;
            const double v = r.getNumericValue();
            // A real no integer holds (1e30) means nothing: as absent.
            return std::isfinite(v) && std::fabs(v) < 9.2e18 ? static_cast<int64_t>(std::llround(v)) : 0;
        }
        node = node.getKey("/Parent");
    }
    return 0;
}

std::optional<PdfRect> visible_box(QPDFObjectHandle page) {
    return visible_box(box_of_page(page, "/CropBox", true), box_of_page(page, "/MediaBox", true));
}

std::optional<PdfRect> visible_box(const std::optional<PdfRect>& crop, const std::optional<PdfRect>& media) {
    if (crop && crop->Right - crop->Left >= 1) {
        if (media) {  // the visible part is the crop box inside the media box
            PdfRect r{std::max(crop->Left, media->Left), std::max(crop->Bottom, media->Bottom),
                      std::min(crop->Right, media->Right), std::min(crop->Top, media->Top)};
            if (r.Right > r.Left && r.Top > r.Bottom) return r;
        }
        return crop;
    }
    return media;
}

// The suffix for the names an edited page adds: none when the page uses no
// name of the layer's own form (/K...), else "_k" with the smallest k that
// ends none of its names. A page written by the layer in another document
// (or another engine) uses /KF0, /KC0 ... for other objects.
static std::string edit_tag(QPDFObjectHandle res) {
    if (!res.isDictionary()) return {};
    std::vector<std::string> names;
    bool ours = false;
    for (const std::string& kind : res.getKeys()) {
        QPDFObjectHandle sub = res.getKey(kind);
        if (!sub.isDictionary()) continue;
        for (const std::string& k : sub.getKeys()) {
            ours = ours || k.rfind("/K", 0) == 0;
            names.push_back(k);
        }
    }
    if (!ours) return {};
    for (int k = 1;; ++k) {
        const std::string tag = "_" + std::to_string(k);
        const bool used = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return n.size() >= tag.size() && n.compare(n.size() - tag.size(), tag.size(), tag) == 0;
        });
        if (!used) return tag;
    }
}

bool PdfEngine::EditPage(int64_t n) {
    if (!d->doc || d->refuse_in_card("EditPage")) return false;
    try {
        d->end_page();
        if (n < 1 || n > static_cast<int64_t>(d->doc->pages.size())) {
            qCWarning(lcPdf) << "EditPage: no page" << n;
            return false;
        }
        PageInfo& info = d->doc->pages[static_cast<size_t>(n - 1)];
        if (info.written()) {
            // Made again in memory, its content read back from the file; it
            // is written again (under a new number) when the file is finished.
            info.dict = d->page_dict(info);
            info.written_dict = 0;
            info.written_contents = 0;
            info.shape = -1;
            info.modified = true;
        }
        QPDFObjectHandle dict = info.dict;
        d->page = std::make_unique<OpenPage>();
        d->page->index = n - 1;
        d->page->editing = true;
        ++d->page_serial;
        d->page->tag = edit_tag(dict.getKey("/Resources"));
        if (auto m = box_of_page(dict, "/MediaBox", true)) {
            d->page->width = m->Right - m->Left;
            d->page->height = m->Top - m->Bottom;
        }
        if (auto v = visible_box(dict))
            d->last_named_size = std::make_pair(v->Right - v->Left, v->Top - v->Bottom);
        return true;
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "EditPage:" << e.what();
        d->page.reset();
        return false;
    }
}

int64_t PdfEngine::DeletePage(int64_t n) {
    if (!d->doc || d->refuse_in_card("DeletePage")) return -1;
    if (n < 1 || n > static_cast<int64_t>(d->doc->pages.size())) {
        qCInfo(lcPdf) << "DeletePage: no page" << n;
        return -1;
    }
    if (d->page) {
        if (d->page->index == n - 1) {
            d->page.reset();  // its drawing goes with it
        } else {
            d->end_page();
        }
    }
    d->doc->pages.erase(d->doc->pages.begin() + (n - 1));
    return static_cast<int64_t>(d->doc->pages.size());
}

int64_t PdfEngine::GetPageCount() {
    return d->doc ? static_cast<int64_t>(d->doc->pages.size()) : 0;
}

static bool set_media(PdfEngine::Impl& d, double w, double h) {
    if (d.canvas) {
        // The card's document sizes its own page the same way.
        d.canvas->segments.back().sizes.emplace_back(w != d.page->width ? 0 : 1, w != d.page->width ? w : h);
        d.page->width = w;
        d.page->height = h;
        return true;
    }
    QPDFObjectHandle dict = d.doc->pages[static_cast<size_t>(d.page->index)].dict;
    double l = 0, b = 0;
    if (!d.page->media_at_origin) {
        if (auto m = box_of_page(dict, "/MediaBox", true)) {
            l = m->Left;
            b = m->Bottom;
        }
    }
    dict.replaceKey("/MediaBox", d.shared_box(l, b, l + w, b + h));
    d.doc->pages[static_cast<size_t>(d.page->index)].modified = true;  // no longer the source's
    d.page->width = w;
    d.page->height = h;
    return true;
}

bool PdfEngine::SetPageWidth(double value) {
    if (!d->need_page("SetPageWidth")) return false;
    if (!std::isfinite(value) || value <= 0) {
        qCWarning(lcPdf) << "SetPageWidth: refused" << value;
        return false;
    }
    return set_media(*d, value, d->page->height);
}

bool PdfEngine::SetPageHeight(double value) {
    if (!d->need_page("SetPageHeight")) return false;
    if (!std::isfinite(value) || value <= 0) {
        qCWarning(lcPdf) << "SetPageHeight: refused" << value;
        return false;
    }
    return set_media(*d, d->page->width, value);
}

double PdfEngine::GetPageWidth() {
    if (d->page) return d->page->width;
    return d->last_named_size ? d->last_named_size->first : 0;
}

double PdfEngine::GetPageHeight() {
    if (d->page) return d->page->height;
    return d->last_named_size ? d->last_named_size->second : 0;
}

bool PdfEngine::SetBBox(int box, double left, double bottom, double right, double top) {
    if (!d->need_page("SetBBox")) return false;
    if (d->refuse_in_card("SetBBox")) return false;
    static const char* const keys[] = {"/ArtBox", "/BleedBox", "/CropBox", "/TrimBox",
                                       "/MediaBox"};
    if (box < 0 || box > 4 || !finite_all({left, bottom, right, top})) {
        qCWarning(lcPdf) << "SetBBox: refused box" << box;
        return false;
    }
    PdfRect r{std::min(left, right), std::min(bottom, top), std::max(left, right),
              std::max(bottom, top)};
    QPDFObjectHandle dict = d->doc->pages[static_cast<size_t>(d->page->index)].dict;
    dict.replaceKey(keys[box], d->shared_box(r.Left, r.Bottom, r.Right, r.Top));
    d->doc->pages[static_cast<size_t>(d->page->index)].modified = true;
    if (box == 4) {
        d->page->media_at_origin = r.Left == 0 && r.Bottom == 0;
        d->page->width = r.Right - r.Left;
        d->page->height = r.Top - r.Bottom;
    }
    return true;
}

// ---- settings ------------------------------------------------------------

bool PdfEngine::SetImportFlags(uint32_t flags) { d->import_flags = flags; return true; }
bool PdfEngine::SetImportFlags2(uint32_t flags) { d->import_flags2 = flags; return true; }
bool PdfEngine::SetUseGlobalImpFiles(bool value) { d->global_imp_files = value; return true; }
bool PdfEngine::SetGStateFlags(int64_t flags, bool value) {
    if (value) d->gstate_flags |= flags; else d->gstate_flags &= ~flags;
    return true;
}
bool PdfEngine::SetUseTransparency(bool value) { d->use_transparency = value; return true; }
bool PdfEngine::SetSaveNewImageFormat(bool value) { d->save_new_image_format = value; return true; }
bool PdfEngine::SetJPEGQuality(int value) { d->jpeg_quality = value; return true; }

uint32_t PdfEngine::GetImportFlags() const { return d->import_flags; }
uint32_t PdfEngine::GetImportFlags2() const { return d->import_flags2; }
bool PdfEngine::GetUseGlobalImpFiles() const { return d->global_imp_files; }
int64_t PdfEngine::GetGStateFlags() const { return d->gstate_flags; }
bool PdfEngine::GetUseTransparency() const { return d->use_transparency; }
bool PdfEngine::GetSaveNewImageFormat() const { return d->save_new_image_format; }
int PdfEngine::GetJPEGQuality() const { return d->jpeg_quality; }
double PdfEngine::GetLineWidth() const { return d->page ? d->page->gs.line_width.value_or(1) : 1; }
int PdfEngine::GetTextDrawMode() const { return d->page ? d->page->gs.text_mode : 0; }
double PdfEngine::GetFontSize() const {
    d->font_used();
    return d->font_size;
}
bool PdfEngine::GetFontEmbed() const {
    d->font_used();
    return d->font_embed;
}
int64_t PdfEngine::GetFontCodePage() const {
    d->font_used();
    return d->font_code_page;
}
bool PdfEngine::GetTemplateFlag(int64_t t) const {
    return t >= 0 && t < static_cast<int64_t>(d->templates.size()) &&
           d->templates[static_cast<size_t>(t)].flag;
}
int PdfEngine::GetExtractTextFlags() const { return d->extract_flags; }
int64_t PdfEngine::GetParseCount() const { return d->parse_count; }
int64_t PdfEngine::GetCheckDecodeCount() const { return d->check_decodes; }
int64_t PdfEngine::GetCheckParseCount() const { return d->check_parses; }
QString PdfEngine::GetOutputFile() const { return d->doc ? d->doc->file : QString(); }
bool PdfEngine::HasDocument() const { return d->doc != nullptr; }
bool PdfEngine::HasOpenPage() const { return d->page != nullptr; }

uint32_t PdfEngine::CMYK(int c, int m, int y, int k) {
    auto cl = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return cl(c) << 24 | cl(m) << 16 | cl(y) << 8 | cl(k);
}

}  // namespace pdf
