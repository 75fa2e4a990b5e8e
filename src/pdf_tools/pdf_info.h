#pragma once

// The PDF information window: one PDF, picked with "Select" or dropped on
// "Analyze PDF", is analysed on the shared PDF object (pdf_info_engine.h);
// the window shows its page size report or, on "Bounding Box", the table of
// its page boxes in the same place. It writes no file. A file that cannot
// be analysed is reported and the previous analysis stays.

#include <QList>
#include <QPair>
#include <QString>

#include "pdf_tools/pdf_info_engine.h"
#include "pdf_tools/tool_window.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTextEdit;

class pdf_info : public pdf_tools::ToolDialog {
    Q_OBJECT
public:
    // Builds the window and its controls and runs its open event.
    explicit pdf_info(QWidget* parent = nullptr);
    ~pdf_info() override;

    // ---- Window properties --------------------------------------------------
    QString pdf_in;  // the PDF last picked or dropped ("" for none)
    // The last analysis (page count 0 before the first).
    const pdf_tools::info::Analysis& analysis() const { return analysis_; }

    // ---- Control accessors ------------------------------------------------------
    QPushButton* help_button() const { return help_button_; }
    QTabWidget* TabPanel1() const { return TabPanel1_; }
    QPushButton* PushButton16() const { return PushButton16_; }
    QLineEdit* pdf_file() const { return pdf_file_; }
    QLabel* Label1() const { return Label1_; }
    QLabel* Label11() const { return Label11_; }
    QLabel* Label14() const { return Label14_; }
    QLabel* Canvas1() const { return Canvas1_; }
    QTextEdit* content() const { return content_; }
    QPushButton* action_button() const { return action_button_; }
    QLabel* image_count() const { return image_count_; }
    QPushButton* view_bbox() const { return view_bbox_; }
    QPushButton* view_page() const { return view_page_; }
    QTableView* property_list() const { return property_list_; }
    QLineEdit* page_no() const { return page_no_; }

    // ---- Event handlers -----------------------------------------------------
    void help_button_Action();
    void PushButton16_Action();
    void action_button_DropObject(const QStringList& files);
    void action_button_DragEnter(const QStringList& files);
    void action_button_DragExit();
    void view_bbox_Action();
    void view_page_Action();
    void Event_Open();
    void Event_Close() override;

    // ---- Methods ------------------------------------------------------------
    void do_variant();
    // Writes the page size report of the last analysis into content.
    void display_pages();
    // Analyses pdf_in; true when it was read to its end.
    bool analyze();

    // The report as content shows it (its text with CR line ends).
    QString report_text() const;
    // The caption colour of the action button.
    QColor caption_colour() const;

private:
    void create_controls();
    void set_caption_colour(const QColor& c);
    void show_report_view();

    pdf_tools::info::Analysis analysis_;
    QString analysed_name_;  // the file name of the last analysis

    QPushButton* help_button_ = nullptr;
    QTabWidget* TabPanel1_ = nullptr;
    QPushButton* PushButton16_ = nullptr;
    QLineEdit* pdf_file_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* Label11_ = nullptr;
    QLabel* Label14_ = nullptr;
    QLabel* Canvas1_ = nullptr;
    QTextEdit* content_ = nullptr;
    QPushButton* action_button_ = nullptr;
    QLabel* image_count_ = nullptr;
    QPushButton* view_bbox_ = nullptr;
    QPushButton* view_page_ = nullptr;
    QTableView* property_list_ = nullptr;
    QLineEdit* page_no_ = nullptr;
    class BoxTable;
    BoxTable* boxes_ = nullptr;
};
