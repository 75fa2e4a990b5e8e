#pragma once

// The blank-PDF window: the width and height of a page in the preferred
// unit and a number of pages, or the size of page 1 of a PDF dropped on
// "Size of PDF", and the action button that writes a new PDF of that many
// blank pages to a file chosen in a save dialog (blank_engine.h).

#include <QString>
#include <optional>

#include "pdf_tools/blank_engine.h"
#include "pdf_tools/tool_window.h"
#include "platform/pdf/pdf_records.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class measure;

class blank_pdf : public pdf_tools::ToolDialog {
    Q_OBJECT
public:
    // Builds the window and its controls and runs its open event.
    explicit blank_pdf(QWidget* parent = nullptr);
    ~blank_pdf() override;

    // ---- Window properties --------------------------------------------------
    QString pdf_in;   // the PDF last dropped on "Size of PDF"
    QString pdf_out;  // the file chosen in the save dialog ("" after a cancel)
    // The boxes of page 1 of pdf_in, one entry each after an analysis (none
    // in an entry for a box the page lacks).
    std::vector<std::optional<pdf::PdfRect>> artbox, bleedbox, cropbox, mediabox, trimbox;

    // ---- Control accessors ------------------------------------------------------
    QPushButton* help_button() const { return help_button_; }
    QTimer* Timer1() const { return Timer1_; }
    QPushButton* script_button() const { return script_button_; }
    QTabWidget* TabPanel1() const { return TabPanel1_; }
    QLineEdit* pdf_file() const { return pdf_file_; }
    QLabel* Label1() const { return Label1_; }
    QLabel* Canvas1() const { return Canvas1_; }
    QLabel* Label13() const { return Label13_; }
    measure* page_width() const { return page_width_; }
    QLabel* Label14() const { return Label14_; }
    measure* page_height() const { return page_height_; }
    QLabel* Label15() const { return Label15_; }
    QLineEdit* page_nos() const { return page_nos_; }
    QLabel* Label16() const { return Label16_; }
    QLabel* Label17() const { return Label17_; }
    QPushButton* action_button() const { return action_button_; }
    QProgressBar* progress() const { return progress_; }
    QPushButton* action_button1() const { return action_button1_; }

    // ---- Event handlers -----------------------------------------------------
    void help_button_Action();
    void Timer1_Action();
    void script_button_Action();
    void action_button_Action();
    // A drop on "Size of PDF" hands over the dropped PDF files; the first
    // one counts.
    void action_button1_DropObject(const QStringList& files);
    // A drag over "Size of PDF", with every file it carries; false: the drag
    // is taken.
    bool action_button1_DragEnter(const QStringList& files);
    void action_button1_DragExit();
    void Event_Open();
    void Event_Close() override;

    // ---- Methods ------------------------------------------------------------
    // The job: a new PDF of blank pages, written to the file chosen in the
    // save dialog.
    void do_action();
    // The tool script line: written after a run in the recording run mode,
    // read when the window opens in the replay run mode.
    void write_script();
    void load_script();
    // Shows the product logo.
    void do_variant();
    // Puts the shown size of page 1 of pdf_in into the size fields; true
    // when it has run to its end.
    bool analyze();

private:
    void create_controls();

    QPushButton* help_button_ = nullptr;
    QTimer* Timer1_ = nullptr;
    QPushButton* script_button_ = nullptr;
    QTabWidget* TabPanel1_ = nullptr;
    QLineEdit* pdf_file_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* Canvas1_ = nullptr;
    QLabel* Label13_ = nullptr;
    measure* page_width_ = nullptr;
    QLabel* Label14_ = nullptr;
    measure* page_height_ = nullptr;
    QLabel* Label15_ = nullptr;
    QLineEdit* page_nos_ = nullptr;
    QLabel* Label16_ = nullptr;
    QLabel* Label17_ = nullptr;
    QPushButton* action_button_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* action_button1_ = nullptr;
};
