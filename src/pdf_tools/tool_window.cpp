/*
 * Gives the PDF tool windows their common life cycle, controls, file drops and job hooks. While a
 * ToolDialog::Job object exists, running_ is set and the window's controls are disabled, so
 * neither the close button nor Escape closes it. Its destructor undoes both, and end_of_job then
 * handles replay, recording and viewing. Each way of closing leads to closed(), which lets
 * Event_Close run once per showing. The hooks let an engine draw on the button and bar while it
 * holds the GUI thread.
 */
#include "pdf_tools/tool_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QProgressBar>
#include <QUrl>
#include <algorithm>
#include <climits>

#include "help/help_window.h"
#include "platform/files/file_names.h"
#include "scripts/script_line.h"
#include "services/file_types.h"
#include "services/tool_table.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/open_document.h"

namespace pdf_tools {

// ---- The window --------------------------------------------------------------------

ToolDialog::ToolDialog(const QString& name, const QString& title, QWidget* parent) : QDialog(parent) {
    // The object name is also the key under which leave() takes the window off the open-window
    // list and closes its help.
    setObjectName(name);
    setWindowTitle(title);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(900, 600);
}

void ToolDialog::script_step(QAbstractButton* action, const std::function<void()>& job, bool needs_inputs) {
    if (needs_inputs && Module1::files.isEmpty()) return;
    if (Module1::wait) {
        action->setText(QStringLiteral("RESUME"));
        // Neither runs the job nor closes: the window stays for the operator, and end_of_job
        // closes it after the run.
        return;
    }
    job();
    // closeEvent refuses while running_ is set, so the job must have released its Job object by
    // the time it returns.
    close();
}

void ToolDialog::end_of_job(const QString& output, const std::function<void()>& write_script) {
    if (replaying() && Module1::wait) {
        // This close is ignored as well if a Job object is still alive, yet wait would be cleared;
        // call end_of_job after the Job is gone. Event_Close runs inside close() and still sees
        // wait as true.
        close();
        Module1::wait = false;
    }
    if (recording()) write_script();
    if (Module1::view_imposed && !output.isEmpty() && QFileInfo::exists(output)) Module1::open_document(output);
}

void ToolDialog::leave(bool close_help) {
    app::remove_open_window(objectName());
    if (close_help) help::close_help(objectName());
}

void ToolDialog::closeEvent(QCloseEvent* event) {
    // A job runs to its end before the window may close.
    if (running_) {
        event->ignore();
        return;
    }
    // For a visible dialog QDialog::closeEvent calls reject(), which already reaches closed(). The
    // call below covers a dialog that is hidden; close_done_ stops the second run.
    QDialog::closeEvent(event);
    if (event->isAccepted()) closed();
}

void ToolDialog::reject() {
    if (running_) return;
    QDialog::reject();
    closed();
}

void ToolDialog::showEvent(QShowEvent* event) {
    // Showing the window arms the close event again, so one object can be closed and reopened
    // repeatedly.
    close_done_ = false;
    QDialog::showEvent(event);
}

void ToolDialog::closed() {
    if (close_done_) return;
    // Set before the call, so that closing again from within Event_Close does not run it twice.
    close_done_ = true;
    Event_Close();
}

ToolDialog::Job::Job(ToolDialog& window, const QList<QWidget*>& kept) : window_(window) {
    window_.running_ = true;
    // Only direct children are visited; Qt disables the widgets inside them along with their
    // parent.
    for (QObject* o : window.children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || kept.contains(w)) continue;
        // The earlier state is kept so that a control already disabled, such as the name field, is
        // not enabled when the job ends.
        disabled_.append({w, w->isEnabled()});
        w->setEnabled(false);
    }
}

ToolDialog::Job::~Job() {
    for (const auto& [w, was] : disabled_)
        if (w) w->setEnabled(was);
    window_.running_ = false;
}

// ---- Controls ---------------------------------------------------------------------------

QLabel* make_label(QWidget* parent, const char* name, const QString& caption, const QRect& at) {
    auto* l = make_field(new QLabel(caption, parent), name, at);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

QPushButton* make_button(QWidget* parent, const char* name, const QString& caption, const QRect& at) {
    auto* b = make_field(new QPushButton(caption, parent), name, at);
    // In a QDialog push buttons are auto-default, so Enter typed in a field would otherwise press
    // one.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QCheckBox* make_check(QWidget* parent, const char* name, const QString& caption, const QRect& at) {
    return make_field(new QCheckBox(caption, parent), name, at);
}

QLineEdit* make_name_field(QWidget* parent, const QRect& at) {
    auto* f = make_field(new QLineEdit(parent), "pdf_file", at);
    QPalette p = f->palette();
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
    f->setPalette(p);
    f->setEnabled(false);
    return f;
}

QTabWidget* make_tab_panel(QWidget* parent, const QString& tab, const QRect& at) {
    auto* t = make_field(new QTabWidget(parent), "TabPanel1", at);
    t->addTab(new QWidget(t), tab);
    t->setFocusPolicy(Qt::NoFocus);
    return t;
}

QProgressBar* make_progress(QPushButton* button, const QRect& at) {
    auto* p = new QProgressBar(button);
    p->setObjectName(QStringLiteral("progress"));
    // The bar is a child of the button, so its place is relative to it: a bar at (110, 540) over a
    // button at (100, 500) goes to (10, 40). The button must already have its geometry.
    p->setGeometry(at.translated(-button->pos()));
    p->setMaximum(100);
    p->setValue(0);
    p->setTextVisible(false);
    p->setVisible(false);
    return p;
}

QLabel* make_logo(QWidget* parent, const QRect& at) {
    auto* c = make_field(new QLabel(parent), "Canvas1", at);
    c->setAttribute(Qt::WA_TranslucentBackground);
    c->setScaledContents(true);
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

QTimer* make_start_timer(QWidget* parent) {
    auto* t = new QTimer(parent);
    t->setObjectName(QStringLiteral("Timer1"));
    t->setSingleShot(true);
    // The timer is returned stopped; the 100 ms count from its start().
    t->setInterval(100);
    return t;
}

QStringList pdf_files(const QStringList& files) {
    QStringList out;
    for (const QString& f : files)
        if (app::FileTypes1::Pdf().matches(f)) out << f;
    return out;
}

bool has_pdf_extension(const QString& file) {
    return files::NameExtension(file).compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

void show_drag(QAbstractButton* button, const QStringList& files) {
    if (files.isEmpty()) return;
    // The first file alone decides: "a.pdf, b.txt" shows green, the reverse order red.
    set_caption_colour(button, has_pdf_extension(files.first()) ? kCaptionPdf : kCaptionOther);
}

// ---- Drops --------------------------------------------------------------------------

FileDrops::FileDrops(QWidget* target, Handlers handlers) : QObject(target), handlers_(std::move(handlers)) {
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool FileDrops::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees every event of the target, paints included, so `busy` is asked very often
    // and should be cheap.
    const bool busy = handlers_.busy && handlers_.busy();
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        const QStringList files = files::local_files(e->mimeData());
        if (busy || files.isEmpty() || (handlers_.pdf_drags_only && pdf_files(files).isEmpty())) {
            e->ignore();
            return true;
        }
        if (handlers_.enter) handlers_.enter(files);
        e->acceptProposedAction();
        return true;
    }
    case QEvent::DragMove:
        // Asked again on each move, as a job can start while the drag is already over the widget.
        if (busy) static_cast<QDragMoveEvent*>(event)->ignore();
        else static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::DragLeave:
        if (handlers_.exit) handlers_.exit();
        return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (busy) {
            e->ignore();
            return true;
        }
        e->acceptProposedAction();
        // The list may be empty: without pdf_drags_only, a drag of one text file is taken and
        // filtered only here. Qt sends no DragLeave after a drop, so this handler also has to undo
        // what `enter` showed.
        if (handlers_.drop) handlers_.drop(pdf_files(files::local_files(e->mimeData())));
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

// ---- Hooks ---------------------------------------------------------------------------------

JobHooks window_hooks(QAbstractButton* button, QProgressBar* bar) {
    // The hooks hold plain pointers, so the button and the bar must outlive every copy of them.
    // They use repaint() because a posted update would wait until the job returns to the event
    // loop.
    JobHooks h;
    h.caption = [button](const QString& text) {
        button->setText(text);
        button->repaint();
    };
    h.show_progress = [bar](int64_t maximum) {
        // The value goes to 0 first, so an old value never exceeds a smaller new maximum. Counts
        // above INT_MAX are clamped, as a plain cast could turn them negative.
        bar->setValue(0);
        bar->setMaximum(static_cast<int>(std::clamp<int64_t>(maximum, 0, INT_MAX)));
        bar->setVisible(true);
    };
    h.progress = [bar](int64_t value) {
        bar->setValue(static_cast<int>(std::clamp<int64_t>(value, 0, INT_MAX)));
        bar->repaint();
    };
    h.confirm = [](const QString& question) { return Module1::confirm(question); };
    // Timers and paints do run here, so their handlers can enter the window's code in the middle
    // of a job. Input events stay queued and are delivered later.
    h.yield = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    h.remove_folder = [](const files::FoundEntry& folder) { return Module1::del_folder(folder); };
    return h;
}

void rest_progress(QProgressBar* bar) {
    bar->setValue(0);
    bar->setVisible(false);
}

bool replaying() { return scripts::replaying(); }
bool recording() { return scripts::recording(); }
bool interactive() { return Module1::run_mode.isEmpty(); }

}  // namespace pdf_tools
