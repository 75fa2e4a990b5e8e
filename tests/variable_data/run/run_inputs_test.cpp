// The run and the files it reads: no output and not the error file may
// replace an input, a full disk is reported and keeps the old output, a
// page that cannot be read or placed is reported, every file is parsed once
// however many threads draw the cards, and a template changed once the run
// read it changes no card.

#include "run_fixture.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <optional>
#include <thread>
#include <tuple>

#include "platform/files/safe_file.h"
#include "support/hostile_pdfs.h"

using namespace runtest;
using vd::run::JobStatus;

// A field file, a picture or a split output named like an output of the
// run: refused before anything is written, the file left as it was.
TEST_F(RunTest, AFieldFileNamedLikeAnOutputIsRefusedAndKeptWhole)
{
    make_card();
    struct Case {
        QString type;    // the row naming the file
        QString text;    // its Text cell
        QString file;    // the file in the template's folder
        bool reverse;
        QString qty_per_file;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("PDF Function"), QStringLiteral("card_variable.pdf"), QStringLiteral("card_variable.pdf"), false, {}},
        {QStringLiteral("H_PDF Function"), QStringLiteral("card_variable.pdf(1)"), QStringLiteral("card_variable.pdf"), false, {}},
        {QStringLiteral("PDF"), QStringLiteral("card_variable.pdf(1)"), QStringLiteral("card_variable.pdf"), false, {}},
        {QStringLiteral("Image"), QStringLiteral("card_Back_variable.pdf"), QStringLiteral("card_Back_variable.pdf"), true, {}},
        {QStringLiteral("PDF"), QStringLiteral("card_variable_12.pdf"), QStringLiteral("card_variable_12.pdf"), false,
         QStringLiteral("1")},
        {QStringLiteral("PDF Function"), QStringLiteral("error.txt"), QStringLiteral("error.txt"), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString file = out(c.file);
        ASSERT_TRUE(QFile::copy(tpl, file));
        const QByteArray before = testsupport::read_file(file);
        s.m_var = {text_row(QStringLiteral("x")), pdf_row(c.type, c.text)};
        s.m_reverse = c.reverse;
        s.m_qty_per_file = c.qty_per_file;
        s.m_pg_qty = QStringLiteral("3");
        EXPECT_EQ(run_job(), JobStatus::Error);
        const QString expected = c.file == QLatin1String("error.txt")
                                     ? QStringLiteral("The error file error.txt would replace the input file error.txt.")
                                     : QStringLiteral("The output ") + c.file + QStringLiteral(" would replace an input file.");
        EXPECT_EQ(progress->message(), expected);
        EXPECT_EQ(testsupport::read_file(file), before);
        // Nothing was written.
        QStringList made = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        made.sort();
        QStringList expect_made{QStringLiteral("card.pdf"), c.file};
        expect_made.sort();
        EXPECT_EQ(made, expect_made);
        QFile::remove(file);
    }
}

// A file named by data is checked when the field finds it.
TEST_F(RunTest, AFieldFileNamedByDataLikeTheOutputStopsTheRun)
{
    make_card();
    const QString file = out(QStringLiteral("card_list_variable.pdf"));
    ASSERT_TRUE(QFile::copy(tpl, file));
    const QByteArray before = testsupport::read_file(file);
    s.data_file = out(QStringLiteral("list.txt"));
    data({QStringLiteral("f")}, {QStringLiteral("card"), QStringLiteral("card_list_variable")});
    s.m_pg_qty = QStringLiteral("2");
    s.m_var = {pdf_row(QStringLiteral("PDF"), QStringLiteral("[f].pdf"))};
    EXPECT_EQ(run_job(), JobStatus::Error);
    EXPECT_EQ(progress->message(), QStringLiteral("The output card_list_variable.pdf would replace an input file."));
    EXPECT_EQ(testsupport::read_file(file), before);
}

// A data file named "error.txt" beside the template is never deleted.
TEST_F(RunTest, ADataFileNamedErrorTxtBesideTheTemplateSurvives)
{
    make_card();
    const QString list = out(QStringLiteral("error.txt"));
    ASSERT_TRUE(testsupport::write_file(list, "Alice\nBob\n"));
    s.data_file = list;
    data({QStringLiteral("name")}, {QStringLiteral("Alice"), QStringLiteral("Bob")});
    s.m_pg_qty = QStringLiteral("2");
    s.m_var = {text_row(QStringLiteral("[name]"))};
    EXPECT_EQ(run_job(), JobStatus::Error);
    EXPECT_EQ(progress->message(), QStringLiteral("The error file error.txt would replace the input file error.txt."));
    EXPECT_EQ(testsupport::read_file(list), QByteArray("Alice\nBob\n"));
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("card_error_variable.pdf"))));
}

// An output on a full disk: the run reports it and the previous output
// stays byte for byte.
TEST_F(RunTest, AFullDiskFailsTheRunAndKeepsThePreviousOutput)
{
    make_card();
    testsupport::FullDisk disk;
    s.data_file = disk.file(QStringLiteral("list.txt"));
    ASSERT_TRUE(testsupport::write_file(s.data_file, "x\n"));
    const QString output = disk.file(QStringLiteral("card_list_variable.pdf"));
    data({QStringLiteral("name")}, QStringList(40, QStringLiteral("A name on a card")));
    s.m_pg_qty = QStringLiteral("40");
    s.m_var = {text_row(QStringLiteral("[name] [$number]"))};
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QByteArray old = testsupport::read_file(output);
    ASSERT_FALSE(old.isEmpty());
    s.m_var.push_back(text_row(QStringLiteral("A second line on every card"), QStringLiteral("5"), QStringLiteral("15")));
    disk.fill(old.size() / 2);
    EXPECT_EQ(run_job(), JobStatus::Error);
    EXPECT_EQ(progress->message(), QStringLiteral("Unable to write card_list_variable.pdf"));
    EXPECT_EQ(testsupport::read_file(output), old);
    QStringList left = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    left.removeAll(QStringLiteral(".filler"));
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("card_list_variable.pdf"), QStringLiteral("list.txt")}));
}

// A split run on a disk that fills up: with any number of threads (the
// files then brought to the disk on the pool while the next ones are made)
// the run reports the first file it could not write and ends there: every
// file before it is the new one, no file from it on is written (the old
// files at their names stay byte for byte, and no new name appears), and
// the error file holds the lines of the cards up to that file's last.
TEST_F(RunTest, AFullDiskStopsASplitRunAtTheFileItCannotWriteAndKeepsTheFilesAfter)
{
    make_card();
    testsupport::FullDisk disk;
    s.data_file = disk.file(QStringLiteral("list.txt"));
    ASSERT_TRUE(testsupport::write_file(s.data_file, "x\n"));
    constexpr int kFiles = 20, kNew = 6;  // the first kNew have no old file
    const auto output = [&disk](int i) { return disk.file(QStringLiteral("card_list_variable_%1.pdf").arg(i)); };
    data({QStringLiteral("name")}, QStringList(2 * kFiles, QStringLiteral("A name on a card")));
    s.m_pg_qty = QString::number(2 * kFiles);
    s.m_qty_per_file = QStringLiteral("2");
    s.m_var = {text_row(QStringLiteral("[name] [$number]"))};
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    std::vector<QByteArray> old;
    for (int i = 1; i <= kFiles; ++i) old.push_back(testsupport::read_file(output(i)));
    s.m_var.push_back(text_row(QStringLiteral("A second line on every card"), QStringLiteral("5"), QStringLiteral("15")));
    s.m_var.push_back(pdf_row(QStringLiteral("PDF"), QStringLiteral("missing.pdf")));
    for (int workers : {1, 8}) {
        SCOPED_TRACE(workers);
        for (int i = 1; i <= kFiles; ++i) {
            QFile::remove(output(i));
            if (i > kNew) ASSERT_TRUE(testsupport::write_file(output(i), old[size_t(i - 1)]));
        }
        s.workers = workers;
        // Room for three or four new files.
        disk.fill(7 * old[0].size() / 2);
        EXPECT_EQ(run_job(), JobStatus::Error);
        const QString message = progress->message();
        const QString prefix = QStringLiteral("Unable to write card_list_variable_");
        ASSERT_TRUE(message.startsWith(prefix) && message.endsWith(QStringLiteral(".pdf"))) << message.toStdString();
        const int lost = message.mid(prefix.size()).chopped(4).toInt();
        EXPECT_GE(lost, 2);
        EXPECT_LE(lost, kNew);
        // The error file stands on another disk; where no small disk can be
        // mounted, the write limit that stands for a full one holds back
        // its lines too.
        if (disk.mounted()) {
            const QStringList lines = error_lines();
            ASSERT_EQ(lines.size(), 2 * lost) << lines.join('\n').toStdString();
            for (int card = 1; card <= 2 * lost; ++card)
                EXPECT_TRUE(lines[card - 1].startsWith(QStringLiteral("Card %1 : ").arg(card)))
                    << lines[card - 1].toStdString();
        }
        for (int i = 1; i <= kFiles; ++i) {
            SCOPED_TRACE(i);
            if (i < lost) {
                EXPECT_TRUE(testsupport::qpdf_check(output(i)));
                EXPECT_EQ(testsupport::page_count(output(i)), 2);
            } else if (i <= kNew) {
                EXPECT_FALSE(QFileInfo::exists(output(i)));
            } else {
                EXPECT_TRUE(testsupport::read_file(output(i)) == old[size_t(i - 1)]);
            }
        }
        QStringList hidden = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        hidden.removeAll(QStringLiteral(".filler"));
        EXPECT_EQ(hidden.filter(QRegularExpression(QStringLiteral("^\\."))), QStringList{});
        QFile::remove(disk.file(QStringLiteral(".filler")));
        files::testing::set_write_limit(-1);
    }
    if (!disk.mounted()) GTEST_SKIP() << "the error file's lines: no small disk can be mounted here";
}

// An error file that cannot be written whole fails the run.
TEST_F(RunTest, AnErrorFileThatCannotBeWrittenFailsTheRun)
{
    make_card();
    s.m_pg_qty = QStringLiteral("3");
    s.m_var = {pdf_row(QStringLiteral("PDF"), QStringLiteral("missing.pdf"))};
    files::testing::set_write_limit(10);
    const JobStatus status = run_job();
    files::testing::set_write_limit(-1);
    EXPECT_EQ(status, JobStatus::Error);
    EXPECT_EQ(progress->message(), QStringLiteral("Unable to write error.txt"));
}

// A template page whose content cannot be decoded is reported and not
// placed; the output passes the check.
TEST_F(RunTest, ATemplatePageThatCannotBeReadIsReported)
{
    ASSERT_TRUE(testsupport::write_file(tpl, testsupport::undecodable_content_pdf()));
    s.m_pg_qty = QStringLiteral("2");
    s.m_var = {text_row(QStringLiteral("Card [$number]"))};
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    EXPECT_EQ(error_lines(), QStringList{QStringLiteral("Card 0 : Page : 1 of PDF card.pdf cannot be read")});
    const QString file = out(QStringLiteral("card_variable.pdf"));
    EXPECT_TRUE(testsupport::qpdf_check(file));
    EXPECT_EQ(page_words(file), (QStringList{QStringLiteral("1 Card"), QStringLiteral("2 Card")}));
}

// The template and a placed PDF are parsed once, however many files the
// run is split into.
TEST_F(RunTest, ASplitRunParsesEachFileOnce)
{
    make_card();
    ASSERT_TRUE(QFile::copy(tpl, out(QStringLiteral("logo.pdf"))));
    ASSERT_TRUE(QFile::copy(tpl, out(QStringLiteral("badge.pdf"))));
    s.m_pg_qty = QStringLiteral("6");
    s.m_qty_per_file = QStringLiteral("2");
    s.m_var = {pdf_row(QStringLiteral("PDF Function"), QStringLiteral("logo.pdf")),
               pdf_row(QStringLiteral("PDF"), QStringLiteral("badge.pdf(1)"))};
    s.m_var[0][1] = QStringLiteral("10");
    s.m_var[1][1] = QStringLiteral("30");
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    ASSERT_EQ(outputs.size(), 3);
    EXPECT_EQ(parses, 3);
    for (const QString& file : outputs) {
        EXPECT_TRUE(testsupport::qpdf_check(file)) << file.toStdString();
        // Each file carries the template and both placed pages.
        EXPECT_EQ(page_words(file), (QStringList{QStringLiteral("TPL1 TPL1 TPL1"), QStringLiteral("TPL1 TPL1 TPL1")}));
    }
    EXPECT_TRUE(error_lines().isEmpty());
}

// The cards' painters draw from the run's one reading of the template and
// of the pages its "PDF Function" rows place: with any number of threads
// each file is parsed once in the whole process, a "PDF" row naming the
// template by data included, and the output is the same.
TEST_F(RunTest, EveryThreadDrawsFromTheRunsOneReadingOfItsFiles)
{
    make_card();
    ASSERT_TRUE(QFile::copy(tpl, out(QStringLiteral("logo.pdf"))));
    s.data_file = out(QStringLiteral("list.txt"));
    data({QStringLiteral("page")}, QStringList(40, QStringLiteral("card")));
    s.m_pg_qty = QStringLiteral("40");
    s.m_var = {text_row(QStringLiteral("Card [$number]")), pdf_row(QStringLiteral("PDF Function"), QStringLiteral("logo.pdf")),
               pdf_row(QStringLiteral("PDF"), QStringLiteral("[page].pdf(1)"))};
    s.m_var[1][1] = QStringLiteral("10");
    s.m_var[2][1] = QStringLiteral("30");
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    QByteArray alone;
    for (int workers : {1, 8, cores}) {
        SCOPED_TRACE(workers);
        s.workers = workers;
        const std::int64_t before = pdf::PdfEngine::GetProcessParseCount();
        ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
        EXPECT_EQ(pdf::PdfEngine::GetProcessParseCount() - before, 2);
        const QByteArray bytes = testsupport::read_file(outputs.value(0));
        if (alone.isEmpty()) alone = bytes;
        EXPECT_TRUE(bytes == alone);
    }
    EXPECT_EQ(page_words(outputs.value(0)).value(39), QStringLiteral("40 Card TPL1 TPL1 TPL1"));
    EXPECT_TRUE(error_lines().isEmpty());
}

// The files "PDF" rows name by data (a header row's too) are read and
// checked once for the whole run, whichever thread's painter draws each
// card or sheet's header, a page that cannot
// be read reported for each card that names it: at every number of threads
// the same bytes and lines. A row whose text the card alone can fill (a
// function call, a counter) may read its file where the card is drawn, with
// the same output.
TEST_F(RunTest, TheFilesPdfRowsNameAreReadOnceForTheWholeRun)
{
    make_card();
    ASSERT_TRUE(testsupport::write_file(out(QStringLiteral("pages.pdf")),
                                        testsupport::bad_page_pdf(3, 3, testsupport::BadPage::Undecodable)));
    ASSERT_TRUE(testsupport::write_file(out(QStringLiteral("form.pdf")), testsupport::one_field_many_widgets_pdf(300, true)));
    s.data_file = out(QStringLiteral("list.txt"));
    QStringList records;
    for (int i = 0; i < 60; ++i)
        records << QStringLiteral("%1\t%2").arg(i % 7 == 6 ? 3 : 1 + i % 2).arg(i % 5 ? QStringLiteral("form") : QStringLiteral("pages"));
    data({QStringLiteral("page"), QStringLiteral("file")}, records);
    s.m_pg_qty = QStringLiteral("60");
    struct Shape {
        const char* name;
        QString second;      // the Text of the second "PDF" row
        std::int64_t parses; // files parsed in the run (-1: not counted)
    };
    const std::vector<Shape> shapes = {
        {"filled from the record", QStringLiteral("[file].pdf(1)"), 3},
        {"a function's page", QStringLiteral("pages.pdf(@@randomr{1~3})"), -1},
        {"the counter's page", QStringLiteral("pages.pdf([$counter])"), -1},
    };
    s.seed = 7;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        s.m_var = {text_row(QStringLiteral("Card [$number]")), pdf_row(QStringLiteral("PDF"), QStringLiteral("pages.pdf([page])")),
                   pdf_row(QStringLiteral("PDF"), shape.second), pdf_row(QStringLiteral("H_PDF"), QStringLiteral("[file].pdf(2)"))};
        s.m_var[1][1] = QStringLiteral("10");
        s.m_var[2][1] = QStringLiteral("30");
        s.m_var[3][1] = QStringLiteral("50");
        QByteArray alone;
        QStringList alone_errors;
        for (int workers : {1, 2, 3, 8, cores}) {
            SCOPED_TRACE(workers);
            s.workers = workers;
            const std::int64_t before = pdf::PdfEngine::GetProcessParseCount();
            ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
            if (shape.parses >= 0) EXPECT_EQ(pdf::PdfEngine::GetProcessParseCount() - before, shape.parses);
            const QByteArray bytes = testsupport::read_file(outputs.value(0));
            if (alone.isEmpty()) {
                alone = bytes;
                alone_errors = error_lines();
            }
            EXPECT_TRUE(bytes == alone);
            EXPECT_EQ(error_lines(), alone_errors);
        }
        EXPECT_TRUE(testsupport::qpdf_check(outputs.value(0)));
        // Every card whose record names page 3 reports it.
        for (int i = 0; i < 60; ++i)
            if (i % 7 == 6)
                EXPECT_TRUE(alone_errors.contains(QStringLiteral("Card %1 : Page : 3 of PDF pages.pdf cannot be read").arg(i + 1)))
                    << i + 1;
    }
}

// The template removed or made again once the run has read it: every card
// shows it as it was read, byte for byte, with pages of their own from
// "Next Page" and "Add Pages" rows and with any number of threads.
TEST_F(RunTest, ATemplateChangedOrRemovedOnceTheRunReadItChangesNoCard)
{
    struct Shape {
        const char* name;
        bool per_card;  // page-per-card mode
    };
    for (const Shape shape : {Shape{"shared template", false}, Shape{"page per card", true}}) {
        SCOPED_TRACE(shape.name);
        s.m_use_as_template = !shape.per_card;
        s.m_pg_no = shape.per_card ? QStringLiteral("All") : QStringLiteral("1,3");
        s.m_pg_qty = QStringLiteral("4");
        s.m_var = {text_row(QStringLiteral("Card [$number]")), row(QStringLiteral("Next Page")),
                   text_row(QStringLiteral("back [$number]")), row(QStringLiteral("Add Pages"), QStringLiteral("2-3"))};
        inputs_read = nullptr;
        s.workers = 1;
        make_card(50, 30, 3);
        ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
        const QByteArray wanted = testsupport::read_file(outputs.value(0));
        const QStringList wanted_errors = error_lines();
        ASSERT_GT(testsupport::page_count(outputs.value(0)), 4);
        for (const bool removed : {true, false}) {
            for (int workers : {1, 8}) {
                SCOPED_TRACE(std::string(removed ? "removed" : "made again") + ", workers " + std::to_string(workers));
                s.workers = workers;
                make_card(50, 30, 3);
                inputs_read = [&, removed] {
                    if (removed) ASSERT_TRUE(QFile::remove(tpl));
                    else ASSERT_TRUE(make_template(tpl, {QSizeF(80 * kMm, 60 * kMm), QSizeF(20 * kMm, 20 * kMm)}));
                };
                ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
                EXPECT_TRUE(testsupport::read_file(outputs.value(0)) == wanted);
                EXPECT_EQ(error_lines(), wanted_errors);
            }
        }
    }
}

// A template page that cannot be placed when its cards are (the template,
// too large to be read whole, cut short once the run read it) is reported
// for every card, which is placed without it; the run ends normally.
TEST_F(RunTest, ATemplatePageThatCannotBePlacedIsReportedForEveryCard)
{
    qint64 cut = 0;
    const QByteArray bytes = testsupport::content_last_pdf(pdf::PdfEngine::kMaxParsedInMemory + 4096, &cut);
    s.m_pg_qty = QStringLiteral("3");
    s.m_var = {text_row(QStringLiteral("Card [$number]"))};
    inputs_read = [&] { ASSERT_TRUE(QFile(tpl).resize(cut)); };
    for (int workers : {1, 8}) {
        SCOPED_TRACE(workers);
        s.workers = workers;
        ASSERT_TRUE(testsupport::write_file(tpl, bytes));
        ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
        EXPECT_EQ(error_lines(), (QStringList{QStringLiteral("Card 1 : Page : 1 of PDF card.pdf cannot be read"),
                                              QStringLiteral("Card 2 : Page : 1 of PDF card.pdf cannot be read"),
                                              QStringLiteral("Card 3 : Page : 1 of PDF card.pdf cannot be read")}));
        const QString file = out(QStringLiteral("card_variable.pdf"));
        QString report;
        EXPECT_TRUE(testsupport::qpdf_check(file, &report)) << report.toStdString();
        EXPECT_EQ(page_words(file), (QStringList{QStringLiteral("1 Card"), QStringLiteral("2 Card"), QStringLiteral("3 Card")}));
    }
}

// A record that places one of the run's own split files ("PDF" from the
// record): a file the run wrote before the card's own is there for the card
// whether or not the pool has put it in place yet, so the run stops there as
// one thread does, and a later file is found only when an old one of the
// name is there (kept as it was). The outcome (message, every file of the
// folder, byte for byte) is the one a single thread gives, with any number
// of threads and from run to run: a file a card, and 2-up, three cards a
// file under a header row that draws random numbers and moves the counter.
TEST_F(RunTest, ACardPlacingOneOfTheRunsOwnFilesEndsTheRunAsOneThreadDoes)
{
    make_card(50, 30);
    const QString placed = out(QStringLiteral("src.pdf"));
    ASSERT_TRUE(make_template(placed, {QSizeF(70 * kMm, 35 * kMm)}));
    struct Case {
        const char* name;
        int records, record, file;  // record `record` places split file `file`
        bool sheets;                // 2-up, three cards a file, under a header row
        bool old_file;              // an old file of that name lies there
        QString message;            // "": the run completes
        QString line;               // the error line it writes then
    };
    const std::vector<Case> cases{
        {"a file a card, a file written before", 12, 6, 3, false, false,
         QStringLiteral("The output card_variable_3.pdf would replace an input file."), {}},
        {"2-up, a file written before", 80, 50, 12, true, false,
         QStringLiteral("The output card_variable_12.pdf would replace an input file."), {}},
        {"a file a card, the card's own file", 12, 6, 6, false, false, {},
         QStringLiteral("Card 6 : PDF card_variable_6.pdf not found")},
        {"a file a card, a later file", 12, 6, 9, false, false, {},
         QStringLiteral("Card 6 : PDF card_variable_9.pdf not found")},
        {"a file a card, a later file left from before", 12, 6, 9, false, true,
         QStringLiteral("The output card_variable_9.pdf would replace an input file."), {}},
    };
    const QByteArray old = testsupport::read_file(placed);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString named = QStringLiteral("card_variable_%1.pdf").arg(c.file);
        QStringList lines;
        for (int i = 1; i <= c.records; ++i)
            lines << QStringLiteral("N%1\t%2").arg(i).arg(i == c.record ? named : QStringLiteral("src.pdf"));
        data({QStringLiteral("name"), QStringLiteral("pdf")}, lines);
        s.m_pg_qty = QString::number(c.records);
        s.m_qty_per_file = c.sheets ? QStringLiteral("3") : QStringLiteral("1");
        s.m_var = {text_row(QStringLiteral("[name] [$number] [$counter]")), pdf_row(QStringLiteral("PDF"), QStringLiteral("[pdf]"))};
        s.m_layout = c.sheets;
        if (c.sheets) {
            s.seed = 20240611;
            s.m_cols = QStringLiteral("2");
            s.m_rows = QStringLiteral("1");
            s.m_cardx = QStringLiteral("50");
            s.m_cardy = QStringLiteral("30");
            s.m_sheetx = s.m_printx = QStringLiteral("120");
            s.m_sheety = s.m_printy = QStringLiteral("50");
            s.m_gutterx = s.m_guttery = s.m_marginl = s.m_marginb = QStringLiteral("5");
            s.m_orient = {0, 0};
            QStringList header = text_row(QStringLiteral("S[$page] @@randomr{1~99} [$counter+1]"), QStringLiteral("2"),
                                          QStringLiteral("2"), QStringLiteral("h_Text"));
            header[10] = QStringLiteral("Random,None,.25,100,100,0");
            s.m_var.push_back(header);
        }
        // Everything in the folder, by name.
        const auto folder_files = [this] {
            std::map<QString, QByteArray> files;
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
                files[name] = testsupport::read_file(out(name));
            return files;
        };
        std::optional<std::tuple<JobStatus, QString, std::map<QString, QByteArray>>> alone;
        for (int workers : {1, 2, 4, 8, cores}) {
            for (int again = 0; again < (workers == 1 ? 1 : 3); ++again) {
                SCOPED_TRACE(std::to_string(workers) + " workers, run " + std::to_string(again + 1));
                for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
                    if (name != QLatin1String("card.pdf") && name != QLatin1String("src.pdf")) QFile::remove(out(name));
                if (c.old_file) ASSERT_TRUE(testsupport::write_file(out(named), old));
                s.workers = workers;
                const JobStatus status = run_job();
                auto outcome = std::make_tuple(status, progress->message(), folder_files());
                if (!alone) {
                    alone = outcome;
                    // One thread's outcome.
                    if (c.message.isEmpty()) {
                        ASSERT_EQ(status, JobStatus::End) << progress->message().toStdString();
                        EXPECT_EQ(error_lines(), QStringList{c.line});
                        EXPECT_EQ(outputs.size(), c.sheets ? (c.records + 2) / 3 : c.records);
                    } else {
                        ASSERT_EQ(status, JobStatus::Error);
                        EXPECT_EQ(progress->message(), c.message);
                        // The files before the card's own are in place.
                        const int before = c.sheets ? (c.record - 1) / 3 : c.record - 1;
                        for (int i = 1; i <= before; ++i)
                            EXPECT_TRUE(QFileInfo::exists(out(QStringLiteral("card_variable_%1.pdf").arg(i)))) << i;
                        EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("card_variable_%1.pdf").arg(before + 1))));
                    }
                    if (c.old_file) EXPECT_TRUE(testsupport::read_file(out(named)) == old);
                    continue;
                }
                EXPECT_EQ(std::get<0>(outcome), std::get<0>(*alone));
                EXPECT_EQ(std::get<1>(outcome), std::get<1>(*alone));
                const auto& files = std::get<2>(outcome);
                const auto& wanted = std::get<2>(*alone);
                QStringList names, wanted_names;
                for (const auto& [name, bytes] : files) names << name;
                for (const auto& [name, bytes] : wanted) wanted_names << name;
                EXPECT_EQ(names, wanted_names);
                for (const auto& [name, bytes] : files)
                    if (const auto it = wanted.find(name); it != wanted.end())
                        EXPECT_TRUE(bytes == it->second) << name.toStdString();
            }
        }
        s.m_layout = false;
        s.seed.reset();
    }
}
