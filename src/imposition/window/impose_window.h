#pragma once

// The frame the two imposition windows ("IMPOSE FOLD && FUSE" and "IMPOSE")
// share: the controls both have, with their accessors, and what both do
// with them alike:
// - the action button: PDFs picked in a dialog or dropped on it start the
//   window's job (after the check of the sheet and print sizes), its
//   caption turns green or red while files are dragged over it, and while a
//   job runs the window takes no input and cannot be closed;
// - the replay run mode's timer and hidden SCRIPT button;
// - the sheet set and plate set popups, the unit popup and the unit labels;
// - the two colour pickers and their hidden colour value fields;
// - the OPA and L mark options;
// - the job and plate descriptions: edited in the text dialog by a click on
//   their labels, saved to and loaded from the job description file
//   (Module1::plate_desc_folder);
// - the close: the window's name leaves Module1::openwindows and its help
//   window closes.
//
// A window derived from it creates these controls at its own places (into
// the protected members below), then calls connect_frame(), and gives the
// texts and the lists that differ between the two windows.

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class color_picker;
class measure;
class measure_n;

class impose_window : public QDialog {
    Q_OBJECT
public:
    ~impose_window() override;

    // ---- Window properties ----------------------------------------------------
    // The plate set last loaded: width, height, offset and gripper, in the
    // preferred unit.
    double pl_x = 0, pl_y = 0, pl_o = 0, pl_g = 0;

    // ---- Accessors of the shared controls -------------------------------------
    QPushButton* help_button() const { return help_button_; }
    QPushButton* script_button() const { return script_button_; }
    QTimer* Timer1() const { return Timer1_; }
    QPushButton* action_button() const { return action_button_; }
    QProgressBar* progress() const { return progress_; }
    QLineEdit* pdf_file() const { return pdf_file_; }
    measure* sh_wd() const { return sh_wd_; }
    measure* sh_ht() const { return sh_ht_; }
    measure* prt_wd() const { return prt_wd_; }
    measure* prt_ht() const { return prt_ht_; }
    measure* left_margin() const { return left_margin_; }
    measure* bottom_margin() const { return bottom_margin_; }
    measure* bleed() const { return bleed_; }
    measure* bleed_length() const { return bleed_length_; }
    measure_n* bleed_offset() const { return bleed_offset_; }
    QLineEdit* columns() const { return columns_; }
    QLineEdit* rows() const { return rows_; }
    QCheckBox* auto_() const { return auto__; }  // "Auto Sheet Size" (the control `auto`)
    QComboBox* set_names() const { return set_names_; }
    QComboBox* plate_names() const { return plate_names_; }
    QLabel* plate_label() const { return plate_label_; }
    QComboBox* unit() const { return unit_; }
    color_picker* cut_color_picker() const { return cut_color_picker_; }
    QLineEdit* cut_mark_color() const { return cut_mark_color_; }
    color_picker* job_color_picker() const { return job_color_picker_; }
    QLineEdit* job_color() const { return job_color_; }
    QLineEdit* job_desc() const { return job_desc_; }
    QLineEdit* plate_desc() const { return plate_desc_; }
    QLineEdit* plate_desc_size() const { return plate_desc_size_; }
    QCheckBox* opa() const { return opa_; }
    QCheckBox* lmark() const { return lmark_; }
    QLabel* opalabel4() const { return opalabel4_; }
    measure* opa_dia() const { return opa_dia_; }
    measure* s_margin() const { return s_margin_; }
    measure* t_margin() const { return t_margin_; }
    measure* w_margin() const { return w_margin_; }
    measure* r_offset() const { return r_offset_; }
    QCheckBox* r_mark() const { return r_mark_; }
    QCheckBox* side_lay() const { return side_lay_; }
    QCheckBox* sheet_outline() const { return sheet_outline_; }
    QPushButton* PushButton6() const { return PushButton6_; }
    QPushButton* PushButton7() const { return PushButton7_; }
    // A member of the unit label array; nullptr for an index it lacks.
    QLabel* unit_label(qint64 index) const;

    // ---- Handlers both windows share ------------------------------------------
    void help_button_Action();
    void Timer1_Action();
    void script_button_Action();
    void action_button_Action();
    // A drag over the action button: the caption turns green when the first
    // file is a PDF (by its extension), red otherwise. Always false.
    bool action_button_DragEnter(const QStringList& files);
    void action_button_DragExit();
    // The PDF files a drop on the action button delivers, in their order.
    void action_button_DropObject(const QStringList& files);
    void set_names_Change();
    void unit_Change();
    void cut_color_picker_Change();
    void job_color_picker_Change();
    void opa_Action();
    void lmark_Action();
    void PushButton6_Action();  // "Save Desc."
    void PushButton7_Action();  // "Load Desc."
    void Event_Close();

    // ---- Methods ----------------------------------------------------------------
    // Fills the sheet set popup ("Custom" and the sheet sets) and the plate
    // set popup ("None" and the plate sets), then selects the first sheet
    // set (or "Custom") and "None", which loads them.
    void init_defaults();
    // Loads the sheet set (or the window's fixed "Custom" values), then
    // empties columns and rows and gives sh_wd the focus.
    void load_defaults(const QString& name);
    // Loads the plate set into pl_x, pl_y, pl_o, pl_g and plate_label;
    // "None" only empties the label.
    void load_plate(const QString& name);
    // Makes the unit chosen in the unit popup the preferred unit and of every
    // unit label, and re-expresses the window's lengths and the plate values
    // in it.
    void load_units();
    // The job over Module1::files.
    virtual void do_action() = 0;
    // Tool script hooks (recording and replay run modes).
    virtual void load_script() {}
    virtual void write_script() {}

    // The name of the window in Module1::openwindows and of its help window.
    const QString& tool_name() const { return tool_name_; }
    // True while a job runs.
    bool running() const { return running_; }
    // The colour of the action button's caption.
    QColor caption_colour() const;

    void reject() override;

protected:
    // The texts the two windows differ in.
    struct Texts {
        QString tool;          // "ups"
        QString open_title;    // the title of the open-file dialog
    };
    impose_window(const Texts& texts, QWidget* parent);

    // Connects the shared controls' events to their handlers; a derived
    // window calls it once its controls hold their design values.
    void connect_frame();
    // Makes a member of the unit label array with the design text "mm".
    QLabel* make_unit_label(qint64 index, const QRect& at, Qt::Alignment align);
    // Sets every unit label to the text.
    void show_unit(const QString& text);
    // Runs after a unit change has set every unit label: a window puts back
    // a label that shows something else than the unit.
    virtual void units_shown() {}

    // The texts of the sheet row "Custom", in the order they are set (the
    // cut-mark colour "Black" follows them).
    virtual QList<QPair<QLineEdit*, QString>> custom_sheet() const = 0;
    // The length fields the unit change re-expresses, in order; empty ones
    // stay empty.
    virtual QList<QLineEdit*> unit_fields() const = 0;

    // The sheet-and-print check of a job start: with "Auto Sheet Size"
    // unchecked every size must read as a number other than 0, else the
    // message and false.
    bool sizes_given() const;
    // Runs a job: the window's inputs are disabled and its closing refused
    // until it ends; a close asked for meanwhile comes after it.
    void run_job(const std::function<void()>& job);
    // Lets the event loop repaint during a job (user input waits), at most
    // every few milliseconds.
    void pause();
    // Closes the window now, or after the job when one runs.
    void close_window();
    void set_caption_colour(const QColor& colour);
    // Edits the description field in the text dialog (OK keeps the edit).
    void edit_description(QLineEdit* field);

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPushButton* help_button_ = nullptr;
    QPushButton* script_button_ = nullptr;
    QTimer* Timer1_ = nullptr;
    QPushButton* action_button_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLineEdit* pdf_file_ = nullptr;
    measure* sh_wd_ = nullptr;
    measure* sh_ht_ = nullptr;
    measure* prt_wd_ = nullptr;
    measure* prt_ht_ = nullptr;
    measure* left_margin_ = nullptr;
    measure* bottom_margin_ = nullptr;
    measure* bleed_ = nullptr;
    measure* bleed_length_ = nullptr;
    measure_n* bleed_offset_ = nullptr;
    QLineEdit* columns_ = nullptr;
    QLineEdit* rows_ = nullptr;
    QCheckBox* auto__ = nullptr;
    QComboBox* set_names_ = nullptr;
    QComboBox* plate_names_ = nullptr;
    QLabel* plate_label_ = nullptr;
    QComboBox* unit_ = nullptr;
    color_picker* cut_color_picker_ = nullptr;
    QLineEdit* cut_mark_color_ = nullptr;
    color_picker* job_color_picker_ = nullptr;
    QLineEdit* job_color_ = nullptr;
    QLineEdit* job_desc_ = nullptr;
    QLineEdit* plate_desc_ = nullptr;
    QLineEdit* plate_desc_size_ = nullptr;
    QCheckBox* opa_ = nullptr;
    QCheckBox* lmark_ = nullptr;
    QLabel* opalabel4_ = nullptr;
    measure* opa_dia_ = nullptr;
    measure* s_margin_ = nullptr;
    measure* t_margin_ = nullptr;
    measure* w_margin_ = nullptr;
    measure* r_offset_ = nullptr;
    QCheckBox* r_mark_ = nullptr;
    QCheckBox* side_lay_ = nullptr;
    QCheckBox* sheet_outline_ = nullptr;
    QPushButton* PushButton6_ = nullptr;
    QPushButton* PushButton7_ = nullptr;

private:
    void colour_chosen(color_picker* picker, QLineEdit* value);
    // Runs the close event once, however the window closes.
    void closed();

    Texts texts_;
    QString tool_name_;
    QList<QLabel*> unit_labels_;  // by index
    bool running_ = false;
    bool close_after_job_ = false;
    bool close_done_ = false;
    QList<QPair<QPointer<QWidget>, bool>> disabled_;
    QElapsedTimer since_pause_;
};
