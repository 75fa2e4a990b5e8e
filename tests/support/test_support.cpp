/*
 * Gives the test suites a throw-away home folder, a disk that runs full, a program runner with a
 * time limit, page reading through Poppler, memory figures and small byte helpers. The page
 * readers each open the document anew through open_doc, so they share no state and see the file as
 * it is at that call. The two folder classes act on the whole process, through its environment or
 * the SafeFile write limit, until their destructors run, so the order in which such objects live
 * and die matters.
 */
#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <poppler-qt6.h>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <zlib.h>

#include "platform/files/safe_file.h"

namespace testsupport {

// The old values are read in the initializer list, before the body overwrites them.
TempHome::TempHome()
    : old_home_(qgetenv("HOME")),
      old_data_(qgetenv("XDG_DATA_HOME")),
      old_config_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("HOME", dir_.path().toUtf8());
    qputenv("XDG_DATA_HOME", (dir_.path() + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir_.path() + "/.config").toUtf8());
    // In test mode QStandardPaths answers with folders of its own and ignores the XDG variables
    // set above.
    QStandardPaths::setTestModeEnabled(false);
}

// The body runs before dir_ is destroyed, so the variables no longer point into the folder when
// QTemporaryDir deletes it.
TempHome::~TempHome() {
    qputenv("HOME", old_home_);
    qputenv("XDG_DATA_HOME", old_data_);
    qputenv("XDG_CONFIG_HOME", old_config_);
}

FullDisk::FullDisk() {
    const QByteArray where = QFile::encodeName(dir_.path());
    // A refused mount is no error: mounted_ stays false and fill() takes the other way.
    mounted_ = ::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0700") == 0;
}

FullDisk::~FullDisk() {
    // The limit lives outside this object and would otherwise reach into later tests.
    files::testing::set_write_limit(-1);
    // Must come before dir_ is destroyed, since a mount point cannot be removed. MNT_DETACH works
    // even while a file on it is still open.
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

void FullDisk::fill(qint64 free_bytes) {
    if (!mounted_) {
        files::testing::set_write_limit(free_bytes);
        return;
    }
    // Opening truncates an earlier filler, so a second fill() measures afresh. Unbuffered, so that
    // statvfs sees each write at once.
    QFile filler(dir_.filePath(QStringLiteral(".filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
    struct statvfs st {};
    const QByteArray chunk(4096, 'x');
    while (::statvfs(QFile::encodeName(dir_.path()).constData(), &st) == 0 &&
           static_cast<qint64>(st.f_bavail) * static_cast<qint64>(st.f_frsize) > free_bytes) {
        // With 12288 bytes free in blocks of 4096 and free_bytes 10000, room is 2288; writing that
        // takes a whole block and leaves 8192, which ends the loop below the target.
        const qint64 room = static_cast<qint64>(st.f_bavail) * static_cast<qint64>(st.f_frsize) - free_bytes;
        if (filler.write(chunk.constData(), std::min<qint64>(room, chunk.size())) <= 0) break;
    }
}

// Reads the environment at the call, so it holds only while this home's variables are in force. It
// names the folder without creating it.
QString TempHome::app_data() const {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Kelvory";
}

// Starts the child with both output streams on pipes, collects them until both end or time runs
// out, then reaps it. The exit code starts at -1, so an early return already reports failure.
ProgramRun run_program(const QString& program, const QStringList& args, int timeout_ms) {
    ProgramRun result;
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& a : args) words.push_back(QFile::encodeName(a));
    // These pointers lead into the buffers of words, which must not change until the spawn is
    // done.
    std::vector<char*> argv;
    for (QByteArray& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) return result;
    if (pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made on 1 and 2 lose the close-on-exec flag; the original pipe ends close
    // themselves in the child.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = -1;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent's write ends must go too, or the reads below would never meet the end of the
    // streams.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (started == 0) {
        QElapsedTimer clock;
        clock.start();
        // Both pipes are watched together: a child blocked on a full error pipe would never finish
        // its output, were they read in turn.
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        QByteArray* into[2] = {&result.out, &result.err};
        int open = 2;
        while (open > 0) {
            // The limit covers the whole run, not each wait: after 59000 of 60000 ms, poll gets
            // 1000.
            const qint64 left = timeout_ms - clock.elapsed();
            if (left <= 0 || poll(fds, 2, int(left)) <= 0) break;
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buf[65536];
                const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n > 0) {
                    into[i]->append(buf, n);
                } else if (n == 0 || errno != EINTR) {
                    // poll skips negative descriptors. The pipe itself is closed at the end
                    // through out[0] or err[0].
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        // Comes before waitpid, which would otherwise wait for a child that is still running.
        if (open > 0) ::kill(pid, SIGKILL);  // past its time
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (open == 0 && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    }
    ::close(out[0]);
    ::close(err[0]);
    return result;
}

// The report holds all of standard output, then all of standard error, not the order in which they
// were written. A qpdf that cannot be started also gives false.
bool qpdf_check(const QString& file, QString* report) {
    const ProgramRun p = run_program("qpdf", {"--check", file}, 120000);
    if (report) *report = QString::fromUtf8(p.out + p.err);
    // Exit code 0 is clean, 3 means warnings, 2 errors.
    return p.exit_code == 0;
}

// A document that still needs a password counts as unreadable, so callers have one null case to
// handle.
static std::unique_ptr<Poppler::Document> open_doc(const QString& file) {
    auto doc = Poppler::Document::load(file);
    if (!doc || doc->isLocked()) return nullptr;
    doc->setRenderBackend(Poppler::Document::SplashBackend);
    doc->setRenderHint(Poppler::Document::Antialiasing, true);
    doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
    return doc;
}

// Page 1 is Poppler's index 0. The four -1 values ask for the whole page; at 144 dpi a page of 200
// by 100 points gives 400 by 200 pixels.
static QImage render_turned(const QString& file, int page, double dpi, Poppler::Page::Rotation turn) {
    auto doc = open_doc(file);
    if (!doc || page < 1 || page > doc->numPages()) return {};
    auto p = doc->page(page - 1);
    if (!p) return {};
    return p->renderToImage(dpi, dpi, -1, -1, -1, -1, turn);
}

QImage render_page(const QString& file, int page, double dpi) {
    return render_turned(file, page, dpi, Poppler::Page::Rotate0);
}

QImage render_page_half_turned(const QString& file, int page, double dpi) {
    return render_turned(file, page, dpi, Poppler::Page::Rotate180);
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
        // nextWord() is null on the last word of a line, which is what ends the line here.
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
        // Poppler measures down from the top. On a page 842 high, a box from 100 to 112 becomes y
        // 730 with height 12, so top() of the result is its lower edge.
        out.push_back({box->text(), QRectF(r.left(), h - r.bottom(), r.width(), r.height())});
    }
    return out;
}

std::vector<QStringList> word_lines(const QString& file, int page) {
    std::vector<Word> found = words(file, page);
    std::sort(found.begin(), found.end(), [](const Word& a, const Word& b) {
        if (std::abs(a.centre().y() - b.centre().y()) > 4) return a.centre().y() > b.centre().y();
        return a.box.left() < b.box.left();
    });
    std::vector<QStringList> lines;
    for (size_t i = 0; i < found.size(); ++i) {
        // Each word is compared with the one before it in sorted order: centres at 700, 698 and
        // 690 give two lines, the first with two words.
        if (i == 0 || std::abs(found[i].centre().y() - found[i - 1].centre().y()) > 4) lines.emplace_back();
        QString word = found[i].text;
        // The first character decides for the whole word. An empty word has no front() to ask.
        const QChar::Direction first = word.isEmpty() ? QChar::DirL : word.front().direction();
        if (first == QChar::DirR || first == QChar::DirAL) std::reverse(word.begin(), word.end());
        lines.back() << word;
    }
    return lines;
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
    // A line "VmHWM: 1234 kB" yields 1234, times 1024 gives 1263616 bytes.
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
    // Large blocks are mapped apart from the heap and counted only in hblkhd, hence the sum.
    return qint64(info.uordblks + info.hblkhd);
}

namespace {

// The characters of the text (of the Basic Multilingual Plane) as code
// units of `width` bytes in either byte order, after the mark U+FEFF when
// `mark` is true.
QByteArray code_units(const QString& text, int width, bool big_endian, bool mark) {
    QByteArray out;
    const auto put = [&](char32_t u) {
        // U+20AC in two bytes comes out as 20 AC big-endian and AC 20 little-endian. The mark
        // takes the same path, so it shows the byte order.
        for (int i = 0; i < width; ++i) out.append(char(u >> (8 * (big_endian ? width - 1 - i : i)) & 0xFF));
    };
    if (mark) put(0xFEFF);
    for (QChar c : text) put(c.unicode());
    return out;
}

}  // namespace

QByteArray utf16(const QString& text, bool big_endian, bool mark) { return code_units(text, 2, big_endian, mark); }

QByteArray utf32(const QString& text, bool big_endian, bool mark) { return code_units(text, 4, big_endian, mark); }

// Replaces an existing file; the folder must exist already.
bool write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(bytes) == bytes.size();
}

QByteArray inflated(const QByteArray& flate) {
    QByteArray out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(flate.constData()));
    z.avail_in = uInt(flate.size());
    char buf[65536];
    int rc = Z_OK;
    // Each turn empties one buffer: 150000 decoded bytes come as 65536, 65536 and 18928. A stream
    // cut short ends the loop with an error code instead of Z_STREAM_END, and the part decoded so
    // far is dropped.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, qsizetype(sizeof buf - z.avail_out));
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

// A file that cannot be opened and an empty one both give an empty result.
QByteArray read_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace testsupport
