#pragma once

// The page tools window: nine page operations picked by radio buttons (the
// listed pages, even, odd, reversed, interleaved, deleted, split into files,
// calendar order, black-and-white and colour pages apart), the page list or
// count they need, and the action button on which PDFs are dropped or which
// opens a file dialog. The job driver runs the chosen operation of the page
// engine (page_engine.h) on every file of Module1::files, reporting each
// file as soon as it is done, with the window's inputs disabled meanwhile.

#include <QStringList>
#include <array>

#include "pdf_tools/page_engine.h"
#include "pdf_tools/tool_window.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

class page : public pdf_tools::ToolDialog {
    Q_OBJECT
public:
    // Builds the window and its controls and runs its open event.
    explicit page(QWidget* parent = nullptr);
    ~page() override;

    // ---- Window properties --------------------------------------------------
    QString pdf_in;     // the input being processed
    QString pdf_out;    // the output of the file being processed ("" when none was written)
    qint64 ex_index = 0;  // the chosen operation: the even_odd button last selected
    qint64 cfn = 0;     // the position of pdf_in in Module1::files

    // ---- Control accessors ------------------------------------------------------
    QTabWidget* TabPanel1() const { return TabPanel1_; }
    QPushButton* action_button() const { return action_button_; }
    QProgressBar* progress() const { return progress_; }
    QLineEdit* pdf_file() const { return pdf_file_; }
    QLabel* Label1() const { return Label1_; }
    QLabel* Label11() const { return Label11_; }
    QLineEdit* ex_pages() const { return ex_pages_; }
    QLabel* Label13() const { return Label13_; }
    QRadioButton* even_odd(int index) const;
    QLabel* Canvas1() const { return Canvas1_; }
    QCheckBox* last_page() const { return last_page_; }
    QCheckBox* back() const { return back_; }
    QLineEdit* inter_pages() const { return inter_pages_; }
    QLabel* sec_label() const { return sec_label_; }
    QPushButton* help_button() const { return help_button_; }
    QPushButton* script_button() const { return script_button_; }
    QTimer* Timer1() const { return Timer1_; }

    // ---- Event handlers -----------------------------------------------------
    // A drop hands over the dropped PDF files in drop order.
    void action_button_DropObject(const QStringList& files);
    // A drag over the action button, with every file it carries; false: the
    // drag is taken.
    bool action_button_DragEnter(const QStringList& files);
    void action_button_DragExit();
    void action_button_Action();
    void ex_pages_GotFocus();
    void ex_pages_KeyUp(const QString& key);
    void even_odd_Action(int index);
    void last_page_Action();
    void back_Action();
    void help_button_Action();
    void script_button_Action();
    void Timer1_Action();
    void Event_Open();
    void Event_Close() override;

    // ---- Methods ------------------------------------------------------------
    // The job: the chosen operation on every file of Module1::files.
    void do_action();
    // Tool script hooks: the recording run mode writes the window's
    // settings after a run, the replay run mode reads them when it opens.
    void write_script();
    // The operations on pdf_in; true when their outputs were written. Each
    // shows its own messages first.
    bool bw_color();
    bool get_select_pages(const QString& code);
    bool get_split_pages();
    void load_script();

    // The split hint of "Split into N Files".
    static QString split_hint();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create_controls();
    // Runs an engine operation on pdf_in with the window's hooks; true when
    // it wrote its outputs.
    bool run_operation(const std::function<pdf_tools::JobOutcome(pdf::PdfEngine&, const pdf_tools::JobHooks&)>& op);
    // The files no output may replace: the run's inputs.
    QStringList spare() const;
    // The hint under the page field, in 10 points or as small as it needs.
    void set_hint(const QString& hint);

    QTabWidget* TabPanel1_ = nullptr;
    QPushButton* action_button_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLineEdit* pdf_file_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* Label11_ = nullptr;
    QLineEdit* ex_pages_ = nullptr;
    QLabel* Label13_ = nullptr;
    std::array<QRadioButton*, 9> even_odd_{};
    QLabel* Canvas1_ = nullptr;
    QCheckBox* last_page_ = nullptr;
    QCheckBox* back_ = nullptr;
    QLineEdit* inter_pages_ = nullptr;
    QLabel* sec_label_ = nullptr;
    QPushButton* help_button_ = nullptr;
    QPushButton* script_button_ = nullptr;
    QTimer* Timer1_ = nullptr;
};
