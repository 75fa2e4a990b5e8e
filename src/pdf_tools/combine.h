#pragma once

// The combine window: a list of PDFs and the operations that write new PDFs
// from them (concatenating, interleaving, each with the last, inserting and
// replacing pages, joining on a side or side by side, placing the last PDF
// on pages). The window keeps the list and the options; the work is done by
// the combine engine (combine_engine.h) on the shared PDF object, with the
// window's inputs disabled while it runs.

#include <QStringList>

#include "pdf_tools/combine_engine.h"
#include "pdf_tools/tool_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class measure_n;
class page_list;

class combine : public pdf_tools::ToolDialog {
    Q_OBJECT
public:
    // Builds the window and its controls and runs its open event.
    explicit combine(QWidget* parent = nullptr);
    ~combine() override;

    // ---- Window properties --------------------------------------------------
    qint64 crow = 0;          // the current row of file_list, for "-", "^" and "v"
    qint64 choice = 0;        // the operation of the current job
    QString pdf_out;          // the output of the current job ("" when none was written)
    QStringList file_names;   // the rows of a recorded job (recording run mode)
    qint64 file_count = 0;    // cells marked as constant files

    // ---- Control accessors ------------------------------------------------------
    QTabWidget* TabPanel1() const { return TabPanel1_; }
    QPushButton* action_button() const { return action_button_; }
    QProgressBar* progress() const { return progress_; }
    QTableWidget* file_list() const { return file_list_; }
    QPushButton* PushButton1() const { return PushButton1_; }
    QPushButton* PushButton2() const { return PushButton2_; }
    QPushButton* PushButton3() const { return PushButton3_; }
    QPushButton* PushButton4() const { return PushButton4_; }
    QLabel* Canvas1() const { return Canvas1_; }
    QPushButton* PushButton5() const { return PushButton5_; }
    QCheckBox* name_sort() const { return name_sort_; }
    QCheckBox* constant() const { return constant_; }
    QCheckBox* odd_even() const { return odd_even_; }
    QCheckBox* last_insert() const { return last_insert_; }
    QLineEdit* after() const { return after_; }
    QLineEdit* replace_page() const { return replace_page_; }
    QCheckBox* last_replace() const { return last_replace_; }
    QLabel* Label1() const { return Label1_; }
    QCheckBox* last_pdf() const { return last_pdf_; }
    QLabel* Label2() const { return Label2_; }
    QCheckBox* left_side() const { return left_side_; }
    QCheckBox* top_side() const { return top_side_; }
    QLabel* Label3() const { return Label3_; }
    QCheckBox* right_side() const { return right_side_; }
    QCheckBox* bottom_side() const { return bottom_side_; }
    QLabel* Label4() const { return Label4_; }
    QCheckBox* join_hor() const { return join_hor_; }
    QCheckBox* join_ver() const { return join_ver_; }
    QCheckBox* add_blank() const { return add_blank_; }
    QLineEdit* multiples() const { return multiples_; }
    QCheckBox* place() const { return place_; }
    measure_n* plx() const { return plx_; }
    measure_n* ply() const { return ply_; }
    QComboBox* align() const { return align_; }
    QLabel* Label5() const { return Label5_; }
    QLineEdit* scale_factor() const { return scale_factor_; }
    QLabel* Label6() const { return Label6_; }
    QLabel* Label7() const { return Label7_; }
    QComboBox* top_bottom() const { return top_bottom_; }
    QCheckBox* alternate() const { return alternate_; }
    QCheckBox* reverse() const { return reverse_; }
    measure_n* gx() const { return gx_; }
    QLabel* Label8() const { return Label8_; }
    page_list* pages() const { return pages_; }
    QLabel* Label9() const { return Label9_; }
    QLabel* Label13() const { return Label13_; }
    QPushButton* help_button() const { return help_button_; }
    QPushButton* script_button() const { return script_button_; }
    QTimer* Timer1() const { return Timer1_; }

    // ---- Event handlers -----------------------------------------------------
    void action_button_Action();
    // A drop on the action button adds the dropped PDFs to the list, as a
    // drop on the list does.
    void action_button_DropObject(const QStringList& files);
    void file_list_DropObject(const QStringList& files);
    void file_list_CellClick(int row, int column);
    void PushButton1_Action();  // "-"
    void PushButton2_Action();  // "^"
    void PushButton3_Action();  // "v"
    void PushButton4_Action();  // "Select files to combine"
    void PushButton5_Action();  // "C"
    void odd_even_Action();
    void last_insert_Action();
    void last_replace_Action();
    void last_pdf_Action();
    void left_side_Action();
    void top_side_Action();
    void right_side_Action();
    void bottom_side_Action();
    void join_hor_Action();
    void join_ver_Action();
    void add_blank_Action();
    void place_Action();
    void help_button_Action();
    void script_button_Action();
    void Timer1_Action();
    void Event_Open();
    void Event_Close() override;

    // ---- Methods ------------------------------------------------------------
    // The job: runs the chosen operation over the listed PDFs and reports it.
    void do_action();
    // Tool script hooks: the replay run mode reads the window's settings
    // from the open script line; the recording run mode writes them.
    void load_script();
    void write_script();
    void do_variant();
    // The operations: each runs the combine engine with the window's list
    // and options; true when it wrote its output.
    bool do_combine();
    bool do_int();
    bool do_last_pdf();
    bool do_insert_replace(const QString& mode);
    void do_clear();
    bool do_join();
    bool do_attach();
    bool do_place();
    // The earlier placement, which nothing calls.
    bool do_place_old();

    // The input paths, in row order (column 1 of every row).
    QStringList input_paths() const;
    // The option values of the controls, as the engine takes them.
    pdf_tools::combine::Options options() const;

private:
    void create_controls();
    QCheckBox* make_check(const char* name, const QString& caption, const QRect& at);
    QLabel* make_label(const char* name, const QString& caption, const QRect& at);
    QPushButton* make_button(const char* name, const QString& caption, const QRect& at);

    // One option box's handler: the row-count test, the interlock and its
    // fields.
    void option_action(QCheckBox* box);
    QString option_refusal(QCheckBox* box) const;
    void option_ticked(QCheckBox* box);
    void option_unticked(QCheckBox* box);
    QList<QCheckBox*> option_boxes() const;

    void add_row(const QString& path);
    void after_addition();
    void sort_by_name();
    void set_row_bold(int row, bool bold);
    void swap_rows(int a, int b);

    bool run_operation(const std::function<pdf_tools::JobOutcome(pdf::PdfEngine&)>& op);
    pdf_tools::JobHooks hooks();

    pdf_tools::JobOutcome outcome_;  // of the operation last run

    QTabWidget* TabPanel1_ = nullptr;
    QPushButton* action_button_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTableWidget* file_list_ = nullptr;
    QPushButton* PushButton1_ = nullptr;
    QPushButton* PushButton2_ = nullptr;
    QPushButton* PushButton3_ = nullptr;
    QPushButton* PushButton4_ = nullptr;
    QLabel* Canvas1_ = nullptr;
    QPushButton* PushButton5_ = nullptr;
    QCheckBox* name_sort_ = nullptr;
    QCheckBox* constant_ = nullptr;
    QCheckBox* odd_even_ = nullptr;
    QCheckBox* last_insert_ = nullptr;
    QLineEdit* after_ = nullptr;
    QLineEdit* replace_page_ = nullptr;
    QCheckBox* last_replace_ = nullptr;
    QLabel* Label1_ = nullptr;
    QCheckBox* last_pdf_ = nullptr;
    QLabel* Label2_ = nullptr;
    QCheckBox* left_side_ = nullptr;
    QCheckBox* top_side_ = nullptr;
    QLabel* Label3_ = nullptr;
    QCheckBox* right_side_ = nullptr;
    QCheckBox* bottom_side_ = nullptr;
    QLabel* Label4_ = nullptr;
    QCheckBox* join_hor_ = nullptr;
    QCheckBox* join_ver_ = nullptr;
    QCheckBox* add_blank_ = nullptr;
    QLineEdit* multiples_ = nullptr;
    QCheckBox* place_ = nullptr;
    measure_n* plx_ = nullptr;
    measure_n* ply_ = nullptr;
    QComboBox* align_ = nullptr;
    QLabel* Label5_ = nullptr;
    QLineEdit* scale_factor_ = nullptr;
    QLabel* Label6_ = nullptr;
    QLabel* Label7_ = nullptr;
    QComboBox* top_bottom_ = nullptr;
    QCheckBox* alternate_ = nullptr;
    QCheckBox* reverse_ = nullptr;
    measure_n* gx_ = nullptr;
    QLabel* Label8_ = nullptr;
    page_list* pages_ = nullptr;
    QLabel* Label9_ = nullptr;
    QLabel* Label13_ = nullptr;
    QPushButton* help_button_ = nullptr;
    QPushButton* script_button_ = nullptr;
    QTimer* Timer1_ = nullptr;
};
