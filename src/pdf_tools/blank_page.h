#pragma once

// The blank-page window: five rows of settings (blank pages at the
// beginning, at the end, after listed pages, after every N pages, and up to
// a multiple of N pages) and the action button on which PDFs are dropped or
// which opens a file dialog. The job driver writes, beside every file of
// Module1::files, a copy with its blank pages (blank_engine.h), with the
// window's inputs disabled meanwhile, and reports once after the last file.

#include <QStringList>

#include "pdf_tools/blank_engine.h"
#include "pdf_tools/tool_window.h"

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class page_list;

class blank_page : public pdf_tools::ToolDialog {
    Q_OBJECT
public:
    // Builds the window and its controls and runs its open event.
    explicit blank_page(QWidget* parent = nullptr);
    ~blank_page() override;

    // ---- Window properties --------------------------------------------------
    QString pdf_in;   // the input being processed
    QString pdf_out;  // its output; after a run, the last input's output

    // ---- Control accessors ------------------------------------------------------
    QFrame* Line1() const { return Line1_; }
    QPushButton* help_button() const { return help_button_; }
    QTimer* Timer1() const { return Timer1_; }
    QPushButton* script_button() const { return script_button_; }
    QTabWidget* TabPanel1() const { return TabPanel1_; }
    QPushButton* action_button() const { return action_button_; }
    QProgressBar* progress() const { return progress_; }
    QLineEdit* pdf_file() const { return pdf_file_; }
    QLabel* Label1() const { return Label1_; }
    QLabel* Label11() const { return Label11_; }
    QLabel* Label12() const { return Label12_; }
    QLineEdit* fblanks() const { return fblanks_; }
    QLabel* Label13() const { return Label13_; }
    QLabel* Label14() const { return Label14_; }
    QLineEdit* lblanks() const { return lblanks_; }
    QLabel* Label15() const { return Label15_; }
    QLabel* Label16() const { return Label16_; }
    QLineEdit* ablanks() const { return ablanks_; }
    QLabel* Label17() const { return Label17_; }
    page_list* pg_after() const { return pg_after_; }
    QLabel* vlabel1() const { return vlabel1_; }
    QLineEdit* vblanks() const { return vblanks_; }
    QLabel* Label19() const { return Label19_; }
    QLabel* Label20() const { return Label20_; }
    QLabel* Canvas1() const { return Canvas1_; }
    QLineEdit* vpage() const { return vpage_; }
    QLabel* vlabel2() const { return vlabel2_; }
    QLineEdit* mblanks() const { return mblanks_; }
    QLabel* Label21() const { return Label21_; }
    QLabel* vlabel3() const { return vlabel3_; }

    // ---- Event handlers -----------------------------------------------------
    void help_button_Action();
    void Timer1_Action();
    void script_button_Action();
    // A drop hands over the dropped PDF files in drop order.
    void action_button_DropObject(const QStringList& files);
    void action_button_DragExit();
    // A drag over the action button, with every file it carries; false: the
    // drag is taken.
    bool action_button_DragEnter(const QStringList& files);
    void action_button_Action();
    void fblanks_TextChange();
    void lblanks_TextChange();
    void ablanks_TextChange();
    void vblanks_TextChange();
    void vpage_TextChange();
    void Event_Open();
    void Event_Close() override;

    // ---- Methods ------------------------------------------------------------
    // Tool script hooks: the replay run mode reads the seven settings when
    // the window opens, the recording run mode writes them after a run.
    void load_script();
    void write_script();
    // The job: a copy with blank pages of every file of Module1::files.
    void do_action();

    // The settings as the engine takes them.
    pdf_tools::blanks::BlankSettings settings() const;

private:
    void create_controls();
    // Refuses settings no input can take, with their message; true when
    // they may run.
    bool settings_accepted() const;

    QFrame* Line1_ = nullptr;
    QPushButton* help_button_ = nullptr;
    QTimer* Timer1_ = nullptr;
    QPushButton* script_button_ = nullptr;
    QTabWidget* TabPanel1_ = nullptr;
    QPushButton* action_button_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLineEdit* pdf_file_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* Label11_ = nullptr;
    QLabel* Label12_ = nullptr;
    QLineEdit* fblanks_ = nullptr;
    QLabel* Label13_ = nullptr;
    QLabel* Label14_ = nullptr;
    QLineEdit* lblanks_ = nullptr;
    QLabel* Label15_ = nullptr;
    QLabel* Label16_ = nullptr;
    QLineEdit* ablanks_ = nullptr;
    QLabel* Label17_ = nullptr;
    page_list* pg_after_ = nullptr;
    QLabel* vlabel1_ = nullptr;
    QLineEdit* vblanks_ = nullptr;
    QLabel* Label19_ = nullptr;
    QLabel* Label20_ = nullptr;
    QLabel* Canvas1_ = nullptr;
    QLineEdit* vpage_ = nullptr;
    QLabel* vlabel2_ = nullptr;
    QLineEdit* mblanks_ = nullptr;
    QLabel* Label21_ = nullptr;
    QLabel* vlabel3_ = nullptr;
};
