// The single-copy writer: the output named and opened, the pages measured,
// the sheet grid, the page order, then every sheet side with its furniture,
// its pages and its marks, split into stack files where asked.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "imposition/descriptions.h"
#include "imposition/fields.h"
#include "imposition/layout.h"
#include "imposition/output_files.h"
#include "imposition/sheet_marks.h"
#include "platform/files/file_names.h"
#include "platform/files/old_output.h"
#include "platform/files/safe_file.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/pdf_helpers.h"
#include "single_copy/grid.h"
#include "single_copy/page_order.h"
#include "single_copy/sc_writer.h"

namespace singlecopy {

using imposition::colour_array;
using imposition::field_number;
using imposition::length_points;
using imposition::mm_points;

namespace {

bool is_text(const QString& text, const char* word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QString stack_file(const QString& folder, const QString& input, qint64 number)
{
    return QDir(folder).filePath(imposition::output_base(input) + QLatin1Char('_') + QString::number(number) +
                                 QStringLiteral(".pdf"));
}

}  // namespace

QString stack_folder(const QString& input)
{
    return QDir(QFileInfo(input).path())
        .filePath(QStringLiteral("Variable Pages from ") + files::NameWithoutExtension(input));
}

ScWriter::ScWriter(const ScJob& job, ScLayout& layout, ScHost& host, pdf::PdfEngine& pdf)
    : job_(job), st_(layout), host_(host), pdf_(pdf)
{
}

ScWriter::~ScWriter() = default;

bool ScWriter::front_layout(qint64 side) const { return !job_.duplex || side % 2 == 1; }

bool ScWriter::fail(const QString& message) { return imposition::discard_output(pdf_, message); }

bool ScWriter::write_failed(const QString& message)
{
    // A stack job that cannot be written whole leaves none of its files
    // (removed from the folder it made, wherever that is now).
    for (const QString& f : written_) files::remove_file(f);
    written_.clear();
    return fail(message.isEmpty() ? QStringLiteral("Unable to write ") + files::FileName(st_.pdf_out) : message);
}

bool ScWriter::write_pdf()
{
    written_.clear();
    stack_sides_ = stack_files_ = 0;
    synced_.reset();
    stacks_.reset();
    replacing_ = false;
    if (!name_output()) return false;
    page_total_ = page_total_in_ = imposition::open_job(pdf_, st_.pdf_in, st_.pdf_out, false);
    if (page_total_ < 1) return false;
    if (!read_pages()) return false;

    read_marks(job_, st_);
    if (st_.ebl)
        for (qint64 i = 1; i <= page_total_; ++i) {
            st_.p_w[static_cast<size_t>(i)] -= 2 * st_.bl;
            st_.p_h[static_cast<size_t>(i)] -= 2 * st_.bl;
        }
    bool fitted = false;
    const std::optional<QString> refusal = sheet_grid(job_, st_, page_w_, page_h_, page_total_, &fitted);
    // The scale "Fit to" found stays in the window, also when the grid fails.
    if (fitted) host_.fitted_scale(job_.scale_x);
    if (refusal) return fail(*refusal);
    place_grid(job_, st_);
    if (!order_pages()) return false;

    // The sheet sides.
    host_.set_caption(QStringLiteral("Laying out pages."));
    const qint64 sides = st_.sides.size();
    host_.set_progress_value(0);
    host_.set_progress_maximum(sides);
    host_.set_progress_visible(true);
    st_.file_count = 1;
    stack_files_ = stack_sides_ > 0 ? (sides + stack_sides_ - 1) / stack_sides_ : 0;
    // The stack files come to the disk together, before their folder takes
    // its name.
    if (stacks_) synced_ = std::make_unique<files::SyncedFolder>(stacks_->path(), stack_files_);
    for (qint64 side = 1; side <= st_.sides.size(); ++side) {
        host_.set_progress_value(side);
        if (!draw_side(side, sides) || !split_stack(side)) return false;
        host_.yield();
    }
    return finish();
}

bool ScWriter::name_output()
{
    st_.nf.clear();
    if (job_.pages_per_stack.isEmpty()) {
        st_.pdf_out = imposition::output_beside(st_.pdf_in, QStringLiteral("_single.pdf"));
        return imposition::check_old_output(st_.pdf_out);
    }
    // Per-stack mode: a folder of one PDF per stack.
    if (field_number(job_.pages_per_stack) < 1) {
        dialogs::seam().message(QStringLiteral("Pages per stack must be 1 or more."));
        return false;
    }
    stack_sides_ = sides_per_stack(job_.pages_per_stack, job_.duplex);
    st_.nf = stack_folder(st_.pdf_in);
    const QFileInfo folder(st_.nf);
    const QString shown = QDir::toNativeSeparators(folder.absoluteFilePath());
    // The stacks are written into a new hidden folder beside the old one,
    // which takes its name once every stack is written; the old folder is
    // deleted only then (put_stacks_in_place). A job that stops leaves it as
    // it was. The half-made folders that earlier jobs which were killed
    // left beside it go first; an old folder they had moved aside stays
    // hidden until a job let replace the output has put its own in place.
    stacks_ = std::make_unique<files::StagedFolder>(st_.nf);
    replacing_ = stacks_->replacing();
    if (replacing_) {
        if (!Module1::confirm(QStringLiteral("Over write ") + shown + QStringLiteral(" ?"))) {
            pdf_.FreePDF();
            return false;
        }
        // What would stop the old folder's deletion stops the job now,
        // before anything is written.
        if (const files::DeletionBlock block = stacks_->deletion_block()) {
            dialogs::seam().message(Module1::unable_to_delete(block.path));
            dialogs::seam().message(QStringLiteral("Unable to delete ") + shown);
            pdf_.FreePDF();
            return false;
        }
    }
    if (!stacks_->make()) {
        dialogs::seam().message(QStringLiteral("Unable to create folder ") + shown);
        return false;
    }
    st_.pdf_out = stack_file(stacks_->path(), st_.pdf_in, 1);
    return imposition::check_old_output(st_.pdf_out);
}

bool ScWriter::put_stacks_in_place()
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(st_.nf).absoluteFilePath());
    if (!synced_->sync()) return write_failed();
    files::FolderReplacement placed;
    if (replacing_) placed = synced_->replace(st_.nf, [](const files::FoundEntry& old) { return Module1::del_folder(old); });
    else placed.placed = synced_->move_to(st_.nf);
    if (!placed.placed) return write_failed(QStringLiteral("Unable to create folder ") + shown);
    written_.clear();
    st_.pdf_out = stack_file(st_.nf, st_.pdf_in, st_.file_count);
    // The old folder's deletion showed what stopped it; where it is left
    // follows.
    if (!placed.left.isEmpty())
        dialogs::seam().message(QStringLiteral("Unable to delete ") + QDir::toNativeSeparators(placed.left));
    return true;
}

bool ScWriter::read_pages()
{
    host_.set_caption(QStringLiteral("Reading page sizes."));
    st_.p_p.assign(1, 0);
    st_.p_w.assign(1, 0);
    st_.p_h.assign(1, 0);
    st_.p_r.assign(1, 0);
    st_.page_rotation.assign(1, 0);
    for (qint64 i = 1; i <= page_total_; ++i) {
        double w = 0, h = 0;
        qint64 r = 0;
        imposition::input_page_size(pdf_, i, w, h, r);
        if (i > 1 && (w != st_.p_w[1] || h != st_.p_h[1]))
            return fail(QStringLiteral("Cannot impose pages with different page sizes. Please use Scale of Resize "
                                       "module to set it right."));
        st_.p_p.push_back(i);
        st_.p_w.push_back(w);
        st_.p_h.push_back(h);
        st_.p_r.push_back(static_cast<double>(r));
        st_.page_rotation.push_back(r);
        page_w_ = w;
        page_h_ = h;
        host_.yield();
    }
    return true;
}

bool ScWriter::order_pages()
{
    OrderSpec spec;
    spec.repeat = repeat_mode(job_.repeat);
    spec.duplex = job_.duplex;
    spec.cut_stack = job_.cut_stack;
    spec.stack_sides = stack_sides_;
    spec.columns = st_.ocol;
    spec.rows = st_.orow;
    spec.pages = page_total_in_;
    const qsizetype before = static_cast<qsizetype>(st_.p_p.size());
    const OrderResult result = page_order(spec, st_.p_p, st_.sides, [](qint64 add) {
        return Module1::confirm(QStringLiteral("Add ") + QString::number(add) +
                                QStringLiteral(" pages at end and proceed ?"));
    });
    switch (result) {
    case OrderResult::Declined:
        // The operator's "No" is the whole answer: no message.
        // The document is dropped unwritten; an earlier output stays.
        pdf_.FreePDF();
        return false;
    case OrderResult::InvalidRepeat:
        return fail(QStringLiteral("Invalid Repeat option"));
    case OrderResult::TooLarge:
        return fail(too_many_sheets_message());
    case OrderResult::Done:
        break;
    }
    // The size and rotation tables follow the sequence: a rebuilt sequence
    // ("Page Wise") takes page 1's values throughout, an extended one gets
    // them for its new entries.
    const double w = st_.p_w[1], h = st_.p_h[1], r = st_.p_r[1];
    const size_t entries = st_.p_p.size();
    if (spec.repeat == Repeat::PageWise && static_cast<qsizetype>(entries) != before) {
        st_.p_w.assign(entries, w);
        st_.p_h.assign(entries, h);
        st_.p_r.assign(entries, r);
        st_.p_w[0] = st_.p_h[0] = st_.p_r[0] = 0;
    } else {
        st_.p_w.resize(entries, w);
        st_.p_h.resize(entries, h);
        st_.p_r.resize(entries, r);
    }
    page_total_ = static_cast<qint64>(entries) - 1;
    return true;
}

bool ScWriter::draw_side(qint64 side, qint64 sides)
{
    const QString& u = job_.pref_unit;
    imposition::begin_sheet(pdf_, st_.osx, st_.osy,
                            {job_.plate_chosen(), length_points(job_.pl_x, u), length_points(job_.pl_y, u),
                             length_points(job_.pl_o, u)});
    furniture(side, sides);
    if (!place_cells(side, st_.sides[side - 1].split(QLatin1Char(' ')))) return false;
    if (job_.opa || job_.lmark) draw_opa();
    plate_description(side, sides);
    return true;
}

void ScWriter::furniture(qint64 side, qint64 sides)
{
    if (!is_text(job_.job_color_picker, "None"))
        imposition::colour_bar(pdf_, st_.osx, st_.osy, colour_array(job_.job_color));
    if (job_.sheet_outline) imposition::sheet_outline(pdf_, st_.osx, st_.osy, colour_array(job_.cut_mark_color));
    if (job_.sheet_centre)
        imposition::division_lines(pdf_, st_.osx, st_.osy, st_.ocol, st_.orow, colour_array(job_.cut_mark_color),
                                   [this] { host_.yield(); });
    const double right = st_.plm + st_.ocol * st_.cw + (st_.ocol - 1) * st_.ogx;
    const double top = st_.pbm + st_.orow * st_.ch + (st_.orow - 1) * st_.ogy;
    if (job_.r_mark) {
        const double r = length_points(job_.r_offset, job_.pref_unit);
        imposition::registration_targets(pdf_, st_.plm - r, right + r, st_.osy / 2);
    }
    if (job_.top_strip) Module1::cmyk_strip(pdf_, st_.osx / 2, top + mm_points(5), 0, st_.plm);
    if (job_.side_lay) draw_side_lay();
    job_description(side, sides);
}

namespace {

SlugValues slug(const ScJob& job, const ScLayout& st, qint64 side, qint64 sides, qint64 stack_sides)
{
    SlugValues v;
    v.file_name = files::FileName(st.pdf_in);
    v.side = side;
    v.sides = sides;
    v.stack = st.file_count;
    v.pages_per_stack = job.pages_per_stack;
    v.stack_sides = stack_sides;
    return v;
}

}  // namespace

void ScWriter::job_description(qint64 side, qint64 sides)
{
    if (job_.job_desc.isEmpty()) return;
    const QString text = job_text(job_.job_desc, slug(job_, st_, side, sides, stack_sides_));
    const double size = field_number(job_.job_desc_size);
    imposition::sheet_font(pdf_, job_.default_font, size);
    pdf_.SaveGraphicState();
    const double d = pdf_.GetDescent();
    const double right = st_.plm + st_.ocol * st_.cw + (st_.ocol - 1) * st_.ogx;
    const double allowance = st_.blo + st_.bll;
    if (job_.job_location == 0) {
        // "Right Bottom": reading upward just right of the grid and its marks.
        pdf_.TranslateCoords(right + allowance + size - d, st_.pbm + allowance + size - d);
        pdf_.RotateCoords(90, 0, 0);
    } else {
        // "Bottom Right": level below the grid, ending at its right edge.
        const double w = pdf_.GetTextWidth(text);
        pdf_.TranslateCoords(right - allowance - w, st_.pbm - allowance - size + d);
    }
    pdf_.SetFillColor(0, 0, 0, 1);
    pdf_.WriteText(0, 0, text);
    pdf_.RestoreGraphicState();
}

bool ScWriter::place_cells(qint64 side, const QStringList& cells)
{
    const bool front = front_layout(side);
    qint64 index = -1;
    double y = job_.top_down ? st_.pbm + static_cast<double>(st_.orow - 1) * (st_.ch + st_.ogy) : st_.pbm;
    for (qint64 row = 1; row <= st_.orow; ++row) {
        double x = front ? st_.plm : st_.plmb;
        for (qint64 col = 1; col <= st_.ocol; ++col) {
            const qint64 page = imposition::typed_count(cells.value(++index));
            // A blank cell, or one past the input's last page, stays empty.
            // A page that cannot be drawn ends the job: no sheet goes out
            // with an empty cell where the page belongs.
            if (page > 0 && page <= page_total_in_ && !place_page(page, side, col, row, x, y))
                return write_failed(imposition::unreadable_page(st_.pdf_in, page));
            if (job_.cut_marks) draw_cut_marks(x, y, col, row);
            if (col < st_.ocol) {
                // Per-gap gutters run mirrored on the back of a duplex sheet.
                const double g = st_.gax.empty() ? st_.ogx
                                 : front         ? st_.gax[static_cast<size_t>(col - 1)]
                                                 : st_.gax[static_cast<size_t>(st_.ocol - col - 1)];
                x += st_.cw + g;
            }
            host_.yield();
        }
        if (row < st_.orow) {
            const double g = st_.gay.empty() ? st_.ogy : st_.gay[static_cast<size_t>(row - 1)];
            y = job_.top_down ? y - st_.ch - g : y + st_.ch + g;
        }
        host_.yield();
    }
    return true;
}

bool ScWriter::place_page(qint64 page, qint64 side, qint64 col, qint64 row, double x, double y)
{
    qint64 templ = pdf_.ImportPage(page);
    if (templ < 0) return false;
    // The page keeps its own turn, whichever entry placed it.
    const qint64 rotation = st_.page_rotation[static_cast<size_t>(page)];
    if (rotation > 0) templ = pdf_.RotateTemplate(templ, rotation, false);
    const double pw = page_w_, ph = page_h_;
    const bool even = side % 2 == 0;
    pdf_.SaveGraphicState();
    pdf_.TranslateCoords(x, y);
    // The turns add up (counter-clockwise degrees); the bleed's clip below
    // follows the sum.
    qint64 turn = 0;
    auto rotate = [&](qint64 angle) {
        Module1::page_rotate(pdf_, static_cast<double>(angle), pw, ph);
        turn = (turn + angle) % 360;
    };
    if (job_.turn_every_page()) rotate(90);
    const bool turned = st_.pmode == QLatin1String("l");
    if (!turned) {
        if (even && job_.flip_back) rotate(180);
    } else if (job_.duplex && !even) {
        rotate(270);
    } else {
        // Simplex sides turn as fronts do; duplex backs the other way.
        rotate(job_.duplex ? 90 : 270);
        if (job_.flip_back) rotate(180);
    }
    bool placed = false;
    if (!st_.ebl) {
        placed = pdf_.PlaceTemplateEx(templ, 0, 0, pw, ph);
    } else {
        // The bleed shows only on the edges that face the outside of the
        // grid, wherever the turns have put them: a page edge that faces
        // left upright faces down after a quarter turn, right after a half
        // turn and up after three quarters.
        const double bl = st_.bl;
        double cx = 0, cy = 0, cw = pw, ch = ph;
        const qint64 top_row = job_.top_down ? 1 : st_.orow, bottom_row = job_.top_down ? st_.orow : 1;
        const bool left = col == 1, right = col == st_.ocol, top = row == top_row, bottom = row == bottom_row;
        // The cell's outer edges on the sheet, counter-clockwise from the
        // left; upright they fall on the page's low x, low y, high x and
        // high y edges.
        const bool outer[4] = {left, bottom, right, top};
        const qint64 quarter = turn / 90;
        auto widen = [&](int page_edge) {
            switch (page_edge) {
            case 0: cx = -bl, cw += bl; break;
            case 1: cy = -bl, ch += bl; break;
            case 2: cw += bl; break;
            default: ch += bl; break;
            }
        };
        for (int edge = 0; edge < 4; ++edge)
            if (outer[edge]) widen(static_cast<int>((edge - quarter + 4) % 4));
        pdf_.SaveGraphicState();
        pdf_.Rectangle(cx, cy, cw, ch, 10);
        pdf_.ClipPath(1, 10);
        placed = pdf_.PlaceTemplateEx(templ, -bl, -bl, pw + 2 * bl, ph + 2 * bl);
        pdf_.RestoreGraphicState();
    }
    pdf_.RestoreGraphicState();
    return placed;
}

void ScWriter::plate_description(qint64 side, qint64 sides)
{
    if (job_.plate_desc.isEmpty()) return;
    const QString text = plate_text(job_.plate_desc, slug(job_, st_, side, sides, stack_sides_));
    imposition::colour_patches(pdf_, st_.osx, job_.default_font);
    const double size = field_number(job_.plate_desc_size);
    imposition::sheet_font(pdf_, job_.default_font, size);
    pdf_.SetFillColor(0, 0, 0, 1);
    pdf_.WriteText((st_.osx - pdf_.GetTextWidth(text)) / 2, -mm_points(5) - 1.2 * size, text);
}

bool ScWriter::split_stack(qint64 side)
{
    if (st_.nf.isEmpty() || stack_sides_ < 1 || side % stack_sides_ != 0) return true;
    ++st_.file_count;
    if (st_.file_count > stack_files_) {
        // The last side of the last stack: no file follows.
        --st_.file_count;
        return true;
    }
    if (!pdf_.CloseFile()) return write_failed();
    written_ << st_.pdf_out;
    st_.pdf_out = stack_file(stacks_->path(), st_.pdf_in, st_.file_count);
    if (!pdf_.CreateNewPDF(st_.pdf_out)) return write_failed();
    if (pdf_.OpenImportFile(st_.pdf_in, 0, QString()) < 0)
        return write_failed(QStringLiteral("Unable to open ") + files::FileName(st_.pdf_in));
    return true;
}

bool ScWriter::finish()
{
    host_.set_caption(QStringLiteral("Wrting Imposed PDF"));
    if (!pdf_.CloseFile()) return write_failed();
    pdf_.FreePDF();
    if (stacks_ && !put_stacks_in_place()) return false;
    host_.set_progress_visible(false);
    return true;
}

// ---- Marks ----------------------------------------------------------------------------

void ScWriter::draw_cut_marks(double x, double y, qint64 i, qint64 j)
{
    imposition::CellMarks m;
    // With the bleed outside the pages the trim lies on the cell's edges.
    m.bl = job_.ext_bleed ? 0 : st_.bl;
    m.bll = st_.bll;
    m.blo = st_.blo;
    // Folds H divide the page's width and V its height, however it stands.
    const bool upright = is_text(st_.pmode, "p");
    auto folds = [](const QString& text) { return std::min(imposition::typed_count(text), imposition::kMaxFolds); };
    m.folds_sides = folds(upright ? job_.fold_v : job_.fold_h);
    m.folds_ends = folds(upright ? job_.fold_h : job_.fold_v);
    if (field_number(job_.spine) > 0) m.half_spine = length_points(job_.spine, job_.pref_unit) / 2;
    m.spine_ends = upright;
    m.spine_sides = is_text(st_.pmode, "l");
    imposition::CellEdges e;
    const bool first = job_.inner || j == 1, last = job_.inner || j == st_.orow;
    e.left = job_.inner || i == 1;
    e.right = job_.inner || i == st_.ocol;
    e.bottom = job_.top_down ? last : first;
    e.top = job_.top_down ? first : last;
    imposition::cell_marks(pdf_, x, y, st_.cw, st_.ch, e, m, colour_array(job_.cut_mark_color));
}

void ScWriter::draw_side_lay()
{
    imposition::side_lay_gauges(pdf_, st_.osx, st_.pbm, imposition::kRegistration, nullptr, job_.default_font);
}

void ScWriter::draw_opa()
{
    imposition::cutter_marks(pdf_, imposition::cutter_marks_of(st_.osx, st_.osy, job_.s_margin, job_.t_margin,
                                                               job_.opa_dia, job_.w_margin, job_.opa, job_.lmark,
                                                               job_.pref_unit));
}

}  // namespace singlecopy
