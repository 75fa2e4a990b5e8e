// Runs that stop: the checks before the first card, missing inputs, outputs
// that cannot be written and a stop asked for by the window. None reports
// an output as made.

#include "run_fixture.h"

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
