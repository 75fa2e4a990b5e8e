#pragma once

// The small modal dialogs that the tools share. Each is made afresh for every
// opening (so it starts from its design state), shown through
// dialogs::seam().exec(), and exchanges its text through a Module1 global:
//   message         the index-file name prompt        -> index_name
//   get_user_input  one text of the field table       <-> user_input
//   get_input       a description template or value  <-> get_input_text
//   get_variables   the placeholders of a template   <-> var_text_template
//                                                         (title var_text_title)

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;

namespace app {

// The name prompt: one text field, no buttons; Return (or line feed) in the
// field or the close box ends it, and either way the field's text is stored
// into index_name.
class message : public QDialog {
    Q_OBJECT
public:
    explicit message(QWidget* parent = nullptr);
    QLineEdit* TextField1() const { return text_field1_; }
    // Closes the prompt on a carriage return or line feed; never consumes
    // the key.
    bool TextField1_KeyDown(const QString& key);
    void Event_Close();
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* text_field1_;
    bool stored_ = false;
};

// The user input dialog: a text area, OK and CANCEL.
class get_user_input : public QDialog {
    Q_OBJECT
public:
    explicit get_user_input(QWidget* parent = nullptr);
    QPushButton* PushButton1() const { return push_button1_; }
    QTextEdit* input_string() const { return input_string_; }
    QPushButton* PushButton2() const { return push_button2_; }
    void PushButton1_Action();  // OK
    void PushButton2_Action();  // CANCEL
    void Event_Open();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* push_button1_;
    QTextEdit* input_string_;
    QPushButton* push_button2_;
};

// The text template editor: a text area, OK with an optional check of the
// round brackets, CANCEL, and "File Path", which puts a chosen PDF's path in
// place of the selection.
class get_input : public QDialog {
    Q_OBJECT
public:
    explicit get_input(QWidget* parent = nullptr);
    QPlainTextEdit* TextArea1() const { return text_area1_; }
    QPushButton* PushButton1() const { return push_button1_; }
    QPushButton* PushButton2() const { return push_button2_; }
    QCheckBox* brackets() const { return brackets_; }
    QPushButton* PushButton3() const { return push_button3_; }
    void PushButton1_Action();  // OK
    void PushButton2_Action();  // CANCEL
    void PushButton3_Action();  // File Path
    void Event_Open();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPlainTextEdit* text_area1_;
    QPushButton* push_button1_;
    QPushButton* push_button2_;
    QCheckBox* brackets_;
    QPushButton* push_button3_;
};

// The template variables dialog: one row per distinct "{name}" placeholder
// of var_text_template; OK puts each row's value in place of every
// occurrence of its placeholder.
class get_variables : public QDialog {
    Q_OBJECT
public:
    explicit get_variables(QWidget* parent = nullptr);
    QTableWidget* var_list() const { return var_list_; }
    QPlainTextEdit* TextArea1() const { return text_area1_; }
    QPushButton* PushButton1() const { return push_button1_; }
    QPushButton* PushButton2() const { return push_button2_; }
    // A click on a cell: the Key column edits the value in get_input, the
    // Value column edits it in place. Returns false.
    bool var_list_CellClick(int row, int column, int x, int y);
    void PushButton1_Action();  // OK
    void PushButton2_Action();  // Cancel
    void Event_Open();

    // The name list: each distinct placeholder name once, in order of first
    // appearance; row i of var_list belongs to entry i.
    QStringList v;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTableWidget* var_list_;
    QPlainTextEdit* text_area1_;
    QPushButton* push_button1_;
    QPushButton* push_button2_;
};

// The distinct placeholder names of a template, in order of first
// appearance (names compared ignoring letter case, kept as first written).
// A "{" with no "}" after it is plain text.
QStringList placeholder_names(const QString& text);
// The template with every placeholder replaced by the value of its name
// (looked up in names ignoring letter case; values at the same index).
QString fill_placeholders(const QString& text, const QStringList& names, const QStringList& values);

// Openers: each makes the dialog, shows it through the dialog seam and
// returns the seam's result code. The exchange globals are read and written
// as the dialogs say.
int show_message();
int show_get_user_input();
int show_get_input();
int show_get_variables();

}  // namespace app
