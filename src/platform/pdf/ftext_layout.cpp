/*
 * Turns text with inline backslash commands into positioned runs of glyphs. The text is first
 * split into atoms, each pointing by index at a snapshot of the state in force, and the characters
 * of the atoms are joined again into paragraphs that say where lines may break. A greedy pass then
 * measures words and fills lines, and a last pass lays each line out from its paragraph and moves
 * a pen along the runs. Style indexes and offsets into the paragraph tie the passes together, so
 * the offset must advance by exactly the text that went into the paragraph.
 */
#include "platform/pdf/ftext_layout.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>

namespace pdf {

namespace {

// The character state a command changes; every text piece refers to one.
struct Style {
    QString family;
    int64_t style = 0;
    // Selected from family and style; a change to either needs a new selection, while other
    // changes copy it along.
    int64_t face = -1;
    double size = 12;
    // Points added for every glyph, the last one included; not scaled by the size.
    double char_spacing = 0;
    double leading = 0;  // > 0 fixed, else automatic (1.2 x size)
    // CMYK parts from 0 to 1; empty until a colour command sets them.
    std::optional<std::array<double, 4>> fill;
    bool underline = false, strikeout = false;
};

// Text and Space carry characters of the paragraph; the others take no offset in it. Commands that
// change only the state leave no atom and show just as a new style index on what follows.
enum class AtomKind { Text, Space, Break, Align, IndentLeft, IndentRight };

struct Atom {
    AtomKind kind;
    int style = 0;      // index into the style list
    QString text;       // Text: the characters
    double value = 0;   // Align: 0..3; indents: points
};

bool parse_number(const QString& s, double& out) {
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Parses the commands and splits the text into atoms.
std::vector<Atom> parse(FontEngine& fonts, const QString& text, std::vector<Style>& styles) {
    // Needs styles to hold the starting state at index 0 already.
    std::vector<Atom> atoms;
    int cur = 0;
    // Appends a copy of the current state and makes it current, so atoms already made keep the
    // state they point at. The reference lasts only until the next append.
    auto new_style = [&]() -> Style& {
        styles.push_back(styles[size_t(cur)]);
        cur = int(styles.size()) - 1;
        return styles.back();
    };
    // Text in an unchanged state grows the last atom, so a command that was refused does not split
    // a word: "ab\FS[0]cd" becomes the single atom "abcd".
    auto add_text = [&](QStringView chars) {
        if (!atoms.empty() && atoms.back().kind == AtomKind::Text && atoms.back().style == cur)
            atoms.back().text += chars;
        else
            atoms.push_back({AtomKind::Text, cur, chars.toString(), 0});
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        // CR LF is one break, a lone CR or LF one each; two breaks in a row leave an empty
        // paragraph between them.
        if (c == u'\r' || c == u'\n') {
            atoms.push_back({AtomKind::Break, cur, {}, 0});
            i += (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ? 2 : 1;
            continue;
        }
        // A tab counts as one space. Each space is an atom of its own, so several in a row all
        // keep their width.
        if (c == u' ' || c == u'\t') {
            atoms.push_back({AtomKind::Space, cur, QStringLiteral(" "), 0});
            ++i;
            continue;
        }
        // The shortest command has four characters: the backslash, two letters in either case, and
        // the mark. An unknown name falls through and is drawn as plain text.
        if (c == u'\\' && i + 3 < n) {
            const QString name = text.mid(i + 1, 2).toUpper();
            const QChar mark = text.at(i + 3);
            if (mark == u'#') {
                static const QStringList flags = {"LE", "CE", "RE", "JU", "UL", "ST", "US"};
                const qsizetype k = flags.indexOf(name);
                if (k >= 0) {
                    // The order of the list matters: its first four indexes are the alignment
                    // values themselves (left, centre, right, justified).
                    if (k <= 3) {
                        atoms.push_back({AtomKind::Align, cur, {}, double(k)});
                    } else {
                        Style& s = new_style();
                        if (k == 4) s.underline = true;
                        else if (k == 5) s.strikeout = true;
                        else s.underline = s.strikeout = false;
                    }
                    i += 4;
                    continue;
                }
            } else if (mark == u'[') {
                static const QStringList cmds = {"FT", "FS", "CS", "LD", "FC", "TL", "TR"};
                const qsizetype k = cmds.indexOf(name);
                // The bracket is searched for through the rest of the text, across line breaks
                // too. Without one the command is plain text.
                const qsizetype close = k >= 0 ? text.indexOf(u']', i + 4) : -1;
                if (close >= 0) {
                    const QString arg = text.mid(i + 4, close - i - 4);
                    double v = 0;
                    switch (k) {
                    case 0: {  // font: "family: style"
                        // Splits at the last colon, so a family may contain one: "A:B: 1" gives
                        // family "A:B" and style 1. A style that is no number becomes 0.
                        const qsizetype colon = arg.lastIndexOf(u':');
                        const QString family = (colon >= 0 ? arg.left(colon) : arg).trimmed();
                        bool ok = false;
                        const int64_t st = colon >= 0 ? arg.mid(colon + 1).trimmed().toLongLong(&ok) : 0;
                        Style& s = new_style();
                        s.family = family;
                        s.style = ok ? st : 0;
                        s.face = fonts.select(s.family, s.style);
                        break;
                    }
                    case 1:
                        if (parse_number(arg, v) && v > 0) new_style().size = v;
                        break;
                    case 2:
                        if (parse_number(arg, v)) new_style().char_spacing = v;
                        break;
                    case 3:
                        // Unlike a bad size, which is ignored, a bad or non-positive value here
                        // takes effect: it brings back automatic leading.
                        new_style().leading = parse_number(arg, v) && v > 0 ? v : 0;
                        break;
                    case 4: {
                        // One number is a percentage of black, four are fractions: "50" gives 0,
                        // 0, 0, 0.5, while four numbers are each clamped to 0 to 1. Another count
                        // or a bad number keeps the old colour.
                        const QStringList parts = arg.simplified().split(u' ', Qt::SkipEmptyParts);
                        std::array<double, 4> cmyk{};
                        bool ok = !parts.isEmpty() && (parts.size() == 1 || parts.size() == 4);
                        for (qsizetype p = 0; ok && p < parts.size(); ++p) ok = parse_number(parts[p], cmyk[size_t(p)]);
                        if (ok) {
                            if (parts.size() == 1) {
                                cmyk = {0, 0, 0, std::clamp(cmyk[0], 0.0, 100.0) / 100.0};
                            } else {
                                for (double& f : cmyk) f = std::clamp(f, 0.0, 1.0);
                            }
                            new_style().fill = cmyk;
                        }
                        break;
                    }
                    case 5:
                    case 6:
                        // Indents belong to lines, not to characters, so they travel as atoms.
                        // Negative values are accepted and widen the line.
                        if (parse_number(arg, v))
                            atoms.push_back({k == 5 ? AtomKind::IndentLeft : AtomKind::IndentRight, cur, {}, v});
                        break;
                    }
                    // Also reached when the argument was refused: a closed command is consumed and
                    // never drawn.
                    i = close + 1;
                    continue;
                }
            }
        }
        // Plain text (a backslash that begins no command included); control
        // characters draw nothing.
        const qsizetype len = (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        // Characters dropped here never reach a paragraph, so offsets count only what is kept. A
        // surrogate pair goes in whole.
        if (!(c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))) add_text(QStringView(text).mid(i, len));
        i += len;
    }
    return atoms;
}

// A measured stretch in one state. Its offset plus the length of its source text gives its end in
// the paragraph.
struct Piece {
    int style = 0;
    ShapedText glyphs;
    double width = 0;  // points, character spacing included
    qsizetype at = 0;  // where its text stands in its paragraph
};

// Pieces stand in text order and without gaps, since only spaces at a wrap are dropped, and those
// lie between two lines.
struct Line {
    size_t paragraph = 0;
    std::vector<Piece> pieces;
    double width = 0;
    int align = 0;
    double indent_left = 0, indent_right = 0;
    bool wrapped = false;   // ended by wrapping (justified when the alignment asks)
    int end_style = 0;      // the state in force where the line ended
    int start_style = 0;    // the state in force where the line started (for an empty line)
    bool started = false;
};

}  // namespace

// y is the top of the text and baselines go down from it. A width of 0 or less turns wrapping off
// and makes x an anchor; a height of 0 or less sets no limit. Coordinates that are not finite give
// an empty result.
FTextLayout layout_ftext(FontEngine& fonts, double x, double y, double width, double height, int align,
                         const QString& text, const FTextStart& start) {
    FTextLayout out;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return out;

    std::vector<Style> styles(1);
    styles[0].family = start.family;
    styles[0].style = start.style;
    styles[0].size = start.size;
    styles[0].face = fonts.select(start.family, start.style);
    const std::vector<Atom> atoms = parse(fonts, text, styles);
    // The paragraphs (up to each hard break), laid out by the bidirectional
    // algorithm as wholes, and where their lines may break.
    std::vector<std::unique_ptr<Paragraph>> paragraphs;
    {
        // Built from the same atoms, in the same order, as the line pass below walks, which keeps
        // the offsets of both equal.
        QString paragraph;
        for (const Atom& a : atoms) {
            if (a.kind == AtomKind::Text || a.kind == AtomKind::Space) paragraph += a.text;
            if (a.kind == AtomKind::Break) {
                paragraphs.push_back(std::make_unique<Paragraph>(std::exchange(paragraph, {}), Direction::FirstStrong));
            }
        }
        // There is one paragraph more than there are breaks, so the index stays valid after a
        // final break.
        paragraphs.push_back(std::make_unique<Paragraph>(paragraph, Direction::FirstStrong));
    }
    size_t para = 0;   // the paragraph of the atom at hand
    qsizetype at = 0;  // where its text begins in it

    const bool wrap = width > 0;
    int cur_align = (align >= 0 && align <= 3) ? align : 0;
    double indent_left = 0, indent_right = 0;

    // Reads the current offset, so it must run before the offset moves past the text. Example: an
    // advance of 1500 at size 12 with 3 glyphs and a spacing of 0.5 is 18 + 1.5 = 19.5 points.
    auto measure = [&](int style, const QString& t) {
        const Style& s = styles[size_t(style)];
        Piece p;
        p.style = style;
        p.at = at;
        p.glyphs = *fonts.shape(s.face, t);
        p.width = p.glyphs.advance * s.size / 1000.0 + s.char_spacing * double(p.glyphs.glyphs.size());
        return p;
    };

    std::vector<Line> lines;
    Line line;
    // Pending pieces not yet on a line. A word can have several, as its state may change midway.
    std::vector<Piece> word, spaces;
    double word_width = 0, spaces_width = 0;
    // A line without a word takes the next one however wide it is; otherwise an overlong word
    // would leave an empty line before it.
    bool line_has_word = false;
    int last_style = 0;
    // An alignment command that stands after pending spaces or inside a
    // pending word acts on the line where that text lands, known only once
    // the word is placed (it may wrap).
    bool align_pending = false;
    auto apply_pending_align = [&]() {
        if (!align_pending) return;
        line.align = cur_align;
        align_pending = false;
    };

    // The indents in force where the pending word and spaces began: a line
    // takes those of its first character.
    std::pair<double, double> word_indents, space_indents;
    // Only the first call for a line counts, so callers may offer the pending spaces first and
    // then the word.
    auto begin_line = [&](int style, std::pair<double, double> indents) {
        if (line.started) return;
        line.started = true;
        line.indent_left = indents.first;
        line.indent_right = indents.second;
        line.start_style = style;
        line.align = cur_align;
    };
    // Starts the line if nothing has, so an empty one still gets indents and a state. Must run
    // before the paragraph index moves on.
    auto end_line = [&](bool wrapped, int style) {
        begin_line(style, {indent_left, indent_right});
        line.wrapped = wrapped;
        line.end_style = style;
        line.paragraph = para;
        lines.push_back(std::move(line));
        line = Line{};
        line.align = cur_align;
        line_has_word = false;
    };
    auto append = [&](std::vector<Piece>& ps) {
        for (Piece& p : ps) {
            line.width += p.width;
            line.pieces.push_back(std::move(p));
        }
        ps.clear();
    };
    // Puts the pending word on the line, wrapping first if needed. The line is begun before the
    // test because the room depends on its indents.
    auto flush_word = [&]() {
        if (word.empty()) return;
        if (!spaces.empty()) begin_line(spaces.front().style, space_indents);
        begin_line(word.front().style, word_indents);
        const double avail = width - line.indent_left - line.indent_right;
        // Example: with room for 100, a line of 60, spaces of 5 and a word of 35 fit; a word of 36
        // wraps. The tolerance absorbs rounding.
        if (wrap && line_has_word && line.width + spaces_width + word_width > avail + 1e-9) {
            // Wrap: the spaces between the lines are dropped. The break stands
            // where they were, so the state in force there (leading, size) is
            // theirs, not that of a command before the wrapped word.
            const int at_break = spaces.empty() ? word.front().style : spaces.back().style;
            spaces.clear();
            spaces_width = 0;
            end_line(true, at_break);
            begin_line(word.front().style, word_indents);
        }
        apply_pending_align();
        append(spaces);
        spaces_width = 0;
        append(word);
        word_width = 0;
        line_has_word = true;
    };

    for (const Atom& a : atoms) {
        switch (a.kind) {
        case AtomKind::Text: {
            // Text of a script written without spaces may break inside a
            // word: each part between such breaks is a word of its own.
            const Paragraph& p_text = *paragraphs[para];
            const qsizetype start = at;
            qsizetype from = 0;
            for (qsizetype k = 1; k <= a.text.size(); ++k) {
                if (k < a.text.size() && !p_text.may_break(start + k)) continue;
                if (word.empty()) word_indents = {indent_left, indent_right};
                Piece p = measure(a.style, a.text.mid(from, k - from));
                word_width += p.width;
                word.push_back(std::move(p));
                at += k - from;
                from = k;
                // The last part stays pending, since the next atom may continue the word in
                // another state.
                if (k < a.text.size()) flush_word();
            }
            break;
        }
        case AtomKind::Space: {
            // The space itself waits for the next word, as it is dropped if that word wraps.
            flush_word();
            if (spaces.empty()) space_indents = {indent_left, indent_right};
            Piece p = measure(a.style, a.text);
            spaces_width += p.width;
            spaces.push_back(std::move(p));
            at += a.text.size();
            break;
        }
        case AtomKind::Break:
            flush_word();
            if (!spaces.empty()) begin_line(spaces.front().style, space_indents);
            append(spaces);  // typed spaces before a hard break stay
            spaces_width = 0;
            apply_pending_align();
            end_line(false, a.style);
            ++para;
            at = 0;
            break;
        case AtomKind::Align:
            cur_align = int(a.value);
            // Acts from the line in which it stands.
            if (word.empty() && spaces.empty()) line.align = cur_align;
            else align_pending = true;
            break;
        case AtomKind::IndentLeft:
            indent_left = a.value;
            break;
        case AtomKind::IndentRight:
            indent_right = a.value;
            break;
        }
        last_style = a.style;
    }
    flush_word();
    if (!spaces.empty()) {
        begin_line(spaces.front().style, space_indents);
        append(spaces);
    }
    apply_pending_align();
    // Text that ends in a break adds no empty line after it, and empty text gives no lines.
    if (line.started || !line.pieces.empty()) end_line(false, last_style);

    // Each line laid out as one line of its paragraph: its pieces of one
    // state side by side are a piece of the line, its runs from left to
    // right, each of one state.
    struct LaidOut {
        LaidLine laid;
        std::vector<int> styles;  // by piece of the laid line
    };
    std::vector<LaidOut> laid(lines.size());
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        if (l.pieces.empty()) continue;
        std::vector<LinePiece> pieces;
        LaidOut& lo = laid[li];
        qsizetype end = l.pieces.front().at;
        for (const Piece& p : l.pieces) {
            end = p.at + p.glyphs.source.size();
            // Pieces "ab", " " and "cd" of one state, at offsets 0, 2 and 3, become one piece
            // ending at 5. The style list grows in step, so a run's piece number indexes it.
            if (!lo.styles.empty() && lo.styles.back() == p.style) {
                pieces.back().end = end;
                continue;
            }
            const Style& st = styles[size_t(p.style)];
            pieces.push_back({st.face, st.size, end});
            lo.styles.push_back(p.style);
        }
        lo.laid = fonts.lay_out(*paragraphs[l.paragraph], l.pieces.front().at, end, pieces);
    }
    auto ascent_of = [&](int style) {
        const Style& s = styles[size_t(style)];
        return fonts.metrics(s.face).ascent * s.size / 1000.0;
    };
    auto leading_of = [&](int style) {
        const Style& s = styles[size_t(style)];
        // Automatic leading at size 12 is 14.4 points.
        return s.leading > 0 ? s.leading : 1.2 * s.size;
    };

    double baseline = y;
    for (size_t li = 0; li < lines.size(); ++li) {
        Line& l = lines[li];
        if (li == 0) {
            double asc = 0;
            bool any = false;
            // The first line hangs from the top by its tallest ascent; later lines step down by
            // the leading in force where the line before ended.
            for (const Piece& p : l.pieces) {
                asc = any ? std::max(asc, ascent_of(p.style)) : ascent_of(p.style);
                any = true;
            }
            if (!any) asc = ascent_of(l.start_style);
            baseline = y - asc;
        } else {
            baseline -= leading_of(lines[li - 1].end_style);
        }
        // Tests the baseline alone, so descenders of the last line kept may reach below the
        // height.
        if (height > 0 && baseline < y - height - 1e-9) break;

        // A space of the line: a glyph whose cluster is a space.
        const auto space_glyph = [](const ShapedText& run, const ShapedGlyph& g) {
            // Counting and widening share this test, so the added spacing sums to exactly the
            // slack of the line.
            return g.cluster_size == 1 && run.source.at(qsizetype(g.cluster)) == u' ';
        };
        const LaidLine& ll = laid[li].laid;
        int nspaces = 0;
        for (const LaidRun& r : ll.runs)
            for (const ShapedGlyph& g : r.glyphs.glyphs)
                if (space_glyph(r.glyphs, g)) ++nspaces;
        double word_spacing = 0;
        double pen;
        if (wrap) {
            const double avail = width - l.indent_left - l.indent_right;
            switch (l.align) {
            case 1: pen = x + l.indent_left + (avail - l.width) / 2; break;
            case 2: pen = x + width - l.indent_right - l.width; break;
            default: pen = x + l.indent_left; break;
            }
            // Lines ended by a break or by the end of the text stay at the left. Example: room for
            // 200, a width of 180 and 4 spaces add 5 points to each space.
            if (l.align == 3 && l.wrapped && nspaces > 0 && avail > l.width) word_spacing = (avail - l.width) / nspaces;
        } else {
            // Without wrapping the line is centred on x or ends there; justified text is treated
            // as left.
            switch (l.align) {
            case 1: pen = x + (l.indent_left - l.indent_right - l.width) / 2; break;
            case 2: pen = x - l.indent_right - l.width; break;
            default: pen = x + l.indent_left; break;
            }
        }

        // Each run of the line in its state, from left to right.
        for (const LaidRun& r : ll.runs) {
            const int st = laid[li].styles[r.piece];
            const Style& s = styles[size_t(st)];
            FTextRun run;
            run.face = r.face;
            run.family = s.family;
            run.style = s.style;
            run.size = s.size;
            run.x = pen;
            run.y = baseline;
            run.char_spacing = s.char_spacing;
            run.word_spacing = word_spacing;
            run.fill = s.fill;
            // The command that clears underline and strikeout resets only the flags; lines that
            // come from the font style remain.
            run.underline = s.underline || FontEngine::is_underline(s.style);
            run.strikeout = s.strikeout || FontEngine::is_strikeout(s.style);
            run.double_underline = FontEngine::is_double_underline(s.style);
            run.glyphs = r.glyphs;
            run.is_space.reserve(r.glyphs.glyphs.size());
            run.width = r.width + s.char_spacing * double(r.glyphs.glyphs.size());
            for (const ShapedGlyph& g : r.glyphs.glyphs) {
                const bool space = space_glyph(r.glyphs, g);
                run.is_space.push_back(space);
                if (space) run.width += word_spacing;
            }
            // Advance before the run is moved away below; a run without glyphs is not output.
            pen += run.width;
            if (!run.glyphs.glyphs.empty()) out.runs.push_back(std::move(run));
        }
    }
    return out;
}

}  // namespace pdf
