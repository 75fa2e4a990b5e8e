// The appearances of the fields of a form that asks readers to build them:
// built as readers build them, or the stored ones kept (form_appearance.h).

#include "platform/pdf/form_appearance.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>

#include "platform/pdf/font_engine.h"
#include "platform/pdf/form_fonts.h"

namespace pdf {

using formfonts::FormFont;
using formfonts::FormFonts;

bool form_asks_appearances(QPDF& file) {
    QPDFObjectHandle form = file.getRoot().getKey("/AcroForm");
    if (!form.isDictionary()) return false;
    QPDFObjectHandle need = form.getKey("/NeedAppearances");
    return need.isBool() && need.getBoolValue();
}

namespace {
uint64_t object_key(QPDFObjGen og) { return uint64_t(uint32_t(og.getObj())) << 32 | uint32_t(og.getGen()); }

// A pipeline that keeps what goes through it, up to a length: beyond it the
// stream is not decoded further.
class KeptData : public Pipeline {
public:
    KeptData(std::string& out, size_t most) : Pipeline("stored appearance", nullptr), out_(out), most_(most) {}
    void write(unsigned char const* data, size_t len) override {
        if (over_ || len > most_ - out_.size()) {
            over_ = true;
            throw std::length_error("a stored appearance longer than is read");
        }
        out_.append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override {}
    bool over() const { return over_; }

private:
    std::string& out_;
    size_t most_;
    bool over_ = false;
};
}  // namespace

bool FormReading::parse_stored(QPDFObjectHandle stream, QPDFObjectHandle::ParserCallbacks& callbacks, int depth) {
    if (!stream.isStream() || stored_left_ <= 0 || depth < 0) return false;
    std::string data;
    KeptData kept(data, static_cast<size_t>(std::min(kMostReadOfOne, stored_left_)));
    bool decoded = false, filtered = false;
    try {
        decoded = stream.pipeStreamData(&kept, &filtered, 0, qpdf_dl_specialized, true);
    } catch (std::exception&) {
        decoded = false;
    }
    stored_left_ -= static_cast<int64_t>(data.size());
    QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
    const bool unfiltered = filter.isNull() || (filter.isArray() && filter.getArrayNItems() == 0);
    if (!decoded || kept.over() || (!filtered && !unfiltered)) return false;
    if (!scratch_) {
        scratch_ = std::make_unique<QPDF>();
        scratch_->emptyPDF();
    }
    while (scratch_streams_.size() <= static_cast<size_t>(depth))
        scratch_streams_.push_back(QPDFObjectHandle::newStream(scratch_.get()));
    QPDFObjectHandle s = scratch_streams_[static_cast<size_t>(depth)];
    s.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    s.parseAsContents(&callbacks);
    return true;
}

QPDFObjectHandle FormReading::inherited(QPDFObjectHandle widget, const std::string& key) {
    if (!widget.isDictionary()) return QPDFObjectHandle::newNull();
    if (widget.hasKey(key)) return widget.getKey(key);
    std::unordered_map<uint64_t, QPDFObjectHandle>& known = handed_down_[key];
    // The fields walked up to where the entry is found: each hands it down.
    std::vector<uint64_t> walked;
    std::set<uint64_t> seen;
    if (widget.isIndirect()) seen.insert(object_key(widget.getObjGen()));
    QPDFObjectHandle found = QPDFObjectHandle::newNull();
    QPDFObjectHandle node = widget.getKey("/Parent");
    for (int depth = 1; node.isDictionary() && depth <= kFieldDepth; ++depth) {
        if (node.isIndirect()) {
            const uint64_t k = object_key(node.getObjGen());
            if (auto it = known.find(k); it != known.end()) {
                found = it->second;
                break;
            }
            if (!seen.insert(k).second) break;
            walked.push_back(k);
        }
        if (node.hasKey(key)) {
            found = node.getKey(key);
            break;
        }
        node = node.getKey("/Parent");
    }
    for (uint64_t k : walked) known.emplace(k, found);
    return found;
}

namespace {

constexpr int kFlagMultiline = 1 << 12, kFlagPassword = 1 << 13, kFlagCombo = 1 << 17, kFlagComb = 1 << 24;
// The most characters of a value, and options of a list, that are laid
// out: more than any field shows (a damaged file may hold megabytes).
constexpr qsizetype kMaxShown = 10000;

// A field's entry, from the widget up through its parents.
QPDFObjectHandle inherited(QPDFObjectHandle widget, const char* key) {
    std::set<QPDFObjGen> seen;
    QPDFObjectHandle node = widget;
    for (int depth = 0; node.isDictionary() && depth <= kFieldDepth; ++depth) {
        if (node.hasKey(key)) return node.getKey(key);
        if (node.isIndirect() && !seen.insert(node.getObjGen()).second) break;
        node = node.getKey("/Parent");
    }
    return QPDFObjectHandle::newNull();
}

// A text string of UTF-16 (big-endian, after its byte order mark) whose
// surrogates all come in pairs: its code units as they stand, as the UTF-8
// decoding of it gives them. False for any other string, and for one whose
// first character reads as a byte order mark again (U+FEFF, U+FFFE), which
// the decoding of UTF-8 drops or reads otherwise.
bool utf16_text(const std::string& s, QString& out) {
    if (s.size() < 2 || s.size() % 2 != 0 || static_cast<unsigned char>(s[0]) != 0xFE ||
        static_cast<unsigned char>(s[1]) != 0xFF)
        return false;
    if (s.size() >= 4) {
        const unsigned first = static_cast<unsigned char>(s[2]) << 8 | static_cast<unsigned char>(s[3]);
        if (first == 0xFEFF || first == 0xFFFE) return false;
    }
    out.resize(qsizetype(s.size() / 2 - 1));
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    const auto unit = [&](size_t k) {
        return char16_t(static_cast<unsigned char>(s[2 * k]) << 8 | static_cast<unsigned char>(s[2 * k + 1]));
    };
    const size_t n = s.size() / 2;
    for (size_t k = 1; k < n; ++k) {
        const char16_t u = unit(k);
        if ((u & 0xF800) == 0xD800) {
            // A high surrogate and its low one, or the string is not taken.
            if ((u & 0xFC00) != 0xD800 || k + 1 >= n || (unit(k + 1) & 0xFC00) != 0xDC00) return false;
            *o++ = u;
            *o++ = unit(++k);
            continue;
        }
        if (u == 0x1B) return false;  // a language escape: read as the library reads it
        *o++ = u;
    }
    return true;
}

QString text_of(QPDFObjectHandle v) {
    if (v.isString()) {
        if (QString text; utf16_text(v.getStringValue(), text)) return text;
        return QString::fromStdString(v.getUTF8Value());
    }
    if (v.isName()) return QString::fromStdString(v.getName().substr(1));
    return {};
}

// A number as readers write the numbers of what they build: "%.2f" (colours
// "%.5f"); one that a damaged field puts out of range is kept within what a
// content stream holds.
std::string fixed(double v, const char* format) {
    if (!std::isfinite(v)) v = 0;
    v = std::clamp(v, -1e9, 1e9);
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}
std::string f2(double v) { return fixed(v, "%.2f"); }
std::string f5(double v) { return fixed(v, "%.5f"); }

// A colour of /MK: none, grey, RGB or CMYK.
struct Colour {
    std::vector<double> v;
    bool none() const { return v.size() != 1 && v.size() != 3 && v.size() != 4; }
};

Colour colour_of(QPDFObjectHandle a) {
    Colour c;
    if (!a.isArray()) return c;
    for (int i = 0; i < std::min(a.getArrayNItems(), 4); ++i) {
        QPDFObjectHandle n = a.getArrayItem(i);
        double x = n.isNumber() ? n.getNumericValue() : 0;
        if (x < 0 || x > 1) x = 0;
        c.v.push_back(x);
    }
    return c;
}

// +1 lighter, -1 darker (CMYK the other way round).
Colour adjusted(Colour c, int adjust) {
    if (c.v.size() == 4) adjust = -adjust;
    for (double& x : c.v) x = adjust > 0 ? 0.5 * x + 0.5 : 0.5 * x;
    return c;
}

std::string colour_op(const Colour& c, bool fill) {
    std::string out;
    switch (c.v.size()) {
    case 1: out = f5(c.v[0]) + (fill ? " g\n" : " G\n"); break;
    case 3: out = f5(c.v[0]) + " " + f5(c.v[1]) + " " + f5(c.v[2]) + (fill ? " rg\n" : " RG\n"); break;
    case 4:
        out = f5(c.v[0]) + " " + f5(c.v[1]) + " " + f5(c.v[2]) + " " + f5(c.v[3]) + (fill ? " k\n" : " K\n");
        break;
    default: break;
    }
    return out;
}

// The border a reader draws a field with: /BS (a width of 1 unless it
// says), else /Border, else none.
struct Border {
    double width = 0;
    char style = 'S';  // S solid, D dashed, B beveled, I inset, U underline
    std::vector<double> dash;
};

Border border_of(QPDFObjectHandle widget) {
    Border b;
    QPDFObjectHandle bs = widget.getKey("/BS");
    if (bs.isDictionary()) {
        QPDFObjectHandle w = bs.getKey("/W");
        b.width = w.isNumber() ? w.getNumericValue() : 1;
        QPDFObjectHandle s = bs.getKey("/S");
        if (s.isName() && s.getName().size() == 2) b.style = s.getName()[1];
        if (!std::strchr("SDBIU", b.style)) b.style = 'S';
        QPDFObjectHandle d = bs.getKey("/D");
        if (b.style == 'D') {
            b.dash = {3};
            if (d.isArray()) {
                b.dash.clear();
                for (int i = 0; i < std::min(d.getArrayNItems(), 10); ++i)
                    if (d.getArrayItem(i).isNumber()) b.dash.push_back(d.getArrayItem(i).getNumericValue());
            }
        }
        return b;
    }
    QPDFObjectHandle a = widget.getKey("/Border");
    if (a.isArray() && (a.getArrayNItems() == 3 || a.getArrayNItems() == 4)) {
        bool ok = true;
        for (int i = 0; i < 3; ++i) ok = ok && a.getArrayItem(i).isNumber();
        if (a.getArrayNItems() == 4) {
            QPDFObjectHandle d = a.getArrayItem(3);
            ok = ok && d.isArray();
            for (int i = 0; ok && i < std::min(d.getArrayNItems(), 10); ++i)
                if (d.getArrayItem(i).isNumber()) b.dash.push_back(d.getArrayItem(i).getNumericValue());
            if (ok) b.style = 'D';
        }
        if (ok) b.width = a.getArrayItem(2).getNumericValue();
    }
    return b;
}

// The tokens of a /DA string, split at white space as readers split it, and
// where its (last) Tf and Tm stand.
struct DefaultAppearance {
    std::vector<std::string> tokens;
    int tf = -1, tm = -1;
    std::string font_name() const { return tf >= 0 ? tokens[static_cast<size_t>(tf)] : std::string(); }
    double size() const { return tf >= 0 ? std::atof(tokens[static_cast<size_t>(tf) + 1].c_str()) : 0; }
    void set_size(double s) {
        if (tf >= 0) tokens[static_cast<size_t>(tf) + 1] = f2(s);
    }
    void set_position(double x, double y) {
        if (tm < 0) return;
        tokens[static_cast<size_t>(tm) + 4] = f2(x);
        tokens[static_cast<size_t>(tm) + 5] = f2(y);
    }
    std::string text() const {
        std::string out;
        for (const std::string& t : tokens) out += t + ' ';
        return out;
    }
    // The string without its font (text drawn in faces of the system
    // names their fonts itself).
    std::string text_without_font() const {
        std::string out;
        for (size_t k = 0; k < tokens.size(); ++k)
            if (tf < 0 || k < static_cast<size_t>(tf) || k > static_cast<size_t>(tf) + 2) out += tokens[k] + ' ';
        return out;
    }
};

DefaultAppearance parse_da(const std::string& da) {
    DefaultAppearance d;
    size_t i = 0;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; };
    while (i < da.size() && d.tokens.size() < 256) {
        while (i < da.size() && space(da[i])) ++i;
        if (i >= da.size()) break;
        size_t j = i + 1;
        while (j < da.size() && !space(da[j])) ++j;
        d.tokens.push_back(da.substr(i, j - i));
        i = j;
    }
    for (size_t k = 2; k < d.tokens.size(); ++k) {
        if (d.tokens[k] == "Tf") d.tf = static_cast<int>(k) - 2;
        else if (k >= 6 && d.tokens[k] == "Tm") d.tm = static_cast<int>(k) - 6;
    }
    return d;
}

std::u32string u32(const QString& s) {
    std::u32string out;
    out.reserve(size_t(s.size()));
    const char16_t* units = reinterpret_cast<const char16_t*>(s.constData());
    for (qsizetype k = 0, n = s.size(); k < n; ++k) {
        const char16_t u = units[k];
        if ((u & 0xF800) != 0xD800) {
            out += char32_t(u);
        } else if ((u & 0xFC00) == 0xD800 && k + 1 < n && (units[k + 1] & 0xFC00) == 0xDC00) {
            out += char32_t(0x10000 + ((u & 0x3FF) << 10) + (units[++k] & 0x3FF));
        } else {
            // A surrogate alone: as QString::toUcs4 takes it.
            out.clear();
            for (char32_t c : s.toUcs4()) out += c;
            return out;
        }
    }
    return out;
}

// Code points as UTF-16; one that is no character's (a surrogate, beyond
// U+10FFFF) as QString::fromUcs4 takes it.
QString qstr(const std::u32string& s) {
    QString out(qsizetype(s.size()) * 2, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (char32_t c : s) {
        if (c < 0xD800 || (c >= 0xE000 && c < 0x10000)) {
            *o++ = char16_t(c);
        } else if (c >= 0x10000 && c <= 0x10FFFF) {
            *o++ = char16_t(0xD7C0 + (c >> 10));
            *o++ = char16_t(0xDC00 | (c & 0x3FF));
        } else {
            return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size()));
        }
    }
    out.truncate(o - reinterpret_cast<const char16_t*>(out.constData()));
    return out;
}

// The string operand of codes: "(...)", escaped as readers escape it.
std::string literal(const std::string& bytes) {
    std::string out = "(";
    for (char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x80) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + ")";
}

// What a field's text is drawn with: the field's own font, or (where it
// cannot show every character) faces of the system.
class TextFont {
public:
    explicit TextFont(std::shared_ptr<const FormFont> font) : font_(std::move(font)) {}
    TextFont(FontEngine& engine, QString family, int64_t style)
        : engine_(&engine), family_(std::move(family)), style_(style) {}

    bool own() const { return engine_ == nullptr; }
    // Whether every character can be drawn.
    bool shows(const std::u32string& text) {
        for (char32_t c : text) {
            if (c == '\r' || c == '\n') continue;
            if (own() ? !font_->code_of(c) : face_of(c) < 0) return false;
        }
        return true;
    }
    // A character's advance in thousandths of an em.
    double advance(char32_t c) {
        if (own()) {
            const std::optional<uint32_t> code = font_->code_of(c);
            return code ? font_->width(*code) : 0;
        }
        const int64_t face = drawn_face(c);
        if (face < 0) return 0;
        // Each character of a field is shaped once, however often its
        // lines are laid out; those the face lacks (drawn as its .notdef,
        // all alike) once for them all, however many different ones.
        const bool notdef = shown_as_notdef(face, c);
        const uint64_t key = uint64_t(face) << 32 | (notdef ? 0xFFFFFFFFu : c);
        if (auto it = advances_.find(key); it != advances_.end()) return it->second;
        if (advances_.size() >= kMemo) advances_.clear();
        const char32_t one[1] = {c};
        return advances_[key] = engine_->shape(face, QString::fromUcs4(one, 1))->advance;
    }
    // The advance of a line as it is drawn.
    double advance(const std::u32string& line) {
        double w = 0;
        if (own()) {
            for (char32_t c : line) w += advance(c);
            return w;
        }
        for (const auto& [face, text] : pieces(line)) w += engine_->shape(face, text)->advance;
        return w;
    }
    // The codes of a line in the field's font, from the left as the line is
    // laid out in the direction given: its clusters in the order
    // visual_clusters() gives them.
    std::string codes(const std::u32string& line, Direction direction = Direction::FirstStrong) const {
        std::string out;
        const QString s = qstr(line);
        for (const VisualCluster& cluster : visual_clusters(s, direction)) append_codes(out, s, cluster);
        return out;
    }
    // Appends the codes of a cluster of a line, a bracket of a right-to-left
    // run mirrored where the font holds its mirror; their advance in
    // thousandths of an em.
    double append_codes(std::string& out, const QString& line, const VisualCluster& cluster) const {
        double w = 0;
        for (char32_t c : QStringView(line).mid(cluster.start, cluster.size).toUcs4()) {
            if (cluster.rtl) {
                const char32_t mirrored = QChar::mirroredChar(c);
                if (mirrored != c && font_->code_of(mirrored)) c = mirrored;
            }
            if (std::optional<uint32_t> code = font_->code_of(c)) {
                font_->append_code(out, *code);
                w += font_->width(*code);
            }
        }
        return w;
    }
    // The line in runs of one face each. A character no face holds keeps
    // its place: it is drawn with the .notdef of the face it falls in, as
    // readers and the run's texts draw it. A mark stays with its letter in
    // the letter's face where that face shows them together (the mark, or
    // the letter composed with it), so that the cluster is drawn whole.
    std::vector<std::pair<int64_t, QString>> pieces(const std::u32string& line) {
        std::vector<std::pair<int64_t, QString>> out;
        std::u32string run;
        int64_t run_face = -1;
        auto end_run = [&] {
            if (!run.empty()) out.emplace_back(run_face, qstr(run));
            run.clear();
        };
        const bool plain = std::all_of(line.begin(), line.end(), alone_in_cluster);
        std::optional<Paragraph> clusters;
        if (!plain) clusters.emplace(qstr(line), Direction::FirstStrong);
        size_t cluster = 0;  // where the cluster of the character begins
        for (size_t k = 0, at = 0; k < line.size(); at += line[k] > 0xFFFF ? 2 : 1, ++k) {
            const char32_t c = line[k];
            if (k == 0 || !clusters || clusters->cluster_start(qsizetype(at))) cluster = k;
            const int64_t face = cluster < k && run_face >= 0 && !run.empty() &&
                                         shows_together(run_face, line.substr(cluster, k - cluster + 1))
                                     ? run_face
                                     : drawn_face(c);
            if (face < 0) continue;
            if (face != run_face) end_run();
            run_face = face;
            run += c;
        }
        end_run();
        return out;
    }
    FontEngine& engine() { return *engine_; }
    // The face the characters before the next one fell in (that of a
    // character no face holds, of a space, of a digit), exchanged: a text
    // measured as it is drawn keeps its own.
    int64_t exchange_last_face(int64_t face) { return std::exchange(last_face_, face); }
    // The face the characters before the next one fell in, once c is
    // measured (advance() finds it so).
    // The faces the characters before the next one fell in, once the line's
    // pieces are found (pieces() finds them so).
    void follow_pieces(const std::u32string& line) {
        if (own()) return;
        // A character alone in its cluster is looked up as it comes.
        if (!std::all_of(line.begin(), line.end(), alone_in_cluster)) {
            pieces(line);
            return;
        }
        for (char32_t c : line) follow(c);
    }
    void follow(char32_t c) {
        if (own()) return;
        if (primary_ == -2) primary_ = engine_->select(family_, style_);
        // A character neither the family's face nor any other holds leaves
        // the face before it as it was (face_of() keeps it or finds none).
        if (!listed(c) && !(primary_ >= 0 && engine_->has_character(primary_, c))) return;
        face_of(c);
    }

private:
    // The family's own face where it holds the character; else the face of
    // the characters before it where that does; else the first face
    // fontconfig finds for it. A character of no script of its own (a
    // space, a digit, a mark) stays in the face of those before it, so that
    // a run of one script is shaped whole.
    // The face a character is drawn with: its own, or for one no face
    // holds, that of the characters before it, else the family's.
    int64_t drawn_face(char32_t c) {
        const int64_t face = face_of(c);
        if (face >= 0) return face;
        return last_face_ >= 0 ? last_face_ : primary_;
    }
    // Whether shaping draws the character with the face's .notdef at the
    // .notdef's advance: a character the face lacks that shaping neither
    // drops (a control character), hides (one that is ignored where no
    // font shows it), places as a mark, draws as a space or a hyphen of
    // the face nor takes apart into characters the face may hold.
    bool shown_as_notdef(int64_t face, char32_t c) {
        if (engine_->has_character(face, c)) return false;
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: return false;
        default: break;
        }
        if (QChar::decompositionTag(c) != QChar::NoDecomposition || (c >= 0xAC00 && c <= 0xD7A3) || c == 0x2010 ||
            c == 0x2011)
            return false;
        const bool ignored = c == 0x00AD || c == 0x034F || c == 0x061C || (c >= 0x115F && c <= 0x1160) ||
                             (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) ||
                             (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
                             (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
                             c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) ||
                             (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
                             (c >= 0xE0000 && c <= 0xE0FFF);
        return !ignored;
    }
    // Whether the face holds every character of a cluster, as written or
    // composed.
    bool shows_together(int64_t face, const std::u32string& cluster) {
        const auto holds = [&](const auto& text) {
            return std::all_of(text.begin(), text.end(), [&](auto c) { return engine_->has_character(face, c); });
        };
        return holds(cluster) || holds(qstr(cluster).normalized(QString::NormalizationForm_C).toUcs4());
    }
    // Whether some face fontconfig gives for the family lists c (where none
    // does, face_for_character() finds none).
    bool listed(char32_t c) {
        if (!listed_read_) {
            listed_read_ = true;
            listed_ = engine_->listed_below_10000(family_, style_);
        }
        return c < 0x10000 && listed_ ? ((*listed_)[c / 32] >> (c % 32) & 1)
                                      : engine_->any_face_holds(family_, style_, c);
    }
    int64_t face_of(char32_t c) {
        if (primary_ == -2) primary_ = engine_->select(family_, style_);
        if (last_face_ >= 0) {
            const QChar::Script script = QChar::script(c);
            const bool neutral = script == QChar::Script_Common || script == QChar::Script_Inherited;
            if (neutral && engine_->has_character(last_face_, c)) return last_face_;
        }
        if (primary_ >= 0 && engine_->has_character(primary_, c)) {
            last_face_ = primary_;
            return primary_;
        }
        if (last_face_ >= 0 && last_face_ != primary_ && engine_->has_character(last_face_, c)) return last_face_;
        int64_t found = -1;
        if (!listed(c)) {
            // None of the faces lists it: none is found for it.
        } else if (auto it = fallbacks_.find(c); it != fallbacks_.end()) {
            found = it->second;
        } else {
            // A character no face holds is answered at once again, however
            // many different ones a text holds: only faces are remembered.
            found = engine_->face_for_character(family_, style_, c, true);
            if (found >= 0) {
                if (fallbacks_.size() >= kMemo) fallbacks_.clear();
                fallbacks_.emplace(c, found);
            }
        }
        if (found >= 0) last_face_ = found;
        return found;
    }

    // The most characters whose faces and advances are remembered.
    static constexpr size_t kMemo = 1 << 16;

    std::shared_ptr<const FormFont> font_;
    FontEngine* engine_ = nullptr;
    QString family_;
    int64_t style_ = 0;
    int64_t primary_ = -2;  // -2: not selected yet
    // The characters below U+10000 some face of the family lists (follow()).
    bool listed_read_ = false;
    std::shared_ptr<const std::vector<uint32_t>> listed_;
    int64_t last_face_ = -1;
    std::unordered_map<char32_t, int64_t> fallbacks_;  // the face fontconfig finds for a character
    std::unordered_map<uint64_t, double> advances_;     // (face, character) -> advance
};

// Where the lines of a field's text may break, by character: bit 0 a line
// may begin there (after a space, or inside text of a script written
// without spaces where the line breaking rules allow), bit 1 a cluster of
// characters begins there (a line cut inside a word is cut there).
std::vector<unsigned char> line_breaks(const std::u32string& text) {
    std::vector<unsigned char> out(text.size() + 1, 2);
    const QString s = qstr(text);
    const std::vector<unsigned char> flags = break_flags(s);
    qsizetype at = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // As Paragraph::may_break() and cluster_start() read them.
        out[i] = ((at > 0 && at < s.size() && (flags[size_t(at)] & 1)) ? 1 : 0) | (flags[size_t(at)] & 2);
        at += text[i] > 0xFFFF ? 2 : 1;
    }
    return out;
}

// A field's text measured as far as its lines are taken: the advance of
// each character (TextFont::advance, in the order of the text, a line
// break none) and, for a text that wraps, where its lines may break
// (line_breaks()), each found once. A text longer than what a field shows
// is measured only as far as that.
class MeasuredText {
public:
    MeasuredText(TextFont& font, const std::u32string& text, bool wraps)
        : font_(font), text_(text), wraps_(wraps), last_face_(font.exchange_last_face(-1)) {
        font.exchange_last_face(last_face_);
    }
    double advance(size_t i) {
        if (i >= advances_.size()) {
            if (!handed_) last_face_ = font_.exchange_last_face(last_face_);
            while (advances_.size() <= i) {
                const char32_t c = text_[advances_.size()];
                advances_.push_back(c == '\r' || c == '\n' ? 0 : font_.advance(c));
            }
            if (!handed_) last_face_ = font_.exchange_last_face(last_face_);
        }
        return advances_[i];
    }
    // Once the text is measured as far as it is drawn, the font goes on
    // from the face the last characters of the whole text fall in, as the
    // drawing of a text measured whole does: those not measured are only
    // followed.
    void hand_over() {
        if (handed_) return;
        handed_ = true;
        last_face_ = font_.exchange_last_face(last_face_);
        for (size_t k = advances_.size(); k < text_.size(); ++k)
            if (text_[k] != '\r' && text_[k] != '\n') font_.follow(text_[k]);
    }
    // Bit 0: a line may begin at i; bit 1: a cluster of characters begins
    // there (for a text that does not wrap, every character begins one).
    unsigned char flags(size_t i) {
        if (!wraps_) return 2;
        if (i >= known_) {
            if (!unspaced_read_) {
                unspaced_read_ = true;
                unspaced_ = std::any_of(text_.begin(), text_.end(), unspaced_character);
            }
            const size_t n = std::min(std::max({i + 1, 2 * known_, size_t(256)}), text_.size());
            if (unspaced_ || n == text_.size()) {
                // Text of a script written without spaces breaks by the
                // words around: found in the whole text.
                if (unspaced_ || known_ == 0) breaks_ = line_breaks(text_);
                else more_breaks(text_.size());
                known_ = SIZE_MAX;
            } else {
                more_breaks(n);
                known_ = n;
            }
        }
        return i < breaks_.size() ? breaks_[i] : 2;
    }
private:
    // The breaks found on up to n: a cluster, and a line after a space,
    // begins by what comes before it from the last cluster's start and its
    // own character, so the text is read again from the last cluster
    // begun before what is known.
    void more_breaks(size_t n) {
        size_t from = 0;
        if (known_ > 0) {
            from = known_ - 1;
            while (from > 0 && !(breaks_[from] & 2)) --from;
        }
        const std::vector<unsigned char> part = line_breaks(text_.substr(from, n - from));
        breaks_.resize(n + 1, 2);
        for (size_t k = std::max(known_, from); k < n; ++k) breaks_[k] = part[k - from];
        breaks_[n] = 2;
    }

    TextFont& font_;
    const std::u32string& text_;
    const bool wraps_;
    int64_t last_face_;
    bool handed_ = false;
    std::vector<double> advances_;
    std::vector<unsigned char> breaks_;
    size_t known_ = 0;  // the flags found hold below this
    bool unspaced_read_ = false, unspaced_ = false;
};

// One line of a field's text as readers lay it out, measured by `m`: from
// *i up to the first line break, or up to the last place a line may break
// (the spaces before it dropped) that keeps its advance within `limit`
// (thousandths of an em; 0: none), else up to the last cluster that does
// (else its first cluster); *i goes past what it took (and the spaces and
// one line break after a wrap).
std::u32string next_line(const std::u32string& text, MeasuredText& m, size_t* i, double limit) {
    std::u32string line;
    double w = 0;
    size_t word_end_in = *i, word_end_out = 0;
    size_t cut_in = *i, cut_out = 0;  // a break inside unspaced text: nothing dropped
    const size_t start = *i;
    bool space_before = false, wrapped = false, overflowing = false;
    const auto flags = [&](size_t k) { return m.flags(k); };
    while (*i < text.size()) {
        const size_t at = *i;
        const char32_t c = text[at];
        if (overflowing && (flags(at) & 2)) {
            wrapped = true;
            break;
        }
        ++*i;
        if (c == '\r' || c == '\n') {
            if (c == '\r' && *i < text.size() && text[*i] == '\n') ++*i;
            break;
        }
        const size_t before = line.size();
        if (at > start && (flags(at) & 1) && c != ' ' && !space_before) {
            cut_in = at;
            cut_out = before;
        }
        line += c;
        if (c == ' ') {
            word_end_in = *i;
            if (!space_before) word_end_out = before;
            space_before = true;
        } else {
            space_before = false;
        }
        w += m.advance(at);
        if (limit > 0 && w > limit && !overflowing) {
            if (word_end_out > 0 || cut_out > 0) {
                if (word_end_out >= cut_out) {
                    *i = word_end_in;
                    line.resize(word_end_out);
                } else {
                    *i = cut_in;
                    line.resize(cut_out);
                }
                wrapped = true;
                break;
            }
            // Inside a word: at the last cluster that fits, the first one
            // kept whole.
            size_t k = at;
            while (k > start && !(flags(k) & 2)) --k;
            if (k > start) {
                *i = k;
                line.resize(k - start);
                wrapped = true;
                break;
            }
            overflowing = true;
        }
    }
    if (wrapped) {
        while (*i < text.size() && text[*i] == ' ') ++*i;
        if (*i < text.size() && text[*i] == '\r') ++*i;
        if (*i < text.size() && text[*i] == '\n') ++*i;
    }
    return line;
}

// An appearance being built: its content, the fonts it names.
struct Built {
    std::string content;
    std::map<std::string, QPDFObjectHandle> fonts;  // resource name -> font (in the target)
};

// Writes glyphs of a face shaped as one run at (x, y) of the text space the
// content is in, at `size` points, the text of those whose characters the
// font's map cannot give in spans beside them.
void write_glyphs(Built& b, AppearanceTarget& target, int64_t face, const ShapedText& run, double x, double y,
                  double size) {
    static const char* const hex = "0123456789ABCDEF";
    FontEmbedder& embedder = target.embedder();
    embedder.use(face, run);
    const std::string name = "/KF" + std::to_string(face);
    if (!b.fonts.count(name)) b.fonts.emplace(name, embedder.font_ref(target.pdf, face));
    b.content += name + " " + f2(size) + " Tf\n";
    std::vector<ActualTextSpan> spans;
    actual_text_spans(run, spans);
    size_t next_span = 0;
    bool open = false;
    double pen = 0;
    double pos = 0;  // where the text position stands after what is written, thousandths
    for (size_t k = 0; k < run.glyphs.size(); ++k) {
        const ShapedGlyph& g = run.glyphs[k];
        if (next_span < spans.size() && spans[next_span].first == k) {
            if (open) b.content += "> Tj\n";
            open = false;
            append_span_begin(b.content, spans[next_span].text);
        }
        const double at = pen + g.x_offset;
        if (!open || std::fabs(at - pos) > 5e-4 || g.y_offset != 0) {
            if (open) b.content += "> Tj\n";
            b.content += "1 0 0 1 " + f2(x + at * size / 1000) + " " + f2(y + g.y_offset * size / 1000) + " Tm\n<";
            open = true;
            pos = at;
        }
        const uint32_t c = g.cid;
        const char code[4] = {hex[(c >> 12) & 15], hex[(c >> 8) & 15], hex[(c >> 4) & 15], hex[c & 15]};
        b.content.append(code, 4);
        pos += g.width;
        if (g.y_offset != 0) pos = 1e18;  // the next glyph is placed again
        pen += g.advance;
        if (next_span < spans.size() && spans[next_span].end == k + 1) {
            if (open) b.content += "> Tj\n";
            open = false;
            b.content += "EMC\n";
            ++next_span;
        }
    }
    if (open) b.content += "> Tj\n";
}

// A line of text in the system's faces laid out as one line, the
// characters of each face a piece of it, in the direction given (a line of
// a paragraph takes the paragraph's).
LaidLine lay_out_faces(TextFont& font, const std::u32string& line, double size,
                       Direction direction = Direction::FirstStrong) {
    QString text;
    std::vector<LinePiece> pieces;
    for (const auto& [face, piece] : font.pieces(line)) {
        text += piece;
        pieces.push_back({face, size, text.size()});
    }
    return font.engine().lay_out(text, pieces, direction);
}

// Writes a line of text in the system's faces at (x, y) of the text space
// the content is in, at `size` points, laid out as lay_out_faces() lays it
// out.
void write_faces(Built& b, AppearanceTarget& target, TextFont& font, const std::u32string& line, double x, double y,
                 double size, Direction direction = Direction::FirstStrong) {
    const LaidLine laid = lay_out_faces(font, line, size, direction);
    for (size_t r = 0; r < laid.runs.size();) {
        // Runs of one face side by side are written as one.
        const int64_t face = laid.runs[r].face;
        ShapedText joined = laid.runs[r].glyphs;
        for (++r; r < laid.runs.size() && laid.runs[r].face == face; ++r) {
            const ShapedText& next = laid.runs[r].glyphs;
            joined.glyphs.insert(joined.glyphs.end(), next.glyphs.begin(), next.glyphs.end());
            joined.advance += next.advance;
            joined.all_own = joined.all_own && next.all_own;
        }
        write_glyphs(b, target, face, joined, x, y, size);
        x += joined.advance * size / 1000;
    }
}

// Writes a line at (x, y): in the field's font as readers write it ("1 0 0
// 1 x y Tm" unless the /DA sets the matrix, then the string), or in the
// system's faces.
void write_line(Built& b, AppearanceTarget& target, TextFont& font, DefaultAppearance& da, const std::u32string& line,
                double x, double y, double size, bool first) {
    if (font.own()) {
        if (first) {
            da.set_position(x, y);
            b.content += da.text();
            if (da.tm < 0) b.content += "1 0 0 1 " + f2(x) + " " + f2(y) + " Tm\n";
        }
        b.content += literal(font.codes(line)) + " Tj\n";
        return;
    }
    if (first) b.content += da.text_without_font() + "\n";
    write_faces(b, target, font, line, x, y, size);
}

struct FieldText {
    std::u32string text;
    bool multiline = false;
    int comb = 0;
    int quadding = 0;
    bool marked = false;  // between /Tx BMC and EMC
};

// Turns what follows by the field's /MK /R (0, 90, 180 or 270): *dx and
// *dy become the field's size as its text runs.
void turn_text(Built& b, int rotation, double width, double height, double* dx, double* dy) {
    switch (rotation) {
    case 90:
        b.content += "0 1 -1 0 " + f2(width) + " 0 cm\n";
        std::swap(*dx, *dy);
        break;
    case 180: b.content += "-1 0 0 -1 " + f2(width) + " " + f2(height) + " cm\n"; break;
    case 270:
        b.content += "0 -1 1 0 0 " + f2(height) + " cm\n";
        std::swap(*dx, *dy);
        break;
    default: break;
    }
}

// The first `cells` clusters of characters of a comb field's line, in the
// order written.
std::u32string comb_line(const std::u32string& line, int cells) {
    if (line.size() <= static_cast<size_t>(cells)) return line;
    const QString s = qstr(line);
    const Paragraph paragraph(s, Direction::FirstStrong);
    int taken = 0;
    size_t end = 0;
    for (qsizetype at = 0; end < line.size(); ++end) {
        if (paragraph.cluster_start(at) && taken++ == cells) break;
        at += line[end] > 0xFFFF ? 2 : 1;
    }
    return line.substr(0, end);
}

// Whether a /DA draws text only filled, in a colour, on its baseline: its
// operators those of font, colour and the text's matrix and spacing.
bool fills_text_only(const DefaultAppearance& da) {
    static const std::set<std::string> kept = {"Tf", "Tm", "Tc", "Tw", "Tz", "TL", "g",  "G",  "rg",
                                               "RG", "k",  "K",  "cs", "CS", "sc", "SC", "scn", "SCN"};
    for (const std::string& t : da.tokens) {
        const char c = t[0];
        if (c == '/' || c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) continue;
        if (!kept.count(t)) return false;
    }
    return true;
}

// Where the lines of a multi-line field can no longer show. Its appearance
// is clipped to its box and its lines go down: a line whose baseline lies
// lower under the box than any glyph stands above its line, and every line
// after it, show nothing. So they are cut, where that holds for certain:
// text in the system's faces drawn by a /DA that neither raises nor
// strokes it, the rest of the text holding no mark (marks stack up) and no
// letter of a joining script (cursive letters may climb).
class LinesShown {
public:
    LinesShown(const TextFont& font, const DefaultAppearance& da, const std::u32string& text)
        : text_(text), may_cut_(!font.own() && fills_text_only(da)) {}
    // Whether the line from text[i] on, its baseline at `baseline` in the
    // box, and those after it show nothing.
    bool none_from(size_t i, double baseline, double size) {
        if (!may_cut_ || size <= 0 || baseline + kTallest * size >= 0) return false;
        if (!rest_read_) {
            rest_read_ = true;
            rest_from_ = text_.size();
            while (rest_from_ > 0 && !stacks(text_[rest_from_ - 1])) --rest_from_;
        }
        return i >= rest_from_;
    }

private:
    // Higher than a glyph of any face stands above its line, in ems.
    static constexpr double kTallest = 4;
    static bool stacks(char32_t c) {
        if (c >= 0xE000 && c < 0xF900) return false;  // private use: no mark, no joining
        switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing: return true;
        default: return QChar::joiningType(c) != QChar::Joining_None;
        }
    }
    const std::u32string& text_;
    const bool may_cut_;
    bool rest_read_ = false;
    size_t rest_from_ = 0;  // the text from here on holds nothing that stacks
};

// A text of one line drawn after its whole is measured: the line's faces
// go on from those of the text's last characters.
void measure_whole(MeasuredText& measured, const std::u32string& text) {
    if (!text.empty()) measured.advance(text.size() - 1);
    measured.hand_over();
}

// The text of a field drawn as readers draw it, into b (after the
// background and border): dx and dy the field's size as its text runs.
void draw_text(Built& b, AppearanceTarget& target, TextFont& font, DefaultAppearance da, const FieldText& t,
               double width, double height, int rotation, double border) {
    double dx = width, dy = height;
    if (t.marked) b.content += "/Tx BMC\n";
    b.content += "q\n";
    turn_text(b, rotation, width, height, &dx, &dy);
    b.content += "BT\n";
    double size = da.size();
    const std::u32string& text = t.text;
    // Measured once, as far as the lines are taken: the fitting below lays
    // the text out at up to 20 sizes.
    MeasuredText measured(font, text, t.multiline);
    if (t.multiline) {
        const double w_max = dx - 2 * border - 4;
        if (size == 0) {
            for (size = 20; size > 1; --size) {
                double y = dy - 3;
                // Laid out only as far as it fits.
                for (size_t i = 0; i < text.size() && y >= 0.33 * size;) {
                    next_line(text, measured, &i, w_max / size * 1000);
                    y -= size;
                }
                if (y >= 0.33 * size) break;
            }
            da.set_size(size);
        }
        const double y = dy - 3;
        if (da.tm >= 0) {
            da.tokens[static_cast<size_t>(da.tm) + 4] = "0";
            da.tokens[static_cast<size_t>(da.tm) + 5] = f2(y);
        }
        if (font.own()) {
            b.content += da.text();
            if (da.tm < 0) b.content += "1 0 0 1 0 " + f2(y) + " Tm\n";
        } else {
            b.content += da.text_without_font() + "\n";
        }
        // Readers fit the size within the border but wrap the lines at the
        // field's whole width. The lines as far as they can show, measured
        // before any is drawn.
        size_t shown_to = 0;
        {
            LinesShown shown(font, da, text);
            for (double line_y = y; shown_to < text.size(); line_y -= size) {
                if (shown.none_from(shown_to, line_y - size, size)) break;
                next_line(text, measured, &shown_to, dx / size * 1000);
            }
        }
        measured.hand_over();
        double x_prev = 0, line_y = y;
        Direction direction = Direction::FirstStrong;
        for (size_t i = 0; i < shown_to;) {
            // Each line of a paragraph (up to a line break) takes its
            // direction.
            if (i == 0 || text[i - 1] == '\r' || text[i - 1] == '\n') {
                size_t end = i;
                while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
                direction = right_to_left(qstr(text.substr(i, end - i))) ? Direction::RightToLeft
                                                                         : Direction::LeftToRight;
            }
            const std::u32string line = next_line(text, measured, &i, dx / size * 1000);
            // A line's advance places it only where it is not set from the
            // left; its faces are found all the same, as they lead on to the
            // next.
            double w = 0;
            if (t.quadding == 1 || t.quadding == 2) w = font.advance(line) * size / 1000;
            else if (!font.own()) font.follow_pieces(line);
            double x = border + 2;
            if (t.quadding == 1) x = (dx - w) / 2;
            else if (t.quadding == 2) x = dx - border - 2 - w;
            line_y -= size;
            if (font.own()) {
                b.content += f2(x - x_prev) + " " + f2(-size) + " Td\n";
                b.content += literal(font.codes(line, direction)) + " Tj\n";
            } else {
                write_faces(b, target, font, line, x, line_y, size, direction);
            }
            x_prev = x;
        }
    } else if (t.comb > 0) {
        const double w = (dx - 2 * border) / t.comb;
        if (size == 0) {
            size = std::floor(std::min(dy - 2 * border, w));
            da.set_size(size);
        }
        size_t i = 0;
        const std::u32string line = comb_line(next_line(text, measured, &i, 0), t.comb);
        measure_whole(measured, text);
        // A cell a cluster of characters, from the left as the line is laid
        // out.
        std::vector<VisualCluster> own;
        LaidLine laid;
        std::vector<LaidCluster> cells;
        if (font.own()) {
            own = visual_clusters(qstr(line), Direction::FirstStrong);
        } else {
            laid = lay_out_faces(font, line, size);
            cells = laid.clusters();
        }
        const double n = static_cast<double>(font.own() ? own.size() : cells.size());
        double x = border;
        if (t.quadding == 1) x = border + (t.comb - n) / 2.0 * w;
        else if (t.quadding == 2) x = border + (t.comb - n) * w;
        const double y = 0.5 * dy - 0.4 * size;
        da.set_position(x, y);
        if (font.own()) {
            b.content += da.text();
            if (da.tm < 0) b.content += "1 0 0 1 " + f2(x) + " " + f2(y) + " Tm\n";
            double x_prev = w;
            const QString s = qstr(line);
            for (const VisualCluster& c : own) {
                std::string codes;
                const double cx = 0.5 * (w - font.append_codes(codes, s, c) * size / 1000);
                b.content += f2(cx - x_prev + w) + " 0 Td\n";
                b.content += literal(codes) + " Tj\n";
                x_prev = cx;
            }
        } else {
            b.content += da.text_without_font() + "\n";
            for (size_t k = 0; k < cells.size(); ++k) {
                const LaidCluster& c = cells[k];
                const double cx = 0.5 * (w - c.advance * size / 1000);
                write_glyphs(b, target, laid.runs[c.run].face, laid.cluster_glyphs(c), x + k * w + cx, y, size);
            }
        }
    } else {
        size_t i = 0;
        const std::u32string line = next_line(text, measured, &i, 0);
        measure_whole(measured, text);
        const double unit = font.advance(line) / 1000;
        if (size == 0) {
            size = dy - 2 * border;
            if (unit > 0) size = std::min(size, (dx - 4 - 2 * border) / unit);
            size = std::floor(size);
            da.set_size(size);
        }
        const double w = unit * size;
        double x = border + 2;
        if (t.quadding == 1) x = (dx - w) / 2;
        else if (t.quadding == 2) x = dx - border - 2 - w;
        const double y = 0.5 * dy - 0.4 * size;
        write_line(b, target, font, da, line, x, y, size, true);
    }
    b.content += "ET\nQ\n";
    if (t.marked) b.content += "EMC\n";
}

// The colour readers draw a field's border in: /MK /BC, else /BG.
Colour border_colour(QPDFObjectHandle mk) {
    const Colour bc = colour_of(mk.getKey("/BC"));
    return !bc.none() ? bc : colour_of(mk.getKey("/BG"));
}

// The dash pattern of a dashed border.
std::string dash_op(const Border& border) {
    std::string out = "[";
    for (double d : border.dash) out += " " + f2(d);
    return out + "] 0 d\n";
}

// The background and border readers draw under a field's text, and the
// clip to the inside of the border.
void draw_frame(Built& b, QPDFObjectHandle mk, const Border& border, double width, double height) {
    if (!mk.isDictionary()) return;
    const Colour bg = colour_of(mk.getKey("/BG"));
    if (!bg.none() && !bg.v.empty()) b.content += colour_op(bg, true) + "0 0 " + f2(width) + " " + f2(height) + " re f\n";
    const double w = border.width;
    if (w <= 0) return;
    const Colour c = border_colour(mk);
    if (c.none()) return;
    switch (border.style) {
    case 'D':
        b.content += dash_op(border);
        [[fallthrough]];
    case 'S':
        b.content += f2(w) + " w\n" + colour_op(c, false);
        b.content += f2(0.5 * w) + " " + f2(0.5 * w) + " " + f2(width - w) + " " + f2(height - w) + " re s\n";
        break;
    case 'B':
    case 'I': {
        const int light = border.style == 'B' ? 1 : -1;
        b.content += colour_op(adjusted(c, light), true);
        b.content += "0 0 m\n0 " + f2(height) + " l\n" + f2(width) + " " + f2(height) + " l\n" + f2(width - w) + " " +
                     f2(height - w) + " l\n" + f2(w) + " " + f2(height - w) + " l\n" + f2(w) + " " + f2(w) + " l\nf\n";
        b.content += colour_op(adjusted(c, -light), true);
        b.content += "0 0 m\n" + f2(width) + " 0 l\n" + f2(width) + " " + f2(height) + " l\n" + f2(width - w) + " " +
                     f2(height - w) + " l\n" + f2(width - w) + " " + f2(w) + " l\n" + f2(w) + " " + f2(w) + " l\nf\n";
        break;
    }
    case 'U':
        b.content += f2(w) + " w\n" + colour_op(c, false) + "0 0 m " + f2(width) + " 0 l s\n";
        break;
    }
    b.content += f2(w) + " " + f2(w) + " " + f2(width - 2 * w) + " " + f2(height - 2 * w) + " re W n\n";
}

// The rows of a list box as readers draw them, from its top index.
void draw_list(Built& b, AppearanceTarget& target, TextFont& font, DefaultAppearance da,
               const std::vector<std::u32string>& rows, const std::vector<bool>& selected, int top, double width,
               double height, double border, int quadding) {
    double size = da.size();
    if (size == 0) {
        double w_max = 0;
        for (const std::u32string& r : rows) w_max = std::max(w_max, font.advance(r) / 1000);
        size = height - 2 * border;
        if (w_max > 0) size = std::min(size, (width - 4 - 2 * border) / w_max);
        size = std::floor(size);
        da.set_size(size);
    }
    double y = height - 1.1 * size;
    // Rows below the box are cut off by it: they are not written.
    for (size_t i = static_cast<size_t>(std::max(top, 0)); i < rows.size() && y + 1.1 * size > 0; ++i) {
        b.content += "q\n";
        if (selected[i]) {
            b.content += "0 g f\n";
            b.content += f2(border) + " " + f2(y - 0.2 * size) + " " + f2(width - 2 * border) + " " + f2(1.1 * size) +
                         " re f\n";
        }
        b.content += "BT\n";
        const double w = font.advance(rows[i]) * size / 1000;
        double x = border + 2;
        if (quadding == 1) x = (width - w) / 2;
        else if (quadding == 2) x = width - border - 2 - w;
        if (font.own()) {
            da.set_position(x, y);
            b.content += da.text();
            if (da.tm < 0) b.content += "1 0 0 1 " + f2(x) + " " + f2(y) + " Tm\n";
            if (selected[i]) b.content += "1 g\n";
            b.content += literal(font.codes(rows[i])) + " Tj\n";
        } else {
            b.content += da.text_without_font() + "\n";
            if (selected[i]) b.content += "1 g\n";
            write_faces(b, target, font, rows[i], x, y, size);
        }
        b.content += "ET\nQ\n";
        y -= 1.1 * size;
    }
}

// ---- what a stored appearance shows ----

// Text as it is compared: compatibility forms (an Arabic presentation form
// is its letter), no white space or control characters.
QString comparable(const QString& s) {
    const QString normal = s.normalized(QString::NormalizationForm_KC);
    QString out(normal.size(), Qt::Uninitialized);
    QChar* o = out.data();
    for (QChar c : normal) {
        if (c.unicode() >= 0xE000 && c.unicode() < 0xF900) {  // private use: kept
            *o++ = c;
            continue;
        }
        if (c.isSpace()) continue;
        const QChar::Category category = c.category();
        if (category != QChar::Other_Control && category != QChar::Other_Format) *o++ = c;
    }
    out.truncate(o - out.constData());
    return out;
}

// How far the reading of a stored appearance follows the forms it draws:
// nested no deeper than this, and no more of them in all (each read once,
// however often it is drawn). An appearance that goes further is one that
// cannot be read.
constexpr int kMaxNested = 12, kMaxForms = 64;

using StoredShows = FormReading::StoredShows;

// The forms a reading has read, and how many more it may.
struct FormsRead {
    std::set<QPDFObjGen> read;
    int left = kMaxForms;
};

// The reading of a stored appearance; with `paint_only`, only as far as
// it paints something.
class StoredReading : public QPDFObjectHandle::ParserCallbacks {
public:
    StoredReading(FormReading& reading, QPDFObjectHandle resources, QPDFObjectHandle fallback, StoredShows& out,
                  FormsRead& forms, int depth, bool paint_only)
        : reading_(reading), resources_(resources), fallback_(fallback), out_(out), forms_(forms), depth_(depth),
          paint_only_(paint_only) {}
    void handleObject(QPDFObjectHandle obj) override {
        handle(obj);
        if (paint_only_ && out_.paints) terminateParsing();
    }
    void handleEOF() override {}

private:
    void handle(QPDFObjectHandle obj) {
        if (obj.isInlineImage()) out_.paints = true;
        if (!obj.isOperator()) {
            operands_.push_back(obj);
            return;
        }
        static const std::set<std::string> painting = {"S", "s", "f", "F", "f*", "B", "B*", "b", "b*", "sh", "EI"};
        const std::string op = obj.getOperatorValue();
        if (painting.count(op)) out_.paints = true;
        if (op == "Tf" && operands_.size() == 2 && operands_[0].isName()) {
            font_ = font_named(operands_[0].getName());
        } else if ((op == "Tj" || op == "'") && !operands_.empty() && operands_.back().isString()) {
            show(operands_.back().getStringValue());
        } else if (op == "\"" && operands_.size() == 3 && operands_[2].isString()) {
            show(operands_[2].getStringValue());
        } else if (op == "TJ" && operands_.size() == 1 && operands_[0].isArray()) {
            for (QPDFObjectHandle item : operands_[0].aitems())
                if (item.isString()) show(item.getStringValue());
        } else if (op == "Do" && operands_.size() == 1 && operands_[0].isName()) {
            QPDFObjectHandle xo = resources_.isDictionary() ? resources_.getKey("/XObject") : QPDFObjectHandle();
            QPDFObjectHandle x = xo.isDictionary() ? xo.getKey(operands_[0].getName()) : QPDFObjectHandle();
            QPDFObjectHandle subtype = x.isStream() ? x.getDict().getKey("/Subtype") : QPDFObjectHandle();
            if (subtype.isNameAndEquals("/Image")) {
                out_.paints = true;
            } else if (subtype.isNameAndEquals("/Form") && !forms_.read.count(x.getObjGen())) {
                if (depth_ >= kMaxNested || --forms_.left < 0) {
                    out_.readable = false;
                } else {
                    forms_.read.insert(x.getObjGen());
                    QPDFObjectHandle res = x.getDict().getKey("/Resources");
                    StoredReading inner(reading_, res.isDictionary() ? res : resources_, fallback_, out_, forms_,
                                        depth_ + 1, paint_only_);
                    inner.font_ = font_;
                    try {
                        if (!reading_.parse_stored(x, inner, depth_ + 1)) out_.readable = false;
                    } catch (std::exception&) {
                        out_.readable = false;
                    }
                }
            }
        }
        operands_.clear();
    }
    std::shared_ptr<const FormFont> font_named(const std::string& name) {
        for (QPDFObjectHandle res : {resources_, fallback_}) {
            QPDFObjectHandle fonts = res.isDictionary() ? res.getKey("/Font") : QPDFObjectHandle();
            if (fonts.isDictionary() && fonts.getKey(name).isDictionary())
                return reading_.fonts.font(fonts.getKey(name));
        }
        return nullptr;
    }
    void show(const std::string& bytes) {
        if (bytes.empty()) return;
        out_.paints = true;
        std::u32string chars;
        if (!font_ || !font_->text_of(bytes, chars)) {
            out_.readable = false;
            return;
        }
        out_.text += qstr(chars);
    }

    FormReading& reading_;
    QPDFObjectHandle resources_, fallback_;
    StoredShows& out_;
    FormsRead& forms_;
    int depth_;
    bool paint_only_;
    std::shared_ptr<const FormFont> font_;
    std::vector<QPDFObjectHandle> operands_;
};

// What a stored appearance shows; with `paint_only`, read as far as it
// paints anything. Each is read once (and counted once against what is
// read of the file), however many widgets show it.
StoredShows read_stored(FormReading& reading, QPDFObjectHandle ap, QPDFObjectHandle dr, bool paint_only = false) {
    StoredShows out;
    if (!ap.isStream()) {
        out.readable = false;
        return out;
    }
    const uint64_t key = object_key(ap.getObjGen());
    if (auto it = reading.stored_read.find(key); it != reading.stored_read.end())
        if (!it->second.paint_only || paint_only) return it->second;
    out.paint_only = paint_only;
    FormsRead forms;
    forms.read.insert(ap.getObjGen());
    QPDFObjectHandle res = ap.getDict().getKey("/Resources");
    StoredReading stored(reading, res, dr, out, forms, 0, paint_only);
    try {
        if (!reading.parse_stored(ap, stored, 0)) out.readable = false;
    } catch (std::exception&) {
        out.readable = false;
    }
    reading.stored_read[key] = out;
    return out;
}

// Whether a stored appearance shows the text (in either direction: a right
// to left text is stored in the order it is drawn).
bool shows(FormReading& reading, QPDFObjectHandle ap, QPDFObjectHandle dr, const QString& text) {
    const StoredShows shown = read_stored(reading, ap, dr);
    if (!shown.readable) return false;
    const QString want = comparable(text), got = comparable(shown.text);
    if (got == want) return true;
    QString reversed = got;
    std::reverse(reversed.begin(), reversed.end());
    return reversed == want;
}

// The stored normal appearance readers draw: /N, or its state /AS names.
QPDFObjectHandle stored_appearance(QPDFObjectHandle widget) {
    QPDFObjectHandle ap = widget.getKey("/AP");
    QPDFObjectHandle n = ap.isDictionary() ? ap.getKey("/N") : QPDFObjectHandle();
    if (n.isStream()) return n;
    if (n.isDictionary()) {
        QPDFObjectHandle as = widget.getKey("/AS");
        if (as.isName() && n.getKey(as.getName()).isStream()) return n.getKey(as.getName());
    }
    return QPDFObjectHandle::newNull();
}

// The form XObject of a built appearance, in the target.
QPDFObjectHandle appearance_form(const Built& b, AppearanceTarget& target, double width, double height) {
    std::string key;
    if (target.made) {
        // Its box, its fonts and its content.
        char box[64];
        std::snprintf(box, sizeof box, "form %.17g %.17g\n", width, height);
        key = box;
        for (auto [name, font] : b.fonts) {
            const QPDFObjGen og = font.getObjGen();
            key += name + " " + (font.isIndirect() ? std::to_string(og.getObj()) + " " + std::to_string(og.getGen())
                                                   : font.unparse()) +
                   "\n";
        }
        key += b.content;
        if (auto it = target.made->find(key); it != target.made->end()) return it->second;
    }
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&target.pdf);
    stream.replaceStreamData(b.content, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    QPDFObjectHandle dict = stream.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    QPDFObjectHandle bbox = QPDFObjectHandle::newArray();
    for (double v : {0.0, 0.0, width, height}) bbox.appendItem(QPDFObjectHandle::newReal(v, 4, true));
    dict.replaceKey("/BBox", bbox);
    QPDFObjectHandle res = QPDFObjectHandle::newDictionary();
    if (!b.fonts.empty()) {
        QPDFObjectHandle f = QPDFObjectHandle::newDictionary();
        for (const auto& [k, v] : b.fonts) f.replaceKey(k, v);
        res.replaceKey("/Font", f);
    }
    dict.replaceKey("/Resources", res);
    if (target.made) target.made->emplace(std::move(key), stream);
    return stream;
}

// A base font of the target that is not embedded, by its dictionary.
QPDFObjectHandle base_font_object(AppearanceTarget& target, const std::string& dict) {
    if (target.made)
        if (auto it = target.made->find(dict); it != target.made->end()) return it->second;
    QPDFObjectHandle font = target.pdf.makeIndirectObject(QPDFObjectHandle::parse(dict));
    if (target.made) target.made->emplace(dict, font);
    return font;
}

// The base font a reader draws with when the /DA names a font the form
// does not hold.
std::string base_font_for(const std::string& name) {
    if (name == "/ZaDb") return "ZapfDingbats";
    if (name == "/Cour") return "Courier";
    if (name == "/TiRo") return "Times-Roman";
    if (name == "/Helvetica-Bold") return "Helvetica-Bold";
    return "Helvetica";
}

// The turn /MK /R gives a field's content: 0, 90, 180 or 270.
int rotation_of(QPDFObjectHandle mk) {
    if (!mk.isDictionary() || !mk.getKey("/R").isInteger()) return 0;
    const long long r = ((mk.getKey("/R").getIntValue() % 360) + 360) % 360;
    return r % 90 == 0 ? static_cast<int>(r) : 0;
}

// ---- check boxes and radio buttons ----

constexpr int kFlagRadio = 1 << 15, kFlagPushButton = 1 << 16;
constexpr double kBezierCircle = 0.55228475;

// A circle about (cx, cy), filled or stroked.
std::string circle(double cx, double cy, double r, bool fill) {
    const double k = kBezierCircle * r;
    return f2(cx + r) + " " + f2(cy) + " m\n" +
           f2(cx + r) + " " + f2(cy + k) + " " + f2(cx + k) + " " + f2(cy + r) + " " + f2(cx) + " " + f2(cy + r) + " c\n" +
           f2(cx - k) + " " + f2(cy + r) + " " + f2(cx - r) + " " + f2(cy + k) + " " + f2(cx - r) + " " + f2(cy) + " c\n" +
           f2(cx - r) + " " + f2(cy - k) + " " + f2(cx - k) + " " + f2(cy - r) + " " + f2(cx) + " " + f2(cy - r) + " c\n" +
           f2(cx + k) + " " + f2(cy - r) + " " + f2(cx + r) + " " + f2(cy - k) + " " + f2(cx + r) + " " + f2(cy) + " c\n" +
           (fill ? "f\n" : "s\n");
}

// The upper left half of a circle's outline (or with `lower`, the lower
// right), stroked: the light and dark halves of a beveled or inset one.
std::string half_circle(double cx, double cy, double r, bool lower) {
    const double r2 = r / std::sqrt(2.0), a = (1 - kBezierCircle) * r2, c = (1 + kBezierCircle) * r2;
    const double s = lower ? -1 : 1;
    return f2(cx + s * r2) + " " + f2(cy + s * r2) + " m\n" +
           f2(cx + s * a) + " " + f2(cy + s * c) + " " + f2(cx - s * a) + " " + f2(cy + s * c) + " " + f2(cx - s * r2) +
           " " + f2(cy + s * r2) + " c\n" +
           f2(cx - s * c) + " " + f2(cy + s * a) + " " + f2(cx - s * c) + " " + f2(cy - s * a) + " " + f2(cx - s * r2) +
           " " + f2(cy - s * r2) + " c\nS\n";
}

// The round border readers draw a radio button without a caption with.
void draw_round_border(Built& b, QPDFObjectHandle mk, const Border& border, double width, double height) {
    const Colour c = border_colour(mk);
    const double w = border.width;
    if (w <= 0 || c.none()) return;
    const double cx = 0.5 * width, cy = 0.5 * height, r = 0.5 * std::min(width, height);
    switch (border.style) {
    case 'D':
        b.content += dash_op(border);
        [[fallthrough]];
    case 'S':
    case 'U':
        b.content += f2(w) + " w\n" + colour_op(c, false) + circle(cx, cy, r - 0.5 * w, false);
        break;
    case 'B':
    case 'I': {
        const int light = border.style == 'B' ? 1 : -1;
        b.content += f2(0.5 * w) + " w\n" + colour_op(c, false) + circle(cx, cy, r - 0.25 * w, false);
        b.content += colour_op(adjusted(c, light), false) + half_circle(cx, cy, r - 0.75 * w, false);
        b.content += colour_op(adjusted(c, -light), false) + half_circle(cx, cy, r - 0.75 * w, true);
        break;
    }
    }
}

// Whether a stored appearance is drawn as a form XObject, in a box of its
// own (readers draw nothing of a stream without one), and paints anything.
bool paints(FormReading& reading, QPDFObjectHandle ap, QPDFObjectHandle dr) {
    if (!ap.isStream()) return false;
    QPDFObjectHandle bbox = ap.getDict().getKey("/BBox");
    if (!bbox.isRectangle()) return false;
    const QPDFObjectHandle::Rectangle box = bbox.getArrayAsRectangle();
    const double w = box.urx - box.llx, h = box.ury - box.lly;
    if (!std::isfinite(w) || !std::isfinite(h) || w == 0 || h == 0) return false;
    return read_stored(reading, ap, dr, true).paints;
}

// A check box's or radio button's normal appearance where the one it
// stores for its state is missing, is no form XObject or paints nothing:
// as readers build it, its /MK background and border, and where it is on
// (a radio button: on in the state its field's value names), its /MK
// caption in ZapfDingbats (a check box without one: a check mark), or for
// a radio button without a caption a dot in its border colour. Null where
// the stored one stands (push buttons keep theirs).
QPDFObjectHandle button_appearance(QPDFObjectHandle widget, int flags, QPDFObjectHandle dr, DefaultAppearance da,
                                   FormReading& reading, AppearanceTarget& target, double width, double height) {
    FormFonts& fonts = reading.fonts;
    if ((flags & kFlagPushButton) && !(flags & kFlagRadio)) return QPDFObjectHandle::newNull();
    if (paints(reading, stored_appearance(widget), dr)) return QPDFObjectHandle::newNull();
    const bool radio = flags & kFlagRadio;
    QPDFObjectHandle as = widget.getKey("/AS");
    const std::string state = as.isName() ? as.getName() : "/Off";
    QPDFObjectHandle v = reading.inherited(widget, "/V");
    const bool on = state != "/Off" && (!radio || (v.isName() && v.getName() == state));

    QPDFObjectHandle mk = widget.getKey("/MK");
    QPDFObjectHandle ca = mk.isDictionary() ? mk.getKey("/CA") : QPDFObjectHandle();
    const bool captioned = ca.isString();
    const Border border = border_of(widget);
    Built b;
    if (radio && !captioned) {
        // Its background and its round border; the dot where it is on.
        if (mk.isDictionary()) {
            const Colour bg = colour_of(mk.getKey("/BG"));
            if (!bg.none()) b.content += colour_op(bg, true) + "0 0 " + f2(width) + " " + f2(height) + " re f\n";
            draw_round_border(b, mk, border, width, height);
            const Colour bc = colour_of(mk.getKey("/BC"));
            if (on && !bc.none())
                b.content += colour_op(bc, true) + circle(0.5 * width, 0.5 * height, 0.2 * std::min(width, height), true);
        }
        return appearance_form(b, target, width, height);
    }
    draw_frame(b, mk, border, width, height);
    // The caption, in the /DA's colour and size (0: fitted), its font
    // ZapfDingbats whatever the /DA names; a /DA without a font shows none.
    if (on && da.tf >= 0) {
        std::string codes = captioned ? ca.getStringValue() : std::string("3");
        if (codes.size() > 64) codes.resize(64);
        da.tokens[static_cast<size_t>(da.tf)] = "/ZaDb";
        QPDFObjectHandle dr_fonts = dr.isDictionary() ? dr.getKey("/Font") : QPDFObjectHandle();
        QPDFObjectHandle named = dr_fonts.isDictionary() ? dr_fonts.getKey("/ZaDb") : QPDFObjectHandle();
        const std::shared_ptr<const FormFont> font =
            named.isDictionary() ? fonts.font(named) : fonts.base_font("ZapfDingbats");
        b.fonts.emplace("/ZaDb", named.isDictionary() ? target.copy(named)
                                                      : base_font_object(target, "<< /Type /Font /Subtype /Type1 "
                                                                                 "/BaseFont /ZapfDingbats >>"));
        double dx = width, dy = height;
        b.content += "q\n";
        turn_text(b, rotation_of(mk), width, height, &dx, &dy);
        b.content += "BT\n";
        double unit = 0;
        for (uint32_t code : font->codes(codes)) unit += font->width(code) / 1000;
        double size = da.size();
        if (size == 0) {
            size = dy - 2 * border.width;
            if (unit > 0) size = std::min(size, (dx - 4 - 2 * border.width) / unit);
            size = std::floor(size);
            da.set_size(size);
        }
        const double x = (dx - unit * size) / 2, y = 0.5 * dy - 0.4 * size;
        da.set_position(x, y);
        b.content += da.text();
        if (da.tm < 0) b.content += "1 0 0 1 " + f2(x) + " " + f2(y) + " Tm\n";
        b.content += literal(codes) + " Tj\nET\nQ\n";
    }
    return appearance_form(b, target, width, height);
}

// Whether a widget is one of a password field.
bool is_password(FormReading& reading, QPDFObjectHandle widget) {
    QPDFObjectHandle ff = reading.inherited(widget, "/Ff");
    return reading.inherited(widget, "/FT").isNameAndEquals("/Tx") && ff.isInteger() &&
           (ff.getIntValue() & kFlagPassword);
}

// The appearance of a password field that cannot be drawn (it has no
// place on its page, or what it is drawn with cannot be read): nothing,
// never what it stores.
QPDFObjectHandle nothing_shown(AppearanceTarget& target) { return appearance_form(Built{}, target, 0, 0); }

QPDFObjectHandle built_appearance(QPDF& file, QPDFObjectHandle widget, FormReading& reading,
                                  AppearanceTarget& target) {
    FormFonts& fonts = reading.fonts;
    QPDFObjectHandle type = reading.inherited(widget, "/FT");
    const bool text_field = type.isNameAndEquals("/Tx"), choice = type.isNameAndEquals("/Ch"),
               button = type.isNameAndEquals("/Btn");
    if (!text_field && !choice && !button) return QPDFObjectHandle::newNull();
    QPDFObjectHandle ff = reading.inherited(widget, "/Ff");
    const int flags = ff.isInteger() ? static_cast<int>(ff.getIntValue()) : 0;
    // A password field is drawn masked whatever it stores: what it stores
    // is never read, shown nor carried.
    const bool password = text_field && (flags & kFlagPassword);
    QPDFObjectHandle rect = widget.getKey("/Rect");
    if (!rect.isArray() || rect.getArrayNItems() != 4)
        return password ? nothing_shown(target) : QPDFObjectHandle::newNull();
    const QPDFObjectHandle::Rectangle r = rect.getArrayAsRectangle();
    const double width = std::fabs(r.urx - r.llx), height = std::fabs(r.ury - r.lly);
    if (!std::isfinite(width) || !std::isfinite(height))
        return password ? nothing_shown(target) : QPDFObjectHandle::newNull();

    QPDFObjectHandle form = file.getRoot().getKey("/AcroForm");
    QPDFObjectHandle dr = form.isDictionary() ? form.getKey("/DR") : QPDFObjectHandle();
    QPDFObjectHandle q = reading.inherited(widget, "/Q");
    if (!q.isInteger() && form.isDictionary()) q = form.getKey("/Q");
    const int quadding = q.isInteger() ? static_cast<int>(std::clamp<long long>(q.getIntValue(), 0, 2)) : 0;
    QPDFObjectHandle da_obj = reading.inherited(widget, "/DA");
    if (!da_obj.isString() && form.isDictionary()) da_obj = form.getKey("/DA");
    DefaultAppearance da = parse_da(da_obj.isString() ? da_obj.getStringValue() : std::string());
    if (button) return button_appearance(widget, flags, dr, da, reading, target, width, height);
    if (da.tf < 0) da = parse_da("/Helv 0 Tf 0 g");  // a field that names no font: Helvetica, fitted

    // What the field shows.
    FieldText t;
    t.quadding = quadding;
    t.marked = true;
    std::vector<std::u32string> rows;
    std::vector<bool> selected;
    int top = 0;
    bool list = false;
    const QString value = text_of(reading.inherited(widget, "/V")).left(kMaxShown);
    if (text_field) {
        t.text = u32(value);
        t.multiline = flags & kFlagMultiline;
        if ((flags & kFlagComb) && !t.multiline) {
            QPDFObjectHandle max = reading.inherited(widget, "/MaxLen");
            if (max.isInteger() && max.getIntValue() > 0 && max.getIntValue() <= kMaxShown)
                t.comb = static_cast<int>(max.getIntValue());
        }
        if (password) t.text = std::u32string(static_cast<size_t>(value.size()), U'*');
    } else {
        // The options: (export value, shown text); the values chosen.
        std::vector<std::pair<QString, QString>> options;
        QPDFObjectHandle opt = reading.inherited(widget, "/Opt");
        for (int i = 0; opt.isArray() && i < opt.getArrayNItems() && i < kMaxShown; ++i) {
            QPDFObjectHandle o = opt.getArrayItem(i);
            if (o.isArray() && o.getArrayNItems() >= 2)
                options.emplace_back(text_of(o.getArrayItem(0)), text_of(o.getArrayItem(1)).left(kMaxShown));
            else
                options.emplace_back(QString(), text_of(o).left(kMaxShown));
        }
        std::vector<QString> chosen;
        QPDFObjectHandle v = reading.inherited(widget, "/V");
        if (v.isArray())
            for (int i = 0; i < v.getArrayNItems() && i < kMaxShown; ++i) chosen.push_back(text_of(v.getArrayItem(i)));
        else if (v.isString() || v.isName())
            chosen.push_back(text_of(v));
        auto is_chosen = [&](const std::pair<QString, QString>& o) {
            const QString& key = o.first.isNull() ? o.second : o.first;
            return std::find(chosen.begin(), chosen.end(), key) != chosen.end();
        };
        if (flags & kFlagCombo) {
            QString shown = chosen.empty() ? QString() : chosen.front();
            for (const auto& o : options)
                if (is_chosen(o)) {
                    shown = o.second;
                    break;
                }
            t.text = u32(shown);
        } else {
            list = true;
            for (const auto& o : options) {
                rows.push_back(u32(o.second));
                selected.push_back(is_chosen(o));
            }
            QPDFObjectHandle ti = reading.inherited(widget, "/TI");
            if (ti.isInteger()) top = static_cast<int>(std::clamp<long long>(ti.getIntValue(), 0, kMaxShown));
        }
    }

    // The field's font: the one its /DA names in the form's resources, or
    // the base font readers take for a name the form does not hold.
    const std::string name = da.font_name();
    QPDFObjectHandle dr_fonts = dr.isDictionary() ? dr.getKey("/Font") : QPDFObjectHandle();
    std::string resource;
    QPDFObjectHandle named;
    if (name.size() > 1 && name[0] == '/') {
        try {
            resource = QPDFObjectHandle::parse(name).getName();
        } catch (std::exception&) {
            resource.clear();
        }
        if (!resource.empty() && dr_fonts.isDictionary()) named = dr_fonts.getKey(resource);
    }
    if (resource.empty()) {
        resource = "/Helv";
        da.tokens[static_cast<size_t>(da.tf)] = resource;
    }
    std::shared_ptr<const FormFont> font =
        named.isDictionary() ? fonts.font(named) : fonts.base_font(base_font_for(resource));
    TextFont own(font);
    bool can_own = true;
    if (list) {
        for (const std::u32string& row : rows) can_own = can_own && own.shows(row);
    } else {
        can_own = own.shows(t.text);
    }

    QPDFObjectHandle stored = password ? QPDFObjectHandle::newNull() : stored_appearance(widget);
    if (!can_own && stored.isStream()) {
        QString expected;
        if (list)
            for (size_t i = static_cast<size_t>(top); i < rows.size(); ++i) expected += qstr(rows[i]);
        else
            expected = qstr(t.text);
        if (shows(reading, stored, dr, expected)) return QPDFObjectHandle::newNull();
    }

    Built b;
    QPDFObjectHandle mk = widget.getKey("/MK");
    const Border border = border_of(widget);
    draw_frame(b, mk, border, width, height);
    const int rotation = rotation_of(mk);
    std::unique_ptr<TextFont> faces;
    if (!can_own)
        faces = std::make_unique<TextFont>(target.fonts, QString::fromStdString(font->family()),
                                           (font->bold() ? int64_t(700) << 20 : 0) | (font->italic() ? 1 : 0));
    TextFont& drawn = can_own ? own : *faces;
    if (can_own) {
        if (named.isDictionary()) {
            b.fonts.emplace(resource, target.copy(named));
        } else {
            const std::string base = base_font_for(resource);
            const std::string encoding = base == "ZapfDingbats" ? std::string() : " /Encoding /WinAnsiEncoding";
            b.fonts.emplace(resource, base_font_object(target, "<< /Type /Font /Subtype /Type1 /BaseFont /" + base +
                                                                   encoding + " >>"));
        }
    }
    // A text field without a value and a combo box with nothing chosen
    // show their frame alone.
    if (list)
        draw_list(b, target, drawn, da, rows, selected, top, width, height, border.width, quadding);
    else if (text_field ? reading.inherited(widget, "/V").isString() : !t.text.empty())
        draw_text(b, target, drawn, da, t, width, height, rotation, border.width);

    return appearance_form(b, target, width, height);
}

// What a widget's appearance is made of besides its field: its file, its
// field, its size and its own entries but those that only place it. Empty
// where that is not told in a few kilobytes (a widget whose field is no
// object of its own, or that holds long values itself).
std::string widget_likeness(QPDF& file, QPDFObjectHandle widget) {
    constexpr size_t kMost = 4096;
    static const std::string parent_key = "/Parent", rect_key = "/Rect";
    QPDFObjectHandle parent = widget.getKey(parent_key);
    if (!parent.isNull() && !parent.isIndirect()) return {};
    std::string like;
    like.reserve(256);
    like += "widget ";
    like += std::to_string(file.getUniqueId());
    if (parent.isIndirect()) {
        like += ' ';
        like += std::to_string(parent.getObjectID());
        like += ' ';
        like += std::to_string(parent.getGeneration());
    }
    // Its size, as %.17g writes it (every double its own text).
    QPDFObjectHandle rect = widget.getKey(rect_key);
    if (QPDFObjectHandle::Rectangle r; read_rectangle(rect, r)) {
        for (const double d : {std::fabs(r.urx - r.llx), std::fabs(r.ury - r.lly)}) {
            char size[32];
            // A whole size (most are) as its digits, which %.17g writes too.
            const auto res = d == std::trunc(d) && d < 1e15
                                 ? std::to_chars(size, size + sizeof size, static_cast<long long>(d))
                                 : std::to_chars(size, size + sizeof size, d, std::chars_format::general, 17);
            like += ' ';
            like.append(size, res.ec == std::errc() ? res.ptr : size);
        }
    } else {
        like += ' ';
        like += rect.unparse();
    }
    for (auto& [key, value] : widget.getDictAsMap()) {
        if (value.isNull() || key == "/Rect" || key == "/P" || key == "/Parent" || key == "/NM" || key == "/M" ||
            key == "/StructParent")
            continue;
        like += ' ';
        like += key;
        like += ' ';
        append_unparsed(like, value);
        if (like.size() > kMost) return {};
    }
    return like;
}

}  // namespace

namespace {

// Whether a name is written as it stands (qpdf writes any other character
// after its slash as #xx).
bool plain_name(const std::string& name) {
    for (size_t i = 1; i < name.size(); ++i) {
        const char c = name[i];
        if (c < 33 || c > 126 || std::strchr("#()<>[]{}/%", c)) return false;
    }
    return true;
}

void append_unparsed(std::string& out, QPDFObjectHandle v, int depth) {
    if (v.isIndirect()) {
        out += std::to_string(v.getObjectID());
        out += ' ';
        out += std::to_string(v.getGeneration());
        out += " R";
    } else if (v.isInteger()) {
        out += std::to_string(v.getIntValue());
    } else if (v.isName() && plain_name(v.getName())) {
        out += v.getName();
    } else if (v.isDictionary() && depth < 32) {
        out += "<< ";
        for (auto& [key, value] : v.getDictAsMap()) {
            if (value.isNull()) continue;
            if (plain_name(key)) out += key;
            else out += QPDFObjectHandle::newName(key).unparse();
            out += ' ';
            append_unparsed(out, value, depth + 1);
            out += ' ';
        }
        out += ">>";
    } else {
        out += v.unparse();
    }
}

}  // namespace

void append_unparsed(std::string& out, QPDFObjectHandle v) { append_unparsed(out, v, 0); }

bool read_rectangle(QPDFObjectHandle o, QPDFObjectHandle::Rectangle& r) {
    if (!o.isArray() || o.getArrayNItems() != 4) return false;
    double v[4];
    for (int i = 0; i < 4; ++i)
        if (!o.getArrayItem(i).getValueAsNumber(v[i])) return false;
    r = QPDFObjectHandle::Rectangle(std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
                                    std::max(v[1], v[3]));
    return true;
}

QPDFObjectHandle asked_appearance(QPDF& file, QPDFObjectHandle widget, FormReading& reading, AppearanceTarget& target) {
    if (!widget.isDictionary()) return QPDFObjectHandle::newNull();
    // A widget like one built before shows what that one shows (a field
    // of many widgets of one size is built once).
    const std::string like = target.made ? widget_likeness(file, widget) : std::string();
    if (!like.empty())
        if (auto it = target.made->find(like); it != target.made->end()) return it->second;
    QPDFObjectHandle built;
    try {
        built = built_appearance(file, widget, reading, target);
    } catch (std::exception&) {
        bool password = false;
        try {
            password = is_password(reading, widget);
        } catch (std::exception&) {
        }
        if (password) return nothing_shown(target);
        throw;
    }
    if (!like.empty()) target.made->emplace(like, built);
    return built;
}

void give_appearance(QPDFObjectHandle widget, QPDFObjectHandle built) {
    QPDFObjectHandle ap = widget.getKey("/AP");
    QPDFObjectHandle n = ap.isDictionary() ? ap.getKey("/N") : QPDFObjectHandle();
    QPDFObjectHandle as = widget.getKey("/AS");
    QPDFObjectHandle states = QPDFObjectHandle::newNull();
    if (inherited(widget, "/FT").isNameAndEquals("/Btn") && as.isName()) {
        states = n.isDictionary() && !n.isStream() ? n.shallowCopy() : QPDFObjectHandle::newDictionary();
        states.replaceKey(as.getName(), built);
    }
    QPDFObjectHandle own = QPDFObjectHandle::newDictionary();
    own.replaceKey("/N", states.isDictionary() ? states : built);
    widget.replaceKey("/AP", own);
}

}  // namespace pdf
