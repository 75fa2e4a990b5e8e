#include "platform/pdf/grey_page.h"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <tuple>

namespace pdf {

namespace {

// Forms inside forms deeper than this are left to a render.
constexpr int kMaxFormDepth = 24;

// Thrown where the walk cannot show that what is painted is grey.
struct NotProven {};

// The colour spaces a fill or stroke colour may be set in here.
enum class Space { Gray, Rgb };

struct Colours {
    Space fill = Space::Gray, stroke = Space::Gray;
    bool operator<(const Colours& o) const { return std::tie(fill, stroke) < std::tie(o.fill, o.stroke); }
};

bool is_number(const QPDFTokenizer::Token& t) {
    return t.getType() == QPDFTokenizer::tt_integer || t.getType() == QPDFTokenizer::tt_real;
}

}  // namespace

class GreyMarks::Walk {
public:
    explicit Walk(QPDFObjectHandle page_resources) { push(page_resources); }

    // The colours the page's content leaves its base state with.
    Colours after;

    // The page's content; returns the colours its base state ends with
    // (the state the annotations are drawn from).
    Colours page(QPDFObjectHandle contents) {
        std::string data;
        if (contents.isStream()) {
            data = decoded(contents);
        } else if (contents.isArray()) {
            for (int i = 0; i < contents.getArrayNItems(); ++i) {
                QPDFObjectHandle s = contents.getArrayItem(i);
                if (!s.isStream()) throw NotProven{};
                // Poppler ends a token where one stream ends.
                data += decoded(s);
                data += '\n';
            }
        } else if (!contents.isNull()) {
            throw NotProven{};
        }
        return walk(data, Colours{});
    }

    // An annotation's appearance: drawn as a form whatever its /Subtype.
    void appearance(QPDFObjectHandle s, const Colours& from) { form(s, from); }

private:
    static void check_resources(QPDFObjectHandle res) {
        if (!res.isDictionary()) return;
        // A default colour space turns device colours into another space.
        QPDFObjectHandle spaces = res.getKey("/ColorSpace");
        if (spaces.isDictionary())
            for (const char* k : {"/DefaultGray", "/DefaultRGB", "/DefaultCMYK"})
                if (!spaces.getKey(k).isNull()) throw NotProven{};
    }
    void push(QPDFObjectHandle res) {
        check_resources(res);
        chain_.push_back(res);
    }

    // A resource by category and name, looked up as Poppler does: the
    // innermost resources first, then those around them.
    QPDFObjectHandle lookup(const char* category, const std::string& name) {
        for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) {
            if (!it->isDictionary()) continue;
            QPDFObjectHandle cat = it->getKey(category);
            if (!cat.isDictionary()) continue;
            QPDFObjectHandle v = cat.getKey(name);
            if (!v.isNull()) return v;
        }
        throw NotProven{};
    }

    static std::string decoded(QPDFObjectHandle s) {
        QPDF* owner = s.getOwningQPDF();
        const size_t before = owner ? owner->numWarnings() : 0;
        std::shared_ptr<Buffer> b = s.getStreamData(qpdf_dl_generalized);
        // Data read with complaints may not be what Poppler reads.
        if (owner && owner->numWarnings() != before) throw NotProven{};
        return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
    }

    void form(QPDFObjectHandle s, const Colours& from) {
        if (!s.isStream()) throw NotProven{};
        const QPDFObjGen og = s.getObjGen();
        const auto key = std::make_tuple(og, from, chain_.size());
        if (proven_.count(key)) return;
        if (static_cast<int>(on_path_.size()) >= kMaxFormDepth || !on_path_.insert(og).second) throw NotProven{};
        QPDFObjectHandle dict = s.getDict();
        QPDFObjectHandle group = dict.getKey("/Group");
        if (group.isDictionary() && !group.getKey("/CS").isNull()) {
            QPDFObjectHandle cs = group.getKey("/CS");
            if (!cs.isNameAndEquals("/DeviceGray") && !cs.isNameAndEquals("/DeviceRGB")) throw NotProven{};
        }
        push(dict.getKey("/Resources"));
        walk(decoded(s), from);
        chain_.pop_back();
        on_path_.erase(og);
        // Only forms drawn from the page's resources directly are kept:
        // deeper ones depend on the forms around them.
        if (chain_.size() == 1) proven_.insert(key);
    }

    void image(QPDFObjectHandle s) {
        QPDFObjectHandle dict = s.getDict();
        QPDFObjectHandle mask = dict.getKey("/ImageMask");
        if (mask.isBool() && mask.getBoolValue()) return;  // painted in the fill colour
        if (!dict.getKey("/ColorSpace").isNameAndEquals("/DeviceGray")) throw NotProven{};
        QPDFObjectHandle filter = dict.getKey("/Filter");
        auto jpx = [](QPDFObjectHandle f) { return f.isNameAndEquals("/JPXDecode"); };
        if (jpx(filter)) throw NotProven{};
        for (int i = 0; filter.isArray() && i < filter.getArrayNItems(); ++i)
            if (jpx(filter.getArrayItem(i))) throw NotProven{};
        QPDFObjectHandle smask = dict.getKey("/SMask");
        if (smask.isStream() && !smask.getDict().getKey("/Matte").isNull()) throw NotProven{};
    }

    void xobject(QPDFObjectHandle x, const Colours& from) {
        if (!x.isStream()) throw NotProven{};
        QPDFObjectHandle subtype = x.getDict().getKey("/Subtype");
        if (subtype.isNameAndEquals("/Image")) image(x);
        else if (subtype.isNameAndEquals("/Form")) form(x, from);
        // Poppler draws no other kind.
    }

    void ext_gstate(QPDFObjectHandle gs) {
        if (!gs.isDictionary()) throw NotProven{};
        // A transfer function may treat the three components apart; a
        // font set here is not looked at.
        for (const char* k : {"/TR", "/TR2", "/Font"})
            if (!gs.getKey(k).isNull()) throw NotProven{};
    }

    Space space_named(const QPDFTokenizer::Token& t) {
        if (t.getType() != QPDFTokenizer::tt_name) throw NotProven{};
        std::string name = t.getValue();
        QPDFObjectHandle found = QPDFObjectHandle::newNull();
        for (auto it = chain_.rbegin(); it != chain_.rend() && found.isNull(); ++it) {
            QPDFObjectHandle spaces = it->isDictionary() ? it->getKey("/ColorSpace") : QPDFObjectHandle::newNull();
            if (spaces.isDictionary()) found = spaces.getKey(name);
        }
        if (!found.isNull()) {
            if (!found.isName()) throw NotProven{};
            name = found.getName();
        }
        if (name == "/DeviceGray") return Space::Gray;
        if (name == "/DeviceRGB") return Space::Rgb;
        throw NotProven{};
    }

    static void grey_operands(const std::vector<QPDFTokenizer::Token>& ops, Space space) {
        if (space == Space::Gray) {
            if (ops.size() != 1 || !is_number(ops[0])) throw NotProven{};
            return;
        }
        // Three equal numbers, written alike, are read alike by any reader.
        if (ops.size() != 3 || !is_number(ops[0]) || !is_number(ops[1]) || !is_number(ops[2]) ||
            ops[0].getValue() != ops[1].getValue() || ops[1].getValue() != ops[2].getValue())
            throw NotProven{};
    }

    static const std::string& one_name(const std::vector<QPDFTokenizer::Token>& ops) {
        if (ops.size() != 1 || ops[0].getType() != QPDFTokenizer::tt_name) throw NotProven{};
        return ops[0].getValue();
    }

    // Walks decoded content from the colours `from`; returns those of its
    // base state at its end.
    Colours walk(const std::string& data, Colours from) {
        auto input = std::make_shared<BufferInputSource>("content", data);
        QPDFTokenizer tokenizer;
        tokenizer.allowEOF();
        std::vector<QPDFTokenizer::Token> ops;
        std::vector<QPDFTokenizer::token_type_e> open;  // arrays and dictionaries
        std::vector<Colours> saved;
        Colours now = from;
        for (;;) {
            const QPDFTokenizer::Token t = tokenizer.readToken(input, "content", true);
            switch (t.getType()) {
            case QPDFTokenizer::tt_eof:
                return saved.empty() ? now : saved.front();
            case QPDFTokenizer::tt_array_open:
            case QPDFTokenizer::tt_dict_open:
                if (open.empty()) ops.push_back(t);
                open.push_back(t.getType());
                continue;
            case QPDFTokenizer::tt_array_close:
            case QPDFTokenizer::tt_dict_close: {
                const auto opener = t.getType() == QPDFTokenizer::tt_array_close ? QPDFTokenizer::tt_array_open
                                                                                 : QPDFTokenizer::tt_dict_open;
                if (open.empty() || open.back() != opener) throw NotProven{};
                open.pop_back();
                continue;
            }
            case QPDFTokenizer::tt_word:
                break;
            case QPDFTokenizer::tt_integer:
            case QPDFTokenizer::tt_real:
            case QPDFTokenizer::tt_name:
            case QPDFTokenizer::tt_string:
            case QPDFTokenizer::tt_bool:
            case QPDFTokenizer::tt_null:
                if (open.empty()) ops.push_back(t);
                continue;
            case QPDFTokenizer::tt_space:
            case QPDFTokenizer::tt_comment:
                continue;
            default:  // a bad token, a brace, an inline image's data
                throw NotProven{};
            }
            const std::string& op = t.getValue();
            // A word a reader may split into a number and an operator.
            if (op.empty() || std::isdigit(static_cast<unsigned char>(op[0])) || op[0] == '+' || op[0] == '-' ||
                op[0] == '.')
                throw NotProven{};
            if (!open.empty()) continue;  // inside an array or a dictionary: not an operator
            if (op == "g") {
                grey_operands(ops, Space::Gray);
                now.fill = Space::Gray;
            } else if (op == "G") {
                grey_operands(ops, Space::Gray);
                now.stroke = Space::Gray;
            } else if (op == "rg") {
                grey_operands(ops, Space::Rgb);
                now.fill = Space::Rgb;
            } else if (op == "RG") {
                grey_operands(ops, Space::Rgb);
                now.stroke = Space::Rgb;
            } else if (op == "cs") {
                if (ops.size() != 1) throw NotProven{};
                now.fill = space_named(ops[0]);
            } else if (op == "CS") {
                if (ops.size() != 1) throw NotProven{};
                now.stroke = space_named(ops[0]);
            } else if (op == "sc" || op == "scn") {
                grey_operands(ops, now.fill);
            } else if (op == "SC" || op == "SCN") {
                grey_operands(ops, now.stroke);
            } else if (op == "q") {
                saved.push_back(now);
            } else if (op == "Q") {
                if (!saved.empty()) {
                    now = saved.back();
                    saved.pop_back();
                }
            } else if (op == "gs") {
                ext_gstate(lookup("/ExtGState", one_name(ops)));
            } else if (op == "Do") {
                xobject(lookup("/XObject", one_name(ops)), now);
            } else if (op == "Tf") {
                if (ops.size() != 2 || ops[0].getType() != QPDFTokenizer::tt_name) throw NotProven{};
                QPDFObjectHandle font = lookup("/Font", ops[0].getValue());
                if (!font.isDictionary() || font.getKey("/Subtype").isNameAndEquals("/Type3")) throw NotProven{};
            } else if (op == "k" || op == "K" || op == "sh" || op == "BI" || op == "ID" || op == "EI") {
                throw NotProven{};
            }
            ops.clear();
        }
    }

    std::vector<QPDFObjectHandle> chain_;  // resources, the page's first
    std::set<QPDFObjGen> on_path_;
    std::set<std::tuple<QPDFObjGen, Colours, size_t>> proven_;
};

GreyMarks::GreyMarks(QPDFObjectHandle contents, QPDFObjectHandle resources) {
    try {
        walk_ = std::make_unique<Walk>(resources);
        walk_->after = walk_->page(contents);
    } catch (NotProven&) {
        walk_.reset();
    } catch (std::exception&) {
        walk_.reset();
    }
}

GreyMarks::~GreyMarks() = default;

bool GreyMarks::appearance(QPDFObjectHandle stream) {
    if (!walk_) return false;
    try {
        walk_->appearance(stream, walk_->after);
        return true;
    } catch (NotProven&) {
    } catch (std::exception&) {
    }
    walk_.reset();
    return false;
}

}  // namespace pdf
