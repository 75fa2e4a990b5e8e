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

// Whether the text holds a character that can turn the order around it: a
// right-to-left letter or mark, an Arabic digit, or a directional
// formatting character (an embedding, an override, an isolate).
bool turns_order(QStringView text) {
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::direction(c)) {
        case QChar::DirR: case QChar::DirAL: case QChar::DirAN:
        case QChar::DirRLE: case QChar::DirRLO: case QChar::DirLRE: case QChar::DirLRO: case QChar::DirPDF:
        case QChar::DirRLI: case QChar::DirLRI: case QChar::DirFSI: case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// The text set apart in a first-strong isolate (FSI ... PDI), laid out in
// its own direction, none of its formatting characters reaching past it:
// a PDI of its own that closes nothing is left out (it would close the
// isolate), and an isolate of its own left open is closed before the end.
QString isolated(QStringView text) {
    QString out(QChar(0x2068));
    int open = 0;
    for (const QChar c : text) {
        const QChar::Direction d = c.direction();
        if (d == QChar::DirLRI || d == QChar::DirRLI || d == QChar::DirFSI) {
            ++open;
        } else if (d == QChar::DirPDI) {
            if (open == 0) continue;
            --open;
        }
        out.append(c);
    }
    for (; open > 0; --open) out.append(QChar(0x2069));
    out.append(QChar(0x2069));
    return out;
}

// A message's line as the box lays it out. A message is one of the
// program's own sentences with texts put into it: names of files and
// folders, values read from a file. A text that could turn the order of
// the sentence around it (a name in Arabic, Persian or Hebrew, one holding
// U+202E) stands as its own: each run of words that hold such a character,
// with the blanks between them, is isolated, so the sentence reads in its
// order and the name in its own; sentence marks that end the run (".",
// ",", ":", ";", "!", "?") stay outside it, with the sentence. A tab ends a
// run: the fields of a data line keep their order.
QString isolate_inserted_texts(QStringView line) {
    QString out;
    qsizetype at = 0;
    const auto word_end = [&](qsizetype from) {
        while (from < line.size() && line[from] != u' ' && line[from] != u'\t') ++from;
        return from;
    };
    while (at < line.size()) {
        if (line[at] == u' ' || line[at] == u'\t') {
            out.append(line[at++]);
            continue;
        }
        qsizetype end = word_end(at);
        if (!turns_order(line.sliced(at, end - at))) {
            out.append(line.sliced(at, end - at));
            at = end;
            continue;
        }
        // The words after it that turn order too, over the blanks between.
        for (;;) {
            qsizetype next = end;
            while (next < line.size() && line[next] == u' ') ++next;
            if (next == end || next == line.size()) break;
            const qsizetype next_end = word_end(next);
            if (!turns_order(line.sliced(next, next_end - next))) break;
            end = next_end;
        }
        qsizetype run_end = end;
        while (run_end > at + 1 && QStringView(u".,:;!?").contains(line[run_end - 1])) --run_end;
        out.append(isolated(line.sliced(at, run_end - at)));
        out.append(line.sliced(run_end, end - run_end));
        at = end;
    }
    return out;
}

// A CR in a message or question starts a new line, as a LF does; Qt's
// labels only break at LF. Each line's inserted texts stand as their own,
// and the line takes its sentence's direction, left to right: a box's
// label takes each line's from its first strong character and does not
// pass over an isolate, so a left-to-right mark leads a line that has one.
QString shown_text(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    if (!turns_order(out)) return out;
    QStringList lines = out.split(u'\n');
    for (QString& line : lines)
        if (turns_order(line)) line = QChar(0x200E) + isolate_inserted_texts(line);
    return lines.join(u'\n');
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
