#pragma once

// The variable-data window: a window of 900 x 600 with four tabs ("VARIABLE
// SETTING", "VIEW TEMPLATE", "SELECT / VIEW DATA", "PRINT LAYOUT") on which
// the operator builds the field table, chooses the data file, previews a
// template, lays the cards out on sheets and starts the production run.
// Every control is a member reached through the accessor named after it;
// the handlers are methods named after the control and the event. The
// controls are built with their design-time values and places before any
// handler is connected, so building runs no handler; the open event then
// sets up a new, empty design, and the close event puts back what the window
// changed outside itself.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QProgressBar>
#include <functional>
#include <optional>
#include <memory>

#include "controls/color_picker.h"
#include "controls/measure.h"
#include "controls/page_list.h"
#include "controls/tab_panel.h"
#include "controls/up_down_arrows.h"
#include "variable_data/job/data_reader.h"
#include "variable_data/layout/card_grid.h"
#include "variable_data/run/run_progress.h"
#include "variable_data/run/run_settings.h"
#include "variable_data/window/record_list.h"
#include "widgets/preview_panel.h"

namespace vd::run {
class RunThread;
}

// The kind of the window's lists of items (the data list shows records
// through a view of its own, record_list).
using list_box = QTableWidget;

class QPainter;
class variable_data;

// A timer of the window (Timer1, thread_timer): owned by the window and bound
// to it through a weak back-reference, so that its action reaches the
// window's handler only while the window exists.
class window_timer : public QTimer {
    Q_OBJECT
public:
    window_timer(variable_data* owner, const char* name);
    qint64 Index = 0;
    // The window that owns the timer; nullptr once that window is gone.
    variable_data* Window() const { return ownerWindow.data(); }
    void _SetWindow(variable_data* owner) { ownerWindow = owner; }
    qint64 _Index() const { return Index; }
    void _SetIndex(qint64 index) { Index = index; }

private:
    QPointer<variable_data> ownerWindow;
};

class variable_data : public QDialog {
    Q_OBJECT

public:
    // A new window with its controls in their design-time state and the open
    // steps done (the instance the main window opens).
    static variable_data* create(QWidget* parent = nullptr);
    explicit variable_data(QWidget* parent = nullptr);
    ~variable_data() override;

    // The window's open event: a new empty design; in replay mode it loads
    // the job settings line waiting in Module1::script_file.
    void Event_Open();
    // The window's close event, run once for each closing however the window
    // is closed: the preferred unit found at opening is put back, a
    // previewed document closed, the window's name taken off the open-window
    // list and the tool's help window closed.
    void Event_Close();

    // ---- Control accessors -------------------------------------------------
    // Tab "VARIABLE SETTING".
    list_box* variable_box() const { return variable_box_; }
    QPushButton* action_button() const { return action_button_; }
    QPushButton* save_settings() const { return save_settings_; }
    QPushButton* load_settings() const { return load_settings_; }
    QCheckBox* old_script() const { return old_script_; }
    QLineEdit* num_start() const { return num_start_; }
    QLineEdit* digits() const { return digits_; }
    QLineEdit* skip() const { return skip_; }
    QLineEdit* prefix_text() const { return prefix_text_; }
    QLineEdit* suffix_text() const { return suffix_text_; }
    QLineEdit* qty_per_file() const { return qty_per_file_; }
    QLineEdit* pg_qty() const { return pg_qty_; }
    QLabel* qty_label() const { return qty_label_; }
    QLabel* pg_label() const { return pg_label_; }
    QCheckBox* of_pages() const { return of_pages_; }
    QCheckBox* over_print() const { return over_print_; }
    QCheckBox* use_as_template() const { return use_as_template_; }
    QCheckBox* place_template() const { return place_template_; }
    QCheckBox* reverse() const { return reverse_; }
    page_list* pg_no() const { return pg_no_; }
    QComboBox* font_name() const { return font_name_; }
    QComboBox* font_type() const { return font_type_; }
    color_picker_light* text_color_picker() const { return text_color_picker_; }
    color_picker_light* stroke_color_picker() const { return stroke_color_picker_; }
    QLineEdit* text_col() const { return text_col_; }
    QLineEdit* stroke_col() const { return stroke_col_; }
    QLineEdit* fill_opacity() const { return fill_opacity_; }
    QLineEdit* stroke_opacity() const { return stroke_opacity_; }
    QLineEdit* stroke_width() const { return stroke_width_; }
    QSlider* fill_opacity_slider() const { return fill_opacity_slider_; }
    QSlider* stroke_opacity_slider() const { return stroke_opacity_slider_; }
    QComboBox* field_names() const { return field_names_; }
    // Tab "SELECT / VIEW DATA".
    QPushButton* data_button() const { return data_button_; }
    QLineEdit* datafile_name() const { return datafile_name_; }
    QComboBox* in_file_encoding() const { return in_file_encoding_; }
    QLineEdit* field_sep() const { return field_sep_; }
    QLineEdit* text_sep() const { return text_sep_; }
    QLineEdit* group() const { return group_; }
    page_list* view_rows() const { return view_rows_; }
    QPushButton* view_data_button() const { return view_data_button_; }
    list_box* konstants() const { return konstants_; }
    record_list* data_list() const { return data_list_; }
    QLineEdit* row_number() const { return row_number_; }
    QLineEdit* sort_fields() const { return sort_fields_; }
    QLineEdit* qty_field_name() const { return qty_field_name_; }
    QLineEdit* multiples() const { return multiples_; }
    measure* var_start() const { return var_start_; }
    measure* var_end() const { return var_end_; }
    measure* missing_glyph() const { return missing_glyph_; }
    QCheckBox* ignore_linebreak() const { return ignore_linebreak_; }
    // Tab "PRINT LAYOUT".
    QCheckBox* layout() const { return layout_; }
    QCheckBox* auto_rotate() const { return auto_rotate_; }
    QCheckBox* cut_stack() const { return cut_stack_; }
    QCheckBox* variable_height() const { return variable_height_; }
    QComboBox* set_names() const { return set_names_; }
    measure_n* sheetx() const { return sheetx_; }
    measure_n* sheety() const { return sheety_; }
    measure_n* printx() const { return printx_; }
    measure_n* printy() const { return printy_; }
    measure_n* cardx() const { return cardx_; }
    measure_n* cardy() const { return cardy_; }
    measure_n* gutterx() const { return gutterx_; }
    measure_n* guttery() const { return guttery_; }
    measure_n* marginl() const { return marginl_; }
    measure_n* marginb() const { return marginb_; }
    QLineEdit* cols() const { return cols_; }
    QLineEdit* rows() const { return rows_; }
    QLineEdit* pg_set() const { return pg_set_; }
    QComboBox* start() const { return start_; }
    QComboBox* colrow() const { return colrow_; }
    measure* bleed() const { return bleed_; }
    measure* rm_width() const { return rm_width_; }
    measure* rm_height() const { return rm_height_; }
    measure* rm_offset() const { return rm_offset_; }
    measure* rm_stroke() const { return rm_stroke_; }
    QComboBox* reg_mark() const { return reg_mark_; }
    QComboBox* rm_align() const { return rm_align_; }
    list_box* orientation() const { return orientation_; }
    QLabel* max_x() const { return max_x_; }
    QLabel* max_y() const { return max_y_; }
    // Outside the tabs.
    tab_panel* TabPanel1() const { return TabPanel1_; }
    QPushButton* script_button() const { return script_button_; }
    window_timer* Timer1() const { return Timer1_; }
    QPushButton* help_button() const { return help_button_; }
    QLabel* copyright_label() const { return copyright_label_; }
    QLabel* Canvas1() const { return Canvas1_; }  // the logo
    // The hidden list of every field type (no part of the window reads it).
    QComboBox* variable_type_full() const { return variable_type_full_; }
    // The production thread of the run under way; nullptr between runs.
    vd::run::RunThread* create_variable() const { return create_variable_.get(); }
    // Captions of the variable-setting tab.
    QLabel* Label1() const { return Label1_; }    // "Data Filter"
    QLabel* Label11() const { return Label11_; }  // the hint under the action button
    QLabel* Label19() const { return Label19_; }  // "Suffix Text"
    QLabel* Label20() const { return Label20_; }  // "Prefix Text"
    QLabel* Label23() const { return Label23_; }  // "Start"
    QLabel* Label22() const { return Label22_; }  // "Min. Digits"
    QLabel* Label35() const { return Label35_; }  // the hint on the X and Y cells
    QLabel* Label14() const { return Label14_; }  // "Font"
    QLabel* auto_label() const { return auto_label_; }  // the built-in tokens
    QLabel* Label21() const { return Label21_; }  // "Settings"
    QLabel* Label37() const { return Label37_; }  // "Skip"
    QLabel* Label27() const { return Label27_; }  // "Text & Stroke Opacity"
    QLabel* Label15() const { return Label15_; }  // "Pages"
    QLabel* qty_label1() const { return qty_label1_; }  // "Qty / File"
    QComboBox* text_styles() const { return text_styles_; }  // hidden reference list
    // The production run's controls.
    QLineEdit* filter() const { return filter_; }
    QCheckBox* number_selected() const { return number_selected_; }
    QCheckBox* save_number() const { return save_number_; }
    QLineEdit* ang_rad() const { return ang_rad_; }
    list_box* gradient_box() const { return gradient_box_; }
    QProgressBar* progress() const { return progress_; }
    window_timer* thread_timer() const { return thread_timer_; }

    // ---- Properties ----------------------------------------------------------
    QStringList filedata;     // records of the data file, fields separated by TAB
    QStringList head;         // field names of the records
    qint64 datacount = 0;     // records of the last read
    QString data_file;        // the chosen data file; empty: none
    QString m_field_sep;      // field separator of the read under way
    QString v_start = QStringLiteral("[");
    QString v_end = QStringLiteral("]");
    qint64 crow = -1;         // selected field row
    bool var_add = false;     // code is filling the field table and the options
    qint64 next_page = 0;     // number of the next "Next Page" row
    QString old_pref_unit;    // the preferred unit at opening, put back at closing
    // The settings snapshot that the check before a run reads.
    QList<QStringList> m_var;
    qint64 v_count = -1;
    QString m_var_start = QStringLiteral("[");
    QString m_var_end = QStringLiteral("]");
    QMap<QString, QString> konstant;

    // ---- Production run --------------------------------------------------------
    // The job check that starts a run: checks the layout and quantity
    // settings, takes the snapshot and starts the production thread. When
    // do_action_handler is set (tests of the callers) it is called instead.
    void do_action();
    std::function<void()> do_action_handler;
    // The settings snapshot of the last start.
    void load_memory();
    vd::run::RunSettings run_settings;
    // The action button: the open dialog, drops and drag feedback.
    void action_button_Action();
    void action_button_DropObject(const QStringList& files);
    bool action_button_DragEnter(const QStringList& files);
    void action_button_DragExit();
    QColor action_caption_colour() const;
    // The timer that follows the run and reports its result.
    void thread_timer_Action();
    // "START", "ERROR", "END" or empty before the first run.
    QString job_status() const;
    qint64 sides = 0;  // cards the progress bar counts to
    qint64 cv = 0;     // card in work as last reported, 0 between runs
    // True from a start until its result is reported or the run is stopped.
    bool run_active() const;
    // Waits until the production thread has ended (true) or the time ran out.
    bool wait_for_run(int milliseconds);
    // Asks the run to stop at the next card and waits until its files are
    // closed.
    void stop_run();
    std::shared_ptr<vd::run::RunProgress> run_progress;

    // ---- Data file --------------------------------------------------------------
    void select_datafile();
    void group_datafile();
    QString csv_to_tsv(const QString& line) const;
    bool check_data();

    // ---- Job settings file -----------------------------------------------------
    void save_settings_Action();
    void write_script();
    void load_settings_Action();
    void load_script();
    void load_script_old();
    void append_script();

    // ---- Sheet presets ----------------------------------------------------------
    void init_defaults();
    void load_defaults(const QString& name);

    // ---- Replay hooks -----------------------------------------------------------
    void Timer1_Action();
    void script_button_Action();
    // The pause flag of a replay (false at start-up; nothing in the window
    // sets it).
    static bool& wait_flag();

    // ---- HELP: shows the tool's help window modally --------------------------------
    void help_button_Action();

    // ---- Handlers of the controls that the readers set --------------------------
    void data_button_Action();
    void in_file_encoding_Change();
    void field_sep_TextChange();
    void view_data_button_Action();
    void num_start_TextChange();
    void pg_no_TextChange();
    void use_as_template_Action();
    void qty_field_name_TextChange();
    void reverse_Action();
    void layout_Action();
    void cut_stack_Action();
    void pg_set_TextChange();
    void fill_opacity_TextChange();
    void stroke_opacity_TextChange();
    void fill_opacity_slider_ValueChanged();
    void stroke_opacity_slider_ValueChanged();
    void set_names_Change();
    // "+" and "-" put the preview panel's measuring mode on "1 Point" and run
    // its change (also when that row was selected already), so the "Enter"
    // boxes follow the field row now selected.
    void measure_mode_Change();

    // ---- Field editor and styles ----------------------------------------------
    // Controls.
    QPushButton* PushButton1() const { return PushButton1_; }  // "+"
    QPushButton* PushButton2() const { return PushButton2_; }  // "-"
    QPushButton* PushButton3() const { return PushButton3_; }  // "New"
    up_down_arrows* UpDownArrows1() const { return UpDownArrows1_; }
    QComboBox* variable_type() const { return variable_type_; }
    QComboBox* variable_header() const { return variable_header_; }
    QComboBox* function_names() const { return function_names_; }
    QLabel* Label44() const { return Label44_; }
    QComboBox* mtext_align() const { return mtext_align_; }
    QComboBox* vtext_align() const { return vtext_align_; }
    QComboBox* htext_align() const { return htext_align_; }
    QLabel* Label40() const { return Label40_; }
    QLabel* text_label() const { return text_label_; }
    QLabel* stroke_label() const { return stroke_label_; }
    QLabel* Label12() const { return Label12_; }
    QCheckBox* linear() const { return linear_; }
    QCheckBox* Radial() const { return Radial_; }
    QComboBox* ang_menu() const { return ang_menu_; }
    QLabel* ang_rad_label() const { return ang_rad_label_; }
    QLabel* Label36() const { return Label36_; }
    QPushButton* PushButton7() const { return PushButton7_; }  // "C"
    QPushButton* gr_add() const { return gr_add_; }
    QPushButton* gr_del() const { return gr_del_; }

    // Set while the colour spec reader selects "Custom" in a picker, so the
    // picker opens no dialog.
    bool no_disp = false;

    // The colour spec of the controls into the Color cell of row crow.
    void set_color();
    // The gradient spec of the gradient controls.
    QString get_gradient() const;
    // Empties the stop list and resets the gradient controls.
    void clear_gradient();
    // Shows a colour spec in the colour and gradient controls.
    void disp_color(const QString& spec);

    // Handlers of the colour group.
    void text_color_picker_Change();
    void stroke_color_picker_Change();
    void stroke_width_TextChange();
    void over_print_Action();
    // Handlers of the gradient editor.
    bool gradient_box_CellClick(int row, int column, int x, int y);
    bool gradient_box_CellBackgroundPaint(QPainter& g, const QRect& cell, int row, int column);
    void ang_rad_TextChange();
    void ang_menu_Change();
    void Radial_Action();
    void linear_Action();
    void PushButton7_Action();
    void gr_add_Action();
    void gr_del_Action();
    // Handlers of the field table and the font popups.
    bool variable_box_CellClick(int row, int column, int x, int y);
    void variable_box_CellTextChange(int row, int column);
    bool variable_box_CellBackgroundPaint(QPainter& g, const QRect& cell, int row, int column);
    void font_name_Change();
    void font_type_Change();
    void field_names_Change();
    // "-", the arrows and "New".
    void PushButton2_Action();
    void UpDownArrows1_Up();
    void UpDownArrows1_Down();
    void PushButton3_Action();
    // Numbering fields select their text when they get the focus.
    void prefix_text_GotFocus();
    void num_start_GotFocus();
    void digits_GotFocus();
    void pg_qty_GotFocus();
    void qty_per_file_GotFocus();
    // "+": adds a field row of the type chosen in variable_type.
    void PushButton1_Action();
    // A keystroke in the in-place editor of a field cell (the editor's text).
    void variable_box_typed(int row, int column, const QString& text);

    // ---- Preview and measuring panel ("VIEW TEMPLATE") ------------------------
    // The panel holds the previewed document and the view and measuring
    // state (viewing, view_pdf, pdf_page, z_value, c_point ...); measured
    // values go into the cells of the selected field row.
    vdlayout::preview_panel* preview() const { return preview_; }
    QComboBox* anchor() const { return preview_->anchor(); }
    QSlider* zoom() const { return preview_->zoom(); }
    QCheckBox* live() const { return preview_->live(); }
    QLineEdit* px_0() const { return preview_->px_0(); }
    QLineEdit* py_0() const { return preview_->py_0(); }
    QLineEdit* px_1() const { return preview_->px_1(); }
    QLineEdit* py_1() const { return preview_->py_1(); }
    QLineEdit* px_2() const { return preview_->px_2(); }
    QLineEdit* py_2() const { return preview_->py_2(); }
    QLineEdit* px_3() const { return preview_->px_3(); }
    QLineEdit* py_3() const { return preview_->py_3(); }
    QLabel* p1_label() const { return preview_->p1_label(); }
    QLabel* p2_label() const { return preview_->p2_label(); }
    QLabel* Label6() const { return preview_->Label6(); }
    QLabel* Label7() const { return preview_->Label7(); }
    QPushButton* clear_button() const { return preview_->clear_button(); }
    QScrollBar* hor() const { return preview_->hor(); }
    QScrollBar* ver() const { return preview_->ver(); }
    QLineEdit* view_res() const { return preview_->view_res(); }
    QLabel* Label13() const { return preview_->Label13(); }
    QLineEdit* pdf_file1() const { return preview_->pdf_file1(); }
    QLabel* Label2() const { return preview_->Label2(); }
    QLineEdit* page_field() const { return preview_->page_field(); }
    QPushButton* Prev_button() const { return preview_->Prev_button(); }
    QPushButton* first_button() const { return preview_->first_button(); }
    QPushButton* next_button() const { return preview_->next_button(); }
    QPushButton* last_button() const { return preview_->last_button(); }
    QPushButton* go_button() const { return preview_->go_button(); }
    QLabel* unit_label() const { return preview_->unit_label(); }
    QLabel* Label28() const { return preview_->Label28(); }
    QPushButton* pdf_view_button() const { return preview_->pdf_view_button(); }
    QLabel* Label38() const { return preview_->Label38(); }
    QLabel* Label39() const { return preview_->Label39(); }
    QComboBox* measure_mode() const { return preview_->measure_mode(); }
    QWidget* pdf_canvas() const { return preview_->pdf_canvas(); }
    vdlayout::LineControl* box_line(qint64 index) const { return preview_->box_line(index); }
    vdlayout::LineControl* frame(qint64 index) const { return preview_->frame(index); }
    QPushButton* PushButton8() const { return preview_->PushButton8(); }
    QCheckBox* enter_x() const { return preview_->enter_x(); }
    QCheckBox* enter_y() const { return preview_->enter_y(); }
    QCheckBox* enter_a() const { return preview_->enter_a(); }
    ColorBox* copied_color() const { return preview_->copied_color(); }
    QCheckBox* copy_color() const { return preview_->copy_color(); }
    // The places of the panel's controls in this window.
    static vdlayout::PanelSetup view_template_setup();

    // ---- Print layout ("PRINT LAYOUT") ------------------------------------------
    QPushButton* template_button() const { return template_button_; }
    QPushButton* max_button() const { return max_button_; }
    QPushButton* centrebutton() const { return centrebutton_; }
    QPushButton* switch_button() const { return switch_button_; }
    QPushButton* orient_button() const { return orient_button_; }
    QLabel* Label24() const { return Label24_; }
    QLabel* Label4() const { return Label4_; }
    QLabel* lunits1() const { return lunits1_; }
    QLabel* Label5() const { return Label5_; }
    QLabel* Label42() const { return Label42_; }
    QLabel* Label8() const { return Label8_; }
    QLabel* Label9() const { return Label9_; }
    QLabel* lunits2() const { return lunits2_; }
    QLabel* Label10() const { return Label10_; }
    QLabel* Label29() const { return Label29_; }
    QLabel* Label30() const { return Label30_; }
    QLabel* Label31() const { return Label31_; }
    QLabel* card_label() const { return card_label_; }
    QLabel* card_label1() const { return card_label1_; }
    QLabel* Label43() const { return Label43_; }
    QLabel* Label52() const { return Label52_; }
    QLabel* Label51() const { return Label51_; }
    QLabel* Label49() const { return Label49_; }
    QLabel* lunits3() const { return lunits3_; }
    QLabel* Label50() const { return Label50_; }
    QLabel* Label59() const { return Label59_; }
    QLabel* Label60() const { return Label60_; }
    void centrebutton_Action();
    void switch_button_Action();
    void max_button_Action();
    void variable_height_Action();
    void reg_mark_Change();
    void pg_set_GotFocus();
    void orient_button_Action();
    bool orientation_CellClick(int row, int column);
    bool orientation_CellBackgroundPaint(QPainter& g, const QRect& cell, int row, int column);
    void template_button_Action();
    void template_button_DropObject(const QStringList& files);
    bool template_button_DragOver(const QStringList& files);
    void template_button_DragExit();
    QColor template_caption_colour() const;

    // Field table helpers: cells by row and column.
    QString cell(int row, int column) const;
    void set_cell(int row, int column, const QString& text);
    int add_field_row();
    void select_field_row(int row);  // -1 selects none
    QList<QStringList> field_rows() const;

    // The filter of the open and save dialogs of text files.
    static QString text_filter();

    // ---- Field step copy ("++") ------------------------------------------------
    QPushButton* PushButton4() const { return PushButton4_; }  // "++"
    QLineEdit* xy_step() const { return xy_step_; }
    // Shows the row at crow as "++" does, then appends a stepped copy of
    // every selected row and selects the copies.
    void PushButton4_Action();

    // ---- Data tab: records, sort, file, constants, markers ---------------------
    QLabel* Label57() const { return Label57_; }        // "Data Rows"
    QLabel* encoding_label() const { return encoding_label_; }
    QLabel* Label41() const { return Label41_; }        // "Group by*Field"
    QLabel* Label56() const { return Label56_; }        // "Field Separator"
    QLabel* Label62() const { return Label62_; }        // "Text Separator"
    QLabel* Label61() const { return Label61_; }        // "Row Number : "
    QPushButton* edit_button() const { return edit_button_; }
    QPushButton* BevelButton1() const { return BevelButton1_; }  // "UPDATE"
    QPushButton* save_button() const { return save_button_; }
    QPushButton* sort_button() const { return sort_button_; }
    QPushButton* PushButton12() const { return PushButton12_; }  // "SQL"
    QLabel* datafile() const { return datafile_; }      // "Data File"
    QLabel* field_label() const { return field_label_; }  // "Qty Field"
    QLabel* multiples_label() const { return multiples_label_; }
    QLabel* Label48() const { return Label48_; }        // "konstants"
    QPushButton* PushButton9() const { return PushButton9_; }    // "+"
    QPushButton* PushButton10() const { return PushButton10_; }  // "-"
    QPushButton* PushButton11() const { return PushButton11_; }  // "C"
    QPushButton* reat_text() const { return reat_text_; }        // "Read text from file"
    QComboBox* read_file_encoding() const { return read_file_encoding_; }
    QLabel* Label53() const { return Label53_; }        // "Variable Marker"
    QLabel* Label54() const { return Label54_; }        // "End"
    QLabel* Label55() const { return Label55_; }        // "Missing Glyph"

    QList<qint64> drow;  // record number (from 1) of each row of data_list
    int data_row = -1;   // row of data_list clicked last; -1: none
    qint64 ccrow = 0;    // row of konstants clicked last

    bool data_list_CellClick(int row, int column, int x, int y);
    bool data_list_CellBackgroundPaint(QPainter& g, const QRect& cell, int row, int column);
    void row_number_TextChange();
    void edit_button_Action();
    // True while EDIT is on: the caption of edit_button is red.
    bool edit_mode() const;
    void BevelButton1_Action();
    void save_button_Action();
    void sort_button_Action();
    void PushButton12_Action();
    bool datafile_MouseDown(int x, int y);
    void PushButton9_Action();
    void PushButton10_Action();
    void PushButton11_Action();
    bool konstants_CellClick(int row, int column, int x, int y);
    bool konstants_CellBackgroundPaint(QPainter& g, const QRect& cell, int row, int column);
    void reat_text_Action();
    void var_start_SelChange();
    void var_end_SelChange();
    void qty_field_name_GotFocus();
    void multiples_GotFocus();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    void reject() override;

private:
    // The window's frame, and the controls of the variable-setting tab at
    // their places.
    void build_frame();
    void build_setting_tab();
    // A control of a tab page at its place, given in window coordinates.
    void place(QWidget* control, int left, int top, int width, int height) const;
    QPoint page_origin_;  // where the tab pages begin, in window coordinates
    bool close_done_ = false;  // Event_Close has run since the window was shown
    void closed();
    // Field editor.
    void build_editor_controls();
    void connect_editor_handlers();
    // The headings and editors of a field type, as a click (step false) or
    // "++" (step true) shows them.
    void show_field_headings(const QString& type, bool step);
    // A row's colours, fonts, example, headings and editors, as a click or
    // "++" shows them (var_add set by the caller).
    void show_field_row(int row, bool step);
    void show_colour_value(color_picker_light* picker, QLineEdit* field, const QString& value);
    bool row_writable() const;  // var_add clear and crow names a row
    void edit_in_place(int row, int column);
    void edit_in_dialog(int row, int column);
    void space_stops(const QString& end_text);
    // Selects a colour by name; when the picker already shows it, its
    // change handling runs all the same, so the colour field follows.
    void choose_colour(color_picker_light* picker, const QString& name);
    void picker_changed(color_picker_light* picker, QLineEdit* field, bool fill);

    void build_run_controls();
    void build_help_button();
    // The last step of closing: the help window of the tool closes too.
    void close_help_window();
    void set_run_inputs_enabled(bool enabled);
    void reset_progress();
    void build_controls();
    void connect_handlers();
    void build_view_template();
    void build_print_layout();
    void connect_print_layout();
    // The card size from page 1 of a template PDF, written into cardx and
    // cardy; none (and a message) when the file gives no page size.
    std::optional<vdlayout::PageSize> read_template_card(const QString& file);
    QLineEdit* make_field(QWidget* page, const char* name, const QString& text = {});
    QCheckBox* make_check(QWidget* page, const char* name, const QString& caption);
    QComboBox* make_popup(QWidget* page, const char* name, const QStringList& rows);
    list_box* make_list(QWidget* page, const char* name, const QStringList& headings);

    // One option item of the job settings file (not a list).
    void apply_item(const QString& key, const QString& value, bool first_format);
    void set_popup_row(QComboBox* popup, const QString& value);
    void fill_field_table(const QList<QStringList>& rows, bool append);
    void fill_constants(const QString& value);
    void fill_orientation(const QString& value);
    QString read_item_line();

    // The shared part of the two readings of the data file: steps up to the
    // heading question. Returns false when the reading stops there.
    // Opens the chosen file (asking for one when none is chosen), asks the
    // heading question and leaves the source at the first line to read.
    // *heading is the converted first line after Yes, empty after No (an
    // empty line holds no heading field either way). Returns false when the
    // reading stops (no file, or it cannot be read).
    bool open_data(vdjob::LineSource& source, QString* heading);
    // Reports a data file that cannot be opened or read, with the cause,
    // and leaves no data file chosen and nothing loaded.
    void data_file_unreadable(const encodings::ReadFault& fault);
    // True, after the report, when the file failed part way through its
    // reading: what was read of it is not kept.
    bool read_failed(const vdjob::LineSource& source);
    // Says how the field names were held within their memory, `made` of them.
    void report_names_kept(const vdjob::NamesKept& kept, qsizetype made);
    void fill_field_names();

    // Controls.
    tab_panel* TabPanel1_ = nullptr;
    list_box* variable_box_ = nullptr;
    QPushButton* action_button_ = nullptr;
    QPushButton* save_settings_ = nullptr;
    QPushButton* load_settings_ = nullptr;
    QCheckBox* old_script_ = nullptr;
    QLineEdit* num_start_ = nullptr;
    QLineEdit* digits_ = nullptr;
    QLineEdit* skip_ = nullptr;
    QLineEdit* prefix_text_ = nullptr;
    QLineEdit* suffix_text_ = nullptr;
    QLineEdit* qty_per_file_ = nullptr;
    QLineEdit* pg_qty_ = nullptr;
    QLabel* qty_label_ = nullptr;
    QLabel* pg_label_ = nullptr;
    QCheckBox* of_pages_ = nullptr;
    QCheckBox* over_print_ = nullptr;
    QCheckBox* use_as_template_ = nullptr;
    QCheckBox* place_template_ = nullptr;
    QCheckBox* reverse_ = nullptr;
    page_list* pg_no_ = nullptr;
    QComboBox* font_name_ = nullptr;
    QComboBox* font_type_ = nullptr;
    color_picker_light* text_color_picker_ = nullptr;
    color_picker_light* stroke_color_picker_ = nullptr;
    QLineEdit* text_col_ = nullptr;
    QLineEdit* stroke_col_ = nullptr;
    QLineEdit* fill_opacity_ = nullptr;
    QLineEdit* stroke_opacity_ = nullptr;
    QLineEdit* stroke_width_ = nullptr;
    QSlider* fill_opacity_slider_ = nullptr;
    QSlider* stroke_opacity_slider_ = nullptr;
    QComboBox* field_names_ = nullptr;
    QPushButton* data_button_ = nullptr;
    QLineEdit* datafile_name_ = nullptr;
    QComboBox* in_file_encoding_ = nullptr;
    QLineEdit* field_sep_ = nullptr;
    QLineEdit* text_sep_ = nullptr;
    QLineEdit* group_ = nullptr;
    page_list* view_rows_ = nullptr;
    QPushButton* view_data_button_ = nullptr;
    list_box* konstants_ = nullptr;
    record_list* data_list_ = nullptr;
    QLineEdit* row_number_ = nullptr;
    QLineEdit* sort_fields_ = nullptr;
    QLineEdit* qty_field_name_ = nullptr;
    QLineEdit* multiples_ = nullptr;
    measure* var_start_ = nullptr;
    measure* var_end_ = nullptr;
    measure* missing_glyph_ = nullptr;
    QCheckBox* ignore_linebreak_ = nullptr;
    QCheckBox* layout_ = nullptr;
    QCheckBox* auto_rotate_ = nullptr;
    QCheckBox* cut_stack_ = nullptr;
    QCheckBox* variable_height_ = nullptr;
    QComboBox* set_names_ = nullptr;
    measure_n* sheetx_ = nullptr;
    measure_n* sheety_ = nullptr;
    measure_n* printx_ = nullptr;
    measure_n* printy_ = nullptr;
    measure_n* cardx_ = nullptr;
    measure_n* cardy_ = nullptr;
    measure_n* gutterx_ = nullptr;
    measure_n* guttery_ = nullptr;
    measure_n* marginl_ = nullptr;
    measure_n* marginb_ = nullptr;
    QLineEdit* cols_ = nullptr;
    QLineEdit* rows_ = nullptr;
    QLineEdit* pg_set_ = nullptr;
    QComboBox* start_ = nullptr;
    QComboBox* colrow_ = nullptr;
    measure* bleed_ = nullptr;
    measure* rm_width_ = nullptr;
    measure* rm_height_ = nullptr;
    measure* rm_offset_ = nullptr;
    measure* rm_stroke_ = nullptr;
    QComboBox* reg_mark_ = nullptr;
    QComboBox* rm_align_ = nullptr;
    list_box* orientation_ = nullptr;
    QLabel* max_x_ = nullptr;
    QLabel* max_y_ = nullptr;
    QPushButton* script_button_ = nullptr;
    QPushButton* help_button_ = nullptr;
    window_timer* Timer1_ = nullptr;
    QLabel* copyright_label_ = nullptr;
    QLabel* Canvas1_ = nullptr;
    QComboBox* variable_type_full_ = nullptr;
    QComboBox* text_styles_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* Label11_ = nullptr;
    QLabel* Label19_ = nullptr;
    QLabel* Label20_ = nullptr;
    QLabel* Label23_ = nullptr;
    QLabel* Label22_ = nullptr;
    QLabel* Label35_ = nullptr;
    QLabel* Label14_ = nullptr;
    QLabel* auto_label_ = nullptr;
    QLabel* Label21_ = nullptr;
    QLabel* Label37_ = nullptr;
    QLabel* Label27_ = nullptr;
    QLabel* Label15_ = nullptr;
    QLabel* qty_label1_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QCheckBox* number_selected_ = nullptr;
    QCheckBox* save_number_ = nullptr;
    QLineEdit* ang_rad_ = nullptr;
    list_box* gradient_box_ = nullptr;
    QProgressBar* progress_ = nullptr;
    window_timer* thread_timer_ = nullptr;
    std::unique_ptr<vd::run::RunThread> create_variable_;
    // Field editor controls.
    QPushButton* PushButton1_ = nullptr;
    QPushButton* PushButton2_ = nullptr;
    QPushButton* PushButton3_ = nullptr;
    up_down_arrows* UpDownArrows1_ = nullptr;
    QComboBox* variable_type_ = nullptr;
    QComboBox* variable_header_ = nullptr;
    QComboBox* function_names_ = nullptr;
    QLabel* Label44_ = nullptr;
    QComboBox* mtext_align_ = nullptr;
    QComboBox* vtext_align_ = nullptr;
    QComboBox* htext_align_ = nullptr;
    QLabel* Label40_ = nullptr;
    QLabel* text_label_ = nullptr;
    QLabel* stroke_label_ = nullptr;
    QLabel* Label12_ = nullptr;
    QCheckBox* linear_ = nullptr;
    QCheckBox* Radial_ = nullptr;
    QComboBox* ang_menu_ = nullptr;
    QLabel* ang_rad_label_ = nullptr;
    QLabel* Label36_ = nullptr;
    QPushButton* PushButton7_ = nullptr;
    QPushButton* gr_add_ = nullptr;
    QPushButton* gr_del_ = nullptr;

    // Preview and measuring panel.
    vdlayout::preview_panel* preview_ = nullptr;

    // Print layout.
    QPushButton* template_button_ = nullptr;
    QPushButton* max_button_ = nullptr;
    QPushButton* centrebutton_ = nullptr;
    QPushButton* switch_button_ = nullptr;
    QPushButton* orient_button_ = nullptr;
    QLabel* Label24_ = nullptr;
    QLabel* Label4_ = nullptr;
    QLabel* lunits1_ = nullptr;
    QLabel* Label5_ = nullptr;
    QLabel* Label42_ = nullptr;
    QLabel* Label8_ = nullptr;
    QLabel* Label9_ = nullptr;
    QLabel* lunits2_ = nullptr;
    QLabel* Label10_ = nullptr;
    QLabel* Label29_ = nullptr;
    QLabel* Label30_ = nullptr;
    QLabel* Label31_ = nullptr;
    QLabel* card_label_ = nullptr;
    QLabel* card_label1_ = nullptr;
    QLabel* Label43_ = nullptr;
    QLabel* Label52_ = nullptr;
    QLabel* Label51_ = nullptr;
    QLabel* Label49_ = nullptr;
    QLabel* lunits3_ = nullptr;
    QLabel* Label50_ = nullptr;
    QLabel* Label59_ = nullptr;
    QLabel* Label60_ = nullptr;
    // Field step copy.
    void build_step_copy();
    QPushButton* PushButton4_ = nullptr;
    QLineEdit* xy_step_ = nullptr;

    // Data tab.
    void build_data_tab();
    void connect_data_tab();
    QLabel* Label57_ = nullptr;
    QLabel* encoding_label_ = nullptr;
    QLabel* Label41_ = nullptr;
    QLabel* Label56_ = nullptr;
    QLabel* Label62_ = nullptr;
    QLabel* Label61_ = nullptr;
    QPushButton* edit_button_ = nullptr;
    QPushButton* BevelButton1_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QPushButton* sort_button_ = nullptr;
    QPushButton* PushButton12_ = nullptr;
    QLabel* datafile_ = nullptr;
    QLabel* field_label_ = nullptr;
    QLabel* multiples_label_ = nullptr;
    QLabel* Label48_ = nullptr;
    QPushButton* PushButton9_ = nullptr;
    QPushButton* PushButton10_ = nullptr;
    QPushButton* PushButton11_ = nullptr;
    QPushButton* reat_text_ = nullptr;
    QComboBox* read_file_encoding_ = nullptr;
    QLabel* Label53_ = nullptr;
    QLabel* Label54_ = nullptr;
    QLabel* Label55_ = nullptr;
};
