// Runs that stop: the checks before the first card, missing inputs, outputs
// that cannot be written and a stop asked for by the window. None reports
// an output as made.

#include "run_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include "platform/pdf/pdf_writer.h"
#include "shared/dialogs.h"

using namespace runtest;
using vd::run::JobStatus;

TEST_F(RunTest, ChecksBeforeTheFirstCardStopWithoutTouchingAFile)
{
    make_card();
    struct Case {
        std::function<void(vd::run::RunSettings&)> set;
        QString message;
    };
    const std::vector<Case> cases = {
        {[](auto& s) { s.m_layout = true; s.m_var = {row(QStringLiteral("next PAGE"))}; },
         QStringLiteral("Next Page type not allowed in Layout Generation")},
        {[](auto& s) { s.m_pg_qty = QStringLiteral("0.5"); }, QStringLiteral("Quantity not specified.")},
        {[](auto& s) { s.m_pg_qty = QStringLiteral("x"); }, QStringLiteral("Quantity not specified.")},
    };
    for (const Case& c : cases) {
        vd::run::RunSettings keep = s;
        c.set(s);
        EXPECT_EQ(run_job(), JobStatus::Error);
        EXPECT_EQ(progress->message(), c.message);
        EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("card_variable.pdf"))));
        EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("error.txt"))));
        s = keep;
    }
}

TEST_F(RunTest, AHeaderNextPageRowDoesNotStopALayoutRun)
{
    make_card();
    s.m_layout = true;
    s.m_sheetx = QStringLiteral("100");
    s.m_sheety = QStringLiteral("100");
    s.m_orient = {0};
    s.m_var = {row(QStringLiteral("H_Next Page"))};
    EXPECT_EQ(run_job(), JobStatus::End);
    EXPECT_EQ(testsupport::page_count(out(QStringLiteral("card_variable.pdf"))), 1);
}

TEST_F(RunTest, AMissingPlacedPdfStopsTheRunAndClosesItsFiles)
{
    make_card();
    for (const QString& name : {QStringLiteral("logo.pdf(2)"), QStringLiteral("../card.pdf")}) {
        s.m_var = {row(QStringLiteral("PDF Function"), name)};
        EXPECT_EQ(run_job(), JobStatus::Error);
        const QString file = name.section(QLatin1Char('('), 0, 0);
        EXPECT_EQ(progress->message(), QStringLiteral("Card 0 : PDF ") + file + QStringLiteral(" not found"));
        EXPECT_EQ(error_lines(), QStringList{progress->message()});
        EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("card_variable.pdf"))));
        // The error file was closed: the next run can delete it.
        EXPECT_TRUE(QFile::remove(out(QStringLiteral("error.txt"))));
    }
}

TEST_F(RunTest, AnOutputThatCannotBeCreatedIsAFailureNotASuccess)
{
    make_card();
    s.data_file = home.path() + QStringLiteral("/missing/list.txt");
    EXPECT_EQ(run_job(), JobStatus::Error);
    EXPECT_EQ(progress->message(), QStringLiteral("Unable to create card_list_variable.pdf"));
}

TEST_F(RunTest, AnErrorFileThatCannotBeDeletedStopsTheRun)
{
    make_card();
    ASSERT_TRUE(QDir().mkpath(out(QStringLiteral("error.txt/inside"))));
    EXPECT_EQ(run_job(), JobStatus::Error);
    EXPECT_TRUE(progress->message().startsWith(QStringLiteral("Unable to delete existing error.txt") + QChar(13) +
                                               QStringLiteral("I/O Error Code : ")));
    EXPECT_NE(progress->message().section(QStringLiteral(": "), -1).toInt(), 0);
}

TEST_F(RunTest, ATemplateThatIsNoPdfStopsTheRun)
{
    ASSERT_TRUE(testsupport::write_file(tpl, "not a pdf"));
    EXPECT_EQ(run_job(), JobStatus::Error);
    EXPECT_EQ(progress->message(), QStringLiteral("Unable to open card.pdf"));
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("card_variable.pdf"))));
}

TEST_F(RunTest, PagesThatNameNoPageStopTheRun)
{
    make_card();
    for (const QString& pages : {QString(), QStringLiteral("4")}) {
        s.m_pg_no = pages;
        EXPECT_EQ(run_job(), JobStatus::Error) << pages.toStdString();
        EXPECT_FALSE(progress->message().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("card_variable.pdf"))));
    }
}

TEST_F(RunTest, CutAndStackOnAnEmptyGridStops)
{
    make_card();
    s.m_cut_stack = true;
    s.m_cols = QStringLiteral("0");
    EXPECT_EQ(run_job(), JobStatus::Error);
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("card_variable.pdf"))));
}

TEST_F(RunTest, AStopAskedForEndsTheRunAtTheNextCardAndClosesItsFiles)
{
    make_card();
    s.m_pg_qty = QStringLiteral("100");
    progress = std::make_shared<vd::run::RunProgress>();
    progress->stop_requested = true;
    vd::run::ProductionRun job(s, progress);
    job.run();
    EXPECT_EQ(progress->job_status(), JobStatus::Error);
    EXPECT_EQ(progress->cv.load(), 1);
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("card_variable.pdf"))));
    EXPECT_TRUE(QFile::remove(out(QStringLiteral("error.txt"))));
}

// A stop asked for while the pool still draws cards ahead, compresses and
// writes the output's pages and brings the files of a split to the disk:
// the run ends at the next card; the files it closed are in place, the one
// it was making is not, and what it had in flight (the writer's jobs, the
// cards drawn ahead, the files being synced) is freed with it.
TEST_F(RunTest, ARunStoppedMidWayFreesWhatItHadInFlight)
{
    make_card();
    // The message of a picture the PDF layer refuses asks for the stop, as
    // the window's Stop button does while the run goes on.
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    for (qsizetype i = png.indexOf("IDAT") + 6; i < png.size() - 16; ++i) png[i] = char(0xA5 ^ (i & 0x3F));
    testsupport::write_file(folder + QStringLiteral("/bad.png"), png);
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/logo.png")));
    QStringList lines;
    for (int i = 1; i <= 600; ++i) lines << QStringLiteral("R%1\t%2").arg(i).arg(i == 300 ? "bad.png" : "logo.png");
    data({"name", "pic"}, lines);
    s.m_pg_qty = QString::number(lines.size());
    s.m_var = {text_row(QStringLiteral("T[name]")), text_row(QStringLiteral("U[name] [name] [name]"), "5", "12"),
               {"QR Code", "30", "2", "LB", "0", "15", "3", "https://example.com/[name]", "DejaVu Sans*Normal",
                "10,0,4", "None,0 0 0 1,.25,100,100,0", ""},
               {"Image", "30", "20", "LB", "0", "8", "8", "[pic]", "N", "0", "None,None,0,100,100,0", ""}};
    s.workers = 8;
    // Drawing ahead wherever the forecasts allow, however busy the machine.
    s.timed_pace = false;
    struct StopAtMessage : dialogs::ScriptedDialogs {
        std::shared_ptr<vd::run::RunProgress> progress;
        void message(const QString& text) override
        {
            ScriptedDialogs::message(text);
            progress->stop_requested = true;
        }
    };
    for (const int per_file : {0, 10}) {
        SCOPED_TRACE(per_file);
        s.m_qty_per_file = per_file ? QString::number(per_file) : QString();
        progress = std::make_shared<vd::run::RunProgress>();
        StopAtMessage dialogs;
        dialogs.progress = progress;
        // Freed by the stop, before the run's end.
        vd::run::ProductionRun job(s, progress);
        job.run();
        EXPECT_EQ(progress->job_status(), JobStatus::Error);
        EXPECT_EQ(progress->message(), QStringLiteral("The run was stopped at card 301."));
        EXPECT_GE(job.cards_drawn_ahead(), 200);
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Failed to import image : bad.png")});
        EXPECT_EQ(pdf::DocWriter::jobs_alive(), 0);
        QStringList outputs = QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".pdf"));
        outputs.removeAll(QStringLiteral("card.pdf"));
        if (per_file == 0) {
            EXPECT_EQ(outputs, QStringList{});
        } else {
            // Cards 1 to 300 in their 30 files, whole; none of the 31st.
            EXPECT_EQ(outputs.size(), 30) << outputs.join(' ').toStdString();
            for (int f = 1; f <= 30; ++f) {
                const QString file = out(QStringLiteral("card_variable_%1.pdf").arg(f));
                EXPECT_TRUE(testsupport::qpdf_check(file)) << f;
                EXPECT_EQ(testsupport::page_count(file), per_file) << f;
                QFile::remove(file);
            }
        }
        QFile::remove(out(QStringLiteral("error.txt")));
    }
}
