#include "imposition/window/impose_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include "app/file_types.h"
#include "app/small_dialogs.h"
#include "controls/color_picker.h"
#include "controls/measure.h"
#include "help/help_window.h"
#include "platform/files/file_names.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/units.h"

namespace {

bool replaying() { return Module1::run_mode.compare(QLatin1String("r"), Qt::CaseInsensitive) == 0; }

// The files of the PDF file type among them: what the button accepts.
QStringList pdf_files(const QStringList& files)
{
    QStringList out;
    for (const QString& f : files)
        if (app::FileTypes1::Pdf().matches(f)) out << f;
    return out;
}

}  // namespace

impose_window::impose_window(const Texts& texts, QWidget* parent)
    : QDialog(parent), texts_(texts), tool_name_(texts.tool)
{
    setObjectName(texts.tool);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(900, 600);
}

impose_window::~impose_window() = default;

QLabel* impose_window::unit_label(qint64 index) const
{
    return index >= 0 && index < unit_labels_.size() ? unit_labels_[index] : nullptr;
}

QLabel* impose_window::make_unit_label(qint64 index, const QRect& at, Qt::Alignment align)
{
    auto* l = new QLabel(QStringLiteral("mm"), this);
    l->setObjectName(QStringLiteral("unit_label"));
    l->setProperty("Index", index);
    l->setGeometry(at);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    while (unit_labels_.size() <= index) unit_labels_.append(nullptr);
    unit_labels_[index] = l;
    return l;
}

void impose_window::show_unit(const QString& text)
{
    for (QLabel* l : unit_labels_)
        if (l) l->setText(text);
}

void impose_window::connect_frame()
{
    connect(help_button_, &QPushButton::clicked, this, &impose_window::help_button_Action);
    connect(script_button_, &QPushButton::clicked, this, &impose_window::script_button_Action);
    connect(Timer1_, &QTimer::timeout, this, &impose_window::Timer1_Action);
    connect(action_button_, &QPushButton::clicked, this, &impose_window::action_button_Action);
    action_button_->installEventFilter(this);
    connect(set_names_, &QComboBox::currentIndexChanged, this, &impose_window::set_names_Change);
    connect(unit_, &QComboBox::currentIndexChanged, this, &impose_window::unit_Change);
    connect(cut_color_picker_, &QComboBox::currentIndexChanged, this, &impose_window::cut_color_picker_Change);
    connect(job_color_picker_, &QComboBox::currentIndexChanged, this, &impose_window::job_color_picker_Change);
    connect(opa_, &QCheckBox::toggled, this, &impose_window::opa_Action);
    connect(lmark_, &QCheckBox::toggled, this, &impose_window::lmark_Action);
    connect(PushButton6_, &QPushButton::clicked, this, &impose_window::PushButton6_Action);
    connect(PushButton7_, &QPushButton::clicked, this, &impose_window::PushButton7_Action);
}

// ---- Closing ----------------------------------------------------------------------

void impose_window::Event_Close()
{
    for (qsizetype i = 0; i < Module1::openwindows.size(); ++i)
        if (Module1::openwindows[i].compare(tool_name_, Qt::CaseInsensitive) == 0) {
            Module1::openwindows.removeAt(i);
            break;
        }
    help::close_help(tool_name_);
}

void impose_window::closeEvent(QCloseEvent* event)
{
    // A job runs to its end before the window may close.
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
    if (event->isAccepted()) closed();
}

void impose_window::reject()
{
    // Escape closes the window as its close button does.
    if (running_) return;
    QDialog::reject();
    closed();
}

void impose_window::showEvent(QShowEvent* event)
{
    close_done_ = false;
    QDialog::showEvent(event);
}

void impose_window::closed()
{
    if (close_done_) return;
    close_done_ = true;
    Event_Close();
}

void impose_window::close_window()
{
    if (running_) close_after_job_ = true;
    else close();
}

// ---- HELP and the replay run mode -------------------------------------------------

void impose_window::help_button_Action() { help::show_help(tool_name_); }

void impose_window::Timer1_Action()
{
    if (replaying()) script_button_->click();
}

void impose_window::script_button_Action()
{
    if (running_ || Module1::files.isEmpty()) return;
    if (Module1::wait) {
        action_button_->setText(QStringLiteral("RESUME"));
        return;
    }
    do_action();
    close_window();
}

// ---- Starting a job ---------------------------------------------------------------

bool impose_window::sizes_given() const
{
    if (auto__->isChecked()) return true;
    for (const measure* f : {sh_wd_, sh_ht_, prt_wd_, prt_ht_})
        if (Module1::read_number(f->text()) == 0) {
            dialogs::seam().message(QStringLiteral("Please specify Sheet size and Print area"));
            return false;
        }
    return true;
}

void impose_window::action_button_Action()
{
    if (running_) return;
    if (!sizes_given()) return;
    if (Module1::wait) {
        do_action();
        return;
    }
    const QStringList chosen =
        dialogs::seam().open_files(texts_.open_title, app::FileTypes1::Pdf().qt_filter(),
                                   QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    if (chosen.isEmpty()) return;
    Module1::files = chosen;
    do_action();
}

QColor impose_window::caption_colour() const { return action_button_->palette().color(QPalette::ButtonText); }

void impose_window::set_caption_colour(const QColor& colour)
{
    QPalette p = action_button_->palette();
    p.setColor(QPalette::ButtonText, colour);
    action_button_->setPalette(p);
}

bool impose_window::action_button_DragEnter(const QStringList& files)
{
    if (!files.isEmpty())
        set_caption_colour(QFileInfo(files.first()).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0
                               ? QColor(0, 255, 0)
                               : QColor(255, 0, 0));
    return false;
}

void impose_window::action_button_DragExit() { set_caption_colour(QColor(0, 0, 0)); }

void impose_window::action_button_DropObject(const QStringList& files)
{
    set_caption_colour(QColor(0, 0, 0));
    if (running_) return;
    if (!sizes_given()) return;
    if (files.isEmpty()) return;
    Module1::files = files;
    do_action();
}

bool impose_window::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == action_button_) {
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* e = static_cast<QDragEnterEvent*>(event);
            const QStringList files = files::local_files(e->mimeData());
            action_button_DragEnter(files);
            // The button takes drags that carry a PDF, and none while a job runs.
            if (!running_ && !pdf_files(files).isEmpty()) e->acceptProposedAction();
            else e->ignore();
            return true;
        }
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            if (!running_ && !pdf_files(files::local_files(e->mimeData())).isEmpty()) e->acceptProposedAction();
            else e->ignore();
            return true;
        }
        case QEvent::DragLeave:
            action_button_DragExit();
            return true;
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            if (running_) {
                e->ignore();
                return true;
            }
            e->acceptProposedAction();
            action_button_DropObject(pdf_files(files::local_files(e->mimeData())));
            return true;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- A running job ----------------------------------------------------------------

void impose_window::run_job(const std::function<void()>& job)
{
    if (running_) return;
    running_ = true;
    close_after_job_ = false;
    // Every input of the window but the action button, which shows the job.
    disabled_.clear();
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == action_button_) continue;
        disabled_.append({w, w->isEnabled()});
        w->setEnabled(false);
    }
    since_pause_.start();
    struct Restore {
        impose_window* w;
        ~Restore()
        {
            for (const auto& [widget, was] : w->disabled_)
                if (widget) widget->setEnabled(was);
            w->disabled_.clear();
            w->running_ = false;
        }
    } restore{this};
    job();
    if (close_after_job_) {
        close_after_job_ = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void impose_window::pause()
{
    if (since_pause_.isValid() && since_pause_.elapsed() < 30) return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    since_pause_.start();
}

// ---- Colours and marks ------------------------------------------------------------

void impose_window::colour_chosen(color_picker* picker, QLineEdit* value)
{
    const int row = picker->currentIndex();
    // A picker with no row (a set's colour it does not offer) keeps the value.
    if (row < 0) return;
    const bool custom = picker->itemText(row).compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0;
    const QString v = picker->ink_value(row);
    // A cancelled custom colour keeps the colour that was there.
    if (custom && v.isEmpty()) return;
    value->setText(v);
}

void impose_window::cut_color_picker_Change() { colour_chosen(cut_color_picker_, cut_mark_color_); }

void impose_window::job_color_picker_Change() { colour_chosen(job_color_picker_, job_color_); }

void impose_window::opa_Action()
{
    if (opa_->isChecked()) {
        lmark_->setChecked(false);
        w_margin_->setText(Module1::convert_units(QStringLiteral("2mm")));
        w_margin_->setEnabled(true);
    }
    opalabel4_->setText(QStringLiteral("OPA Dia"));
}

void impose_window::lmark_Action()
{
    if (lmark_->isChecked()) {
        opa_->setChecked(false);
        opalabel4_->setText(QStringLiteral("Mark Length"));
        w_margin_->setText(QString());
        w_margin_->setEnabled(false);
    } else {
        opalabel4_->setText(QStringLiteral("OPA Dia"));
        w_margin_->setText(Module1::convert_units(QStringLiteral("2mm")));
        w_margin_->setEnabled(true);
    }
}
