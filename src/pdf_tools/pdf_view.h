#pragma once

// The PDF viewer: one PDF viewed on the preview and measuring panel
// (widgets/preview_panel.h), its pages rendered at the typed
// resolution, zoomed, scrolled and paged through, and measured in the
// preferred unit from a chosen corner: single points, the distance and the
// centre of two points ("Successive" chains them), and the margins of a
// rectangle dragged over the page, which "Save Margins" keeps in
// Module1::pdf_left, pdf_top, pdf_right and pdf_bottom. The document lives in
// the panel's own PDF engine, never in the shared PDF object.

#include "pdf_tools/tool_window.h"
#include "widgets/preview_panel.h"

class QCheckBox;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

// The viewer's measuring on the panel: its four modes, "Successive", the
// margins of point 2 and "Save Margins".
class pdf_view_panel : public vdlayout::preview_panel {
    Q_OBJECT
public:
    explicit pdf_view_panel(QWidget* parent = nullptr);

    // The viewer's setup of the panel: its control places (window
    // coordinates), the popups' rows, the margins mode, no colour picking.
    static vdlayout::PanelSetup viewer_setup();

    QCheckBox* successive() const { return successive_; }
    QPushButton* save_margins() const { return save_margins_; }

    bool pdf_canvas_MouseDown(qint64 x, qint64 y) override;
    void measure_mode_Change() override;
    bool p1_label_MouseDown(qint64 x, qint64 y) override;
    void successive_Action();
    void save_margins_Action();
    // Show or hide the two point rows (nothing in the viewer calls them).
    void enable_points();
    void disable_points();

protected:
    void document_taken(vdlayout::TakenBy how) override;

private:
    QCheckBox* successive_ = nullptr;
    QPushButton* save_margins_ = nullptr;
};

class pdf_view : public pdf_tools::ToolDialog {
    Q_OBJECT
public:
    // Builds the window and its controls and runs its open event.
    explicit pdf_view(QWidget* parent = nullptr);
    ~pdf_view() override;

    // The preview and measuring panel on the tab page.
    pdf_view_panel* panel() const { return panel_; }

    // ---- Control accessors ------------------------------------------------------
    QPushButton* help_button() const { return help_button_; }
    QTabWidget* TabPanel1() const { return TabPanel1_; }
    QSlider* zoom() const { return panel_->zoom(); }
    QCheckBox* live() const { return panel_->live(); }
    QLineEdit* px_1() const { return panel_->px_1(); }
    QLineEdit* py_1() const { return panel_->py_1(); }
    QLineEdit* px_2() const { return panel_->px_2(); }
    QLineEdit* py_2() const { return panel_->py_2(); }
    QLineEdit* px_3() const { return panel_->px_3(); }
    QLineEdit* py_3() const { return panel_->py_3(); }
    QLabel* p1_label() const { return panel_->p1_label(); }
    QLabel* p2_label() const { return panel_->p2_label(); }
    QLabel* Label6() const { return panel_->Label6(); }
    QLineEdit* px_0() const { return panel_->px_0(); }
    QLineEdit* py_0() const { return panel_->py_0(); }
    QLabel* Label7() const { return panel_->Label7(); }
    QPushButton* clear_button() const { return panel_->clear_button(); }
    QScrollBar* hor() const { return panel_->hor(); }
    QScrollBar* ver() const { return panel_->ver(); }
    QLineEdit* view_res() const { return panel_->view_res(); }
    QLabel* Label13() const { return panel_->Label13(); }
    QLineEdit* pdf_file1() const { return panel_->pdf_file1(); }
    QLabel* Label2() const { return panel_->Label2(); }
    QLineEdit* page_field() const { return panel_->page_field(); }
    QPushButton* Prev_button() const { return panel_->Prev_button(); }
    QPushButton* first_button() const { return panel_->first_button(); }
    QPushButton* next_button() const { return panel_->next_button(); }
    QPushButton* last_button() const { return panel_->last_button(); }
    QPushButton* go_button() const { return panel_->go_button(); }
    QLabel* unit_label() const { return panel_->unit_label(); }
    QWidget* pdf_canvas() const { return panel_->pdf_canvas(); }
    QLabel* Label28() const { return panel_->Label28(); }
    QPushButton* pdf_view_button() const { return panel_->pdf_view_button(); }
    vdlayout::LineControl* box_line(qint64 index) const { return panel_->box_line(index); }
    QLabel* Canvas1() const { return Canvas1_; }
    QLabel* Label1() const { return panel_->Label38(); }
    QLabel* Label14() const { return panel_->Label39(); }
    QCheckBox* successive() const { return panel_->successive(); }
    QComboBox* measure_mode() const { return panel_->measure_mode(); }
    QComboBox* anchor() const { return panel_->anchor(); }
    vdlayout::LineControl* Frame(qint64 index) const { return panel_->frame(index); }
    QPushButton* save_margins() const { return panel_->save_margins(); }
    QPushButton* script_button() const { return script_button_; }
    QTimer* Timer1() const { return Timer1_; }
    QProgressBar* progress1() const { return progress1_; }

    // ---- Event handlers -----------------------------------------------------
    void help_button_Action();
    void script_button_Action();
    void Timer1_Action();
    void Event_Open();
    void Event_Close() override;

    // ---- Methods ------------------------------------------------------------
    void do_variant();

private:
    void create_controls();

    QPushButton* help_button_ = nullptr;
    QTabWidget* TabPanel1_ = nullptr;
    pdf_view_panel* panel_ = nullptr;
    QLabel* Canvas1_ = nullptr;
    QPushButton* script_button_ = nullptr;
    QTimer* Timer1_ = nullptr;
    QProgressBar* progress1_ = nullptr;
};
