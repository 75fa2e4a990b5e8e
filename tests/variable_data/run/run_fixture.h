#pragma once

// Whole production runs for the tests: templates built with the PDF layer,
// settings with a field table, a synchronous run, and readers of the output
// (words with their places, pixels, page count).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <poppler-qt6.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/pdf/pdf_engine.h"
#include "support/test_support.h"
#include "variable_data/run/field_dispatch.h"
#include "variable_data/run/production_run.h"
#include "variable_data/run/run_progress.h"
#include "variable_data/run/run_settings.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']'; }
QT_END_NAMESPACE

namespace runtest {

inline constexpr double kMm = 72.0 / 25.4;

using testsupport::page_size;
using testsupport::Word;
using testsupport::words;

// The words of every page, sorted and joined by blanks, one entry per page.
inline QStringList page_words(const QString& file)
{
    QStringList pages;
    const int n = testsupport::page_count(file);
    for (int i = 1; i <= n; ++i) {
        QStringList w;
        for (const Word& word : words(file, i)) w << word.text;
        w.sort();
        pages << w.join(QLatin1Char(' '));
    }
    return pages;
}

// Builds a template PDF: one page per entry of sizes (points), each carrying
// the word "TPL<n>" near its lower-left corner.
inline bool make_template(const QString& file, const std::vector<QSizeF>& sizes)
{
    pdf::PdfEngine e;
    if (!e.CreateNewPDF(file)) return false;
    for (size_t i = 0; i < sizes.size(); ++i) {
        e.Append();
        e.SetPageWidth(sizes[i].width());
        e.SetPageHeight(sizes[i].height());
        if (e.SetFont(QStringLiteral("DejaVu Sans"), 0, 6) < 0) return false;
        e.WriteText(3, 3, QStringLiteral("TPL") + QString::number(i + 1));
        e.EndPage();
    }
    return e.CloseFile();
}

// Dark pixel at a point of the page (points, y up) rendered at dpi.
inline bool dark_at(const QImage& img, double page_h, double x, double y, double dpi = 144)
{
    const int px = static_cast<int>(x * dpi / 72.0);
    const int py = static_cast<int>((page_h - y) * dpi / 72.0);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int qx = px + dx, qy = py + dy;
            if (qx < 0 || qy < 0 || qx >= img.width() || qy >= img.height()) continue;
            if (qGray(img.pixel(qx, qy)) < 128) return true;
        }
    return false;
}

// Any dark pixel inside a rectangle of the page (points, y up).
inline bool dark_in(const QImage& img, double page_h, double x0, double y0, double x1, double y1, double dpi = 144)
{
    const int px0 = static_cast<int>(x0 * dpi / 72.0), px1 = static_cast<int>(x1 * dpi / 72.0);
    const int py0 = static_cast<int>((page_h - y1) * dpi / 72.0), py1 = static_cast<int>((page_h - y0) * dpi / 72.0);
    for (int x = std::max(0, px0); x <= px1 && x < img.width(); ++x)
        for (int y = std::max(0, py0); y <= py1 && y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 128) return true;
    return false;
}

// A text field row: Type, X, Y, Align, Angle, Max.Wd, Leading, Text, Font,
// Size, Color, If.
inline QStringList text_row(const QString& text, const QString& x = QStringLiteral("5"),
                            const QString& y = QStringLiteral("5"), const QString& type = QStringLiteral("Text"),
                            const QString& cond = QString())
{
    return {type, x, y, QStringLiteral("L"), QStringLiteral("0"), QString(), QString(), text,
            QStringLiteral("DejaVu Sans"), QStringLiteral("8"), QStringLiteral("0 0 0 1"), cond};
}

inline QStringList row(const QString& type, const QString& text = QString(), const QString& x = QString())
{
    return {type, x, QString(), QString(), QString(), QString(), QString(), text, QString(), QString(), QString(), QString()};
}

// A row of the type placing a file (a PDF, a picture) 20 points wide.
inline QStringList pdf_row(const QString& type, const QString& text)
{
    QStringList r = row(type, text);
    r[5] = QStringLiteral("20");
    return r;
}

class RunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = home.path() + QStringLiteral("/job");
        QDir().mkpath(folder);
        tpl = folder + QStringLiteral("/card.pdf");
        s.template_pdf = tpl;
        s.pref_unit = QStringLiteral("mm");
        s.m_use_as_template = true;
        s.m_place_template = true;
        s.m_pg_no = QStringLiteral("1");
    }

    void make_card(double w_mm = 50, double h_mm = 30, int pages = 1)
    {
        std::vector<QSizeF> sizes(static_cast<size_t>(pages), QSizeF(w_mm * kMm, h_mm * kMm));
        ASSERT_TRUE(make_template(tpl, sizes));
    }

    void data(const QStringList& head, const QStringList& records)
    {
        s.head = head;
        s.filedata = records;
    }

    // Runs the job to its end on this thread.
    vd::run::JobStatus run_job()
    {
        progress = std::make_shared<vd::run::RunProgress>();
        progress->status.store(static_cast<int>(vd::run::JobStatus::Start));
        vd::run::ProductionRun job(s, progress);
        if (inputs_read) job.on_inputs_read(inputs_read);
        job.run();
        outputs = job.output_files();
        parses = job.pdf().GetParseCount();
        drawn_ahead = job.cards_drawn_ahead();
        missed = job.forecasts_missed();
        headers_ahead = job.headers_drawn_ahead();
        headers_drawn = job.headers_drawn();
        headers_on_pool = job.headers_on_pool();
        ifs_here = job.ifs_read_here();
        cards_held = job.most_cards_held();
        return progress->job_status();
    }

    // Runs the job to its end and gives its outputs and its error file, as
    // bytes.
    std::vector<QByteArray> run_bytes()
    {
        EXPECT_EQ(run_job(), vd::run::JobStatus::End) << progress->message().toStdString();
        std::vector<QByteArray> files;
        for (const QString& f : std::as_const(outputs)) files.push_back(testsupport::read_file(f));
        files.push_back(testsupport::read_file(folder + QStringLiteral("/error.txt")));
        return files;
    }

    QString out(const QString& name) const { return folder + QLatin1Char('/') + name; }
    // Runs a card for each record of "name TAB mark" on an 80 x 30 mm card:
    // name_text in Lohit Tamil at 12 points, mark_text below it. The words of
    // each page of the output (none when the run or its output failed).
    QStringList run_names_and_marks(const QStringList& records, const QString& name_text, const QString& mark_text)
    {
        make_card(80, 30);
        data({QStringLiteral("name"), QStringLiteral("mark")}, records);
        s.m_pg_qty = QString::number(records.size());
        QStringList tamil = text_row(name_text, "5", "5");
        tamil[8] = QStringLiteral("Lohit Tamil");
        tamil[9] = QStringLiteral("12");
        s.m_var = {tamil, text_row(mark_text, "5", "20")};
        const vd::run::JobStatus status = run_job();
        EXPECT_EQ(status, vd::run::JobStatus::End) << progress->message().toStdString();
        const QString file = out(QStringLiteral("card_variable.pdf"));
        const bool sound = testsupport::qpdf_check(file);
        EXPECT_TRUE(sound);
        return status == vd::run::JobStatus::End && sound ? page_words(file) : QStringList();
    }
    QStringList error_lines() const
    {
        QFile f(folder + QStringLiteral("/error.txt"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    testsupport::TempHome home;
    QString folder, tpl;
    vd::run::RunSettings s;
    std::shared_ptr<vd::run::RunProgress> progress;
    QStringList outputs;
    std::int64_t parses = 0;  // import files parsed by the run's PDF object
    std::int64_t drawn_ahead = 0;  // cards drawn ahead on the run's threads
    std::int64_t missed = 0;       // cards drawn ahead from a start the run did not reach
    std::int64_t headers_ahead = 0;  // sheets whose header rows were drawn ahead to foresee them
    std::int64_t headers_drawn = 0;  // drawings of sheets' header rows, ahead or not
    std::int64_t headers_on_pool = 0;  // sheets whose header rows were drawn ahead on the pool's threads
    std::int64_t ifs_here = 0;    // records whose Ifs the run's thread read to foresee their cards
    std::int64_t cards_held = 0;  // the most placed cards handed to the pool to be freed and not freed yet
    std::function<void()> inputs_read;  // once the run has read its inputs
};

}  // namespace runtest
