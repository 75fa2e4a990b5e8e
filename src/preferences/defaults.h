#pragma once

// The Preferences window: the sheet and plate sets, the default font and the
// MySQL defaults ("defaults.txt"), the colour list ("spot.txt") and the
// export and import of the defaults.

#include <QWidget>

class QCheckBox;
class QComboBox;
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

class defaults : public QWidget {
    Q_OBJECT
public:
    explicit defaults(QWidget* parent = nullptr);

    // Window properties.
    QString start_unit;          // the preferred unit when the window opened
    QString default_style;       // the default font style of the window
    double default_size = 0;     // the default font size of the window
    qint64 crow = 0;             // the row of spot_box last clicked

    // Tab "DEFAULTS".
    QLineEdit* set_name() const { return set_name_; }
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
    QListWidget* paper_names() const { return paper_names_; }
    QListWidget* plate_names() const { return plate_names_; }
    QComboBox* font_menu() const { return font_menu_; }
    QComboBox* style_menu() const { return style_menu_; }
    QLineEdit* font_size() const { return font_size_; }
    QPushButton* save_button() const { return save_button_; }
    QPushButton* export_button() const { return export_button_; }
    QPushButton* import_button() const { return import_button_; }
    QPushButton* add_button() const { return add_button_; }
    QPushButton* clear_button() const { return clear_button_; }
    QWidget* UpDownArrows1() const { return UpDownArrows1_; }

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

    QTabWidget* tabs() const { return tabs_; }

    // Window events.
    void Event_Open();
    // True to keep the window open.
    bool Event_CancelClose();

    // The DEFAULTS tab.
    void save_button_Action();
    void add_button_Action();
    void clear_button_Action();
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
    QWidget* build_defaults_tab();
    QWidget* build_colors_tab();
    QWidget* build_sql_tab();
    void fill_set_lists();
    void show_font_controls();
    void field_changed(QLineEdit* field, QSlider* slider);
    void slider_changed(QSlider* slider, QLineEdit* field);

    QTabWidget* tabs_;

    QLineEdit* set_name_;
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
    QListWidget* paper_names_;
    QListWidget* plate_names_;
    QComboBox* font_menu_;
    QComboBox* style_menu_;
    QLineEdit* font_size_;
    QPushButton* save_button_;
    QPushButton* export_button_;
    QPushButton* import_button_;
    QPushButton* add_button_;
    QPushButton* clear_button_;
    QWidget* UpDownArrows1_;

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
