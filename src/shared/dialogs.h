#pragma once

// The one seam through which every modal exchange with the operator passes:
// message boxes, Yes/No questions, open, save and folder dialogs, and the
// small modal windows of the program (which are shown through exec()).
// The Qt implementation shows real dialogs; ScriptedDialogs answers from a
// queue and records what was shown, so no test ever blocks on a dialog.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace dialogs {

class DialogSeam {
public:
    virtual ~DialogSeam() = default;

    // A modal message box with an OK button.
    virtual void message(const QString& text) = 0;
    // A modal Yes/No question; true when "Yes" closed it.
    virtual bool yes_no(const QString& question) = 0;
    // Open dialog for one file; filter is a Qt name filter ("PDF (*.pdf)").
    // Empty when cancelled.
    virtual QString open_file(const QString& title, const QString& filter,
                              const QString& start_folder = {}) = 0;
    // Open dialog for several files; empty when cancelled.
    virtual QStringList open_files(const QString& title, const QString& filter,
                                   const QString& start_folder = {}) = 0;
    // Save dialog with a suggested name (or path); empty when cancelled.
    virtual QString save_file(const QString& title, const QString& suggested,
                              const QString& filter) = 0;
    // Folder chooser; empty when cancelled. accept_caption, when given, is
    // the caption of the dialog's choosing button.
    virtual QString select_folder(const QString& title, const QString& start_folder = {},
                                  const QString& accept_caption = {}) = 0;
    // Shows one of the program's own modal windows; returns QDialog's result
    // code (QDialog::Accepted or QDialog::Rejected).
    virtual int exec(QDialog& dialog) = 0;
};

// The title of every message box and question: the product's name. It is
// set on each box; the application itself has no display name, which the
// platform would add to the title of every window.
inline constexpr const char* box_title = "Kelvory";

// Where a file dialog starts; never in the program's working folder. An
// open or folder dialog starts in the folder asked for when it exists, else
// in the home folder, and never with a name filled in; one that asks for no
// folder starts in own_folder(). A save dialog's suggestion keeps its name
// in that folder; a bare name, or no suggestion, goes to own_folder().
QString start_folder(const QString& folder);
QString save_start(const QString& suggested);
// The folder of a dialog that names none: the desktop folder when it
// exists, else the home folder.
QString own_folder();

// The seam in force; the Qt implementation until set_seam() replaces it.
DialogSeam& seam();
// Installs a seam (not owned); nullptr puts the Qt implementation back.
void set_seam(DialogSeam* seam);

// Real Qt dialogs.
class QtDialogs : public DialogSeam {
public:
    void message(const QString& text) override;
    bool yes_no(const QString& question) override;
    QString open_file(const QString& title, const QString& filter,
                      const QString& start_folder) override;
    QStringList open_files(const QString& title, const QString& filter,
                           const QString& start_folder) override;
    QString save_file(const QString& title, const QString& suggested,
                      const QString& filter) override;
    QString select_folder(const QString& title, const QString& start_folder,
                          const QString& accept_caption = {}) override;
    int exec(QDialog& dialog) override;
};

// One exchange as the scripted seam saw it.
struct Shown {
    enum Kind { Message, Question, OpenFile, OpenFiles, SaveFile, Folder, Window };
    Kind kind;
    QString text;  // message, question, dialog title or window title
    QString detail;  // a save dialog's suggested name, a folder dialog's button caption
    QString start;   // where a file or folder dialog starts, as the Qt seam opens it
};

// Answers from queues, records every exchange. An exchange with no queued
// answer gets the cancelling answer ("No", no file, Rejected) and is counted
// in unanswered().
class ScriptedDialogs : public DialogSeam {
public:
    ScriptedDialogs();             // installs itself as the seam
    ~ScriptedDialogs() override;   // puts the Qt seam back

    void answer_yes_no(bool yes) { answers_.push_back(yes); }
    void answer_file(const QString& path) { file_answers_.push_back(QStringList{path}); }
    void answer_files(const QStringList& paths) { file_answers_.push_back(paths); }
    void answer_folder(const QString& path) { file_answers_.push_back(QStringList{path}); }
    // The handler gets the dialog before it would show: it may fill its
    // controls, click its buttons, and returns the result code.
    void answer_window(std::function<int(QDialog&)> handler) { windows_.push_back(std::move(handler)); }

    const std::vector<Shown>& shown() const { return shown_; }
    QStringList messages() const;   // texts of Message exchanges, in order
    QStringList questions() const;  // texts of Question exchanges, in order
    int unanswered() const { return unanswered_; }
    void clear() { shown_.clear(); unanswered_ = 0; }

    void message(const QString& text) override;
    bool yes_no(const QString& question) override;
    QString open_file(const QString& title, const QString& filter,
                      const QString& start_folder) override;
    QStringList open_files(const QString& title, const QString& filter,
                           const QString& start_folder) override;
    QString save_file(const QString& title, const QString& suggested,
                      const QString& filter) override;
    QString select_folder(const QString& title, const QString& start_folder,
                          const QString& accept_caption = {}) override;
    int exec(QDialog& dialog) override;

private:
    QStringList next_files();
    std::vector<Shown> shown_;
    std::deque<bool> answers_;
    std::deque<QStringList> file_answers_;
    std::deque<std::function<int(QDialog&)>> windows_;
    int unanswered_ = 0;
};

}  // namespace dialogs
