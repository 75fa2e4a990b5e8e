// The earlier run's records and cards: the record loop and its copies, the
// sheet start, the header pass, the card's placement and template, the card
// pass with its field rows, its "Next Page" and "Add Pages" rows, the card
// end and the grid step.

#include <QFileInfo>

#include "earlier/old_run.h"
#include "earlier/old_run_common.h"
#include "platform/pdf/pdf_engine.h"
#include "variable_data/language/field_language.h"
#include "variable_data/render/marks.h"
#include "variable_data/render/render_context.h"
#include "variable_data/render/text_renderer.h"
#include "variable_data/run/field_dispatch.h"
#include "variable_data/run/run_steps.h"

namespace earlier {

using namespace old_run_detail;

namespace {

// Types this run's table does not hold: such a row draws nothing.
bool outside_table(const QString& type)
{
    for (const char16_t* t : {u"Text Fit", u"Tick", u"VERTEX", u"End Clip", u"Next Page", u"Add Pages"})
        if (equals(type, t)) return true;
    return false;
}

}  // namespace

void OldRun::record_loop()
{
    const vd::run::RunSteps steps(s_, *ctx_);
    sides_ = whole(val(s_.m_pg_qty));
    progress_->sides.store(sides_);
    steps.start_cell(first_c_, first_r_);
    rc_.shc = first_c_;
    rc_.shr = first_r_;
    rc_.page_no = whole(val(s_.m_num_start) - val(s_.m_skip));
    rc_.sheet_no = 0;
    for (rc_.cv = 1; rc_.cv <= sides_; ++rc_.cv) {
        progress_->cv.store(rc_.cv);
        check_stop();
        const bool pass = vd::run::begin_record(rc_, s_, ctx_->language, data_sequence_, digits_);
        flush_errors();
        if (!pass) continue;
        if (!s_.m_use_as_template) record_template();
        QString too_many;
        const std::int64_t copies = steps.copy_count(rc_, kMaxCopies, &too_many);
        if (!too_many.isEmpty()) write_error(too_many);
        for (std::int64_t copy = 1; copy <= copies; ++copy) card();
        record_end();
    }
}

// Each record has the template page of its own number; a number past the
// template's pages gets an error line and a card without a template page.
void OldRun::record_template()
{
    pdf_->ReOpenImportFile(template_file_);
    template_handle_ = import_template_page(rc_.cv);
    if (rc_.cv > template_page_count_) return;
    std::int64_t rotation = 0;
    vd::run::RunSteps(s_, *ctx_).card_size(rc_.cv, ctx_->pw, ctx_->ph, rotation);
}

void OldRun::record_end()
{
    if (s_.m_save_number) rc_.page_no = rc_.saved_page_number;
    if (qty_per_file_ > 0 && rc_.cv % qty_per_file_ == 0) split_output();
}

// ---- One card ----------------------------------------------------------------

void OldRun::card()
{
    template_index_ = 0;
    rc_.u_array.clear();  // values drawn once per card start afresh
    if (rc_.shc == first_c_ && rc_.shr == first_r_) sheet_start();
    // Placement: the card's own level, its cell and turn, the row marks.
    pdf_->SaveGraphicState();
    card_level_ = true;
    if (s_.m_layout) vd::run::RunSteps(s_, *ctx_).place_card(rc_.shc, rc_.shr, card_no_);
    // The template page under the card, clipped to the card on a sheet.
    if (s_.m_layout && s_.m_place_template) {
        pdf_->SaveGraphicState();
        template_clip_ = true;
        pdf_->Rectangle(0, 0, ctx_->pw, ctx_->ph, 10);
        pdf_->ClipPath(1, 10);
    }
    if (s_.m_place_template)
        place_template(s_.m_use_as_template ? card_template(0) : template_handle_, card_template_page(0));
    if (s_.m_use_as_template || listed_pages_.contains(QString::number(rc_.cv))) {
        if (s_.m_number_selected) rc_.page_no = whole(double(rc_.page_no) + val(s_.m_skip));
        var_head_ = 0;
        clip_ = false;
        card_pass();
    }
    card_end();
}

void OldRun::sheet_start()
{
    vd::run::RunSteps(s_, *ctx_).begin_sheet(*text_);
    card_no_ = 1;
    flush_errors();
    if (header_count_ > 0) header_pass();
}

// Every header row once on the sheet, in the sheet's size, whatever its If
// cell holds.
void OldRun::header_pass()
{
    const vd::run::RunSteps steps(s_, *ctx_);
    pdf_->SaveGraphicState();
    const double kept_w = ctx_->pw, kept_h = ctx_->ph;
    ctx_->pw = steps.pt(s_.m_sheetx);
    ctx_->ph = steps.pt(s_.m_sheety);
    var_head_ = 1;
    clip_ = false;
    ++rc_.sheet_no;
    const std::int64_t count = static_cast<std::int64_t>(ctx_->m_var.size());
    for (rc_.cr = 0; rc_.cr < count; ++rc_.cr) row_step(false);
    close_clips();
    ctx_->pw = kept_w;
    ctx_->ph = kept_h;
    pdf_->RestoreGraphicState();
}

void OldRun::card_pass()
{
    const std::int64_t count = static_cast<std::int64_t>(ctx_->m_var.size());
    for (rc_.cr = 0; rc_.cr < count; ++rc_.cr) row_step(true);
}

void OldRun::row_step(bool card_pass)
{
    const QStringList& row = ctx_->m_var[size_t(rc_.cr)];
    QString type = row[0];
    if (is_header(type)) {
        type = type.mid(2);
        if (var_head_ == 0) return;
    } else if (var_head_ == 1) {
        return;
    }
    if (card_pass && !row[11].isEmpty()) {
        const bool pass = ctx_->language.get_filter(row[11]);
        flush_errors();
        if (!pass) return;
    }
    if (card_pass && equals(type, u"Next Page"))
        next_page_row();
    else if (card_pass && equals(type, u"Add Pages"))
        add_pages_row();
    else
        draw_row(type);
    end_of_row(type);
    flush_errors();
}

void OldRun::draw_row(const QString& type)
{
    if (equals(type, u"Start Clip")) {
        pdf_->SaveGraphicState();
        clip_ = true;
        ++clip_levels_;
    } else if (equals(type, u"Set Clip")) {
        pdf_->ClipPath(0, 10);
    } else if (!outside_table(type)) {
        dispatch_->draw(type, var_head_ == 1);
    }
}

// An open clip covers one row: the first row after it that is no clip row
// of its own ends it.
void OldRun::end_of_row(const QString& type)
{
    if (equals(type, u"Start Clip") || equals(type, u"Clip") || equals(type, u"Set Clip")) return;
    if (clip_ && !equals(type, u"Text Clip")) close_clips();
}

void OldRun::close_clips()
{
    for (; clip_levels_ > 0; --clip_levels_) pdf_->RestoreGraphicState();
    clip_ = false;
}

// Every level the card holds open on its page, before the page ends.
void OldRun::close_card_levels()
{
    close_clips();
    if (template_clip_) {
        pdf_->RestoreGraphicState();
        template_clip_ = false;
    }
    if (card_level_) {
        pdf_->RestoreGraphicState();
        card_level_ = false;
    }
}

std::int64_t OldRun::card_template_page(std::size_t index) const
{
    if (!s_.m_use_as_template) return rc_.cv;
    return index < std::size_t(template_pages_.size()) ? whole(val(template_pages_[qsizetype(index)])) : 0;
}

void OldRun::place_template(std::int64_t handle, std::int64_t page)
{
    if (handle < 0 || pdf_->PlaceTemplateEx(handle, 0, 0, ctx_->pw, ctx_->ph)) return;
    flush_errors();
    write_error(vd::run::template_page_error(rc_.cv, page, template_page_count_, s_.template_pdf));
}

// A page begun inside a card: the card's size, its template page, and the
// card's own level again for the rows that follow.
void OldRun::page_for_card(std::int64_t handle, std::int64_t page)
{
    pdf_->Append();
    text_->create_spot();
    flush_errors();
    pdf_->SetPageWidth(ctx_->pw);
    pdf_->SetPageHeight(ctx_->ph);
    place_template(handle, page);
    pdf_->SetColorSpace(1);
}

void OldRun::next_page_row()
{
    if (s_.m_layout) return;
    close_card_levels();
    pdf_->EndPage();
    const QString text = ctx_->cell(7).trimmed();
    template_index_ = text.isEmpty() ? template_index_ + 1 : whole(val(text) - 1);
    if (template_index_ < 0 || template_index_ > static_cast<std::int64_t>(template_handles_.size()) - 1)
        template_index_ = 0;
    std::int64_t handle = -1;
    if (s_.m_place_template)
        handle = !s_.m_use_as_template ? template_handle_
                 : template_handles_.empty() ? -1
                                             : card_template(size_t(template_index_));
    page_for_card(handle, card_template_page(size_t(template_index_)));
    pdf_->SaveGraphicState();
    card_level_ = true;
}

void OldRun::add_pages_row()
{
    if (s_.m_layout) return;
    close_card_levels();
    pdf_->EndPage();
    std::int64_t first = 0, last = 0;
    vd::run::page_range(ctx_->cell(7), template_page_count_, first, last);
    if (last - first + 1 > kMaxAddedPages) {
        rc_.report_error(QStringLiteral("Add Pages adds at most ") + QString::number(kMaxAddedPages) +
                         QStringLiteral(" pages"));
        last = first + kMaxAddedPages - 1;
    }
    const QString template_name = QFileInfo(s_.template_pdf).fileName();
    const std::int64_t handles = static_cast<std::int64_t>(template_handles_.size());
    for (std::int64_t i = first; i <= last; ++i) {
        std::int64_t handle = template_handle_;
        std::int64_t page = card_template_page(0);
        if (s_.m_place_template) {
            handle = i >= 0 && i < handles ? card_template(size_t(i)) : -1;
            if (i >= 0 && i < handles) page = card_template_page(size_t(i));
            if (i < 0 || i >= handles)
                write_error(QStringLiteral("Card ") + QString::number(rc_.cv) + QStringLiteral(" : Page : ") +
                            QString::number(i + 1) + QStringLiteral(" of PDF ") + template_name +
                            QStringLiteral(" not found"));
        }
        page_for_card(handle, page);
    }
    // The card's following rows go on the last page added.
    if (last >= first) {
        pdf_->SaveGraphicState();
        card_level_ = true;
    }
}

void OldRun::card_end()
{
    const vd::run::RunSteps steps(s_, *ctx_);
    close_clips();
    if (template_clip_) {
        pdf_->RestoreGraphicState();
        template_clip_ = false;
    }
    if (equals(s_.m_reg_mark, u"Cut Marks")) {
        pdf_->SetLineWidth(s_.m_rm_stroke);
        vd::render::cut_marks(*ctx_, 0, 0, steps.pt(s_.m_cardx), steps.pt(s_.m_cardy), steps.pt(s_.m_bleed),
                              steps.spt(s_.m_rm_offset), steps.pt(s_.m_rm_width), 0, 0);
        pdf_->SetLineWidth(1);
    }
    if (card_level_) {
        pdf_->RestoreGraphicState();
        card_level_ = false;
    }
    if (!s_.m_layout) {
        pdf_->EndPage();
        return;
    }
    ++card_no_;
    if (steps.advance_grid(rc_.shc, rc_.shr)) pdf_->EndPage();
}

}  // namespace earlier
