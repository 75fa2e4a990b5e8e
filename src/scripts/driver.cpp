#include "scripts/driver.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include "scripts/script_line.h"
#include "services/tool_table.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/text_reader.h"

namespace scripts {

namespace {

// The windows whose open event reads their line in the replay mode.
const QStringList kReplayed = {QStringLiteral("ups"),      QStringLiteral("single_copy"),
                               QStringLiteral("page"),     QStringLiteral("blank_page"),
                               QStringLiteral("combine"),  QStringLiteral("blank_pdf"),
                               QStringLiteral("variable_data")};

const QString kBusy = QStringLiteral("A tool script is being recorded or replayed already.");

void set_error(QString* error, const QString& text) {
    if (error) *error = text;
}

}  // namespace

// ---- Recording ------------------------------------------------------------------------

Recorder::Recorder() = default;

Recorder::~Recorder() {
    if (recording()) stop();
}

bool Recorder::start(const QString& path, QString* error) {
    if (recording() || !Module1::run_mode.isEmpty()) {
        set_error(error, kBusy);
        return false;
    }
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        set_error(error, QStringLiteral("Unable to write ") + QFileInfo(path).fileName());
        return false;
    }
    file_ = std::move(file);
    Module1::script_file_out = std::make_shared<QTextStream>(file_.get());
    Module1::script_file_out->setEncoding(QStringConverter::Utf8);
    Module1::run_mode = QStringLiteral("n");
    return true;
}

bool Recorder::stop(QString* error) {
    if (!recording()) return true;
    if (Module1::script_file_out) Module1::script_file_out->flush();
    Module1::script_file_out.reset();
    Module1::run_mode.clear();
    const QString name = QFileInfo(file_->fileName()).fileName();
    const bool written = file_->commit();
    file_.reset();
    if (!written) set_error(error, QStringLiteral("Unable to write ") + name);
    return written;
}

// ---- Replaying ------------------------------------------------------------------------

Player::Player(QObject* parent) : QObject(parent) {}

Player::~Player() {
    if (playing_) end();
}

bool Player::start(const QString& path, const QStringList& inputs, QString* error) {
    if (playing_ || !Module1::run_mode.isEmpty()) {
        set_error(error, kBusy);
        return false;
    }
    encodings::ReadFault fault;
    const std::optional<QByteArray> bytes = encodings::TextReader::read_bytes(path, &fault);
    if (!bytes) {
        set_error(error, QStringLiteral("Unable to read ") + QFileInfo(path).fileName() + u'\r' + fault.words());
        return false;
    }
    Module1::script_file = std::make_shared<QTextStream>(*bytes);
    Module1::script_file->setEncoding(QStringConverter::Utf8);
    Module1::run_mode = QStringLiteral("r");
    Module1::files = inputs;
    playing_ = true;
    steps_ = 0;
    next_step();
    return true;
}

void Player::stop() {
    if (playing_) end();
}

void Player::next_step() {
    if (!playing_) return;
    QString name;
    while (name.isEmpty()) {
        if (!Module1::script_file || Module1::script_file->atEnd()) {
            end();
            return;
        }
        name = read_line().trimmed();
    }
    const app::Tool* tool = app::tool_by_name(name);
    if (!tool || !tool->window || !kReplayed.contains(name, Qt::CaseInsensitive)) {
        end(QStringLiteral("The replay stopped: the script names \"") + name +
            QStringLiteral("\", which is no tool window that replays a step."));
        return;
    }
    // A window open already keeps its own settings and would not read the
    // step's line.
    if (Module1::openwindows.contains(tool->name, Qt::CaseInsensitive)) {
        end(QStringLiteral("The replay stopped: the ") + tool->name +
            QStringLiteral(" window is open. Close it and start the replay again."));
        return;
    }
    // As the main menu opens a tool; its open event reads the step's line.
    QString failure;
    QWidget* w = app::open_tool_window(*tool, &failure);
    if (!w) {
        end(failure.isEmpty() ? QStringLiteral("The replay stopped: the ") + tool->name +
                                    QStringLiteral(" window cannot be opened.")
                              : failure);
        return;
    }
    ++steps_;
    window_ = w;
    current_ = w;
    // The step ends when its window closes (a tool window is deleted when it
    // closes; a dialog also reports its closing at once).
    connect(w, &QObject::destroyed, this, [this](QObject* o) { step_closed(o); });
    if (auto* d = qobject_cast<QDialog*>(w)) connect(d, &QDialog::finished, this, [this, d] { step_closed(d); });
    w->show();
    w->raise();
    w->activateWindow();
}

void Player::step_closed(QObject* window) {
    // A dialog reports its closing and then its deletion: the first ends
    // the step.
    if (!playing_ || !window || window != current_) return;
    current_ = nullptr;
    if (window_) disconnect(window_, nullptr, this, nullptr);
    window_ = nullptr;
    // The next window opens once the closing one has finished its close.
    QTimer::singleShot(0, this, [this] { next_step(); });
}

void Player::end(const QString& message) {
    playing_ = false;
    if (window_) disconnect(window_, nullptr, this, nullptr);
    window_ = nullptr;
    current_ = nullptr;
    Module1::script_file.reset();
    Module1::run_mode.clear();
    if (!message.isEmpty()) dialogs::seam().message(message);
    emit finished();
}

}  // namespace scripts
