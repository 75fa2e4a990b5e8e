/*
 * Plays a content stream through a small model of the graphics and text state and notes each run
 * of glyphs with the state it starts in. QPDF's parser hands the objects to a Reader, which
 * gathers operands until an operator comes, applies it and drops them. Moves set a flag that makes
 * the next show open a new run; operators the Reader does not know change nothing.
 */
#include "support/text_shows.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <string>

namespace testsupport {

// Moving by (10, 20), then scaling by 2, gives e = 10 * 2 = 20 and f = 40; the other order would
// leave 10 and 20.
Matrix operator*(const Matrix& x, const Matrix& y)
{
    return {x.a * y.a + x.b * y.c, x.a * y.b + x.b * y.d, x.c * y.a + x.d * y.c,
            x.c * y.b + x.d * y.d, x.e * y.a + x.f * y.c + y.e, x.e * y.b + x.f * y.d + y.f};
}

namespace {

// What q saves and Q brings back. The text matrices stay outside, so Q leaves them alone.
struct State {
    Matrix ctm;
    QString font;
    double size = 0;
    int mode = 0;
    double line_width = 1;
    double leading = 0;
    std::vector<double> fill, stroke;
};

class Reader : public QPDFObjectHandle::ParserCallbacks {
public:
    std::vector<TextShow> shows;

    void handleObject(QPDFObjectHandle obj) override
    {
        if (!obj.isOperator()) {
            args_.push_back(obj);
            return;
        }
        run(obj.getOperatorValue());
        args_.clear();
    }
    void handleEOF() override {}

private:
    mutable std::vector<QPDFObjectHandle> args_;
    State s_;
    std::vector<State> stack_;
    Matrix tm_, tlm_;
    bool moved_ = false;

    // A missing or non-numeric operand reads as 0.
    double num(size_t i) const { return i < args_.size() && args_[i].isNumber() ? args_[i].getNumericValue() : 0; }
    // Names are left out: "0.5 /P1 scn" gives just 0.5.
    std::vector<double> nums() const
    {
        std::vector<double> v;
        for (auto& a : args_)
            if (a.isNumber()) v.push_back(a.getNumericValue());
        return v;
    }
    void move_line(double tx, double ty)
    {
        // Counts from the start of the current line, in its scale: after a Tm with scale 2 at
        // height 700, "0 -14 Td" leads to 672.
        tlm_ = Matrix{1, 0, 0, 1, tx, ty} * tlm_;
        tm_ = tlm_;
        moved_ = true;
    }
    void show(int codes)
    {
        // Shows do not advance tm_, so a place is known only after a move. A font changed between
        // two shows without a move is not recorded.
        if (moved_ || shows.empty()) {
            TextShow t;
            t.at = tm_ * s_.ctm;
            t.font = s_.font;
            t.size = s_.size;
            t.mode = s_.mode;
            t.line_width = s_.line_width;
            t.fill = s_.fill;
            t.stroke = s_.stroke;
            shows.push_back(t);
            moved_ = false;
        }
        shows.back().glyphs += codes;
    }
    static int codes_of(QPDFObjectHandle o)
    {
        // Two bytes make a code: an array of a 4-byte string, a number and a 2-byte string counts
        // 2 + 0 + 1 = 3.
        if (o.isString()) return static_cast<int>(o.getStringValue().size() / 2);
        int n = 0;
        if (o.isArray())
            for (int i = 0; i < o.getArrayNItems(); ++i) n += codes_of(o.getArrayItem(i));
        return n;
    }

    void run(const std::string& op)
    {
        if (op == "q") {
            stack_.push_back(s_);
        } else if (op == "Q") {
            // A Q without its q is ignored, as there is nothing to take back.
            if (!stack_.empty()) {
                s_ = stack_.back();
                stack_.pop_back();
            }
        } else if (op == "cm") {
            s_.ctm = Matrix{num(0), num(1), num(2), num(3), num(4), num(5)} * s_.ctm;
        } else if (op == "BT") {
            tm_ = tlm_ = Matrix{};
            moved_ = true;
        } else if (op == "Tm") {
            tm_ = tlm_ = Matrix{num(0), num(1), num(2), num(3), num(4), num(5)};
            moved_ = true;
        } else if (op == "Td") {
            move_line(num(0), num(1));
        } else if (op == "TD") {
            // "0 -14 TD" sets a leading of 14, so a following T* goes down another 14.
            s_.leading = -num(1);
            move_line(num(0), num(1));
        } else if (op == "TL") {
            s_.leading = num(0);
        } else if (op == "T*") {
            move_line(0, -s_.leading);
        } else if (op == "Tf") {
            s_.font = args_.empty() || !args_[0].isName() ? QString() : QString::fromStdString(args_[0].getName());
            s_.size = num(1);
        } else if (op == "Tr") {
            s_.mode = static_cast<int>(num(0));
        } else if (op == "w") {
            s_.line_width = num(0);
        } else if (op == "k" || op == "g" || op == "rg" || op == "sc" || op == "scn") {
            s_.fill = nums();
        } else if (op == "K" || op == "G" || op == "RG" || op == "SC" || op == "SCN") {
            s_.stroke = nums();
        } else if (op == "Tj" || op == "TJ") {
            show(args_.empty() ? 0 : codes_of(args_.back()));
        } else if (op == "'" || op == "\"") {
            move_line(0, -s_.leading);
            // The string is the last operand; the two spacing numbers before it in the
            // double-quote form are passed over.
            show(args_.empty() ? 0 : codes_of(args_.back()));
        }
    }
};

}  // namespace

std::vector<TextShow> text_shows(const QString& content)
{
    QPDF q;
    q.emptyPDF();
    QPDFObjectHandle stream = q.newStream(content.toLatin1().toStdString());
    Reader r;
    QPDFObjectHandle::parseContentStream(stream, &r);
    return r.shows;
}

}  // namespace testsupport
