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
    QLabel* Label12() const { return Label12_; }
    QLabel* Label13() const { return Label13_; }
    QLabel* Label15() const { return Label15_; }
    QLabel* Label16() const { return Label16_; }
    measure* yg() const;
    measure* xg() const;
    QLabel* Label18() const { return Label18_; }
    QLabel* Label19() const { return Label19_; }
    QLabel* Label20() const { return Label20_; }
    QLabel* Label21() const { return Label21_; }
    QLabel* Label23() const { return Label23_; }
    QLabel* Label24() const { return Label24_; }
    QLabel* Label26() const { return Label26_; }
    QLabel* Label28() const { return Label28_; }
    QLabel* Label30() const { return Label30_; }
    QLabel* Label32() const { return Label32_; }
    QLabel* Label33() const { return Label33_; }
    QLabel* Label2() const { return Label2_; }
    QPushButton* BevelButton1() const { return BevelButton1_; }
    QCheckBox* mixed() const { return mixed_; }
    QCheckBox* turn() const { return turn_; }
    QCheckBox* tumble() const { return tumble_; }
    QCheckBox* head() const { return head_; }
    QCheckBox* fit_page() const { return fit_page_; }
    QLabel* Label34() const { return Label34_; }
    QLabel* Label35() const { return Label35_; }
    QCheckBox* fill_blanks() const { return fill_blanks_; }
    QLabel* Label36() const { return Label36_; }
    QLabel* Label37() const { return Label37_; }
    QLabel* Label38() const { return Label38_; }
    QLabel* Label39() const { return Label39_; }
    QLabel* opalabel1() const { return opalabel1_; }
    QLabel* opalabel2() const { return opalabel2_; }
    QLabel* opalabel3() const { return opalabel3_; }
    QLabel* Label40() const { return Label40_; }
    QLabel* Label42() const { return Label42_; }
    measure* cg() const { return cg_; }

    // ---- Window properties ----------------------------------------------------
    // The layout state of the last job (page tables, sheet and grid geometry,
    // the input and output); empty in a new window.
    imposition::UpsLayout& sheet_layout() { return layout_; }

    // ---- Event handlers -------------------------------------------------------
    void Event_Open();
    // The layout option interlocks.
    void centre_page_Action();
    void equal_margins_Action();
    void columns_TextChange();
    void rows_TextChange();
    void BevelButton1_Action();  // "Switch"
    void mixed_Action();
    void turn_Action();
    void tumble_Action();
    void head_Action();
    void auto_Action();
    void fit_page_Action();
    void duplex_Action();
    void percent_Action();
    // Mark options.
    void cut_marks_Action();
    void top_strip_Action();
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
    void create_controls();
    void connect_handlers();
    // The unchecked branch shared by turn and tumble.
    void duplex_layouts_off();

    imposition::UpsLayout layout_;

    QLabel* Label12_ = nullptr;
    QLabel* Label13_ = nullptr;
    QLabel* Label15_ = nullptr;
    QLabel* Label16_ = nullptr;
    QLabel* Label18_ = nullptr;
    QLabel* Label19_ = nullptr;
    QLabel* Label20_ = nullptr;
    QLabel* Label21_ = nullptr;
    QLabel* Label23_ = nullptr;
    QLabel* Label24_ = nullptr;
    QLabel* Label26_ = nullptr;
    QLabel* Label28_ = nullptr;
    QLabel* Label30_ = nullptr;
    QLabel* Label32_ = nullptr;
    QLabel* Label33_ = nullptr;
    QLabel* Label2_ = nullptr;
    QPushButton* BevelButton1_ = nullptr;
    QCheckBox* mixed_ = nullptr;
    QCheckBox* turn_ = nullptr;
    QCheckBox* tumble_ = nullptr;
    QCheckBox* head_ = nullptr;
    QCheckBox* fit_page_ = nullptr;
    QLabel* Label34_ = nullptr;
    QLabel* Label35_ = nullptr;
    QCheckBox* fill_blanks_ = nullptr;
    QLabel* Label36_ = nullptr;
    QLabel* Label37_ = nullptr;
    QLabel* Label38_ = nullptr;
    QLabel* Label39_ = nullptr;
    QLabel* opalabel1_ = nullptr;
    QLabel* opalabel2_ = nullptr;
    QLabel* opalabel3_ = nullptr;
    QLabel* Label40_ = nullptr;
    QLabel* Label42_ = nullptr;
    measure* cg_ = nullptr;
};
