// Graphics state, coordinates, paths, colour, ExtGState and shadings.

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <numbers>

#include "platform/pdf/pdf_engine_impl.h"

namespace pdf {

namespace {
// NaN and both infinities come out as 0, so +infinity gives 0 and not 1. The test has to come
// first because std::clamp hands a NaN straight back.
double clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// Quarter turns get exact values, since std::cos of pi/2 gives about 6e-17 and not 0, which would
// leave noise in the matrices written to the page. Negative angles are first brought into one
// turn: -90 becomes 270 and gives c = 0, s = -1.
void cos_sin(double deg, double& c, double& s) {
    double r = std::fmod(deg, 360.0);
    if (r < 0) r += 360;
    if (r == 0) { c = 1; s = 0; }
    else if (r == 90) { c = 0; s = 1; }
    else if (r == 180) { c = -1; s = 0; }
    else if (r == 270) { c = 0; s = -1; }
    else {
        double rad = r * std::numbers::pi / 180.0;
        c = std::cos(rad);
        s = std::sin(rad);
    }
}

std::string cmyk_text(const std::array<double, 4>& v) {
    std::string s;
    s.reserve(32);
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) s += ' ';
        append_num(s, v[i]);
    }
    return s;
}
}  // namespace

// ---- state ----------------------------------------------------------------

void ExtParams::apply(const PdfExtGState& g) {
    // The numbers as the dictionary holds them.
    if (g.FillAlpha) fill_alpha = std::round(*g.FillAlpha * 1e4) / 1e4;
    // A field the dictionary does not set leaves its value as it was, which is how the gs operator
    // behaves. Rounding to four decimals matches what make_ext_gstate writes: 0.33333 is kept as
    // 0.3333.
    if (g.StrokeAlpha) stroke_alpha = std::round(*g.StrokeAlpha * 1e4) / 1e4;
    if (g.OverPrintStroke) stroke_overprint = *g.OverPrintStroke;
    // Without /op, /OP sets the fill's overprint too.
    if (g.OverPrintFill) fill_overprint = *g.OverPrintFill;
    else if (g.OverPrintStroke) fill_overprint = *g.OverPrintStroke;
    if (g.OverPrintMode) overprint_mode = *g.OverPrintMode;
}

// Copies the whole graphics state, including the transforms still pending, but writes no q for a
// nested save until something needs it. The path and its current point live on the page and not in
// the state, so saving and restoring leave them alone.
void PdfEngine::Impl::save() {
    page->stack.push_back({page->gs, false, {}});
    // A save at the page's own level is written at once: what is drawn
    // inside it never reaches the content after it.
    if (page->stack.size() == 1) write_pending_save();
}

// Brings back the last saved state. A Q is written just when that save's q was; otherwise the
// content still carries whatever was set since, and sync_state writes the restored values again
// when something is next drawn.
bool PdfEngine::Impl::restore() {
    if (page->stack.empty()) return false;
    SavedState& s = page->stack.back();
    if (s.q_written) {
        // Q may not stand inside a text object, so open text is ended first. Q puts the viewer
        // back to the values in force at the q, so the record of written values must go back with
        // it; if it did not, sync_state would skip values that Q had undone.
        close_text();
        put("Q\n");
        page->wr = std::move(s.at_q);
    }
    page->gs = std::move(s.gs);
    page->stack.pop_back();
    return true;
}

// Writes the q of the innermost save, once: a second call finds q_written set and does nothing.
// at_q is copied after the q, so it holds what restore must return to when the matching Q is
// written.
void PdfEngine::Impl::write_pending_save() {
    if (page->stack.empty() || page->stack.back().q_written) return;
    close_text();
    put("q\n");
    page->stack.back().q_written = true;
    page->stack.back().at_q = page->wr;
}

// Writes the transforms not yet in the content, each at its own save level. Take an outer save
// with its q written, then transform A, a nested save, then transform B. The nested save holds a
// copy of pending with one entry, so A goes out first, then the nested q, then B. The later Q
// undoes B and keeps A.
void PdfEngine::Impl::write_pending_cm() {
    std::vector<PdfMatrix>& pend = page->gs.pending;
    if (pend.empty()) return;
    close_text();
    std::vector<SavedState>& stack = page->stack;
    size_t written = 0;
    auto write_upto = [&](size_t n) {
        for (; written < n; ++written) {
            append_matrix(page->content, pend[written]);
            page->content += " cm\n";
        }
    };
    // A transform goes in at the level it was asked for: inside the q of the
    // save it was asked for in (only that Q undoes it), before those of the
    // saves opened after it that have no q yet.
    size_t open = stack.size();
    while (open > 0 && !stack[open - 1].q_written) --open;
    // Covers just the saves opened after the innermost one that has a q. For saves below that,
    // pending is left alone: their transforms are written here inside the inner q, its Q will undo
    // them, and they must still be pending after the restore.
    for (size_t j = open; j < stack.size(); ++j) {
        const size_t before = stack[j].gs.pending.size();  // asked for outside save j
        if (before > written) {
            // Transforms asked for between save j-1 and save j belong inside save j-1, so its q
            // has to come before them. A save with no transform of its own gets no q here.
            if (j > open && !stack[j - 1].q_written) {
                put("q\n");
                stack[j - 1].q_written = true;
                stack[j - 1].at_q = page->wr;
            }
            write_upto(before);
        }
        // Without this, restoring save j would bring back transforms already in the content at
        // that level, and they would be applied twice.
        stack[j].gs.pending.clear();  // in the content now, outside save j
    }
    // What remains was asked for after the innermost save, so that save needs its q first, or no Q
    // would undo these transforms.
    if (pend.size() > written) {
        write_pending_save();
        write_upto(pend.size());
    }
    pend.clear();
    page->drawn = true;
}

// Writes the parts of the wanted state that an operator is about to use and that differ from what
// the content already holds. Setters change the wanted state alone, so a value set and replaced
// before drawing costs nothing. The caller must run this before it writes a path, as PDF allows no
// state operators between path construction and painting.
void PdfEngine::Impl::sync_state(unsigned needs) {
    GState& g = page->gs;
    WrittenState& w = page->wr;
    // A colour never set still has to be written as black if another colour was written earlier
    // with no q around it, because then no Q has put the default back.
    if ((needs & kFill) && !(w.fill == g.fill)) {
        if (g.fill.set) put_color(g.fill, false);
        else put("0 g\n");
        w.fill = g.fill;
    }
    if ((needs & kStroke) && !(w.stroke == g.stroke)) {
        if (g.stroke.set) put_color(g.stroke, true);
        else put("0 G\n");
        w.stroke = g.stroke;
    }
    if ((needs & kLine) && w.line_width != g.line_width) {
        append_num(page->content, g.line_width.value_or(1));
        put(" w\n");
        w.line_width = g.line_width;
    }
    if ((needs & kLine) && w.dash != g.dash) {
        put(g.dash.value_or("[] 0") + " d\n");
        w.dash = g.dash;
    }
    if ((needs & kExt) && w.ext != g.ext) {
        // The ExtGState asked for, when it leads from the written values to
        // those asked for; else one that sets them all.
        const ExtParams want = g.ext.value_or(ExtParams{});
        // The last dictionary selected is enough when applying it to the written values gives the
        // wanted ones. If one dictionary sets FillAlpha 0.5 and a second sets StrokeAlpha 0.5 with
        // no drawing between, the second alone would miss the fill alpha, so one dictionary
        // holding all five values is made or reused.
        int64_t h = g.ext_gstate;
        ExtParams after = w.ext.value_or(ExtParams{});
        if (h >= 0) after.apply(doc->gstates[static_cast<size_t>(h)].first);
        if (h < 0 || !g.ext || !(after == want)) {
            PdfExtGState all;
            all.FillAlpha = want.fill_alpha;
            all.StrokeAlpha = want.stroke_alpha;
            all.OverPrintFill = want.fill_overprint;
            all.OverPrintStroke = want.stroke_overprint;
            all.OverPrintMode = want.overprint_mode;
            h = make_ext_gstate(all);
        }
        const std::string name = "/KG" + std::to_string(h) + page->tag;
        // The gs operator finds the dictionary by this name in the page's resources, so the entry
        // must be there. The handle is part of the name, so using it again sets the same entry.
        page->extg[name] = doc->gstates[static_cast<size_t>(h)].second;
        put_name(name, CardResource::Kind::ExtGState, h);
        put(" gs\n");
        w.ext = g.ext;
    }
    if ((needs & kTextMode) && w.text_mode != g.text_mode) {
        put(std::to_string(g.text_mode) + " Tr\n");
        w.text_mode = g.text_mode;
    }
}

// Td moves relative to the start of the current line, so the difference from the last position is
// written. Both positions are turned into whole units before subtracting, which keeps rounding
// errors from adding up over many moves.
void PdfEngine::Impl::move_text(double x, double y) {
    const int64_t ux = fixed_units(x), uy = fixed_units(y);
    std::string& out = page->content;
    append_units(out, ux - page->line_x);
    out += ' ';
    append_units(out, uy - page->line_y);
    out += " Td\n";
    page->line_x = ux;
    page->line_y = uy;
}

bool PdfEngine::SaveGraphicState() {
    if (!d->need_page("SaveGraphicState")) return false;
    d->save();
    return true;
}

bool PdfEngine::RestoreGraphicState() {
    if (!d->need_page("RestoreGraphicState")) return false;
    if (!d->restore()) {
        qCWarning(lcPdf) << "RestoreGraphicState: nothing saved on this page";
        return false;
    }
    return true;
}

bool PdfEngine::TranslateCoords(double ox, double oy) {
    if (!d->need_page("TranslateCoords") || !finite_all({ox, oy})) return false;
    // The six numbers are in the order of the cm operator: a, b, c, d, then the shift.
    d->set_ctm_op(PdfMatrix(1, 0, 0, 1, ox, oy));
    return true;
}

bool PdfEngine::RotateCoords(double a, double ox, double oy) {
    if (!d->need_page("RotateCoords") || !finite_all({a, ox, oy})) return false;
    double c, s;
    cos_sin(a, c, s);
    // Rotates counterclockwise and puts the new origin at (ox, oy) in one matrix. For 90 degrees
    // it is 0 1 -1 0 ox oy, which takes the point (1, 0) to (ox, oy + 1).
    d->set_ctm_op(PdfMatrix(c, s, -s, c, ox, oy));
    return true;
}

bool PdfEngine::SetMatrix(const PdfMatrix& m) {
    if (!d->need_page("SetMatrix") || !finite_all({m.a, m.b, m.c, m.d, m.x, m.y})) return false;
    d->set_ctm_op(m);
    return true;
}

bool PdfEngine::SetLineWidth(double w) {
    if (!d->need_page("SetLineWidth") || !std::isfinite(w)) return false;
    // The sign is dropped, since PDF has no negative line widths. Nothing is written until a
    // stroke asks sync_state for it.
    d->page->gs.line_width = std::fabs(w);
    return true;
}

// Takes lengths separated by white space and ignores their signs: "3 -2" with phase 1 becomes [3
// 2] 1. The state is set on the last step, so a word that is not a finite number leaves the former
// pattern in force.
bool PdfEngine::SetLineDashPattern(const QString& dash, int64_t phase) {
    if (!d->need_page("SetLineDashPattern")) return false;
    std::string arr;
    // PDF does not allow a dash array whose lengths are all zero. Such a pattern, like an empty
    // one, becomes a solid line.
    bool any = false;
    const QStringList parts = dash.split(QRegularExpression(QStringLiteral("\\s+")),
                                         Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        bool ok = false;
        double v = p.toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            qCWarning(lcPdf) << "SetLineDashPattern: refused" << dash;
            return false;
        }
        v = std::fabs(v);
        if (v > 0) any = true;
        arr += (arr.empty() ? "" : " ") + fmt_num(v);
    }
    d->page->gs.dash = any ? "[" + arr + "] " + std::to_string(std::llabs(phase)) : "[] 0";
    return true;
}

// ---- paths ---------------------------------------------------------------

void PdfEngine::Impl::path_add(char op, std::initializer_list<double> pts) {
    // Points are stored in page coordinates, mapped by the transform in force at this call, so a
    // transform set halfway through a path moves just the points added after it. A segment holds
    // at most three points, and an h is passed none.
    PathSeg s{op, {0, 0, 0, 0, 0, 0}};
    size_t i = 0;
    const double* p = pts.begin();
    for (; i + 1 < pts.size(); i += 2)
        mat_apply(page->gs.ctm, p[i], p[i + 1], s.p[i], s.p[i + 1]);
    page->path.push_back(s);
    // The start of the subpath is kept because a later h has to return the current point to it.
    if (op == 'm') {
        page->start_x = s.p[0];
        page->start_y = s.p[1];
        page->cur_x = s.p[0];
        page->cur_y = s.p[1];
        page->have_point = true;
    } else if (op == 'h') {
        // Closing draws back to the start of the subpath, so the next segment continues from there
        // and not from the last point given.
        page->cur_x = page->start_x;
        page->cur_y = page->start_y;
    } else if (i >= 2) {
        // The last pair is the end point. For a curve that is p[4] and p[5]; the two control
        // points before it do not become current.
        page->cur_x = s.p[i - 2];
        page->cur_y = s.p[i - 1];
    }
}

void PdfEngine::Impl::write_path() {
    // The content already has the current transform applied, so the stored page coordinates have
    // to be mapped back through its inverse. A point given as (1, 2) under a shift of (10, 0) is
    // stored as (11, 2); painted under a shift of (20, 0) it is written as (-9, 2) and still lands
    // where it was asked for.
    auto inv = mat_inverse(page->gs.ctm);
    if (!inv) {
        qCWarning(lcPdf) << "a path was dropped: the current transform is singular";
        return;
    }
    // One buffer, reused: a barcode writes thousands of small paths a page.
    static thread_local std::string out;
    out.clear();
    out.reserve(page->path.size() * 24);
    for (const PathSeg& s : page->path) {
        // The number of points the operator takes. An h has none, so its letter is written alone.
        const int n = s.op == 'm' || s.op == 'l' ? 1 : s.op == 'c' ? 3 : 0;
        for (int k = 0; k < n; ++k) {
            double x, y;
            mat_apply(*inv, s.p[2 * k], s.p[2 * k + 1], x, y);
            append_num(out, x);
            out += ' ';
            append_num(out, y);
            out += ' ';
        }
        out += s.op;
        out += '\n';
    }
    put(out);
}

// Uses up the collected path with one operator string such as "S" or "W* f*". The order is fixed:
// transforms, then q for a clip, then colours and line settings, then the path, then the operator.
// With no path it writes no operator.
bool PdfEngine::Impl::paint(const char* op, bool) {
    close_text();
    if (!page->path.empty()) {
        const std::string_view o(op);
        write_pending_cm();
        if (o.find('W') != o.npos) write_pending_save();  // a clip lasts to its Q
        unsigned needs = 0;
        // What to bring up to date is read from the letters of the operator. "B*" needs the fill,
        // stroke, line and ExtGState values, while "W n" paints nothing and needs none of them.
        if (o.find('f') != o.npos || o.find('B') != o.npos) needs |= kFill | kExt;
        if (o.find('S') != o.npos || o.find('B') != o.npos) needs |= kStroke | kLine | kExt;
        sync_state(needs);
        write_path();
        page->content += op;
        page->content += '\n';
        page->drawn = true;
    }
    // A PDF path ends with its painting operator, so the next shape starts empty. Clearing
    // have_point makes a following LineTo begin at the origin, not at the end of the old path.
    page->path.clear();
    page->have_point = false;
    return true;
}

// A line or curve needs a current point. If there is none, the subpath starts at (0, 0) of the
// current coordinates.
static bool start_segment(PdfEngine::Impl& d) {
    if (!d.page->have_point) d.path_add('m', {0, 0});
    return true;
}

bool PdfEngine::MoveTo(double x, double y) {
    if (!d->need_page("MoveTo") || !finite_all({x, y})) return false;
    d->path_add('m', {x, y});
    return true;
}

bool PdfEngine::LineTo(double x, double y) {
    if (!d->need_page("LineTo") || !finite_all({x, y})) return false;
    start_segment(*d);
    d->path_add('l', {x, y});
    return true;
}

bool PdfEngine::Bezier_1_3(double x1, double y1, double x3, double y3) {
    if (!d->need_page("Bezier_1_3") || !finite_all({x1, y1, x3, y3})) return false;
    start_segment(*d);
    // The second control point is the end point itself, written out as a full c so that the path
    // holds a single kind of curve.
    d->path_add('c', {x1, y1, x3, y3, x3, y3});
    return true;
}

bool PdfEngine::Bezier_2_3(double x2, double y2, double x3, double y3) {
    if (!d->need_page("Bezier_2_3") || !finite_all({x2, y2, x3, y3})) return false;
    start_segment(*d);
    // The first control point is the current point (page coordinates).
    PathSeg s{'c', {d->page->cur_x, d->page->cur_y, 0, 0, 0, 0}};
    // The segment is built by hand because path_add would put the current point, already in page
    // coordinates, through the transform again. For the same reason the current point has to be
    // updated here.
    mat_apply(d->page->gs.ctm, x2, y2, s.p[2], s.p[3]);
    mat_apply(d->page->gs.ctm, x3, y3, s.p[4], s.p[5]);
    d->page->path.push_back(s);
    d->page->cur_x = s.p[4];
    d->page->cur_y = s.p[5];
    return true;
}

bool PdfEngine::Bezier_1_2_3(double x1, double y1, double x2, double y2, double x3, double y3) {
    if (!d->need_page("Bezier_1_2_3") || !finite_all({x1, y1, x2, y2, x3, y3})) return false;
    start_segment(*d);
    d->path_add('c', {x1, y1, x2, y2, x3, y3});
    return true;
}

// Adds Béziers of at most 90° for the arc; with move_first the arc starts a
// subpath, else a line joins the current point to its start.
void PdfEngine::Impl::add_ellipse_arc(double cx, double cy, double rx, double ry, double start,
                                      double sweep, bool move_first) {
    // Angles come in degrees and run counterclockwise from the x axis; a negative sweep runs the
    // other way. rx and ry are half the width and half the height.
    const double a0 = start * std::numbers::pi / 180.0;
    const double total = sweep * std::numbers::pi / 180.0;
    const double sx = cx + rx * std::cos(a0), sy = cy + ry * std::sin(a0);
    if (move_first) {
        path_add('m', {sx, sy});
    } else {
        if (!page->have_point) path_add('m', {0, 0});
        path_add('l', {sx, sy});
    }
    // A sweep of 100 gives 2 pieces and 270 gives 3. The small amount taken off keeps a sweep a
    // hair over a multiple of 90 from getting one more, nearly empty, piece. A sweep of 0 still
    // gives one piece.
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / 90.0 - 1e-9)));
    const double step = total / n;
    // The length of the curve's handles as a share of the radius, about 0.5523 for a 90 degree
    // piece. It takes the sign of the step, so the handles turn round by themselves for a negative
    // sweep.
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    double a = a0;
    for (int i = 0; i < n; ++i) {
        const double b = a + step;
        const double x0 = cx + rx * std::cos(a), y0 = cy + ry * std::sin(a);
        const double x1 = cx + rx * std::cos(b), y1 = cy + ry * std::sin(b);
        // Each control point lies on the tangent at its end of the piece, which makes neighbouring
        // pieces join without a corner.
        path_add('c', {x0 - k * rx * std::sin(a), y0 + k * ry * std::cos(a),
                       x1 + k * rx * std::sin(b), y1 - k * ry * std::cos(b), x1, y1});
        a = b;
    }
}

// Adds the arc to the current path and paints nothing; a line joins the current point, or the
// origin if there is none, to the start of the arc. From 90 to 0 sweeps -90, and anything beyond a
// full turn either way is cut to one turn.
bool PdfEngine::DrawArcEx(double cx, double cy, double w, double h, double start, double end) {
    if (!d->need_page("DrawArcEx") || !finite_all({cx, cy, w, h, start, end})) return false;
    const double sweep = std::clamp(end - start, -360.0, 360.0);
    d->add_ellipse_arc(cx, cy, w / 2, h / 2, start, sweep, false);
    return true;
}

// An empty string and a null pointer mean different things: mode 10 is valid and paints nothing,
// while null marks a mode the callers refuse.
static const char* fill_op(int mode) {
    switch (mode) {
    case 3: return "f*";
    case 4: return "S";
    case 5: return "B*";
    case 10: return "";
    default: return nullptr;
    }
}

// The mode must have been checked with fill_op first, as the operator is read without a null test.
// With mode 10 the shape stays in the path, so more shapes can be added before a StrokePath or
// ClipPath.
static bool finish_shape(PdfEngine::Impl& d, int mode) {
    const char* op = fill_op(mode);
    if (*op) d.paint(op, false);
    return true;
}

bool PdfEngine::Rectangle(double x, double y, double w, double h, int mode) {
    if (!d->need_page("Rectangle") || !finite_all({x, y, w, h})) return false;
    if (!fill_op(mode)) {
        qCWarning(lcPdf) << "Rectangle: unknown fill mode" << mode;
        return false;
    }
    // Four separate corners are stored, since each is mapped by the current transform and a
    // rotated rectangle could not be held as a corner with a width and height. Negative sizes work
    // too and just reverse the direction.
    d->path_add('m', {x, y});
    d->path_add('l', {x + w, y});
    d->path_add('l', {x + w, y + h});
    d->path_add('l', {x, y + h});
    d->path_add('h', {});
    return finish_shape(*d, mode);
}

bool PdfEngine::RoundRect(double x, double y, double w, double h, double r, int mode) {
    if (!d->need_page("RoundRect") || !finite_all({x, y, w, h, r})) return false;
    if (!fill_op(mode)) {
        qCWarning(lcPdf) << "RoundRect: unknown fill mode" << mode;
        return false;
    }
    // The corners are put in order first, so a negative width or height gives the same shape as a
    // positive one from the opposite corner.
    const double x0 = std::min(x, x + w), x1 = std::max(x, x + w);
    const double y0 = std::min(y, y + h), y1 = std::max(y, y + h);
    // The radius can be at most half the shorter side, or opposite corners would overlap: a 10 by
    // 4 box asked for with radius 3 gets radius 2. A zero or negative radius, or a box with no
    // width or height, gives square corners.
    r = std::min(r, std::min(x1 - x0, y1 - y0) / 2);
    if (r <= 0) {
        d->path_add('m', {x0, y0});
        d->path_add('l', {x1, y0});
        d->path_add('l', {x1, y1});
        d->path_add('l', {x0, y1});
        d->path_add('h', {});
        return finish_shape(*d, mode);
    }
    // The handle length for a quarter circle, the same share of the radius that add_ellipse_arc
    // works out for a 90 degree piece.
    const double k = r * 0.5522847498307936;
    d->path_add('m', {x0 + r, y0});
    d->path_add('l', {x1 - r, y0});
    d->path_add('c', {x1 - r + k, y0, x1, y0 + r - k, x1, y0 + r});
    d->path_add('l', {x1, y1 - r});
    d->path_add('c', {x1, y1 - r + k, x1 - r + k, y1, x1 - r, y1});
    d->path_add('l', {x0 + r, y1});
    d->path_add('c', {x0 + r - k, y1, x0, y1 - r + k, x0, y1 - r});
    d->path_add('l', {x0, y0 + r});
    d->path_add('c', {x0, y0 + r - k, x0 + r - k, y0, x0 + r, y0});
    d->path_add('h', {});
    return finish_shape(*d, mode);
}

bool PdfEngine::DrawCircle(double cx, double cy, double r, int mode) {
    if (!d->need_page("DrawCircle") || !finite_all({cx, cy, r})) return false;
    if (!fill_op(mode)) {
        qCWarning(lcPdf) << "DrawCircle: unknown fill mode" << mode;
        return false;
    }
    r = std::fabs(r);
    // A circle with no radius counts as done. It adds nothing to the path and paints nothing, so a
    // path collected earlier stays as it was.
    if (r == 0) return true;
    // A full turn becomes four curves; the h that follows makes the stroke join at the start, not
    // end in two caps.
    d->add_ellipse_arc(cx, cy, r, r, 0, 360, true);
    d->path_add('h', {});
    return finish_shape(*d, mode);
}

bool PdfEngine::DrawChord(double cx, double cy, double w, double h, double start, double end,
                          int mode) {
    if (!d->need_page("DrawChord") || !finite_all({cx, cy, w, h, start, end})) return false;
    if (!fill_op(mode)) {
        qCWarning(lcPdf) << "DrawChord: unknown fill mode" << mode;
        return false;
    }
    double sweep = end - start;
    // A full turn or more becomes exactly one turn, whatever its sign. A smaller sweep keeps its
    // sign, so from 90 to 0 runs clockwise.
    if (std::fabs(sweep) >= 360) sweep = 360;
    if (sweep == 0) return true;
    d->add_ellipse_arc(cx, cy, w / 2, h / 2, start, sweep, true);
    // Closing draws the straight chord from the end of the arc back to its start.
    d->path_add('h', {});
    return finish_shape(*d, mode);
}

namespace {

// Writes v when it is a whole number from 0 to 99,999 (a matrix symbol's
// modules, a linear symbol's bars), as append_num writes it; false otherwise.
bool put_small_whole(char*& p, double v) {
    // Written as a negated range test so that NaN fails it as well. The limit keeps the conversion
    // to unsigned in range and the text within five digits.
    if (!(v >= 0 && v < 100000)) return false;
    const auto n = static_cast<unsigned>(v);
    // Any fraction is lost in the conversion, so 2.5 becomes 2 and no longer compares equal.
    if (double(n) != v) return false;
    if (n < 10) {
        *p++ = char('0' + n);
        return true;
    }
    if (n < 100) {
        *p++ = char('0' + n / 10);
        *p++ = char('0' + n % 10);
        return true;
    }
    // There are at most five digits here, so the five characters offered are enough and the error
    // result need not be looked at.
    p = std::to_chars(p, p + 5, n).ptr;
    return true;
}

}  // namespace

// Appends one rectangle with its own fill operator: 3, 12, 1, 40 gives "3 12 1 40 re f". A
// rectangle with a number that is not finite is skipped without a message.
void RectPath::add(double x, double y, double w, double h) {
    if (!finite_all({x, y, w, h})) return;
    // Four numbers of up to five digits, three spaces and the six characters of the ending come to
    // 29, well inside the buffer.
    char buf[48];
    char* p = buf;
    const double v[4] = {x, y, w, h};
    bool whole = true;
    for (int i = 0; i < 4 && whole; ++i) {
        if (i) *p++ = ' ';
        whole = put_small_whole(p, v[i]);
    }
    // The buffer reaches text_ just when all four numbers were small whole ones. Otherwise it is
    // dropped and all four are written again the general way, so no half-written rectangle gets
    // into the text.
    if (whole) {
        static constexpr char kFill[] = " re f\n";
        std::memcpy(p, kFill, sizeof kFill - 1);
        text_.append(buf, size_t(p - buf) + sizeof kFill - 1);
        return;
    }
    append_num(text_, x);
    text_ += ' ';
    append_num(text_, y);
    text_ += ' ';
    append_num(text_, w);
    text_ += ' ';
    append_num(text_, h);
    text_ += " re f\n";
}

// Writes ready-made rectangles straight to the content, past the path collected by MoveTo and the
// shapes, so that path is neither painted nor cleared.
bool PdfEngine::FillRects(const PdfMatrix& m, const RectPath& rects) {
    if (!d->need_page("FillRects") || !finite_all({m.a, m.b, m.c, m.d, m.x, m.y})) return false;
    if (rects.empty()) return true;
    d->close_text();
    d->write_pending_cm();
    // The colour and ExtGState go out before the q below. Written inside it, they would be undone
    // by its Q while the record of written values still listed them.
    d->sync_state(Impl::kFill | Impl::kExt);
    if (is_identity(m)) {
        d->put(rects.text());
        return true;
    }
    // The matrix is meant for these rectangles alone, so a q and Q of their own enclose it, with
    // no entry on the save stack.
    std::string out = "q ";
    out += fmt_matrix(m);
    out += " cm\n";
    out += rects.text();
    out += "Q\n";
    d->put(out);
    return true;
}

bool PdfEngine::StrokePath() {
    if (!d->need_page("StrokePath")) return false;
    if (d->page->path.empty()) return true;
    return d->paint("S", false);
}

// Clip mode 0 uses the nonzero winding rule and 1 the even-odd rule. With an empty path it reports
// success and leaves the clip as it is.
bool PdfEngine::ClipPath(int clipMode, int fillMode) {
    if (!d->need_page("ClipPath")) return false;
    if (clipMode != 0 && clipMode != 1) {
        qCWarning(lcPdf) << "ClipPath: unknown clip mode" << clipMode;
        return false;
    }
    const char* fop = fill_op(fillMode);
    if (!fop) {
        qCWarning(lcPdf) << "ClipPath: unknown fill mode" << fillMode;
        return false;
    }
    if (d->page->path.empty()) return true;
    // The clip operator has to stand before a painting operator, which ends the path. Clip mode 1
    // with fill mode 3 gives "W* f*"; fill mode 10 gives "W* n", which clips and paints nothing.
    std::string op = clipMode == 0 ? "W " : "W* ";
    op += *fop ? fop : "n";
    return d->paint(op.c_str(), false);
}

// ---- colour --------------------------------------------------------------

std::string PdfEngine::Impl::space_name(int64_t h) { return "/KC" + std::to_string(h) + page->tag; }

std::string PdfEngine::Impl::color_ops(const ColorSide& c, bool stroke) {
    // A negative space number marks a plain CMYK colour; otherwise it is an index into the
    // document's colour spaces and comps holds the components.
    if (c.space < 0) return cmyk_text(c.cmyk) + (stroke ? " K\n" : " k\n");
    const ColorSpaceDef& def = doc->spaces[static_cast<size_t>(c.space)];
    const std::string name = space_name(c.space);
    if (canvas) {
        // With a canvas open, the space is noted by its handle in the last segment, once however
        // often it is used. Without one, the page's resources get the space object under the name
        // that the cs operator uses.
        std::vector<int64_t>& named = canvas->segments.back().spaces;
        if (std::find(named.begin(), named.end(), c.space) == named.end()) named.push_back(c.space);
    } else {
        page->spaces[name] = def.obj;
    }
    std::string s = name + (stroke ? " CS" : " cs");
    for (double v : c.comps) s += " " + fmt_num(v);
    return s + (stroke ? " SCN\n" : " scn\n");
}

void PdfEngine::Impl::put_color(const ColorSide& c, bool stroke) {
    if (c.space >= 0) {
        put(color_ops(c, stroke));
        return;
    }
    std::string& out = page->content;
    // CMYK numbers are appended straight to the content without building a string first, so this
    // branch marks the page as drawn itself.
    for (size_t i = 0; i < c.cmyk.size(); ++i) {
        if (i) out += ' ';
        append_num(out, c.cmyk[i]);
    }
    out += stroke ? " K\n" : " k\n";
    page->drawn = true;
}

// Changes the wanted colour alone; sync_state writes it when something is painted. A number that
// is not finite refuses the whole call before anything is changed.
static bool set_cmyk(PdfEngine::Impl& d, bool stroke, double c, double m, double y, double k) {
    if (!d.need_page(stroke ? "SetStrokeColor" : "SetFillColor")) return false;
    if (!finite_all({c, m, y, k})) return false;
    ColorSide& side = stroke ? d.page->gs.stroke : d.page->gs.fill;
    // Going back to CMYK means dropping the spot colour space, as put_color goes by the space
    // number to choose between the two. Each component is limited to 0 to 1, so 1.2 counts as full
    // ink.
    side.space = -1;
    side.cmyk = {clamp01(c), clamp01(m), clamp01(y), clamp01(k)};
    side.comps.clear();
    side.set = true;
    return true;
}

bool PdfEngine::SetFillColor(double c, double m, double y, double k) {
    return set_cmyk(*d, false, c, m, y, k);
}
bool PdfEngine::SetFillColor(const std::array<double, 4>& v) {
    return set_cmyk(*d, false, v[0], v[1], v[2], v[3]);
}
bool PdfEngine::SetStrokeColor(double c, double m, double y, double k) {
    return set_cmyk(*d, true, c, m, y, k);
}
bool PdfEngine::SetStrokeColor(const std::array<double, 4>& v) {
    return set_cmyk(*d, true, v[0], v[1], v[2], v[3]);
}

// The number is part of the graphics state while a page is open, so saving and restoring cover it
// too. With no page it is kept apart, and GetColorSpace reads from the same place.
bool PdfEngine::SetColorSpace(int64_t n) {
    if (d->page) d->page->gs.colorspace_number = n;
    else d->colorspace_no_page = n;
    return true;
}

int64_t PdfEngine::GetColorSpace() {
    return d->page ? d->page->gs.colorspace_number : d->colorspace_no_page;
}

// Returns the handle of a space with the same key, or adds the space. A handle is an index into
// the list and ends up in resource names, so entries must keep their positions.
static int64_t add_space(PdfEngine::Impl& d, const std::string& key, QPDFObjectHandle arr,
                         int ncomps) {
    for (size_t i = 0; i < d.doc->spaces.size(); ++i)
        if (d.doc->spaces[i].key == key) return static_cast<int64_t>(i);
    ColorSpaceDef def;
    def.key = key;
    // Made an indirect object so that pages using the space can all refer to one copy.
    def.obj = d.doc->qpdf->makeIndirectObject(arr);
    def.ncomps = ncomps;
    d.doc->spaces.push_back(def);
    return static_cast<int64_t>(d.doc->spaces.size()) - 1;
}

// A PostScript calculator function: { ... } of numbers, operators and
// nested { } blocks (for if/ifelse).
static bool valid_calculator(const QString& text) {
    static const QSet<QString> ops = {
        "abs", "add", "atan", "ceiling", "cos", "cvi", "cvr", "div", "exp", "floor", "idiv",
        "ln", "log", "mod", "mul", "neg", "round", "sin", "sqrt", "sub", "truncate", "and",
        "bitshift", "eq", "false", "ge", "gt", "le", "lt", "ne", "not", "or", "true", "xor",
        "if", "ifelse", "copy", "dup", "exch", "index", "pop", "roll"};
    QString t = text;
    // Spaces around the braces make them words of their own, so "{dup mul}" splits into four
    // tokens.
    t.replace('{', " { ").replace('}', " } ");
    const QStringList toks = t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (toks.isEmpty() || toks.first() != "{" || toks.last() != "}") return false;
    int depth = 0;
    for (int i = 0; i < toks.size(); ++i) {
        const QString& k = toks[i];
        if (k == "{") ++depth;
        else if (k == "}") {
            // A closing brace without an opening one is refused, and so is anything after the
            // outer block ends: in "{ pop } { dup }" the depth is back to 0 at the third of six
            // tokens.
            if (--depth < 0) return false;
            if (depth == 0 && i != toks.size() - 1) return false;
        } else if (!ops.contains(k)) {
            // A word that is not a known operator has to be a number.
            bool ok = false;
            k.toDouble(&ok);
            if (!ok) return false;
        }
    }
    return depth == 0;
}

int64_t PdfEngine::CreateDeviceNColorSpace(const QStringList& colorants, const QString& psFunc,
                                           int64_t alt, int64_t handle) {
    // A card names the colour spaces of the document it goes to.
    if (d->refuse_in_card("CreateDeviceNColorSpace")) return -1;
    if (!d->doc) {
        qCWarning(lcPdf) << "CreateDeviceNColorSpace: no document";
        return -1;
    }
    if (colorants.isEmpty() || !valid_calculator(psFunc)) {
        qCWarning(lcPdf) << "CreateDeviceNColorSpace: refused" << colorants << psFunc;
        return -1;
    }
    if (alt != 1) qCInfo(lcPdf) << "CreateDeviceNColorSpace: alternate" << alt << "taken as CMYK";
    // The key holds all that defines the space: the colorants in order and the function text. Its
    // "N|" start is also how AddDeviceNSeparations tells these spaces from the "S|" ones.
    std::string key = "N";
    auto names = QPDFObjectHandle::newArray();
    auto domain = QPDFObjectHandle::newArray();
    for (const QString& c : colorants) {
        key += "|" + c.toStdString();
        names.appendItem(QPDFObjectHandle::newName("/" + c.toStdString()));
        // The function takes one input per colorant, each from 0 to 1, so the domain needs one
        // pair for each.
        domain.appendItem(QPDFObjectHandle::newInteger(0));
        domain.appendItem(QPDFObjectHandle::newInteger(1));
    }
    key += "|" + psFunc.toStdString();
    // Looked up here as well as in add_space, so that asking again for a known space does not make
    // another function stream.
    for (size_t i = 0; i < d->doc->spaces.size(); ++i)
        if (d->doc->spaces[i].key == key) return static_cast<int64_t>(i);
    QPDFObjectHandle fn = d->make_stream(psFunc.toUtf8(), false);
    fn.getDict().replaceKey("/FunctionType", QPDFObjectHandle::newInteger(4));
    fn.getDict().replaceKey("/Domain", domain);
    QPDFObjectHandle range = QPDFObjectHandle::newArray();
    // Four pairs, one for each CMYK output. A calculator function must have a range, and results
    // outside it are clipped to it.
    for (int i = 0; i < 4; ++i) {
        range.appendItem(QPDFObjectHandle::newInteger(0));
        range.appendItem(QPDFObjectHandle::newInteger(1));
    }
    fn.getDict().replaceKey("/Range", range);
    auto arr = QPDFObjectHandle::newArray();
    arr.appendItem(QPDFObjectHandle::newName("/DeviceN"));
    arr.appendItem(names);
    arr.appendItem(QPDFObjectHandle::newName("/DeviceCMYK"));
    arr.appendItem(fn);
    return add_space(*d, key, arr, static_cast<int>(colorants.size()));
}

int64_t PdfEngine::CreateSeparationCS(const QString& name, int64_t alt, int64_t handle,
                                      uint32_t cmyk) {
    // A card names the colour spaces of the document it goes to.
    if (d->refuse_in_card("CreateSeparationCS")) return -1;
    if (!d->doc) {
        qCWarning(lcPdf) << "CreateSeparationCS: no document";
        return -1;
    }
    if (alt != 1) qCInfo(lcPdf) << "CreateSeparationCS: alternate" << alt << "taken as CMYK";
    // The CMYK value is part of the key, so one name with two different values gives two spaces.
    const std::string key = "S|" + name.toStdString() + "|" + std::to_string(cmyk);
    // An exponential function with exponent 1, which is a straight line: tint 0 gives no ink, tint
    // 1 the full CMYK value, and 0.5 half of each component.
    auto fn = QPDFObjectHandle::newDictionary();
    fn.replaceKey("/FunctionType", QPDFObjectHandle::newInteger(2));
    fn.replaceKey("/Domain", QPDFObjectHandle::parse("[0 1]"));
    fn.replaceKey("/C0", QPDFObjectHandle::parse("[0 0 0 0]"));
    // Cyan is in the highest byte and black in the lowest: 0xFF000080 gives 1, 0, 0 and about
    // 0.502. pdf_rect serves here as a plain array of four numbers.
    fn.replaceKey("/C1", pdf_rect(((cmyk >> 24) & 255) / 255.0, ((cmyk >> 16) & 255) / 255.0,
                                  ((cmyk >> 8) & 255) / 255.0, (cmyk & 255) / 255.0));
    fn.replaceKey("/N", QPDFObjectHandle::newInteger(1));
    auto arr = QPDFObjectHandle::newArray();
    arr.appendItem(QPDFObjectHandle::newName("/Separation"));
    arr.appendItem(QPDFObjectHandle::newName("/" + name.toStdString()));
    arr.appendItem(QPDFObjectHandle::newName("/DeviceCMYK"));
    arr.appendItem(fn);
    return add_space(*d, key, arr, 1);
}

bool PdfEngine::AddDeviceNSeparations(int64_t devN, const QStringList& names,
                                      const std::vector<int64_t>& seps) {
    // A card names the colour spaces of the document it goes to.
    if (d->refuse_in_card("AddDeviceNSeparations")) return false;
    if (!d->doc || devN < 0 || devN >= static_cast<int64_t>(d->doc->spaces.size())) return false;
    ColorSpaceDef& def = d->doc->spaces[static_cast<size_t>(devN)];
    // The target must be a DeviceN space, and names and seps are matched by position, so their
    // counts have to agree.
    if (def.key.rfind("N|", 0) != 0 || static_cast<size_t>(names.size()) != seps.size()) {
        qCWarning(lcPdf) << "AddDeviceNSeparations: refused";
        return false;
    }
    auto colorants = QPDFObjectHandle::newDictionary();
    for (size_t i = 0; i < seps.size(); ++i) {
        // A bad handle ends the call here, before the space's array is touched, so it is left as
        // it was.
        if (seps[i] < 0 || seps[i] >= static_cast<int64_t>(d->doc->spaces.size())) return false;
        colorants.replaceKey("/" + names[static_cast<qsizetype>(i)].toStdString(),
                             d->doc->spaces[static_cast<size_t>(seps[i])].obj);
    }
    auto attrs = QPDFObjectHandle::newDictionary();
    attrs.replaceKey("/Colorants", colorants);
    // The attributes are the fifth element of a DeviceN array, after the four that
    // CreateDeviceNColorSpace puts in. A second call replaces them, since a sixth element would
    // not be valid.
    if (def.obj.getArrayNItems() >= 5) def.obj.setArrayItem(4, attrs);
    else def.obj.appendItem(attrs);
    return true;
}

// Returns 0 and not the handle on success, and -1 on failure. The choice is part of the graphics
// state, so a restore brings back the earlier one.
int64_t PdfEngine::SetExtColorSpace(int64_t h) {
    if (!d->need_page("SetExtColorSpace")) return -1;
    if (h < 0 || h >= static_cast<int64_t>(d->doc->spaces.size())) {
        qCWarning(lcPdf) << "SetExtColorSpace: unknown colour space" << h;
        // An unknown handle also drops the former choice, so a spot colour set next is refused and
        // not painted in the wrong space.
        d->page->gs.ext_space = -1;
        return -1;
    }
    d->page->gs.ext_space = h;
    return 0;
}

static bool set_ex(PdfEngine::Impl& d, bool stroke, const uint8_t* v, int n) {
    if (!d.need_page(stroke ? "SetStrokeColorEx" : "SetFillColorEx")) return false;
    const int64_t sp = d.page->gs.ext_space;
    if (sp < 0) {
        qCWarning(lcPdf) << "a spot colour was set with no colour space selected";
        return false;
    }
    ColorSide& side = stroke ? d.page->gs.stroke : d.page->gs.fill;
    // The colour space decides how many components there are, whatever count the caller passes.
    // Missing ones are 0 and extra ones are ignored: a space of two given the single byte 128 gets
    // about 0.502 and 0. A null pointer gives all zeros.
    const int nc = d.doc->spaces[static_cast<size_t>(sp)].ncomps;
    std::vector<double> comps(static_cast<size_t>(nc), 0.0);
    for (int i = 0; i < nc && i < n && v; ++i) comps[static_cast<size_t>(i)] = v[i] / 255.0;
    side.space = sp;
    side.comps = std::move(comps);
    side.set = true;
    return true;
}

bool PdfEngine::SetFillColorEx(const uint8_t* v, int n) { return set_ex(*d, false, v, n); }
bool PdfEngine::SetStrokeColorEx(const uint8_t* v, int n) { return set_ex(*d, true, v, n); }

// ---- ExtGState -------------------------------------------------------------

int64_t PdfEngine::CreateExtGState(const PdfExtGState& in) {
    if (!d->doc) {
        qCWarning(lcPdf) << "CreateExtGState: no document";
        return -1;
    }
    // Refused here because clamp01 in make_ext_gstate would turn such an alpha into 0 and make the
    // drawing vanish.
    if ((in.FillAlpha && !std::isfinite(*in.FillAlpha)) ||
        (in.StrokeAlpha && !std::isfinite(*in.StrokeAlpha))) {
        qCWarning(lcPdf) << "CreateExtGState: refused a NaN or infinite alpha";
        return -1;
    }
    return d->make_ext_gstate(in);
}

int64_t PdfEngine::Impl::make_ext_gstate(const PdfExtGState& in) {
    PdfExtGState g = in;
    // Values are brought into range before the search, so that requests meaning the same share one
    // dictionary: an alpha of 1.5 and one of 1 get the same handle. The handle is the index in the
    // list.
    if (g.FillAlpha) g.FillAlpha = clamp01(*g.FillAlpha);
    if (g.StrokeAlpha) g.StrokeAlpha = clamp01(*g.StrokeAlpha);
    if (g.OverPrintMode) g.OverPrintMode = *g.OverPrintMode != 0 ? 1 : 0;
    for (size_t i = 0; i < doc->gstates.size(); ++i)
        if (doc->gstates[i].first == g) return static_cast<int64_t>(i);
    auto dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
    // Just the fields that were given go in, as gs leaves alone whatever a dictionary does not
    // name. Lower case /ca and /op are for fills, upper case /CA and /OP for strokes.
    if (g.FillAlpha) dict.replaceKey("/ca", pdf_num(std::round(*g.FillAlpha * 1e4) / 1e4));
    if (g.StrokeAlpha) dict.replaceKey("/CA", pdf_num(std::round(*g.StrokeAlpha * 1e4) / 1e4));
    if (g.OverPrintFill) dict.replaceKey("/op", QPDFObjectHandle::newBool(*g.OverPrintFill));
    if (g.OverPrintStroke) dict.replaceKey("/OP", QPDFObjectHandle::newBool(*g.OverPrintStroke));
    if (g.OverPrintMode) dict.replaceKey("/OPM", QPDFObjectHandle::newInteger(*g.OverPrintMode));
    doc->gstates.emplace_back(g, doc->qpdf->makeIndirectObject(dict));
    return static_cast<int64_t>(doc->gstates.size()) - 1;
}

bool PdfEngine::SetExtGState(int64_t h) {
    if (!d->need_page("SetExtGState")) return false;
    if (h < 0 || h >= static_cast<int64_t>(d->doc->gstates.size())) {
        qCWarning(lcPdf) << "SetExtGState: unknown handle" << h;
        return false;
    }
    if (d->page->gs.ext_gstate == h) return true;  // in force already
    d->page->gs.ext_gstate = h;
    // Starts from the values in force and changes those the dictionary sets, so dictionaries
    // selected one after another add up. Nothing is written until something is painted.
    ExtParams e = d->page->gs.ext.value_or(ExtParams{});
    e.apply(d->doc->gstates[static_cast<size_t>(h)].first);
    d->page->gs.ext = e;
    return true;
}

// ---- shadings --------------------------------------------------------------

static QPDFObjectHandle cmyk_array(uint32_t c) {
    // The packing is the same as in CreateSeparationCS, with cyan in the highest byte: 0x00FF0000
    // is full magenta.
    return pdf_rect(((c >> 24) & 255) / 255.0, ((c >> 16) & 255) / 255.0,
                    ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
}

// The document's shading of that dictionary (its text the key), made the
// first time.
int64_t PdfEngine::Impl::shading_resource(const std::string& key, QPDFObjectHandle dict) {
    auto it = doc->shading_index.find(key);
    if (it != doc->shading_index.end()) return it->second;
    // The index must be updated together with the list, as it holds the position in it. That
    // position also goes into the resource name written by ApplyShading.
    doc->shading_res.emplace_back(key, doc->qpdf->makeIndirectObject(dict));
    const int64_t resource = static_cast<int64_t>(doc->shading_res.size()) - 1;
    doc->shading_index.emplace(key, resource);
    return resource;
}

static int64_t add_shading(PdfEngine::Impl& d, QPDFObjectHandle dict, bool empty) {
    // Keeps the transform in force now, since the coordinates are meant in it. Two shadings with
    // equal dictionaries share one resource but get handles of their own, as their transforms may
    // differ.
    ShadingDef def;
    def.ctm = d.page->gs.ctm;
    def.page_serial = d.page_serial;
    // An empty shading still gets a handle, so the caller can apply it like any other, but no
    // object is put in the document for it.
    if (!empty) def.resource = d.shading_resource(dict.unparse(), dict);
    const int64_t h = d.doc->next_shading++;
    d.doc->shadings.emplace(h, def);
    return h;
}

static QPDFObjectHandle shading_dict(int type, std::initializer_list<double> coords, uint32_t s,
                                     uint32_t e, bool ext1, bool ext2) {
    // A straight blend from the start colour at 0 to the end colour at 1, in CMYK.
    auto fn = QPDFObjectHandle::newDictionary();
    fn.replaceKey("/FunctionType", QPDFObjectHandle::newInteger(2));
    fn.replaceKey("/Domain", QPDFObjectHandle::parse("[0 1]"));
    fn.replaceKey("/C0", cmyk_array(s));
    fn.replaceKey("/C1", cmyk_array(e));
    fn.replaceKey("/N", QPDFObjectHandle::newInteger(1));
    auto co = QPDFObjectHandle::newArray();
    // Rounding to four decimals also affects sharing: the dictionary's text is the key, so
    // coordinates that differ by less than it shows give the same resource.
    for (double v : coords) co.appendItem(pdf_num(std::round(v * 1e4) / 1e4));
    // Whether the colour goes on beyond the start and beyond the end.
    auto ext = QPDFObjectHandle::newArray();
    ext.appendItem(QPDFObjectHandle::newBool(ext1));
    ext.appendItem(QPDFObjectHandle::newBool(ext2));
    auto sh = QPDFObjectHandle::newDictionary();
    sh.replaceKey("/ShadingType", QPDFObjectHandle::newInteger(type));
    sh.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceCMYK"));
    sh.replaceKey("/Coords", co);
    sh.replaceKey("/Function", fn);
    sh.replaceKey("/Extend", ext);
    return sh;
}

int64_t PdfEngine::CreateAxialShading(double sX, double sY, double eX, double eY, double sCenter,
                                      uint32_t sColor, uint32_t eColor, bool ext1, bool ext2) {
    if (!d->need_page("CreateAxialShading") || !finite_all({sX, sY, eX, eY})) return -1;
    // With start and end at one point there is no direction to blend along.
    const bool empty = sX == eX && sY == eY;
    return add_shading(*d, shading_dict(2, {sX, sY, eX, eY}, sColor, eColor, ext1, ext2), empty);
}

int64_t PdfEngine::CreateRadialShading(double sX, double sY, double r1, double eX, double eY,
                                       double r2, double sCenter, uint32_t sColor,
                                       uint32_t eColor, bool ext1, bool ext2) {
    if (!d->need_page("CreateRadialShading") || !finite_all({sX, sY, r1, eX, eY, r2})) return -1;
    // PDF allows no negative radii, so they count as 0. This comes before the test below, so two
    // negative radii at one centre count as empty.
    r1 = std::max(r1, 0.0);
    r2 = std::max(r2, 0.0);
    const bool empty = r1 == r2 && sX == eX && sY == eY;
    return add_shading(*d, shading_dict(3, {sX, sY, r1, eX, eY, r2}, sColor, eColor, ext1, ext2),
                       empty);
}

bool PdfEngine::ApplyShading(int64_t h) {
    if (!d->need_page("ApplyShading")) return false;
    auto found = d->doc->shadings.find(h);
    // A handle holds for the page it was made on, because its stored transform belongs to that
    // page.
    if (found == d->doc->shadings.end() || found->second.page_serial != d->page_serial) {
        qCWarning(lcPdf) << "ApplyShading: unknown shading" << h;
        return false;
    }
    const ShadingDef def = found->second;
    d->close_text();
    if (def.resource < 0) return true;  // a zero-length axis paints nothing
    d->write_pending_cm();
    // The sh operator takes its colours from the shading, so the fill colour is not needed, but
    // alpha still applies. It paints the whole current clip and uses no path.
    d->sync_state(Impl::kExt);
    auto inv = mat_inverse(d->page->gs.ctm);
    if (!inv) {
        qCWarning(lcPdf) << "ApplyShading: the current transform is singular";
        return false;
    }
    // The content is under the current transform, and this matrix takes it back to the one the
    // shading was made in. Made under a shift of (10, 0) and applied under (30, 0), it becomes a
    // shift of (-20, 0).
    const PdfMatrix m = mat_mul(def.ctm, *inv);
    const std::string name = "/KS" + std::to_string(def.resource) + d->page->tag;
    d->page->shadings[name] = d->doc->shading_res[static_cast<size_t>(def.resource)].second;
    // The q and Q enclose the matrix, so later drawing keeps the current transform and the record
    // of written values stays true.
    d->put("q " + fmt_matrix(m) + " cm ");
    d->put_name(name, CardResource::Kind::Shading, def.resource);
    d->put(" sh Q\n");
    return true;
}

}  // namespace pdf
