#pragma once

// An imposition job of the "IMPOSE FOLD && FUSE" tool as the engine sees it:
// - UpsJob, what the window hands over: the texts and checks of its
//   controls, the preferred unit, the default font and the loaded plate set;
// - UpsLayout, the layout state the writers keep (the window's properties):
//   page tables, sheet and grid geometry, the sheet-side list; it keeps its
//   values after a run, and the window owns it;
// - UpsHost, the window's side of a running job: the action button's
//   caption, the progress bar, the input's name, the yields and the hooks
//   (opening the output, writing the tool script line, closing the window).
//
// Lengths typed in the window are texts in the preferred unit; every length
// of UpsLayout is in PDF points, in sheet coordinates (origin at the sheet's
// lower-left corner, y up).

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace imposition {

// What both imposition windows hand over alike: the options, lengths and
// texts of the controls they share, the loaded plate set and the globals a
// job takes with it.
struct SheetJob {
    // Check boxes (as the windows open them).
    bool duplex = true;          // "Duplex"
    bool cut_marks = true;       // "Cut Marks"
    bool auto_size = false;      // "Auto Sheet Size" (the control `auto`)
    bool percent = false;        // "%": the scale fields are percentages
    bool auto_rotate = true;     // "Auto Rotate"
    bool centre_page = false;    // "Center Individual page"
    bool equal_margins = false;  // "Equal Margins"
    bool flip_back = false;      // "Flip Back Side" / "Flip Back"
    bool inner = false;          // "Inner"
    bool sheet_outline = false;  // "Sheet Outline"
    bool side_lay = false;       // "Side Lay Marks"
    bool sheet_centre = false;   // "Sheet Centre Mark"
    bool top_strip = false;      // "Top Color Strip"
    bool r_mark = false;         // "Side Reg. Mark Offset"
    bool opa = false;            // "OPA"
    bool lmark = false;          // "L Marks"

    // Length fields, in the preferred unit, as typed.
    QString bleed = QStringLiteral("0.00");
    QString bleed_length = QStringLiteral("1.00");
    QString bleed_offset = QStringLiteral("0.00");  // signed
    QString xg, yg;                                  // gutters X and Y
    QString sh_wd = QStringLiteral("320.00"), sh_ht = QStringLiteral("475.00");
    QString prt_wd = QStringLiteral("315.00"), prt_ht = QStringLiteral("450.00");
    QString left_margin, bottom_margin;              // empty: centred
    QString r_offset = QStringLiteral("3.00");
    QString s_margin = QStringLiteral("3.00"), t_margin = QStringLiteral("12.50");
    QString w_margin = QStringLiteral("2.00"), opa_dia = QStringLiteral("4.00");

    // Other text fields.
    QString columns, rows;            // empty: as many as fit
    QString scale_x, scale_y;         // empty: no scaling on that axis
    QString fold_h = QStringLiteral("0"), fold_v = QStringLiteral("0");
    QString job_desc, plate_desc;     // description templates
    QString job_desc_size = QStringLiteral("10"), plate_desc_size = QStringLiteral("36");
    QString job_color_picker = QStringLiteral("None");  // text of the picker's selected row
    QString job_color = QStringLiteral("0 0 0 1");      // colour value texts
    QString cut_mark_color = QStringLiteral("0 0 0 1");

    // The plate set: the selected row of `plate_names` (0 is "None") and the
    // loaded values, in the preferred unit.
    qint64 plate_index = 0;
    double pl_x = 0, pl_y = 0, pl_o = 0, pl_g = 0;

    // Globals the job takes with it.
    QString pref_unit = QStringLiteral("mm");
    QString default_font;

    bool plate_chosen() const { return plate_index > 0; }
};

// The "IMPOSE FOLD && FUSE" job.
struct UpsJob : SheetJob {
    UpsJob() { bleed_offset = QStringLiteral("1.00"); }

    bool fit_page = false;     // "Fit to Page"
    bool mixed = false;        // "Mixed Layout" (a mixed check state counts as on)
    bool turn = false;         // "Work & Turn"
    bool tumble = false;       // "Work & Tumble"
    bool head = false;         // "Head-Head"
    bool fill_blanks = false;  // "Fill Blanks"
    QString cg;                // centre gap of the duplex layouts
};

struct UpsLayout {
    QString pdf_in;   // the input being imposed (set by the driver)
    QString pdf_out;  // the output of the last writer that ran

    // Page tables; entry 0 is a placeholder. The grid writer fills p_w, p_h
    // and p_r; the duplex writers also p_p and the blank entries that fill
    // up the last sheet side.
    std::vector<qint64> p_p;
    std::vector<double> p_w, p_h;
    std::vector<qint64> p_r;

    double cw = 0, ch = 0;            // cell width and height
    double bl = 0, bll = 0, blo = 0;  // bleed, cut-mark length, signed offset
    double ogx = 0, ogy = 0;          // gap between columns, between rows
    double osx = 0, osy = 0;          // sheet
    double opx = 0, opy = 0;          // print area
    double plm = 0, pbm = 0;          // x of the grid's left edge, y of its bottom edge
    double cgap = 0;                  // duplex: the centre gap between the halves
    qint64 ocol = 0, orow = 0;        // columns and rows of the (main) grid
    qint64 rocol = 0, rorow = 0;      // the turned candidate
    qint64 aocol = 0, aorow = 0;      // mixed layout: the added block
    qint64 total = 0;                 // cells on the sheet (grid writer)
    bool add_col = false, add_row = false;  // mixed layout: which block was added
    QString pmode;                    // "p"/"P" upright, "l"/"L" turned (any case)
    QString fb;                       // "f" front, "b" back
    QStringList ipage;                // duplex: one sheet text per sheet side

    bool turned() const { return pmode.compare(QLatin1String("l"), Qt::CaseInsensitive) == 0; }
};

// The window's side of a running job. Every call comes from the job's own
// (GUI) thread; the defaults do nothing.
class UpsHost {
public:
    virtual ~UpsHost() = default;
    // The action button's caption, repainted at once.
    virtual void set_caption(const QString& text) {}
    // The caption's colour back to black (a drag over the button colours it).
    virtual void caption_black() {}
    virtual void set_progress_maximum(qint64 maximum) {}
    virtual void set_progress_value(qint64 value) {}  // repainted at once
    virtual void set_progress_visible(bool visible) {}
    // The "PDF Filename" field: the name of the input being imposed.
    virtual void set_pdf_file(const QString& name) {}
    // Lets the event loop run (after every cell, row, sheet and file). The
    // window keeps user input out meanwhile and may skip calls that come
    // sooner than it needs to repaint.
    virtual void yield() {}
    // Opens an output with the system's default application.
    virtual void open_output(const QString& file) {}
    // Recording run mode: writes the tool script line of the window.
    virtual void write_script() {}
    // Replay run mode with the pause flag set: the window closes itself.
    virtual void close_window() {}
};

}  // namespace imposition
