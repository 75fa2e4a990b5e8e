// The tool script line of the "IMPOSE" window: its 53 items in the order of
// the line, written after a recorded run and applied when a replayed run
// opens the window.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "controls/measure.h"
#include "single_copy/window/single_copy.h"

scripts::KeyTable single_copy::script_keys()
{
    using scripts::check_key;
    using scripts::row_key;
    using scripts::text_key;
    scripts::KeyTable pool = frame_keys();
    pool.push_back(text_key(QStringLiteral("spine"), QStringLiteral("Spine"), spine_));
    pool.push_back(check_key(QStringLiteral("fit_page"), QStringLiteral("Fit to"), fit_page_));
    pool.push_back(check_key(QStringLiteral("fit_to_page"), QStringLiteral("Fit to Page"), fit_to_page_));
    pool.push_back(text_key(QStringLiteral("no_pg"), QStringLiteral("The number of sheets"), no_pg_));
    pool.push_back(row_key(QStringLiteral("job_location"), QStringLiteral("The job description's place"), job_location_));
    pool.push_back(row_key(QStringLiteral("repeat"), QStringLiteral("Repeat"), repeat_));
    return scripts::in_order(
        pool, {QStringLiteral("plate_names"),   QStringLiteral("set_names"),       QStringLiteral("unit"),
               QStringLiteral("auto"),          QStringLiteral("sh_wd"),           QStringLiteral("sh_ht"),
               QStringLiteral("prt_wd"),        QStringLiteral("prt_ht"),          QStringLiteral("bleed"),
               QStringLiteral("fold_h"),        QStringLiteral("fold_v"),          QStringLiteral("bleed_length"),
               QStringLiteral("bleed_offset"),  QStringLiteral("spine"),           QStringLiteral("cut_color_picker"),
               QStringLiteral("cut_mark_color"), QStringLiteral("job_color_picker"), QStringLiteral("job_color"),
               QStringLiteral("rows"),          QStringLiteral("columns"),         QStringLiteral("fit_page"),
               QStringLiteral("fit_to_page"),   QStringLiteral("no_pg"),           QStringLiteral("centre_page"),
               QStringLiteral("equal_margins"), QStringLiteral("scale_x"),         QStringLiteral("scale_y"),
               QStringLiteral("percent"),       QStringLiteral("xg"),              QStringLiteral("yg"),
               QStringLiteral("left_margin"),   QStringLiteral("bottom_margin"),   QStringLiteral("r_mark"),
               QStringLiteral("r_offset"),      QStringLiteral("top_strip"),       QStringLiteral("plate_desc"),
               QStringLiteral("plate_desc_size"), QStringLiteral("job_desc"),      QStringLiteral("job_desc_size"),
               QStringLiteral("job_location"),  QStringLiteral("repeat"),          QStringLiteral("flip_back"),
               QStringLiteral("auto_rotate"),   QStringLiteral("duplex"),          QStringLiteral("cut_marks"),
               QStringLiteral("inner"),         QStringLiteral("opa"),             QStringLiteral("lmark"),
               QStringLiteral("s_margin"),      QStringLiteral("t_margin"),        QStringLiteral("w_margin"),
               QStringLiteral("side_lay"),      QStringLiteral("sheet_outline")});
}

void single_copy::replay_order(scripts::KeyTable& keys) const
{
    // "Auto Sheet Size" is ticked only once the rows and columns it needs
    // are there (else it would refuse with a message and stay unticked) and
    // after "Fit to Page", whose ticking unticks it; "Flip Back" comes after
    // "Duplex", whose change (and an odd number of sheets, which unticks
    // duplex first) unticks it.
    scripts::move_after(keys, QStringLiteral("auto"), QStringLiteral("fit_to_page"));
    scripts::move_after(keys, QStringLiteral("flip_back"), QStringLiteral("duplex"));
}
