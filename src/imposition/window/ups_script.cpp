// The tool script line of the "IMPOSE FOLD && FUSE" window: its 54 items in
// the order of the line, written after a recorded run and applied when a
// replayed run opens the window.

#include <QCheckBox>
#include <QLineEdit>

#include "controls/measure.h"
#include "imposition/window/ups.h"

scripts::KeyTable ups::script_keys()
{
    using scripts::check_key;
    scripts::KeyTable pool = frame_keys();
    pool.push_back(check_key(QStringLiteral("fit_page"), QStringLiteral("Fit to Page"), fit_page_));
    pool.push_back(scripts::text_key(QStringLiteral("cg"), QStringLiteral("Centre gap"), cg_));
    pool.push_back(check_key(QStringLiteral("mixed"), QStringLiteral("Mixed Layout"), mixed_));
    pool.push_back(check_key(QStringLiteral("head"), QStringLiteral("Head-Head"), head_));
    pool.push_back(check_key(QStringLiteral("turn"), QStringLiteral("Work & Turn"), turn_));
    pool.push_back(check_key(QStringLiteral("tumble"), QStringLiteral("Work & Tumble"), tumble_));
    pool.push_back(check_key(QStringLiteral("fill_blanks"), QStringLiteral("Fill Blanks"), fill_blanks_));
    return scripts::in_order(
        pool, {QStringLiteral("plate_names"),   QStringLiteral("set_names"),       QStringLiteral("unit"),
               QStringLiteral("auto"),          QStringLiteral("sh_wd"),           QStringLiteral("sh_ht"),
               QStringLiteral("prt_wd"),        QStringLiteral("prt_ht"),          QStringLiteral("bleed"),
               QStringLiteral("fold_h"),        QStringLiteral("fold_v"),          QStringLiteral("bleed_length"),
               QStringLiteral("bleed_offset"),  QStringLiteral("cut_color_picker"), QStringLiteral("cut_mark_color"),
               QStringLiteral("job_color_picker"), QStringLiteral("job_color"),    QStringLiteral("rows"),
               QStringLiteral("columns"),       QStringLiteral("fit_page"),        QStringLiteral("centre_page"),
               QStringLiteral("equal_margins"), QStringLiteral("scale_x"),         QStringLiteral("scale_y"),
               QStringLiteral("percent"),       QStringLiteral("xg"),              QStringLiteral("yg"),
               QStringLiteral("cg"),            QStringLiteral("left_margin"),     QStringLiteral("bottom_margin"),
               QStringLiteral("r_mark"),        QStringLiteral("r_offset"),        QStringLiteral("top_strip"),
               QStringLiteral("plate_desc"),    QStringLiteral("plate_desc_size"), QStringLiteral("job_desc"),
               QStringLiteral("job_desc_size"), QStringLiteral("mixed"),           QStringLiteral("flip_back"),
               QStringLiteral("auto_rotate"),   QStringLiteral("duplex"),          QStringLiteral("head"),
               QStringLiteral("turn"),          QStringLiteral("tumble"),          QStringLiteral("fill_blanks"),
               QStringLiteral("cut_marks"),     QStringLiteral("inner"),           QStringLiteral("opa"),
               QStringLiteral("lmark"),         QStringLiteral("s_margin"),        QStringLiteral("t_margin"),
               QStringLiteral("w_margin"),      QStringLiteral("side_lay"),        QStringLiteral("sheet_outline")});
}

void ups::replay_order(scripts::KeyTable& keys) const
{
    // "Auto Sheet Size" is ticked only once the rows and columns it needs
    // are there (else it would refuse with a message and stay unticked),
    // and the layouts "Work & Turn" and "Work & Tumble" come before the
    // options they tick, untick and lock (centring, mixed layout, rotation,
    // head-head, duplex), so those end as recorded.
    scripts::move_after(keys, QStringLiteral("auto"), QStringLiteral("columns"));
    scripts::move_before(keys, QStringLiteral("turn"), QStringLiteral("centre_page"));
    scripts::move_before(keys, QStringLiteral("tumble"), QStringLiteral("centre_page"));
}
