#pragma once

// The Preferences window: the sheet and plate sets, the default font and the
// MySQL defaults ("defaults.txt"), the colour list ("spot.txt") and the
// export and import of the defaults.
//
// The set editor of the DEFAULTS page holds one set at a time. Its handlers
// chain as the operator's own changes would: choosing a list row puts the
// set's name into set_name, whose change shows the set (load_defaults); a
// set's unit switches the unit popup (unit_Change); its plate values switch
// the editor into plate mode (pl_wd_TextChange ...). Code that refills a
// list or popup does so with its signals blocked and then gives it its
// selection, so each chain runs once.

#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTabWidget;
class QTableWidget;
class ColorBox;
class color_picker;
class measure;
class measure_n;
class up_down_arrows;

class defaults : public QWidget {
    Q_OBJECT
public:
    explicit defaults(QWidget* parent = nullptr);

    // Window properties.
    QString start_unit;          // the preferred unit when the window opened
    QString last_units;          // the caption unit before the latest unit change
    QString default_style;       // the default font style of the window
    double default_size = 0;     // the default font size of the window
    qint64 crow = 0;             // the row of spot_box last clicked

    // Frame.
    QTabWidget* TabPanel1() const { return tabs_; }
    QTabWidget* tabs() const { return tabs_; }
    QPushButton* help_button() const { return help_button_; }
    QLabel* Label2() const { return Label2_; }

    // Tab "DEFAULTS".
    QLineEdit* set_name() const { return set_name_; }
    QComboBox* unit() const { return unit_; }
    QLabel* unit_label(int index) const;
    QLineEdit* pl_wd() const { return pl_wd_; }
    QLineEdit* pl_ht() const { return pl_ht_; }
    QLineEdit* pl_o() const { return pl_o_; }
    QLineEdit* pl_g() const { return pl_g_; }
    measure* sh_wd() const { return sh_wd_; }
    measure* sh_ht() const { return sh_ht_; }
    measure* prt_wd() const { return prt_wd_; }
    measure* prt_ht() const { return prt_ht_; }
    measure* bleed() const { return bleed_; }
    measure* bleed_length() const { return bleed_length_; }
    measure_n* bleed_offset() const { return bleed_offset_; }
    color_picker* cut_color_picker() const { return cut_color_picker_; }
    QLineEdit* cut_mark_color() const { return cut_mark_color_; }
    QComboBox* standard_sizes() const { return standard_sizes_; }
    QPushButton* PushButton4() const { return PushButton4_; }  // Switch
    QListWidget* paper_names() const { return paper_names_; }
    QListWidget* plate_names() const { return plate_names_; }
    up_down_arrows* UpDownArrows1() const { return UpDownArrows1_; }
    up_down_arrows* UpDownArrows2() const { return UpDownArrows2_; }
    QPushButton* del_paper() const { return del_paper_; }
    QPushButton* del_plate() const { return del_plate_; }
    QComboBox* font_menu() const { return font_menu_; }
    QComboBox* style_menu() const { return style_menu_; }
    QLineEdit* font_size() const { return font_size_; }
    QPushButton* save_button() const { return save_button_; }
    QPushButton* export_button() const { return export_button_; }
    QPushButton* import_button() const { return import_button_; }
    QPushButton* add_button() const { return add_button_; }
    QPushButton* clear_button() const { return clear_button_; }
    QLabel* Canvas1() const { return Canvas1_; }

    // Tab "CUSTOM COLORS".
    QLineEdit* cyan() const { return cyan_; }
    QLineEdit* magenta() const { return magenta_; }
    QLineEdit* yellow() const { return yellow_; }
    QLineEdit* black() const { return black_; }
    QSlider* cyan_slider() const { return cyan_slider_; }
    QSlider* magenta_slider() const { return magenta_slider_; }
    QSlider* yellow_slider() const { return yellow_slider_; }
    QSlider* black_slider() const { return black_slider_; }
    ColorBox* color_box() const { return color_box_; }
    QLineEdit* sname() const { return sname_; }
    QComboBox* color_type() const { return color_type_; }
    QTableWidget* spot_box() const { return spot_box_; }
    QPushButton* PushButton1() const { return PushButton1_; }
    QPushButton* PushButton2() const { return PushButton2_; }
    QPushButton* PushButton3() const { return PushButton3_; }

    // Tab "SQL SERVER".
    QLineEdit* sql_host() const { return sql_host_; }
    QLineEdit* sql_port() const { return sql_port_; }
    QLineEdit* sql_db() const { return sql_db_; }
    QLineEdit* sql_user() const { return sql_user_; }
    QLineEdit* sql_pass() const { return sql_pass_; }

    // The selected row of a set list; -1 when none is selected.
    static int selected_row(const QListWidget* list);

    // Window events.
    void Event_Open();
    // True to keep the window open.
    bool Event_CancelClose(bool app_quitting = false);
    // The window has closed: its name leaves the open-window list, the
    // preferred unit found at opening is put back, its help window closes.
    void Event_Close();

    // Saving, the question before closing, HELP.
    void save_button_Action();
    void help_button_Action();
    void cut_mark_color_GotFocus();

    // Units.
    void unit_Change();
    void load_units();

    // Set display.
    void set_name_TextChange();
    void paper_names_Change();
    void plate_names_Change();
    void cut_color_picker_Change();
    void load_defaults(const QString& name);
    void load_new();
    void clear_fields();

    // Adding, deleting, clearing.
    void add_button_Action();
    void del_paper_Action();
    void del_plate_Action();
    void clear_button_Action();

    // Standard sizes and "Switch".
    void standard_sizes_Change();
    void PushButton4_Action();

    // Reordering.
    void UpDownArrows1_Up();
    void UpDownArrows1_Down();
    void UpDownArrows2_Up();
    void UpDownArrows2_Down();

    // Plate mode.
    void pl_wd_TextChange();
    void pl_ht_TextChange();
    void pl_o_TextChange();
    void pl_g_TextChange();
    void disable_sheet();
    void enable_sheet();

    // The settings store.
    void export_button_Action();
    void import_button_Action();
    void add_setting();
    // False when the defaults could not be kept as they stand: a value the
    // file cannot hold, or a file that could not be written (reported).
    bool save_defaults();
    void read_defaults();
    void font_menu_Change();
    void style_menu_Change();
    void font_size_TextChange();
    void sql_host_TextChange();
    void sql_port_TextChange();
    void sql_db_TextChange();
    void sql_user_TextChange();
    void sql_pass_TextChange();

    // The CUSTOM COLORS tab.
    void cyan_TextChange();
    void magenta_TextChange();
    void yellow_TextChange();
    void black_TextChange();
    void cyan_GotFocus();
    void magenta_GotFocus();
    void yellow_GotFocus();
    void black_GotFocus();
    void cyan_slider_ValueChanged();
    void magenta_slider_ValueChanged();
    void yellow_slider_ValueChanged();
    void black_slider_ValueChanged();
    void sname_TextChange();
    bool spot_box_CellClick(int row, int column, int x, int y);
    void PushButton1_Action();  // ADD / UPDATE
    void PushButton2_Action();  // SAVE
    void PushButton3_Action();  // -
    void show_color();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void connect_handlers();
    void set_tab_order();
    // Places a control of a tab page at window coordinates.
    void place(QWidget* control, int left, int top, int width, int height) const;
    void fill_set_lists();
    void show_font_controls();
    void field_changed(QLineEdit* field, QSlider* slider);
    void slider_changed(QSlider* slider, QLineEdit* field);
    void delete_set(QListWidget* list, QStringList& names, QStringList& records);
    void move_set(QListWidget* list, QStringList& names, QStringList& records, int step);
    void plate_field_changed(QLineEdit* sender);

    QPoint page_origin_;  // where the tab pages begin, in window coordinates

    QTabWidget* tabs_;
    QPushButton* help_button_;
    QLabel* Label2_;

    QLineEdit* set_name_;
    QComboBox* unit_;
    std::array<QLabel*, 6> unit_label_{};
    QLineEdit* pl_wd_;
    QLineEdit* pl_ht_;
    QLineEdit* pl_o_;
    QLineEdit* pl_g_;
    measure* sh_wd_;
    measure* sh_ht_;
    measure* prt_wd_;
    measure* prt_ht_;
    measure* bleed_;
    measure* bleed_length_;
    measure_n* bleed_offset_;
    color_picker* cut_color_picker_;
    QLineEdit* cut_mark_color_;
    QComboBox* standard_sizes_;
    QPushButton* PushButton4_;
    QListWidget* paper_names_;
    QListWidget* plate_names_;
    up_down_arrows* UpDownArrows1_;
    up_down_arrows* UpDownArrows2_;
    QPushButton* del_paper_;
    QPushButton* del_plate_;
    QComboBox* font_menu_;
    QComboBox* style_menu_;
    QLineEdit* font_size_;
    QPushButton* save_button_;
    QPushButton* export_button_;
    QPushButton* import_button_;
    QPushButton* add_button_;
    QPushButton* clear_button_;
    QLabel* Canvas1_;

    QLineEdit* cyan_;
    QLineEdit* magenta_;
    QLineEdit* yellow_;
    QLineEdit* black_;
    QSlider* cyan_slider_;
    QSlider* magenta_slider_;
    QSlider* yellow_slider_;
    QSlider* black_slider_;
    ColorBox* color_box_;
    QLineEdit* sname_;
    QComboBox* color_type_;
    QTableWidget* spot_box_;
    QPushButton* PushButton1_;
    QPushButton* PushButton2_;
    QPushButton* PushButton3_;

    QLineEdit* sql_host_;
    QLineEdit* sql_port_;
    QLineEdit* sql_db_;
    QLineEdit* sql_user_;
    QLineEdit* sql_pass_;
};
