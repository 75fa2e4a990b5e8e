#pragma once

// The settings snapshot of a variable-data production run and the inputs it
// works from: every option of the window as text (lengths in the preferred
// unit, unconverted), the copies of the field table, gradient list,
// constants and orientation list, and the data in memory. The window takes it
// on the GUI thread before the run starts; the production thread then owns
// its own copy and never looks at a control.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "variable_data/run/run_context.h"

namespace vd::run {

struct RunSettings {
    // ---- Options, as the controls hold them -----------------------------
    QString m_num_start = QStringLiteral("1");
    QString m_digits = QStringLiteral("1");
    QString m_skip = QStringLiteral("1");
    bool m_of_pages = false;
    QString m_prefix_text;
    QString m_suffix_text;
    bool m_number_selected = false;
    bool m_save_number = false;
    bool m_use_as_template = false;
    bool m_place_template = false;
    QString m_pg_qty = QStringLiteral("1");
    QString m_qty_per_file;
    QString m_qty_field_name;
    QString m_multiples = QStringLiteral("1");
    QString m_start = QStringLiteral("TL");
    QString m_colrow = QStringLiteral("Row Wise");
    bool m_reverse = false;
    QString m_pg_no = QStringLiteral("All");
    QString m_filter;
    QString m_ang_rad = QStringLiteral("0");
    bool m_layout = false;
    QString m_sheetx, m_sheety, m_printx, m_printy;
    QString m_cols = QStringLiteral("1");
    QString m_rows = QStringLiteral("1");
    QString m_cardx, m_cardy, m_gutterx, m_guttery, m_marginl, m_marginb;
    bool m_cut_stack = false;
    QString m_pg_set;
    QString m_bleed;
    QString m_reg_mark = QStringLiteral("None");
    QString m_rm_width, m_rm_height, m_rm_offset;
    QString m_rm_align = QStringLiteral("Die Top");
    double m_rm_stroke = 1;
    QString m_var_start = QStringLiteral("[");
    QString m_var_end = QStringLiteral("]");
    bool m_ignore_linebreak = false;
    QString m_missing_glyph = QStringLiteral("?");

    // ---- Lists ----------------------------------------------------------
    std::vector<QStringList> m_var;    // field rows, twelve cells each
    std::vector<QStringList> m_gbox;   // gradient stops: colour, location
    vd::NameMap konstant;              // constants, names ignoring letter case
    std::vector<std::int64_t> m_orient;  // angle of each sheet position

    // ---- Inputs -----------------------------------------------------------
    QString template_pdf;   // the first entry of the input list
    QStringList filedata;   // records of the data file, fields separated by TAB
    QStringList head;       // field names of the data file
    QString data_file;      // the chosen data file; empty: none
    QString pref_unit = QStringLiteral("mm");
    QString spot_file;      // the colour list ("spot.txt"); empty: none
    QString v_start = QStringLiteral("[");
    QString v_end = QStringLiteral("]");

    // ---- How the run works (not a window option) -------------------------
    // Threads that draw the cards and compress the finished sheets, the
    // run's own among them: 0 one per core, 1 the run's thread
    // alone. The output is the same byte for byte whatever the number.
    int workers = 0;
    // The seed of the run's random source (tests); none: a fresh seed.
    std::optional<std::uint64_t> seed;
    // The run times its pace and draws the cards ahead or in order, as is
    // faster on this machine now. Off (tests that count the cards drawn
    // ahead), it draws them ahead wherever its forecasts allow: what it
    // foresees does not hang on how busy the machine is.
    bool timed_pace = true;
};

}  // namespace vd::run
