#pragma once

// The "IMPOSE" window ("Impose Single Copy"): where the operator sets up a
// single-copy job (sheet and print sizes, presets, grid, gutters and
// margins, scaling, repeat mode, duplex and cut and stack, marks and
// descriptions) and drops or picks the PDFs that start it. The window keeps
// its options consistent as they change (the interlocks), fills the
// engine's job record from its controls and runs the job driver
// (single_copy/sc_writer.h) on Module1::files, showing the driver's
// captions and progress on its action button. The state the writer leaves
// (the window's properties) lives in sheet_layout().

#include <QString>

#include "imposition/window/impose_window.h"
#include "single_copy/sc_job.h"

class QTabWidget;

class single_copy : public impose_window {
    Q_OBJECT
public:
    // Builds the window and its controls and runs its open event.
    explicit single_copy(QWidget* parent = nullptr);
    ~single_copy() override;

    // ---- Control accessors (those of the frame are inherited) -----------------
    QLineEdit* yg() const { return yg_; }
    QLineEdit* xg() const { return xg_; }
    QCheckBox* cut_stack() const { return cut_stack_; }
    QLineEdit* layout() const { return layout_field_; }
    QLabel* Label41() const { return Label41_; }
    QLabel* Label43() const { return Label43_; }
    QLabel* Label44() const { return Label44_; }
    QLineEdit* no_pg() const { return no_pg_; }
    QLabel* Label45() const { return Label45_; }
    QCheckBox* fit_to_page() const { return fit_to_page_; }
    QLineEdit* pages_per_stack() const { return pages_per_stack_; }
    QComboBox* job_location() const { return job_location_; }
    QComboBox* repeat() const { return repeat_; }
    measure_n* spine() const { return spine_; }
    QLabel* Label46() const { return Label46_; }
    QCheckBox* top_down() const { return top_down_; }
    QCheckBox* ext_bleed() const { return ext_bleed_; }

    // ---- Window properties ----------------------------------------------------
    // The state of the last job (the input and its outputs, page tables,
    // sheet and grid geometry, the side list); empty in a new window.
    singlecopy::ScLayout& sheet_layout() { return layout_; }

    // ---- Event handlers -------------------------------------------------------
    void Event_Open() override;
    // The layout options and their interlocks (those of the frame are
    // inherited).
    void centre_page_Action() override;
    void duplex_Action() override;
    void cut_stack_Action();
    void layout_TextChange();
    void no_pg_TextChange();
    void fit_page_Action() override;
    void fit_to_page_Action();
    // Presets and mark options.
    void plate_names_Change() override;
    void cut_marks_Action() override;
    // The descriptions: a press on "Job" or "Plate" edits that one; false.
    void job_desc_TextChange();
    bool Label39_MouseDown(int x, int y);
    bool Label40_MouseDown(int x, int y);

    // ---- Methods ----------------------------------------------------------------
    // Shows the OPA and manual-layout controls and the logo.
    void do_variant();
    // The job over Module1::files: the job record from the controls, then
    // the engine's job driver, with the window's input blocked.
    void do_action() override;
    // The 53 items of the window's tool script line, in the order of the line.
    scripts::KeyTable script_keys() override;
    // The job record as the controls stand.
    singlecopy::ScJob job() const;

protected:
    QString custom_print_width() const override { return QStringLiteral("315.00mm"); }
    QString custom_cut_offset() const override { return QStringLiteral("0.00mm"); }
    QList<QLineEdit*> more_unit_fields() const override;
    qint64 scale_label() const override { return 10; }
    void replay_order(scripts::KeyTable& keys) const override;

private:
    class Host;
    void create_controls() override;
    void connect_handlers() override;

    singlecopy::ScLayout layout_;

    QCheckBox* cut_stack_ = nullptr;
    QLineEdit* layout_field_ = nullptr;  // the control `layout`
    QLabel* Label41_ = nullptr;
    QLabel* Label43_ = nullptr;
    QLabel* Label44_ = nullptr;
    QLineEdit* no_pg_ = nullptr;
    QLabel* Label45_ = nullptr;
    QCheckBox* fit_to_page_ = nullptr;
    QLineEdit* pages_per_stack_ = nullptr;
    QComboBox* job_location_ = nullptr;
    QComboBox* repeat_ = nullptr;
    measure_n* spine_ = nullptr;
    QLabel* Label46_ = nullptr;
    QCheckBox* top_down_ = nullptr;
    QCheckBox* ext_bleed_ = nullptr;
};
