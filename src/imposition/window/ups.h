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

class QTabWidget;

class ups : public impose_window {
    Q_OBJECT
public:
    // Builds the window and its controls and runs its open event.
    explicit ups(QWidget* parent = nullptr);
    ~ups() override;

    // ---- Control accessors (those of the frame are inherited) -----------------
    QLabel* copyright_label() const { return copyright_label_; }
    QTabWidget* TabPanel1() const { return TabPanel1_; }
    QLabel* Label1() const { return Label1_; }
    QLabel* Label11() const { return Label11_; }
    QLabel* Label12() const { return Label12_; }
    QLabel* Label13() const { return Label13_; }
    QLabel* Label15() const { return Label15_; }
    QLabel* Label16() const { return Label16_; }
    measure* yg() const { return yg_; }
    measure* xg() const { return xg_; }
    QLabel* Label18() const { return Label18_; }
    QCheckBox* centre_page() const { return centre_page_; }
    QLabel* Label19() const { return Label19_; }
    QLabel* Label20() const { return Label20_; }
    QLabel* Label21() const { return Label21_; }
    QLabel* Label23() const { return Label23_; }
    QLabel* Label24() const { return Label24_; }
    QLabel* Label26() const { return Label26_; }
    QLabel* Label28() const { return Label28_; }
    QLabel* Label30() const { return Label30_; }
    QLabel* Label32() const { return Label32_; }
    QCheckBox* cut_marks() const { return cut_marks_; }
    QCheckBox* auto_rotate() const { return auto_rotate_; }
    QCheckBox* inner() const { return inner_; }
    QLabel* Label33() const { return Label33_; }
    QLabel* Label2() const { return Label2_; }
    QLabel* Canvas1() const { return Canvas1_; }
    QPushButton* BevelButton1() const { return BevelButton1_; }
    QCheckBox* mixed() const { return mixed_; }
    QCheckBox* turn() const { return turn_; }
    QCheckBox* tumble() const { return tumble_; }
    QCheckBox* head() const { return head_; }
    QCheckBox* equal_margins() const { return equal_margins_; }
    QCheckBox* fit_page() const { return fit_page_; }
    QLineEdit* fold_h() const { return fold_h_; }
    QLineEdit* fold_v() const { return fold_v_; }
    QLabel* Label34() const { return Label34_; }
    QLabel* Label35() const { return Label35_; }
    QCheckBox* duplex() const { return duplex_; }
    QCheckBox* fill_blanks() const { return fill_blanks_; }
    QLabel* Label36() const { return Label36_; }
    QLabel* Label37() const { return Label37_; }
    QLabel* Label38() const { return Label38_; }
    QCheckBox* top_strip() const { return top_strip_; }
    QLabel* Label39() const { return Label39_; }
    QLabel* opalabel1() const { return opalabel1_; }
    QLabel* opalabel2() const { return opalabel2_; }
    QLabel* opalabel3() const { return opalabel3_; }
    QLineEdit* job_desc_size() const { return job_desc_size_; }
    QCheckBox* sheet_centre() const { return sheet_centre_; }
    QLabel* Label40() const { return Label40_; }
    QLineEdit* scale_x() const { return scale_x_; }
    QLineEdit* scale_y() const { return scale_y_; }
    QLabel* Label42() const { return Label42_; }
    QCheckBox* percent() const { return percent_; }
    QCheckBox* flip_back() const { return flip_back_; }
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
    // Presets and mark options.
    void plate_names_Change();
    void cut_marks_Action();
    void top_strip_Action();
    // A click on "Plate" or "Job" edits that description; false.
    bool Label37_MouseDown(int x, int y);
    bool Label38_MouseDown(int x, int y);

    // ---- Methods ----------------------------------------------------------------
    // The job over Module1::files: the job record from the controls, then
    // the engine's job driver, with the window's input blocked.
    void do_action() override;
    // Exchanges the sheet width and height and the print width and height.
    void do_switch();
    // The job record as the controls stand.
    imposition::UpsJob job() const;

protected:
    QList<QPair<QLineEdit*, QString>> custom_sheet() const override;
    QList<QLineEdit*> unit_fields() const override;
    void units_shown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Host;
    void create_controls();
    void connect_handlers();
    // The unchecked branch shared by turn and tumble.
    void duplex_layouts_off();

    imposition::UpsLayout layout_;

    QLabel* copyright_label_ = nullptr;
    QTabWidget* TabPanel1_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* Label11_ = nullptr;
    QLabel* Label12_ = nullptr;
    QLabel* Label13_ = nullptr;
    QLabel* Label15_ = nullptr;
    QLabel* Label16_ = nullptr;
    measure* yg_ = nullptr;
    measure* xg_ = nullptr;
    QLabel* Label18_ = nullptr;
    QCheckBox* centre_page_ = nullptr;
    QLabel* Label19_ = nullptr;
    QLabel* Label20_ = nullptr;
    QLabel* Label21_ = nullptr;
    QLabel* Label23_ = nullptr;
    QLabel* Label24_ = nullptr;
    QLabel* Label26_ = nullptr;
    QLabel* Label28_ = nullptr;
    QLabel* Label30_ = nullptr;
    QLabel* Label32_ = nullptr;
    QCheckBox* cut_marks_ = nullptr;
    QCheckBox* auto_rotate_ = nullptr;
    QCheckBox* inner_ = nullptr;
    QLabel* Label33_ = nullptr;
    QLabel* Label2_ = nullptr;
    QLabel* Canvas1_ = nullptr;
    QPushButton* BevelButton1_ = nullptr;
    QCheckBox* mixed_ = nullptr;
    QCheckBox* turn_ = nullptr;
    QCheckBox* tumble_ = nullptr;
    QCheckBox* head_ = nullptr;
    QCheckBox* equal_margins_ = nullptr;
    QCheckBox* fit_page_ = nullptr;
    QLineEdit* fold_h_ = nullptr;
    QLineEdit* fold_v_ = nullptr;
    QLabel* Label34_ = nullptr;
    QLabel* Label35_ = nullptr;
    QCheckBox* duplex_ = nullptr;
    QCheckBox* fill_blanks_ = nullptr;
    QLabel* Label36_ = nullptr;
    QLabel* Label37_ = nullptr;
    QLabel* Label38_ = nullptr;
    QCheckBox* top_strip_ = nullptr;
    QLabel* Label39_ = nullptr;
    QLabel* opalabel1_ = nullptr;
    QLabel* opalabel2_ = nullptr;
    QLabel* opalabel3_ = nullptr;
    QLineEdit* job_desc_size_ = nullptr;
    QCheckBox* sheet_centre_ = nullptr;
    QLabel* Label40_ = nullptr;
    QLineEdit* scale_x_ = nullptr;
    QLineEdit* scale_y_ = nullptr;
    QLabel* Label42_ = nullptr;
    QCheckBox* percent_ = nullptr;
    QCheckBox* flip_back_ = nullptr;
    measure* cg_ = nullptr;
};
