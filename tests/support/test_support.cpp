#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <poppler-qt6.h>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <malloc.h>

#include "platform/files/safe_file.h"

namespace testsupport {

TempHome::TempHome()
    : old_home_(qgetenv("HOME")),
      old_data_(qgetenv("XDG_DATA_HOME")),
      old_config_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("HOME", dir_.path().toUtf8());
    qputenv("XDG_DATA_HOME", (dir_.path() + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir_.path() + "/.config").toUtf8());
    QStandardPaths::setTestModeEnabled(false);
}

TempHome::~TempHome() {
    qputenv("HOME", old_home_);
    qputenv("XDG_DATA_HOME", old_data_);
    qputenv("XDG_CONFIG_HOME", old_config_);
}

FullDisk::FullDisk() {
    const QByteArray where = QFile::encodeName(dir_.path());
    mounted_ = ::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0700") == 0;
}

FullDisk::~FullDisk() {
    files::testing::set_write_limit(-1);
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

void FullDisk::fill(qint64 free_bytes) {
    if (!mounted_) {
        files::testing::set_write_limit(free_bytes);
        return;
    }
    QFile filler(dir_.filePath(QStringLiteral(".filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
    struct statvfs st {};
    const QByteArray chunk(4096, 'x');
    while (::statvfs(QFile::encodeName(dir_.path()).constData(), &st) == 0 &&
           static_cast<qint64>(st.f_bavail) * static_cast<qint64>(st.f_frsize) > free_bytes) {
        const qint64 room = static_cast<qint64>(st.f_bavail) * static_cast<qint64>(st.f_frsize) - free_bytes;
        if (filler.write(chunk.constData(), std::min<qint64>(room, chunk.size())) <= 0) break;
    }
}

QString TempHome::app_data() const {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Kelvory";
}

bool qpdf_check(const QString& file, QString* report) {
    QProcess p;
    p.start("qpdf", {"--check", file});
    p.waitForFinished(120000);
    QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    if (report) *report = out;
    // Exit code 0 is clean, 3 means warnings, 2 errors.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

static std::unique_ptr<Poppler::Document> open_doc(const QString& file) {
    auto doc = Poppler::Document::load(file);
    if (!doc || doc->isLocked()) return nullptr;
    doc->setRenderBackend(Poppler::Document::SplashBackend);
    doc->setRenderHint(Poppler::Document::Antialiasing, true);
    doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
    return doc;
}

QImage render_page(const QString& file, int page, double dpi) {
    auto doc = open_doc(file);
    if (!doc || page < 1 || page > doc->numPages()) return {};
    auto p = doc->page(page - 1);
    if (!p) return {};
    return p->renderToImage(dpi, dpi);
}

QString page_text(const QString& file, int page) {
    auto doc = open_doc(file);
    if (!doc || page < 1 || page > doc->numPages()) return {};
    auto p = doc->page(page - 1);
    if (!p) return {};
    // Built from the text boxes: Poppler's whole-page text reads the page
    // from a rectangle at the origin and misses text on a page whose crop
    // box lies elsewhere. Words of one line are joined by a space where
    // Poppler saw one; lines end with LF.
    QString out;
    for (const auto& box : p->textList()) {
        out += box->text();
        if (box->nextWord()) {
            if (box->hasSpaceAfter()) out += ' ';
        } else {
            out += '\n';
        }
    }
    return out;
}

int page_count(const QString& file) {
    auto doc = open_doc(file);
    return doc ? doc->numPages() : -1;
}

std::vector<Word> words(const QString& file, int page) {
    std::vector<Word> out;
    auto doc = open_doc(file);
    if (!doc || page < 1 || page > doc->numPages()) return out;
    auto p = doc->page(page - 1);
    if (!p) return out;
    const double h = p->pageSizeF().height();
    for (auto& box : p->textList()) {
        const QRectF r = box->boundingBox();
        out.push_back({box->text(), QRectF(r.left(), h - r.bottom(), r.width(), r.height())});
    }
    return out;
}

QSizeF page_size(const QString& file, int page) {
    auto doc = open_doc(file);
    if (!doc || page < 1 || page > doc->numPages()) return {};
    auto p = doc->page(page - 1);
    return p ? p->pageSizeF() : QSizeF();
}

qint64 peak_memory() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

void reset_peak_memory() {
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

qint64 allocated_memory() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

QByteArray utf16(const QString& text, bool big_endian, bool mark) {
    QByteArray out;
    if (mark) out = big_endian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (big_endian)
            out.append(char(u >> 8)).append(char(u & 0xFF));
        else
            out.append(char(u & 0xFF)).append(char(u >> 8));
    }
    return out;
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(bytes) == bytes.size();
}

QByteArray read_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace testsupport
