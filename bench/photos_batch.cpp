// The photo resizer's batch save timed as the operator runs it: the window
// (offscreen), a home folder of 24-megapixel JPEG photographs, 20 x 25 mm at
// 300 dpi, "All" ticked, one press of "Save". Prints the pictures per second
// and the process's peak memory. bench/photos_batch.sh makes the folder, runs
// this at several picture counts (so the memory can be seen to stay flat)
// and times ImageMagick doing the same crop and resize for scale.
//
//     photos_batch_bench make FOLDER COUNT   writes COUNT photographs
//     photos_batch_bench run FOLDER           batch-saves FOLDER's pictures

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QSlider>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "photos/resize_photos.h"
#include "shared/dialogs.h"

namespace {

// A 6000 x 4000 photograph-like picture: gradients, discs and fine detail
// (so that it neither compresses to nothing nor decodes trivially).
QImage photograph(int seed) {
    QImage img(6000, 4000, QImage::Format_RGB32);
    img.setDotsPerMeterX(2835);
    img.setDotsPerMeterY(2835);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, 4000);
    sky.setColorAt(0, QColor(30 + seed * 40, 100, 200));
    sky.setColorAt(1, QColor(220, 200 - seed * 30, 160));
    p.fillRect(img.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 60; ++i) {
        const int x = (i * 977 + seed * 331) % 6000, y = (i * 613 + seed * 157) % 4000, r = 80 + (i * 37) % 600;
        QRadialGradient g(x, y, r);
        g.setColorAt(0, QColor((i * 53) % 256, (i * 97 + seed * 40) % 256, (i * 31) % 256));
        g.setColorAt(1, QColor((i * 11) % 256, (i * 71) % 256, (i * 13 + 90) % 256, 0));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(x, y), r, r);
    }
    p.setPen(QPen(QColor(20, 20, 20, 90), 2));
    for (int x = 0; x < 6000; x += 23) p.drawLine(x, 2600 + (x * seed) % 300, x + 40, 4000);
    return img;
}

long peak_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int make(const QString& folder, int count) {
    QDir().mkpath(folder);
    // Four different photographs, written once each and copied.
    QStringList originals;
    for (int i = 0; i < 4 && i < count; ++i) {
        const QString file = QDir(folder).filePath(QStringLiteral("IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')));
        QImageWriter w(file, "jpeg");
        w.setQuality(92);
        if (!w.write(photograph(i))) return 1;
        originals << file;
    }
    for (int i = 4; i < count; ++i) {
        const QString file = QDir(folder).filePath(QStringLiteral("IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')));
        QFile::remove(file);
        if (!QFile::copy(originals[i % 4], file)) return 1;
    }
    return 0;
}

int run(const QString& folder) {
    dialogs::ScriptedDialogs dlg;
    resize_photos w;
    w.show();
    QApplication::processEvents();
    dlg.answer_folder(folder);
    w.homebox_MouseDown(0, 0);
    const qsizetype count = w.photos.size();
    w.all()->setChecked(true);
    const auto start = std::chrono::steady_clock::now();
    w.PushButton6()->click();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const QStringList m = dlg.messages();
    if (m.isEmpty() || m.last() != QStringLiteral("Job completed.")) {
        std::fprintf(stderr, "batch did not complete: %s\n", qPrintable(m.join(QLatin1Char('|'))));
        return 1;
    }
    const qsizetype written = QDir(folder + QStringLiteral("/Edited Pictures")).entryList(QDir::Files).size();
    std::printf("kelvory: %lld pictures (%lld written) in %.2f s: %.2f pictures/s, peak memory %.0f MB\n",
                static_cast<long long>(count), static_cast<long long>(written), seconds, double(count) / seconds,
                double(peak_rss_kb()) / 1024.0);
    // One brightness step on the picture left current (what a slider drag
    // costs per step: the table over every pixel and the preview).
    const auto step = std::chrono::steady_clock::now();
    for (int v = 1; v <= 10; ++v) {
        w.bright()->setValue(v * 10);
        QApplication::processEvents();
    }
    const double per_step = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - step).count() / 10;
    std::printf("kelvory: a brightness step on %d x %d takes %.0f ms\n", w.photo.width(), w.photo.height(), per_step);
    return written == count ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("make")) return make(args[2], args[3].toInt());
    if (args.size() >= 3 && args[1] == QLatin1String("run")) return run(args[2]);
    std::fprintf(stderr, "usage: photos_batch_bench make FOLDER COUNT | run FOLDER\n");
    return 2;
}
