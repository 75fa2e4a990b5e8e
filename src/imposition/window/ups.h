#pragma once

// The "IMPOSE FOLD && FUSE" window: where the operator sets up an N-up,
// work-and-turn or work-and-tumble job (sizes, presets, grid, layout
// options, marks, descriptions) and drops or picks the PDFs that start it.
// The window keeps its options consistent as they change (the layout
// interlocks), fills the engine's job record from its controls and runs the
// job driver (imposition/ups_writer.h) on Module1::files, showing the
// driver's captions and progress on its action button. The layout state the
// writers leave (the window's properties) lives in sheet_layout().

#include <QString>

#include "imposition/ups_job.h"
#include "imposition/window/impose_window.h"
#include "scripts/script_line.h"

class QTabWidget;

class ups : public impose_window {
    Q_OBJECT
public:
    // Builds the window and its controls and runs its open event.
    explicit ups(QWidget* parent = nullptr);
    ~ups() override;

    // ---- Control accessors (those of the frame are inherited) -----------------
    measure* yg() const;
    measure* xg() const;
    QLabel* Label26() const { return Label26_; }
    QLabel* Label33() const { return Label33_; }
    QCheckBox* mixed() const { return mixed_; }
    QCheckBox* turn() const { return turn_; }
    QCheckBox* tumble() const { return tumble_; }
    QCheckBox* head() const { return head_; }
    QCheckBox* fill_blanks() const { return fill_blanks_; }
    measure* cg() const { return cg_; }

    // ---- Window properties ----------------------------------------------------
    // The layout state of the last job (page tables, sheet and grid geometry,
    // the input and output); empty in a new window.
    imposition::UpsLayout& sheet_layout() { return layout_; }

    // ---- Event handlers -------------------------------------------------------
    void Event_Open() override;
    // The layout option interlocks (those of the frame are inherited).
    void centre_page_Action() override;
    void rows_TextChange() override;
    void mixed_Action();
    void turn_Action();
    void tumble_Action();
    void head_Action();
    void fit_page_Action() override;
    void duplex_Action() override;
    // Mark options.
    void cut_marks_Action() override;
    // A click on "Plate" or "Job" edits that description; false.
    bool Label37_MouseDown(int x, int y);
    bool Label38_MouseDown(int x, int y);

    // ---- Methods ----------------------------------------------------------------
    // The job over Module1::files: the job record from the controls, then
    // the engine's job driver, with the window's input blocked.
    void do_action() override;
    // The 54 items of the window's tool script line, in the order of the line.
    scripts::KeyTable script_keys() override;
    // Exchanges the sheet width and height and the print width and height.
    void do_switch();
    // The job record as the controls stand.
    imposition::UpsJob job() const;

protected:
    QString custom_print_width() const override { return QStringLiteral("310.00mm"); }
    QString custom_cut_offset() const override { return QStringLiteral("1.00mm"); }
    QList<QLineEdit*> more_unit_fields() const override;
    qint64 scale_label() const override { return 6; }
    void replay_order(scripts::KeyTable& keys) const override;

private:
    void create_controls() override;
    void connect_handlers() override;
    // The unchecked branch shared by turn and tumble.
    void duplex_layouts_off();

    imposition::UpsLayout layout_;

    QLabel* Label26_ = nullptr;
    QLabel* Label33_ = nullptr;
    QCheckBox* mixed_ = nullptr;
    QCheckBox* turn_ = nullptr;
    QCheckBox* tumble_ = nullptr;
    QCheckBox* head_ = nullptr;
    QCheckBox* fill_blanks_ = nullptr;
    measure* cg_ = nullptr;
};
