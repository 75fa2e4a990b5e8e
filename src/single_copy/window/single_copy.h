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
    QLabel* Label12() const { return Label12_; }
    QLabel* Label13() const { return Label13_; }
    QLabel* Label15() const { return Label15_; }
    QLabel* Label16() const { return Label16_; }
    QLineEdit* yg() const { return yg_; }
    QLineEdit* xg() const { return xg_; }
    QLabel* Label18() const { return Label18_; }
    QLabel* Label19() const { return Label19_; }
    QLabel* Label20() const { return Label20_; }
    QLabel* Label21() const { return Label21_; }
    QLabel* Label23() const { return Label23_; }
    QLabel* Label32() const { return Label32_; }
    QLabel* Label34() const { return Label34_; }
    QLabel* Label35() const { return Label35_; }
    QLabel* Label2() const { return Label2_; }
    QPushButton* BevelButton1() const { return BevelButton1_; }
    QCheckBox* cut_stack() const { return cut_stack_; }
    QLineEdit* layout() const { return layout_field_; }
    QLabel* Label36() const { return Label36_; }
    QLabel* Label39() const { return Label39_; }
    QLabel* Label40() const { return Label40_; }
    QLabel* Label41() const { return Label41_; }
    QLabel* Label42() const { return Label42_; }
    QLabel* Label43() const { return Label43_; }
    QLabel* Label44() const { return Label44_; }
    QLineEdit* no_pg() const { return no_pg_; }
    QCheckBox* fit_page() const { return fit_page_; }
    QLabel* Label45() const { return Label45_; }
    QLabel* opalabel1() const { return opalabel1_; }
    QLabel* opalabel2() const { return opalabel2_; }
    QLabel* opalabel3() const { return opalabel3_; }
    QCheckBox* fit_to_page() const { return fit_to_page_; }
    QLineEdit* pages_per_stack() const { return pages_per_stack_; }
    QComboBox* job_location() const { return job_location_; }
    QComboBox* repeat() const { return repeat_; }
    QLabel* Label24() const { return Label24_; }
    QLabel* Label28() const { return Label28_; }
    QLabel* Label30() const { return Label30_; }
    QLabel* Label37() const { return Label37_; }
    QLabel* Label38() const { return Label38_; }
    measure_n* spine() const { return spine_; }
    QLabel* Label46() const { return Label46_; }
    QCheckBox* top_down() const { return top_down_; }
    QCheckBox* ext_bleed() const { return ext_bleed_; }

    // ---- Window properties ----------------------------------------------------
    // The state of the last job (the input and its outputs, page tables,
    // sheet and grid geometry, the side list); empty in a new window.
    singlecopy::ScLayout& sheet_layout() { return layout_; }

    // ---- Event handlers -------------------------------------------------------
    void Event_Open();
    // The layout options and their interlocks.
    void centre_page_Action();
    void equal_margins_Action();
    void columns_TextChange();
    void rows_TextChange();
    void duplex_Action();
    void BevelButton1_Action();  // "Switch"
    void cut_stack_Action();
    void auto_Action();
    void layout_TextChange();
    void percent_Action();
    void no_pg_TextChange();
    void fit_page_Action();
    void fit_to_page_Action();
    // Presets and mark options.
    void plate_names_Change() override;
    void cut_marks_Action();
    void top_strip_Action();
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
    void create_controls();
    void connect_handlers();

    singlecopy::ScLayout layout_;

    QLabel* Label12_ = nullptr;
    QLabel* Label13_ = nullptr;
    QLabel* Label15_ = nullptr;
    QLabel* Label16_ = nullptr;
    QLabel* Label18_ = nullptr;
    QLabel* Label19_ = nullptr;
    QLabel* Label20_ = nullptr;
    QLabel* Label21_ = nullptr;
    QLabel* Label23_ = nullptr;
    QLabel* Label32_ = nullptr;
    QLabel* Label34_ = nullptr;
    QLabel* Label35_ = nullptr;
    QLabel* Label2_ = nullptr;
    QPushButton* BevelButton1_ = nullptr;
    QCheckBox* cut_stack_ = nullptr;
    QLineEdit* layout_field_ = nullptr;  // the control `layout`
    QLabel* Label36_ = nullptr;
    QLabel* Label39_ = nullptr;
    QLabel* Label40_ = nullptr;
    QLabel* Label41_ = nullptr;
    QLabel* Label42_ = nullptr;
    QLabel* Label43_ = nullptr;
    QLabel* Label44_ = nullptr;
    QLineEdit* no_pg_ = nullptr;
    QCheckBox* fit_page_ = nullptr;
    QLabel* Label45_ = nullptr;
    QLabel* opalabel1_ = nullptr;
    QLabel* opalabel2_ = nullptr;
    QLabel* opalabel3_ = nullptr;
    QCheckBox* fit_to_page_ = nullptr;
    QLineEdit* pages_per_stack_ = nullptr;
    QComboBox* job_location_ = nullptr;
    QComboBox* repeat_ = nullptr;
    QLabel* Label24_ = nullptr;
    QLabel* Label28_ = nullptr;
    QLabel* Label30_ = nullptr;
    QLabel* Label37_ = nullptr;
    QLabel* Label38_ = nullptr;
    measure_n* spine_ = nullptr;
    QLabel* Label46_ = nullptr;
    QCheckBox* top_down_ = nullptr;
    QCheckBox* ext_bleed_ = nullptr;
};
