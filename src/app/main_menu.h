#pragma once

// The main window and main menu: the tool buttons, the preferred-unit popup,
// the two option check boxes, the logo, the QUIT button and the notice; its
// open event prepares the application-data folder and the settings and makes
// the shared PDF object; it opens the tool windows and decides whether the
// program may close.

#include <QMainWindow>
#include <QMap>
#include <QString>
#include <QThread>

#include "platform/pdf/pdf_records.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

namespace app {

class main_menu;

// The application-data folder: the folder named after the product in the
// user's application-data folder (which need not exist).
QString app_data_folder(const QString& product_name = QStringLiteral("Kelvory"));

// The family names of the system fonts: each once (letter case ignored, kept
// as first written), in the order first named, none beginning with ".".
QStringList font_families(const QList<pdf::PdfSysFont>& sysfonts);
// The default font when "defaults.txt" names none: the first of
// "Helvetica", "Arial", "Courier" in the list, else its first family.
QString default_font_for(const QStringList& fonts);

// The main window's thread: its run makes the shared PDF object.
class MainThread : public QThread {
    Q_OBJECT
public:
    explicit MainThread(main_menu* window);

protected:
    void run() override;

private:
    main_menu* window_;
};

class main_menu : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window and its controls; the open event is separate.
    explicit main_menu(QWidget* parent = nullptr);
    ~main_menu() override;

    // Control accessors.
    QWidget* content() const { return content_; }  // the content area, 900 x 600
    QTabWidget* menu_panel() const { return menu_panel_; }
    QPushButton* menu(int index) const { return menu_.value(index, nullptr); }
    QList<int> menu_indexes() const { return menu_.keys(); }
    QLabel* Canvas1() const { return canvas1_; }
    QComboBox* unit_menu() const { return unit_menu_; }
    QLabel* Label1() const { return label1_; }
    QCheckBox* view_imposed_pdf() const { return view_imposed_pdf_; }
    QCheckBox* ignore_bookmarks() const { return ignore_bookmarks_; }
    QLabel* build_date() const { return build_date_; }
    QPushButton* PushButton1() const { return push_button1_; }
    QLabel* copyright_label() const { return copyright_label_; }
    MainThread* Thread1() const { return thread1_; }

    // Menu item accessors; nullptr when the menu bar holds no such item.
    QAction* EditMenu() const;
    QAction* EditSelectAll() const;
    QAction* UntitledMenu0() const;
    QAction* EditClear() const;
    QAction* EditPaste() const;
    QAction* EditCopy() const;
    QAction* EditCut() const;
    QAction* UntitledMenu1() const;
    QAction* EditUndo() const;

    // Control handlers.
    void menu_Action(int index);
    void unit_menu_Change();
    void view_imposed_pdf_Action();
    void ignore_bookmarks_Action();
    bool build_date_MouseDown(QLabel* label, int x, int y);
    void PushButton1_Action();
    void Thread1_Run();

    // Window events. Event_Open returns false when the application-data
    // folder could not be made: the message has been shown and the window
    // has closed itself.
    bool Event_Open();
    bool Event_CancelClose(bool app_quitting);
    void Event_Close();

    // The quit check: true keeps the main window open.
    bool close_app();
    void do_variant();
    // The page-list expansion of the shared module, with "Others" also
    // meaning every page.
    QString get_page_list(const QString& text, qint64 count) const;

    // "start_pdfo.pdf" in the application-data folder.
    QString start_pdf_folder;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create_controls();
    QPushButton* make_tool_button(int index);
    void read_pref(const QString& path);
    void fill_units();
    void read_fonts();

    QWidget* content_ = nullptr;
    QTabWidget* menu_panel_ = nullptr;
    QMap<int, QPushButton*> menu_;
    QLabel* canvas1_ = nullptr;
    QComboBox* unit_menu_ = nullptr;
    QLabel* label1_ = nullptr;
    QCheckBox* view_imposed_pdf_ = nullptr;
    QCheckBox* ignore_bookmarks_ = nullptr;
    QLabel* build_date_ = nullptr;
    QPushButton* push_button1_ = nullptr;
    QLabel* copyright_label_ = nullptr;
    MainThread* thread1_ = nullptr;
};

// The main window's single instance: made and opened on the first request.
main_menu* main_menu_window();

}  // namespace app
