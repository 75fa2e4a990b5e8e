#pragma once

// What the PDF tool windows share around their engines: drops of files on a
// control with the caption colours of the drag, the inputs locked while a
// job runs, the job hooks that show captions and progress on the window's
// action button and bar, and the window's place in the open-window list.

#include <QColor>
#include <QDialog>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "controls/caption_colour.h"
#include "pdf_tools/tool_job.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QProgressBar;
class QPushButton;
class QRect;
class QTabWidget;
class QTimer;
class QWidget;

namespace pdf_tools {

// A tool window: a fixed-size document window with a close and a minimise
// button, whose close event runs once however it closes (its close button,
// Escape, or closed by the program), and not while a job runs.
class ToolDialog : public QDialog {
    Q_OBJECT
public:
    // True while a job runs.
    bool running() const { return running_; }
    // Escape closes the window as its close button does.
    void reject() override;

    // What a running job holds: the flag, and every control but the kept
    // ones disabled.
    class Job {
    public:
        explicit Job(ToolDialog& window, const QList<QWidget*>& kept = {});
        ~Job();
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;

    private:
        ToolDialog& window_;
        QList<QPair<QPointer<QWidget>, bool>> disabled_;
    };

protected:
    ToolDialog(const QString& name, const QString& title, QWidget* parent);
    // The step of a replayed run that the hidden script button starts: with
    // no inputs in Module1::files nothing (when it needs them); while the
    // run waits for the operator the action button reads "RESUME";
    // otherwise the job runs and the window closes.
    void script_step(QAbstractButton* action, const std::function<void()>& job, bool needs_inputs = true);
    // The end of a job: a replayed run that waited closes the window, a
    // recorded one writes the window's script line, and with the view
    // option the output (when it exists) is opened.
    void end_of_job(const QString& output, const std::function<void()>& write_script);
    // The close event of a tool window: its name off the open-window list
    // and, unless it leaves it open, its help window closed.
    void leave(bool close_help = true);
    // The window's own close event.
    virtual void Event_Close() = 0;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void closed();
    bool running_ = false;
    bool close_done_ = false;
};

// Controls made at their places in the window's content area, named after
// the control.
QLabel* make_label(QWidget* parent, const char* name, const QString& caption, const QRect& at);
QPushButton* make_button(QWidget* parent, const char* name, const QString& caption, const QRect& at);
QCheckBox* make_check(QWidget* parent, const char* name, const QString& caption, const QRect& at);
template <class Field>
Field* make_field(Field* field, const char* name, const QRect& at) {
    field->setObjectName(QString::fromLatin1(name));
    field->setGeometry(at);
    return field;
}
// The disabled field that shows the name of the PDF being processed, its
// text in the colour of an enabled field so that it can be read.
QLineEdit* make_name_field(QWidget* parent, const QRect& at);
// The window's one tab panel, taking no focus.
QTabWidget* make_tab_panel(QWidget* parent, const QString& tab, const QRect& at);
// The progress bar lying over the lower part of an action button: at its
// place in the window, hidden, maximum 100.
QProgressBar* make_progress(QPushButton* button, const QRect& at);
// The logo canvas (the window shows the product logo in it when it opens).
QLabel* make_logo(QWidget* parent, const QRect& at);
// The timer that fires once, 100 ms after the window is built.
QTimer* make_start_timer(QWidget* parent);
// The files of the PDF file type among files (a drag's, from
// files::local_files).
QStringList pdf_files(const QStringList& files);
// Whether a file's extension is "pdf" (letter case ignored).
bool has_pdf_extension(const QString& file);

// The caption colour of a button: black at rest, green while a drag of a
// PDF is over it, red for a drag of any other file.
using controls::caption_colour;
using controls::set_caption_colour;
inline const QColor kCaptionRest{0, 0, 0};
inline const QColor kCaptionPdf{0, 255, 0};
inline const QColor kCaptionOther{255, 0, 0};
// The drag feedback of an action button: green or red by the first file.
void show_drag(QAbstractButton* button, const QStringList& files);

// Drags and drops of files on a widget, handed to the window's handlers:
// `enter` with every file of the drag (a drag of files is always taken),
// `exit` when it leaves, `drop` with the dropped files of the PDF file type.
// Nothing is taken while `busy` says a job runs.
class FileDrops : public QObject {
public:
    struct Handlers {
        std::function<void(const QStringList& files)> enter;
        std::function<void()> exit;
        std::function<void(const QStringList& pdfs)> drop;
        std::function<bool()> busy;
        // Only drags that carry a PDF file are taken.
        bool pdf_drags_only = false;
    };
    FileDrops(QWidget* target, Handlers handlers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handlers handlers_;
};

// Hooks that show a job on its window: captions on the button, the progress
// bar lying over it, questions through Module1::confirm, folders deleted
// through Module1::del_folder, and cooperative yields that take no input.
JobHooks window_hooks(QAbstractButton* button, QProgressBar* bar);

// The progress bar as between jobs: value 0, hidden.
void rest_progress(QProgressBar* bar);

// The run modes.
bool replaying();
bool recording();
bool interactive();

}  // namespace pdf_tools
