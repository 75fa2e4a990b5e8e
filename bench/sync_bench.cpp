// How a split's files reach the disk: each file's data synced as it is
// written (fdatasync, and the folder once) against one sync of the whole
// file system at the end (syncfs), for splits into N files, on a disk that
// a concurrent writer keeps busy (and, with --idle, on a quiet one). Every
// run is the page tool's split of an N-page PDF into N one-page files, in a
// fresh process; the output is checked before the runs are timed. The
// table gives the median wall time of each way and the smallest N from
// which the file system's sync is the faster for that N and every larger
// one: the value of files::SyncedFolder::file_system_sync_from.
//
//     sync_bench [--repeat R] [--dir DIR] [--idle] [N ...]
//
// DIR (default: the system's temporary folder) must lie on the disk to
// measure, not on a memory file system. The writer writes 4 MB blocks
// without a sync into a file of 512 MB there, round and round, so that a
// sync of the file system always finds a few hundred megabytes pending.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "pdf_tools/page_engine.h"
#include "platform/files/safe_file.h"
#include "platform/pdf/pdf_engine.h"

namespace {

namespace pg = pdf_tools::pages;

// An N-page PDF, each page a line of text and a rectangle.
bool make_input(const QString& path, int pages) {
    pdf::PdfEngine e;
    if (!e.CreateNewPDF(path)) return false;
    for (int i = 1; i <= pages; ++i) {
        e.Append();
        e.SetPageWidth(595);
        e.SetPageHeight(842);
        e.SetFillColor(0.1, 0.2, 0.7, 0);
        e.Rectangle(40, 40, 515, 60, 3);
        if (e.SetFont(QStringLiteral("DejaVu Sans"), 0, 24) >= 0)
            e.WriteText(60, 760, QStringLiteral("Page %1 of the split").arg(i));
        e.EndPage();
    }
    return e.CloseFile();
}

// The child's side: one split, each way forced.
int run_split(const QString& way, const QString& input) {
    files::testing::set_file_system_sync_from(way == QLatin1String("syncfs") ? 0
                                                                           : std::numeric_limits<qsizetype>::max());
    pdf::PdfEngine engine;
    return pg::split_pages(engine, input, QStringLiteral("1"), {input}, {}).ok ? 0 : 1;
}

double run_process(const std::string& self, const std::vector<std::string>& args, bool& ok) {
    std::vector<char*> argv{const_cast<char*>(self.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(self.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    ok = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The busy disk: a child that writes without a sync until it is stopped.
pid_t start_writer(const QString& dir) {
    const QByteArray file = QFile::encodeName(dir + QStringLiteral("/busy-writer.bin"));
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) _exit(1);
    std::vector<char> block(size_t(4) << 20, 'w');
    const off_t ring = off_t(512) << 20;
    for (off_t at = 0;; at = (at + off_t(block.size())) % ring) {
        block[0] = static_cast<char>(at >> 20);  // the pages change each round
        if (::pwrite(fd, block.data(), block.size(), at) < 0) _exit(1);
    }
}

void stop_writer(pid_t pid, const QString& dir) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    QFile::remove(dir + QStringLiteral("/busy-writer.bin"));
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Row {
    int files;
    double each, whole;
};

// The smallest N from which the whole file system's sync wins for N and
// every larger N measured; 0 when it never does.
int threshold(const std::vector<Row>& rows) {
    int from = 0;
    for (auto it = rows.rbegin(); it != rows.rend() && it->whole < it->each; ++it) from = it->files;
    return from;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("--run")) return run_split(args[1], args[2]);

    int repeat = 3;
    bool idle = false;
    QString base = QDir::tempPath();
    std::vector<int> counts;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--repeat") && i + 1 < args.size()) repeat = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--dir") && i + 1 < args.size()) base = args[++i];
        else if (args[i] == QLatin1String("--idle")) idle = true;
        else if (args[i].toInt() > 0) counts.push_back(args[i].toInt());
    }
    if (counts.empty()) counts = {1, 2, 5, 10, 30, 100, 300, 1000};
    std::sort(counts.begin(), counts.end());

    QTemporaryDir tmp(base + QStringLiteral("/sync-bench-XXXXXX"));
    if (!tmp.isValid()) {
        std::fprintf(stderr, "cannot make a folder in %s\n", qPrintable(base));
        return 2;
    }
    struct statfs fs {};
    ::statfs(QFile::encodeName(tmp.path()).constData(), &fs);
    std::printf("folder %s, file system type 0x%lx\n", qPrintable(tmp.path()), static_cast<unsigned long>(fs.f_type));
    const std::string self = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();

    int failures = 0;
    for (bool busy : idle ? std::vector<bool>{true, false} : std::vector<bool>{true}) {
        std::printf("\n%s disk\n%8s %14s %14s %8s\n", busy ? "busy" : "idle", "files", "fdatasync ms", "syncfs ms",
                    "ratio");
        const pid_t writer = busy ? start_writer(tmp.path()) : 0;
        if (busy) ::sleep(2);  // the writer has pages pending before the first run
        std::vector<Row> rows;
        for (int n : counts) {
            const QString input = tmp.filePath(QStringLiteral("book-%1.pdf").arg(n));
            if (!QFileInfo::exists(input) && !make_input(input, n)) {
                std::fprintf(stderr, "cannot make %s\n", qPrintable(input));
                ++failures;
                continue;
            }
            const QString folder = pg::split_folder(input);
            const std::string in = QFile::encodeName(input).toStdString();
            std::vector<double> times[2];
            bool ok = true;
            // The output is checked once for each way before the timed runs;
            // the ways take turns, so that both meet the same disk.
            for (int r = -1; r < repeat; ++r) {
                for (int way = 0; way < 2; ++way) {
                    QDir(folder).removeRecursively();
                    bool ran = false;
                    const double t = run_process(self, {"--run", way == 0 ? "each" : "syncfs", in}, ran);
                    ok = ok && ran;
                    if (r < 0) ok = ok && QDir(folder).entryList(QDir::Files).size() == n;
                    else times[way].push_back(t * 1000);
                }
            }
            QDir(folder).removeRecursively();
            if (!ok) {
                std::printf("%8d  FAILED (exit status or files)\n", n);
                ++failures;
                continue;
            }
            const Row row{n, median(times[0]), median(times[1])};
            rows.push_back(row);
            std::printf("%8d %14.1f %14.1f %8.2f\n", n, row.each, row.whole, row.whole / row.each);
            std::fflush(stdout);
        }
        stop_writer(writer, tmp.path());
        const int from = threshold(rows);
        if (from > 0) std::printf("syncfs is the faster from %d files on\n", from);
        else std::printf("syncfs is never the faster\n");
    }
    return failures ? 1 : 0;
}
