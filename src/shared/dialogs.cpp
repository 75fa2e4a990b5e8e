#include "shared/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include "shared/helpers.h"

namespace dialogs {

namespace {
QtDialogs& qt_seam() {
    static QtDialogs instance;
    return instance;
}
DialogSeam* current = nullptr;

// A CR in a message or question starts a new line, as a LF does; Qt's
// labels only break at LF.
QString shown_text(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

// A message or question is plain text, whatever it starts with: one that
// quotes a data line such as "<b>..." would otherwise be taken for markup
// and shown without its tags, or not at all. The box carries the product's
// name as its title.
void show_text(QMessageBox& box, const QString& text) {
    box.setWindowTitle(QString::fromLatin1(box_title));
    box.setTextFormat(Qt::PlainText);
    box.setText(shown_text(text));
}
}  // namespace

QString own_folder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir()) return desktop;
    return QDir::homePath();
}

QString start_folder(const QString& folder) {
    if (folder.isEmpty()) return own_folder();
    if (QFileInfo(folder).isDir()) return folder;
    // A folder that is not there would be taken for a file name.
    return QDir::homePath();
}

QString save_start(const QString& suggested) {
    if (suggested.isEmpty()) return own_folder();
    const QFileInfo info(suggested);
    // A bare name (or one relative to no folder of its own) would open in
    // the program's working folder: it is proposed in the dialogs' folder.
    if (info.isRelative()) return QDir(own_folder()).filePath(info.fileName());
    if (info.isDir()) return suggested;
    return QDir(start_folder(info.path())).filePath(info.fileName());
}

DialogSeam& seam() { return current ? *current : qt_seam(); }
void set_seam(DialogSeam* s) { current = s; }

void QtDialogs::message(const QString& text) {
    QMessageBox box(QApplication::activeWindow());
    show_text(box, text);
    box.exec();
}

bool QtDialogs::yes_no(const QString& question) {
    QMessageBox box(QApplication::activeWindow());
    show_text(box, question);
    QPushButton* yes = box.addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("No"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}

QString QtDialogs::open_file(const QString& title, const QString& filter,
                             const QString& start_folder) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, dialogs::start_folder(start_folder),
                                        filter);
}

QStringList QtDialogs::open_files(const QString& title, const QString& filter,
                                  const QString& start_folder) {
    return QFileDialog::getOpenFileNames(QApplication::activeWindow(), title, dialogs::start_folder(start_folder),
                                         filter);
}

QString QtDialogs::save_file(const QString& title, const QString& suggested,
                             const QString& filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, save_start(suggested), filter);
}

QString QtDialogs::select_folder(const QString& title, const QString& start_folder,
                                 const QString& accept_caption) {
    const QString start = dialogs::start_folder(start_folder);
    if (accept_caption.isEmpty()) return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start);
    // The static chooser cannot caption its button; a dialog of our own can.
    QFileDialog dialog(QApplication::activeWindow(), title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, accept_caption);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
}

int QtDialogs::exec(QDialog& dialog) { return dialog.exec(); }

ScriptedDialogs::ScriptedDialogs() { set_seam(this); }
ScriptedDialogs::~ScriptedDialogs() {
    if (current == this) set_seam(nullptr);
}

QStringList ScriptedDialogs::messages() const {
    QStringList out;
    for (const Shown& s : shown_)
        if (s.kind == Shown::Message) out << s.text;
    return out;
}

QStringList ScriptedDialogs::questions() const {
    QStringList out;
    for (const Shown& s : shown_)
        if (s.kind == Shown::Question) out << s.text;
    return out;
}

void ScriptedDialogs::message(const QString& text) { shown_.push_back({Shown::Message, text, {}, {}}); }

bool ScriptedDialogs::yes_no(const QString& question) {
    shown_.push_back({Shown::Question, question, {}, {}});
    if (answers_.empty()) {
        ++unanswered_;
        return false;
    }
    bool a = answers_.front();
    answers_.pop_front();
    return a;
}

QStringList ScriptedDialogs::next_files() {
    if (file_answers_.empty()) {
        ++unanswered_;
        return {};
    }
    QStringList a = file_answers_.front();
    file_answers_.pop_front();
    return a;
}

QString ScriptedDialogs::open_file(const QString& title, const QString&, const QString& start) {
    shown_.push_back({Shown::OpenFile, title, {}, start_folder(start)});
    QStringList a = next_files();
    return a.isEmpty() ? QString() : a.front();
}

QStringList ScriptedDialogs::open_files(const QString& title, const QString&, const QString& start) {
    shown_.push_back({Shown::OpenFiles, title, {}, start_folder(start)});
    return next_files();
}

QString ScriptedDialogs::save_file(const QString& title, const QString& suggested, const QString&) {
    shown_.push_back({Shown::SaveFile, title, suggested, save_start(suggested)});
    QStringList a = next_files();
    return a.isEmpty() ? QString() : a.front();
}

QString ScriptedDialogs::select_folder(const QString& title, const QString& start,
                                       const QString& accept_caption) {
    shown_.push_back({Shown::Folder, title, accept_caption, start_folder(start)});
    QStringList a = next_files();
    return a.isEmpty() ? QString() : a.front();
}

int ScriptedDialogs::exec(QDialog& dialog) {
    shown_.push_back({Shown::Window, dialog.windowTitle(), {}, {}});
    if (windows_.empty()) {
        ++unanswered_;
        return QDialog::Rejected;
    }
    auto handler = std::move(windows_.front());
    windows_.pop_front();
    int r = handler(dialog);
    dialog.setResult(r);
    return r;
}

}  // namespace dialogs
