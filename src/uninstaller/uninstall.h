#pragma once

// The uninstaller's one window: with its check box ticked, "YES" deletes the
// main program's "defaults.txt" and "pref.txt" and then its application-data
// folder with everything still in it; every way of closing the window ends
// the program.

#include <QApplication>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace uninstaller {

// The message boxes of the uninstaller. The Qt form shows a modal box; tests
// install their own.
class MessageSeam {
public:
    virtual ~MessageSeam() = default;
    virtual void message(const QString& text) = 0;
};

MessageSeam& messages();
// Installs a seam (not owned); nullptr puts the Qt message box back.
void set_messages(MessageSeam* seam);

// The application object: nothing of its own.
class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);
};

// The main program's application-data folder: the folder named after the
// product in the user's application-data folder.
QString app_data_folder(const QString& product_name);

// The product logo from the program's resources; null when it cannot be
// loaded (the next call tries again).
QPixmap KelvorySmall();

class uninstall : public QWidget {
    Q_OBJECT
public:
    explicit uninstall(QWidget* parent = nullptr);

    QLabel* Canvas1() const { return canvas1_; }
    QPushButton* PushButton1() const { return push_button1_; }
    QPushButton* PushButton2() const { return push_button2_; }
    QCheckBox* uninstall_app() const { return uninstall_app_; }

    void PushButton1_Action();  // YES
    void PushButton2_Action();  // QUIT
    void Event_Open();
    void Event_Close();

    QString actual_product_name;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Deletes the folder's settings files and then the folder; "" when all
    // went, otherwise the text that says what could not be removed.
    QString remove_installation(const QString& folder);

    QLabel* canvas1_;
    QPushButton* push_button1_;
    QPushButton* push_button2_;
    QCheckBox* uninstall_app_;
};

// The window's single instance, made and opened on the first request.
uninstall* uninstall_window();

}  // namespace uninstaller
