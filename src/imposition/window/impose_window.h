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
// - the interlocks both keep alike (the grid counts, the automatic sheet
//   size, equal margins, "Switch", the scale in percent), with the handlers
//   of the options whose interlocks differ connected here alike;
// - the values both open with;
// - the close: the window's name leaves Module1::openwindows and its help
//   window closes.
//
// A window derived from it builds itself with build(): it creates these
// controls at its own places (into the protected members below; a label or
// box of the same name in both windows is a member here, with the caption
// and place each window gives it), connects its own handlers, and gives the
// texts and the lists that differ between the two windows.

#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "imposition/ups_job.h"
#include "scripts/script_line.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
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
    QLabel* copyright_label() const { return copyright_label_; }
    QTabWidget* TabPanel1() const { return TabPanel1_; }
    QLabel* Label1() const { return Label1_; }
    QLabel* Label11() const { return Label11_; }
    QLabel* Canvas1() const { return Canvas1_; }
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
    QCheckBox* duplex() const { return duplex_; }
    QCheckBox* cut_marks() const { return cut_marks_; }
    QCheckBox* auto_rotate() const { return auto_rotate_; }
    QCheckBox* inner() const { return inner_; }
    QCheckBox* centre_page() const { return centre_page_; }
    QCheckBox* equal_margins() const { return equal_margins_; }
    QCheckBox* flip_back() const { return flip_back_; }
    QCheckBox* sheet_centre() const { return sheet_centre_; }
    QCheckBox* top_strip() const { return top_strip_; }
    QCheckBox* percent() const { return percent_; }
    QLineEdit* scale_x() const { return scale_x_; }
    QLineEdit* scale_y() const { return scale_y_; }
    QLineEdit* fold_h() const { return fold_h_; }
    QLineEdit* fold_v() const { return fold_v_; }
    QLineEdit* job_desc_size() const { return job_desc_size_; }
    QPushButton* PushButton6() const { return PushButton6_; }
    QPushButton* PushButton7() const { return PushButton7_; }
    QPushButton* BevelButton1() const { return BevelButton1_; }
    QCheckBox* fit_page() const { return fit_page_; }
    QLabel* Label2() const { return Label2_; }
    QLabel* Label12() const { return Label12_; }
    QLabel* Label13() const { return Label13_; }
    QLabel* Label15() const { return Label15_; }
    QLabel* Label16() const { return Label16_; }
    QLabel* Label18() const { return Label18_; }
    QLabel* Label19() const { return Label19_; }
    QLabel* Label20() const { return Label20_; }
    QLabel* Label21() const { return Label21_; }
    QLabel* Label23() const { return Label23_; }
    QLabel* Label24() const { return Label24_; }
    QLabel* Label28() const { return Label28_; }
    QLabel* Label30() const { return Label30_; }
    QLabel* Label32() const { return Label32_; }
    QLabel* Label34() const { return Label34_; }
    QLabel* Label35() const { return Label35_; }
    QLabel* Label36() const { return Label36_; }
    QLabel* Label37() const { return Label37_; }
    QLabel* Label38() const { return Label38_; }
    QLabel* Label39() const { return Label39_; }
    QLabel* Label40() const { return Label40_; }
    QLabel* Label42() const { return Label42_; }
    QLabel* opalabel1() const { return opalabel1_; }
    QLabel* opalabel2() const { return opalabel2_; }
    QLabel* opalabel3() const { return opalabel3_; }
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
    // The plate set chosen: "None" empties the plate label and the plate
    // description and turns off what needs a plate (the description, the
    // side lay, the sheet outline); a plate set is loaded and turns them on
    // with the side registration marks.
    virtual void plate_names_Change();
    void Event_Close();
    // The window's open event: the values it opens with.
    virtual void Event_Open() = 0;

    // The layout options. Checking or unchecking a box from a handler runs
    // that box's own handler at once, nested, when its state really changes.
    // Rows or columns typed: the rotation box unticked and captioned
    // "Rotate" (both empty: ticked, "Auto Rotate"); "Auto Sheet Size" usable
    // only while both are typed. A window may add to the rows' handler.
    void columns_TextChange();
    virtual void rows_TextChange();
    // "Auto Sheet Size" ticked: the four sizes read "Auto" and are disabled
    // and fit_page is unticked, or with rows or columns not above 0 the
    // message and the box unticked again; unticked: the sizes enabled.
    void auto_Action();
    // "Equal Margins" changed, as "Center Individual page" does with the
    // boxes the other way round (see margin_option_changed).
    void equal_margins_Action();
    void BevelButton1_Action();  // "Switch"
    // "%" changed: the scale's unit label reads "%" or the preferred unit.
    void percent_Action();
    void top_strip_Action();  // the job reads the check box itself
    // The options whose interlocks differ between the windows.
    virtual void centre_page_Action() = 0;
    virtual void fit_page_Action() = 0;
    virtual void duplex_Action() = 0;
    virtual void cut_marks_Action() = 0;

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
    // The tool script line: written after a run in the recording mode
    // (the window's name, then its items, each followed by "|"), read when
    // the window opens in the replay mode.
    void write_script();
    void load_script();
    // The items of the window's tool script line, in the order of the line.
    virtual scripts::KeyTable script_keys() = 0;

    // The name of the window in Module1::openwindows and of its help window.
    const QString& tool_name() const { return tool_name_; }
    // True while a job runs.
    bool running() const { return running_; }
    // The colour of the action button's caption.
    QColor caption_colour() const;

    void reject() override;

protected:
    // The window's side of a running job, for the host interface Base (an
    // imposition::UpsHost): the action button's caption and progress bar,
    // the "PDF Filename" field, the yields and the hooks.
    template <class Base>
    class JobHost : public Base {
    public:
        explicit JobHost(impose_window& w) : w_(w) {}
        void set_caption(const QString& text) override { w_.job_caption(text); }
        void caption_black() override { w_.set_caption_colour(QColor(0, 0, 0)); }
        void set_progress_maximum(qint64 maximum) override { w_.job_progress(maximum, -1); }
        void set_progress_value(qint64 value) override { w_.job_progress(-1, value); }
        void set_progress_visible(bool visible) override { w_.job_progress_visible(visible); }
        void set_pdf_file(const QString& name) override { w_.job_pdf_file(name); }
        void yield() override { w_.pause(); }
        void open_output(const QString& file) override { w_.open_output(file); }
        void write_script() override { w_.write_script(); }
        void close_window() override { w_.close_window(); }

    protected:
        impose_window& w_;
    };

    // The texts the two windows differ in.
    struct Texts {
        QString tool;          // "ups"
        QString open_title;    // the title of the open-file dialog
    };
    impose_window(const Texts& texts, QWidget* parent);

    // Builds the window, from the derived window's constructor: the title,
    // the controls (create_controls), the frame's handlers and the window's
    // own connected once the controls hold their design values, the open
    // event run and the timer started.
    void build(const QString& title);
    virtual void create_controls() = 0;
    virtual void connect_handlers() = 0;
    // Connects each check box's state changes to its handler: a box runs its
    // handler on every real change of its state, by a click or from code, at
    // once and nested in the code that changed it.
    template <class W>
    void connect_checks(std::initializer_list<std::pair<QCheckBox*, void (W::*)()>> boxes)
    {
        for (const auto& [box, handler] : boxes) connect(box, &QCheckBox::toggled, static_cast<W*>(this), handler);
    }

    // The alignments of the controls' texts.
    static constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
    static constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    static constexpr Qt::Alignment kCentre = Qt::AlignCenter;

    // Control makers of a window's construction: each creates the control
    // as a child of the window under its name, at its place (window
    // coordinates, over the tab panel), with its design values, and returns
    // it.
    QLabel* make_label(QLabel*& l, const char* name, const QString& text, const QRect& at, Qt::Alignment align);
    QCheckBox* make_check(QCheckBox*& c, const char* name, const QString& caption, const QRect& at,
                          bool checked = false);
    QPushButton* make_button(QPushButton*& b, const char* name, const QString& caption, const QRect& at);
    template <class Field>
    Field* make_field(Field*& f, const char* name, const QString& text, const QRect& at, Qt::Alignment align)
    {
        f = new Field(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setGeometry(at);
        f->setText(text);
        f->setAlignment(align);
        return f;
    }
    // A field of the kind Field kept in a text field member.
    template <class Field>
    Field* make_field_as(QLineEdit*& f, const char* name, const QString& text, const QRect& at, Qt::Alignment align)
    {
        Field* made = nullptr;
        f = make_field(made, name, text, at, align);
        return made;
    }
    template <class Popup>
    Popup* make_popup(Popup*& p, const char* name, const QRect& at)
    {
        p = new Popup(this);
        p->setObjectName(QString::fromLatin1(name));
        p->setGeometry(at);
        return p;
    }
    // The controls both windows have at the same places: HELP, the notice,
    // the timer, the hidden SCRIPT button, the tab panel with its one page,
    // and the action area (the action button with its progress bar, the
    // "PDF Filename" field and the drop hint).
    void make_frame(const QString& page_title, const QString& action_caption);
    // The keyboard focus: the controls given first, then every other one in
    // creation order, HELP last.
    void set_focus_order(const QList<QWidget*>& first);
    // The values both windows' open events give: drops taken on the action
    // button, the grid, gutter and margin fields emptied, no folds, the side
    // registration mark off at 3 mm, the OPA marks' sizes, and the sheet and
    // plate sets loaded (init_defaults).
    void open_fields();
    // The end of both windows' open events: the progress bar hidden, the
    // job colour "None", every unit label in the preferred unit, and in the
    // replay run mode the tool script line.
    void finish_open();
    // Makes a member of the unit label array with the design text "mm".
    QLabel* make_unit_label(qint64 index, const QRect& at, Qt::Alignment align);
    // Sets every unit label to the text.
    void show_unit(const QString& text);
    // Runs after a unit change has set every unit label: a window puts back
    // a label that shows something else than the unit.
    void units_shown();
    // The unit label between the scale fields; it reads "%" while the
    // scale is in percent.
    virtual qint64 scale_label() const = 0;

    // The texts of the sheet row "Custom", in the order they are set (the
    // cut-mark colour "Black" follows them); the print width and the cut-mark
    // offset differ between the windows.
    QList<QPair<QLineEdit*, QString>> custom_sheet() const;
    virtual QString custom_print_width() const = 0;
    virtual QString custom_cut_offset() const = 0;
    // The length fields the unit change re-expresses, in order (every length
    // of the window, so that none changes its meaning when the unit does; the
    // scale fields only while they hold lengths); empty ones stay empty.
    QList<QLineEdit*> unit_fields() const;
    // The window's own lengths among them.
    virtual QList<QLineEdit*> more_unit_fields() const = 0;

    // The items of the frame's controls that both windows write, in no
    // particular order; a window picks its line's items from them and its
    // own (scripts::in_order).
    scripts::KeyTable frame_keys();
    // The order in which a replayed line is applied: the line's order, with
    // the items moved where a reaction of the window would otherwise undo or
    // refuse a recorded value.
    virtual void replay_order(scripts::KeyTable& keys) const = 0;

    // The job record's fields both windows have, from their controls as
    // they stand, with the plate set and the globals.
    void fill_sheet_job(imposition::SheetJob& j) const;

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
    // What a running job shows: the caption, the progress bar (a negative
    // maximum or value leaves that one), the input's name, the output
    // opened with its default application.
    void job_caption(const QString& text);
    void job_progress(qint64 maximum, qint64 value);
    void job_progress_visible(bool visible);
    void job_pdf_file(const QString& name);
    void open_output(const QString& file);
    // Edits the description field in the text dialog (OK keeps the edit).
    void edit_description(QLineEdit* field);
    // A press on the label of the job or the plate description: that
    // description edited (the plate's only while it is enabled); false.
    bool edit_job_desc();
    bool edit_plate_desc();
    // A press on the label runs its handler (the labels beside the
    // description fields).
    void on_label_press(QLabel* label, std::function<void(int x, int y)> handler);

    // "Center Individual page" or "Equal Margins" (box) changed: ticked, the
    // other box unticked first, the gutters and margins emptied and
    // disabled and "Inner" ticked; unticked, the gutters emptied, the four
    // fields enabled and "Inner" unticked.
    void margin_option_changed(QCheckBox* box, QCheckBox* other);
    // "Switch": the sheet's and the print area's width and height exchanged.
    void switch_sizes();

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPushButton* help_button_ = nullptr;
    QLabel* copyright_label_ = nullptr;
    QTabWidget* TabPanel1_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* Label11_ = nullptr;
    QLabel* Canvas1_ = nullptr;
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
    QCheckBox* duplex_ = nullptr;
    QCheckBox* cut_marks_ = nullptr;
    QCheckBox* auto_rotate_ = nullptr;
    QCheckBox* inner_ = nullptr;
    QCheckBox* centre_page_ = nullptr;
    QCheckBox* equal_margins_ = nullptr;
    QCheckBox* flip_back_ = nullptr;
    QCheckBox* sheet_centre_ = nullptr;
    QCheckBox* top_strip_ = nullptr;
    QCheckBox* percent_ = nullptr;
    QLineEdit* scale_x_ = nullptr;
    QLineEdit* scale_y_ = nullptr;
    QLineEdit* fold_h_ = nullptr;
    QLineEdit* fold_v_ = nullptr;
    QLineEdit* job_desc_size_ = nullptr;
    QLineEdit* xg_ = nullptr;  // gutters: length fields or plain text fields
    QLineEdit* yg_ = nullptr;
    QPushButton* BevelButton1_ = nullptr;
    QCheckBox* fit_page_ = nullptr;
    QLabel* Label2_ = nullptr;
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
    QLabel* Label28_ = nullptr;
    QLabel* Label30_ = nullptr;
    QLabel* Label32_ = nullptr;
    QLabel* Label34_ = nullptr;
    QLabel* Label35_ = nullptr;
    QLabel* Label36_ = nullptr;
    QLabel* Label37_ = nullptr;
    QLabel* Label38_ = nullptr;
    QLabel* Label39_ = nullptr;
    QLabel* Label40_ = nullptr;
    QLabel* Label42_ = nullptr;
    QLabel* opalabel1_ = nullptr;
    QLabel* opalabel2_ = nullptr;
    QLabel* opalabel3_ = nullptr;

private:
    // Connects the frame's controls to their handlers.
    void connect_frame();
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
    QList<QPair<QLabel*, std::function<void(int, int)>>> label_presses_;
    QElapsedTimer since_pause_;
};
