/*
 * Looks through a page dictionary before it is drawn and gives back the reason to refuse it, or an
 * empty string. PictureScan walks from the page to its contents, resources and annotation
 * appearances, following forms, patterns, soft masks and Type 3 fonts, and compares declared sizes
 * with the limits without decoding the pictures themselves. Content streams are decoded into
 * InlineImages, a small tokenizer that keeps the largest inline image. The first refusal is kept
 * and ends most of the walk early; a passed deadline is thrown as PastDeadline from any depth and
 * turned into a reason in page().
 */
#include "platform/pdf/render_guard.h"

#include <qpdf/Pipeline.hh>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace pdf {

namespace {

// Forms inside forms deeper than this are not followed.
constexpr int kMaxDepth = 64;

// Thrown by the content scan to stop at the deadline.
struct PastDeadline {};

bool white(unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0; }
bool delimiter(unsigned char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}

// The declared pixels of a picture's dictionary (Width x Height as numbers;
// 0 when either is missing or not a number).
double declared_pixels(QPDFObjectHandle dict, const char* width_key, const char* height_key) {
    // A missing key comes back from qpdf as a null object, which is not a number and so counts as
    // 0.
    auto number = [&](const char* key) {
        QPDFObjectHandle v = dict.getKey(key);
        return v.isNumber() ? v.getNumericValue() : 0.0;
    };
    // The product is taken in double, so 100000 x 100000 gives 1e10 where a 32-bit integer would
    // overflow.
    const double w = number(width_key), h = number(height_key);
    return w > 0 && h > 0 ? w * h : 0;
}

// /Filter may be a single name or an array of names applied in turn; a match at any place in the
// array counts.
bool has_filter(QPDFObjectHandle dict, const char* name) {
    QPDFObjectHandle f = dict.getKey("/Filter");
    if (f.isName()) return f.getName() == name;
    for (int i = 0; f.isArray() && i < f.getArrayNItems(); ++i)
        if (f.getArrayItem(i).isName() && f.getArrayItem(i).getName() == name) return true;
    return false;
}

// Reads decoded content as it streams by and notes the largest inline image
// (BI ... ID data EI) it declares. Tokens are told apart as far as that
// needs: strings and comments are passed over, and an image's data is
// passed over to the "EI" that ends it.
class InlineImages : public Pipeline {
public:
    // There is no next pipeline: the scan is the end of the chain, and decoded bytes are dropped
    // once looked at.
    explicit InlineImages(const RenderDeadline& deadline) : Pipeline("inline images", nullptr), deadline_(deadline) {}

    double largest = 0;

    // Content arrives in pieces cut at arbitrary places, so the parse state lives in members and a
    // token may span two calls. The deadline is asked once a piece, not once a byte.
    void write(unsigned char const* data, size_t len) override {
        if (deadline_.passed()) throw PastDeadline{};
        for (size_t i = 0; i < len; ++i) step(data[i]);
    }
    // Content may end without white space, which leaves a last token still open.
    void finish() override { end_token(); }

private:
    enum class State { Normal, String, Comment, Data };

    void step(unsigned char c) {
        switch (state_) {
        case State::String:
            // A backslash hides the byte after it, so "\)" closes nothing. Bare parentheses nest:
            // "(a(b)c)" takes depth_ through 1, 2, 1 and 0, and the string ends at the last one.
            if (escaped_) escaped_ = false;
            else if (c == '\\') escaped_ = true;
            else if (c == '(') ++depth_;
            else if (c == ')' && --depth_ == 0) state_ = State::Normal;
            return;
        case State::Comment:
            if (c == '\n' || c == '\r') state_ = State::Normal;
            return;
        case State::Data:
            // The data ends at white space, "EI", white space or a delimiter.
            if ((white(c) || delimiter(c)) && last_[2] == 'I' && last_[1] == 'E' && white(last_[0])) {
                state_ = State::Normal;
                token_.clear();
            }
            // last_ slides over the three bytes before the next one, so an "EI" split between two
            // writes is still found.
            last_[0] = last_[1];
            last_[1] = last_[2];
            last_[2] = c;
            return;
        case State::Normal:
            break;
        }
        if (white(c) || delimiter(c)) {
            // Ending the token may itself switch to Data, when it was "ID". That has to be tested
            // before c is looked at as a delimiter, since c is then no longer content syntax.
            end_token();
            if (state_ == State::Data) {
                // The one white-space byte after ID belongs to it.
                last_[0] = last_[1] = last_[2] = ' ';
                return;
            }
            if (c == '(') {
                state_ = State::String;
                depth_ = 1;
            } else if (c == '%') {
                state_ = State::Comment;
            } else if (c == '/') {
                token_.push_back('/');  // a name: its token begins with the slash
            }
            return;
        }
        // The cap keeps a long run of regular bytes from growing the token without bound; the
        // operators and keys compared below are far shorter.
        if (token_.size() < 32) token_ += static_cast<char>(c);
    }

    void end_token() {
        if (token_.empty()) return;
        // A moved-from string has no specified content, hence the clear() after it.
        const std::string t = std::move(token_);
        token_.clear();
        if (!in_dict_) {
            if (t == "BI") {
                in_dict_ = true;
                key_.clear();
                w_ = h_ = 0;
            }
            return;
        }
        if (t == "ID") {
            in_dict_ = false;
            // "BI /W 200 /H 100 ID" gives 20000. The maximum alone is kept, so one check after the
            // stream is enough.
            if (w_ > 0 && h_ > 0 && w_ * h_ > largest) largest = w_ * h_;
            state_ = State::Data;
            return;
        }
        // A name given as a value also lands in key_, harmlessly: in "/CS /G /W 8" key_ becomes
        // /CS, /G, then /W, and 8 goes to w_.
        if (t[0] == '/') {
            key_ = t;
            return;
        }
        char* end = nullptr;
        const double v = std::strtod(t.c_str(), &end);
        if (end && *end == '\0') {
            if (key_ == "/W" || key_ == "/Width") w_ = v;
            else if (key_ == "/H" || key_ == "/Height") h_ = v;
        }
        // A key takes one value: of the numbers in "/Decode [1 0]" the second finds no key.
        key_.clear();
    }

    const RenderDeadline& deadline_;
    State state_ = State::Normal;
    std::string token_, key_;
    bool in_dict_ = false;
    bool escaped_ = false;
    int depth_ = 0;
    double w_ = 0, h_ = 0;
    unsigned char last_[3] = {' ', ' ', ' '};
};

// The walk over one page, its state good for that page alone. seen_ makes an indirect object count
// once, which saves work on shared resources and ends cycles, such as a form that names itself.
class PictureScan {
public:
    explicit PictureScan(const RenderDeadline& deadline) : deadline_(deadline) {}

    // Exceptions other than PastDeadline that arise in the walk outside stream decoding pass on to
    // the caller. The deadline's text is returned even when refusal_ was already set.
    QString page(QPDFObjectHandle page) {
        try {
            content(page.getKey("/Contents"));
            resources(page.getKey("/Resources"), 0);
            QPDFObjectHandle annots = page.getKey("/Annots");
            for (int i = 0; annots.isArray() && i < annots.getArrayNItems() && refusal_.isEmpty(); ++i)
                appearances(annots.getArrayItem(i));
        } catch (PastDeadline&) {
            return QStringLiteral("looking at its pictures took longer than a render may");
        }
        return refusal_;
    }

private:
    // True when o is indirect and was looked at already.
    bool seen(QPDFObjectHandle o) { return o.isIndirect() && !seen_.insert(o.getObjGen()).second; }

    // The first refusal stands, and a picture exactly at the limit passes. Numbers are written
    // with four significant digits: 250000000 appears as 2.5e+08.
    void check(double pixels, double limit, const QString& what) {
        if (refusal_.isEmpty() && pixels > limit)
            refusal_ = what + QStringLiteral(" of %1 pixels, more than the %2 a render may read")
                                  .arg(pixels, 0, 'g', 4)
                                  .arg(static_cast<double>(limit), 0, 'g', 4);
    }

    // A picture and its masks (the renderer reads a mask's own pixels,
    // and no mask of a mask).
    void image(QPDFObjectHandle s, bool mask = false) {
        // /Mask may also be an array of colour keys, which has no pixels of its own and is dropped
        // here as not a stream.
        if (!s.isStream() || seen(s)) return;
        if (deadline_.passed()) throw PastDeadline{};
        QPDFObjectHandle dict = s.getDict();
        const bool jpx = has_filter(dict, "/JPXDecode");
        check(declared_pixels(dict, "/Width", "/Height"),
              static_cast<double>(jpx ? kMaxDrawnJpxPixels : kMaxDrawnPicturePixels),
              QStringLiteral("a picture (object %1)").arg(s.getObjectID()));
        if (mask) return;
        for (const char* key : {"/SMask", "/Mask"}) image(dict.getKey(key), true);
    }

    // A content stream, or an array of them: their inline images.
    void content(QPDFObjectHandle c) {
        if (c.isStream() && !seen(c)) inline_pictures(c);
        for (int i = 0; c.isArray() && i < c.getArrayNItems(); ++i) {
            QPDFObjectHandle item = c.getArrayItem(i);
            if (item.isStream() && !seen(item)) inline_pictures(item);
        }
    }
    void inline_pictures(QPDFObjectHandle s) {
        // Decoding is the costly part, so none is begun once there is a refusal.
        if (!refusal_.isEmpty()) return;
        InlineImages scan(deadline_);
        try {
            // No re-encoding is asked for, general-purpose filters such as Flate and LZW are
            // undone, and warnings are suppressed.
            s.pipeStreamData(&scan, 0, qpdf_dl_generalized, true);
        } catch (PastDeadline&) {
            // The deadline must end the whole walk, not just this stream.
            throw;
        } catch (std::exception&) {
            // What cannot be decoded is the renderer's to refuse.
        }
        // Reached after a failed decode too: an image declared before the fault still counts.
        check(scan.largest, static_cast<double>(kMaxDrawnPicturePixels), QStringLiteral("an inline picture"));
    }

    // A form, a tiling pattern or a soft mask's group: its content and
    // resources.
    void drawing(QPDFObjectHandle s, int depth) {
        if (!s.isStream() || seen(s)) return;
        if (deadline_.passed()) throw PastDeadline{};
        inline_pictures(s);
        // The depth grows here, not in the callers. It bounds the recursion for a long chain of
        // distinct forms, which seen() does not stop.
        resources(s.getDict().getKey("/Resources"), depth + 1);
    }

    // The normal appearance of an annotation (one stream, or one a state).
    void appearances(QPDFObjectHandle annot) {
        QPDFObjectHandle ap = annot.isDictionary() ? annot.getKey("/AP") : QPDFObjectHandle();
        QPDFObjectHandle normal = ap.isDictionary() ? ap.getKey("/N") : QPDFObjectHandle();
        if (normal.isStream()) {
            drawing(normal, 0);
        } else if (normal.isDictionary() && !seen(normal)) {
            // Which state is current is not asked, so a large picture in a state not shown also
            // refuses the page.
            for (const std::string& state : normal.getKeys()) {
                drawing(normal.getKey(state), 0);
                if (!refusal_.isEmpty()) return;
            }
        }
    }

    void resources(QPDFObjectHandle res, int depth) {
        // The depth is tested before seen() marks the dictionary, so one passed over as too deep
        // can still be looked at when a shorter path leads to it.
        if (!res.isDictionary() || depth > kMaxDepth || seen(res) || !refusal_.isEmpty()) return;
        if (deadline_.passed()) throw PastDeadline{};
        QPDFObjectHandle xobjects = res.getKey("/XObject");
        if (xobjects.isDictionary() && !seen(xobjects))
            for (const std::string& key : xobjects.getKeys()) {
                QPDFObjectHandle x = xobjects.getKey(key);
                if (!x.isStream()) continue;
                QPDFObjectHandle subtype = x.getDict().getKey("/Subtype");
                if (subtype.isName() && subtype.getName() == "/Image") image(x);
                else if (subtype.isName() && subtype.getName() == "/Form") drawing(x, depth);
                if (!refusal_.isEmpty()) return;
            }
        QPDFObjectHandle patterns = res.getKey("/Pattern");
        // Shading patterns are plain dictionaries, and drawing() ignores them; tiling patterns are
        // streams.
        if (patterns.isDictionary() && !seen(patterns))
            for (const std::string& key : patterns.getKeys()) drawing(patterns.getKey(key), depth);
        QPDFObjectHandle states = res.getKey("/ExtGState");
        if (states.isDictionary() && !seen(states))
            for (const std::string& key : states.getKeys()) {
                QPDFObjectHandle gs = states.getKey(key);
                // /SMask here may be the name /None, which is skipped; a soft mask dictionary
                // holds its group in /G.
                QPDFObjectHandle mask = gs.isDictionary() ? gs.getKey("/SMask") : QPDFObjectHandle();
                if (mask.isDictionary()) drawing(mask.getKey("/G"), depth);
            }
        QPDFObjectHandle fonts = res.getKey("/Font");
        if (fonts.isDictionary() && !seen(fonts))
            for (const std::string& key : fonts.getKeys()) {
                QPDFObjectHandle font = fonts.getKey(key);
                if (!font.isDictionary() || seen(font)) continue;
                QPDFObjectHandle subtype = font.getKey("/Subtype");
                // Type 3 glyphs are content streams that can draw pictures; fonts of other types
                // are not looked into.
                if (!subtype.isName() || subtype.getName() != "/Type3") continue;
                QPDFObjectHandle procs = font.getKey("/CharProcs");
                if (procs.isDictionary())
                    for (const std::string& glyph : procs.getKeys()) content(procs.getKey(glyph));
                // Pictures a glyph draws by name are found through the font's own resources, as
                // content() sees inline ones only.
                resources(font.getKey("/Resources"), depth + 1);
            }
    }

    const RenderDeadline& deadline_;
    std::set<QPDFObjGen> seen_;
    QString refusal_;
};

}  // namespace

// Anything but a dictionary gives no reason to refuse. The deadline is held by reference and has
// to live until the call returns.
QString costly_page(QPDFObjectHandle page, const RenderDeadline& deadline) {
    if (!page.isDictionary()) return {};
    return PictureScan(deadline).page(page);
}

}  // namespace pdf
