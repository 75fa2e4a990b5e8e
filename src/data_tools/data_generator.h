#pragma once

// The data generator window: numbering (sequential, random, calendar and
// skip), scratch data, folder listing, and the data file tools (collate,
// split, row wise, append, interleave, line to tab, tab to line, number to
// tab). The window reads its controls, asks its questions through the dialog
// seam and hands the work to the engine (data_generator_engine.h).

#include "services/held_close.h"

#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace data_tools {
class CellTable;
struct Result;
}

class data_generator : public QWidget {
    Q_OBJECT
public:
    explicit data_generator(QWidget* parent = nullptr);
    ~data_generator() override;

    // Window state.
    QString fs;            // number format: "0" repeated Digits times
    QString min_num;       // lower bound of a random number
    QString max_num;       // upper bound of a random number
    qint64 scratch_row = 0;  // the row of scratch_list that "-" removes

    // ---- Control accessors, in creation order ---------------------------------
    QPushButton* help_button() const { return help_button_; }
    QLabel* copyright_label() const { return copyright_label_; }
    QTabWidget* TabPanel1() const { return TabPanel1_; }
    QLineEdit* start_num() const { return start_num_; }
    QLabel* Label21() const { return Label21_; }
    QLineEdit* no_digits() const { return no_digits_; }
    QLabel* Label36() const { return Label36_; }
    QLineEdit* num_count() const { return num_count_; }
    QLabel* Label37() const { return Label37_; }
    QLineEdit* cards_page() const { return cards_page_; }
    QLabel* Label38() const { return Label38_; }
    QLineEdit* Pages_set() const { return Pages_set_; }
    QLabel* Label39() const { return Label39_; }
    QLineEdit* num_prefix() const { return num_prefix_; }
    QLabel* Label40() const { return Label40_; }
    QLineEdit* num_suffix() const { return num_suffix_; }
    QLabel* Label41() const { return Label41_; }
    QPushButton* PushButton5() const { return PushButton5_; }
    QCheckBox* random_numbers() const { return random_numbers_; }
    QCheckBox* random_alpha() const { return random_alpha_; }
    QCheckBox* unique() const { return unique_; }
    QCheckBox* add_column() const { return add_column_; }
    QCheckBox* add_rows() const { return add_rows_; }
    QPushButton* PushButton6() const { return PushButton6_; }
    QPushButton* PushButton7() const { return PushButton7_; }
    QLabel* Canvas1() const { return Canvas1_; }
    QLineEdit* field_name() const { return field_name_; }
    QLabel* Label42() const { return Label42_; }
    QPushButton* PushButton8() const { return PushButton8_; }
    QLineEdit* skip() const { return skip_; }
    QLabel* Label44() const { return Label44_; }
    QLineEdit* per_file() const { return per_file_; }
    QLabel* Label45() const { return Label45_; }
    QPushButton* PushButton9() const { return PushButton9_; }
    QCheckBox* include_start() const { return include_start_; }
    QPushButton* PushButton10() const { return PushButton10_; }
    QPushButton* PushButton11() const { return PushButton11_; }
    QCheckBox* blanks() const { return blanks_; }
    QCheckBox* unique_digits() const { return unique_digits_; }
    QCheckBox* page_wise() const { return page_wise_; }
    QCheckBox* digit_column() const { return digit_column_; }
    QCheckBox* add_to_data() const { return add_to_data_; }
    QLineEdit* repeat_after() const { return repeat_after_; }
    QLabel* Label46() const { return Label46_; }
    QLineEdit* repeat_each() const { return repeat_each_; }
    QLabel* Label47() const { return Label47_; }
    QPushButton* PushButton12() const { return PushButton12_; }
    QLineEdit* ftypes() const { return ftypes_; }
    QLabel* Label1() const { return Label1_; }
    QFrame* Line1() const { return Line1_; }
    QPushButton* PushButton13() const { return PushButton13_; }
    QPushButton* PushButton14() const { return PushButton14_; }
    QLineEdit* num_line() const { return num_line_; }
    QLineEdit* skip_after() const { return skip_after_; }
    QLabel* Label48() const { return Label48_; }
    QCheckBox* line_separator() const { return line_separator_; }
    QPushButton* PushButton15() const { return PushButton15_; }
    QLabel* Label49() const { return Label49_; }
    QCheckBox* calendar() const { return calendar_; }
    QTableWidget* scratch_list() const;
    QPushButton* PushButton1() const { return PushButton1_; }
    QPushButton* PushButton2() const { return PushButton2_; }
    QLineEdit* setcount() const { return setcount_; }
    QLabel* Label50() const { return Label50_; }
    QFrame* Line2() const { return Line2_; }
    QLineEdit* csv() const { return csv_; }

    // ---- Control event handlers ---------------------------------------------------
    void help_button_Action();
    void start_num_TextChange();
    void PushButton5_Action();   // GENERATE DATA
    void random_numbers_Action();
    void random_alpha_Action();
    void add_column_Action();
    void add_rows_Action();
    void PushButton6_Action();   // ROW WISE
    void PushButton7_Action();   // APPEND FILES
    void PushButton8_Action();   // COLLATE DATA
    void skip_TextChange();
    void PushButton9_Action();   // SPLIT FILE
    void PushButton10_Action();  // LINE TO TAB
    void PushButton11_Action();  // TAB TO LINE
    void add_to_data_Action();
    void repeat_after_TextChange();
    void repeat_each_TextChange();
    void PushButton12_Action();  // LIST FOLDER
    void PushButton13_Action();  // NUMBER TO TAB
    void PushButton14_Action();  // SCRATCH DATA
    void PushButton15_Action();  // INTERLEAVE
    void calendar_Action();
    bool scratch_list_CellClick(qint64 row, qint64 column, qint64 x, qint64 y);
    void PushButton1_Action();   // +
    void PushButton2_Action();   // -

    // ---- Window events and methods --------------------------------------------------
    void Event_Open();
    void Event_Close();
    void do_variant();
    QString get_number();
    void generate_data();
    void list_folder();
    void generate_scratch();
    void generate_skip_data();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void create_controls();
    void connect_handlers();
    void run_numbering(bool skip_numbering);
    void combine(int tool);
    void random_option_changed(QCheckBox* box, QCheckBox* other);
    void merging_mode_changed(QCheckBox* box, QCheckBox* other);
    void repeat_changed(QLineEdit* field, QLineEdit* other);
    void convert(const std::function<data_tools::Result(const QString&)>& tool);
    // Runs a tool with the window's inputs off and shows its message; a
    // close asked for meanwhile closes the window then.
    void run_tool(const std::function<data_tools::Result()>& tool);

    bool running_ = false;       // a tool is running
    app::HeldClose held_close_;  // a close asked for during a run

    QPushButton* help_button_;
    QLabel* copyright_label_;
    QTabWidget* TabPanel1_;
    QLineEdit* start_num_;
    QLabel* Label21_;
    QLineEdit* no_digits_;
    QLabel* Label36_;
    QLineEdit* num_count_;
    QLabel* Label37_;
    QLineEdit* cards_page_;
    QLabel* Label38_;
    QLineEdit* Pages_set_;
    QLabel* Label39_;
    QLineEdit* num_prefix_;
    QLabel* Label40_;
    QLineEdit* num_suffix_;
    QLabel* Label41_;
    QPushButton* PushButton5_;
    QCheckBox* random_numbers_;
    QCheckBox* random_alpha_;
    QCheckBox* unique_;
    QCheckBox* add_column_;
    QCheckBox* add_rows_;
    QPushButton* PushButton6_;
    QPushButton* PushButton7_;
    QLabel* Canvas1_;
    QLineEdit* field_name_;
    QLabel* Label42_;
    QPushButton* PushButton8_;
    QLineEdit* skip_;
    QLabel* Label44_;
    QLineEdit* per_file_;
    QLabel* Label45_;
    QPushButton* PushButton9_;
    QCheckBox* include_start_;
    QPushButton* PushButton10_;
    QPushButton* PushButton11_;
    QCheckBox* blanks_;
    QCheckBox* unique_digits_;
    QCheckBox* page_wise_;
    QCheckBox* digit_column_;
    QCheckBox* add_to_data_;
    QLineEdit* repeat_after_;
    QLabel* Label46_;
    QLineEdit* repeat_each_;
    QLabel* Label47_;
    QPushButton* PushButton12_;
    QLineEdit* ftypes_;
    QLabel* Label1_;
    QFrame* Line1_;
    QPushButton* PushButton13_;
    QPushButton* PushButton14_;
    QLineEdit* num_line_;
    QLineEdit* skip_after_;
    QLabel* Label48_;
    QCheckBox* line_separator_;
    QPushButton* PushButton15_;
    QLabel* Label49_;
    QCheckBox* calendar_;
    data_tools::CellTable* scratch_list_;
    QPushButton* PushButton1_;
    QPushButton* PushButton2_;
    QLineEdit* setcount_;
    QLabel* Label50_;
    QFrame* Line2_;
    QLineEdit* csv_;
};
