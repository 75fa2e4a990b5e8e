// The earlier run and the files it reads, as the current run holds them: no
// output and not the error file may replace an input, a full disk or an
// error file that cannot be written fails the run and keeps the old file, a
// template page that cannot be read or placed is reported, and a split run
// parses each file once.

#include "old_run_fixture.h"

#include "platform/files/safe_file.h"
#include "support/hostile_pdfs.h"

using namespace oldruntest;

// Refused before anything is written; the file named like an output is left
// as it was, also when data names it.
TEST_F(OldRunTest, AFileNamedLikeAnOutputIsRefusedAndKeptWhole)
{
    make_card();
    const struct {
        const char* type;
        const char* text;
        const char* file;
        const char* qty_per_file;
        const char* message;
    } cases[] = {
        {"PDF Function", "card_variable.pdf", "card_variable.pdf", "",
         "The output card_variable.pdf would replace an input file."},
        {"Image", "card_variable_3.pdf", "card_variable_3.pdf", "1",
         "The output card_variable_3.pdf would replace an input file."},
        {"H_PDF", "error.txt(1)", "error.txt", "",
         "The error file error.txt would replace the input file error.txt."},
        {"PDF", "[f].pdf", "card_f_variable.pdf", "", "The output card_f_variable.pdf would replace an input file."},
    };
    data({"f"}, {"card", "card_f_variable"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString file = out(c.file);
        ASSERT_TRUE(QFile::copy(tpl, file));
        const QByteArray before = testsupport::read_file(file);
        s.data_file = QString(c.text).contains('[') ? out("f.txt") : QString();
        s.m_var = {text_row("x"), pdf_row(c.type, c.text)};
        s.m_qty_per_file = c.qty_per_file;
        s.m_pg_qty = "3";
        EXPECT_EQ(run_old(), JobStatus::Error);
        EXPECT_EQ(message(), QString(c.message));
        EXPECT_EQ(testsupport::read_file(file), before);
        if (s.data_file.isEmpty())
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
        QFile::remove(file);
    }
}

TEST_F(OldRunTest, ADataFileNamedErrorTxtBesideTheTemplateSurvives)
{
    make_card();
    const QString list = out("error.txt");
    ASSERT_TRUE(testsupport::write_file(list, "Alice\nBob\n"));
    s.data_file = list;
    data({"name"}, {"Alice", "Bob"});
    s.m_pg_qty = "2";
    s.m_var = {text_row("[name]")};
    EXPECT_EQ(run_old(), JobStatus::Error);
    EXPECT_EQ(message(), QStringLiteral("The error file error.txt would replace the input file error.txt."));
    EXPECT_EQ(testsupport::read_file(list), QByteArray("Alice\nBob\n"));
    EXPECT_FALSE(QFileInfo::exists(out("card_error_variable.pdf")));
}

TEST_F(OldRunTest, AFullDiskOrAnUnwritableErrorFileFailsTheRunAndKeepsTheOldFiles)
{
    make_card();
    {
        testsupport::FullDisk disk;
        s.data_file = disk.file("list.txt");
        ASSERT_TRUE(testsupport::write_file(s.data_file, "x\n"));
        const QString output = disk.file("card_list_variable.pdf");
        data({"name"}, QStringList(40, "A name on a card"));
        s.m_pg_qty = "40";
        s.m_var = {text_row("[name] [$number]")};
        ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
        const QByteArray old = testsupport::read_file(output);
        ASSERT_FALSE(old.isEmpty());
        s.m_var.push_back(text_row("A second line on every card", "5", "15"));
        disk.fill(old.size() / 2);
        EXPECT_EQ(run_old(), JobStatus::Error);
        EXPECT_EQ(message(), QStringLiteral("Unable to write card_list_variable.pdf"));
        EXPECT_EQ(testsupport::read_file(output), old);
        QStringList left = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        left.removeAll(".filler");
        left.sort();
        EXPECT_EQ(left, (QStringList{"card_list_variable.pdf", "list.txt"}));
    }
    // The error file goes through the same writer: a failed write is the
    // run's failure, never a success with lines lost.
    s.data_file.clear();
    s.m_pg_qty = "3";
    s.m_var = {pdf_row("PDF", "missing.pdf")};
    files::testing::set_write_limit(10);
    const JobStatus status = run_old();
    files::testing::set_write_limit(-1);
    EXPECT_EQ(status, JobStatus::Error);
    EXPECT_EQ(message(), QStringLiteral("Unable to write error.txt"));
}

// A template page that cannot be read, or that cannot be placed on a card
// (the template, too large to be read whole, cut short once the run read
// it), is reported for each card that places it, by the card's number; the
// cards go on without it.
TEST_F(OldRunTest, ATemplatePageThatCannotBeReadOrPlacedIsReported)
{
    qint64 cut = 0;
    const QByteArray large = testsupport::content_last_pdf(pdf::PdfEngine::kMaxParsedInMemory + 4096, &cut);
    for (const bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "cannot be placed" : "cannot be read");
        ASSERT_TRUE(testsupport::write_file(tpl, placed ? large : testsupport::undecodable_content_pdf()));
        inputs_read = [&, placed] {
            if (placed) ASSERT_TRUE(QFile(tpl).resize(cut));
        };
        s.m_pg_qty = "2";
        s.m_var = {text_row("Card [$number]")};
        ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
        EXPECT_EQ(error_lines(), (QStringList{"Card 1 : Page : 1 of PDF card.pdf cannot be read",
                                              "Card 2 : Page : 1 of PDF card.pdf cannot be read"}));
        const QString file = out("card_variable.pdf");
        EXPECT_TRUE(testsupport::qpdf_check(file));
        EXPECT_EQ(page_words(file), (QStringList{"1 Card", "2 Card"}));
    }
}

// Each numbered file imports its template and placed pages again, from the
// files parsed once for the whole run.
TEST_F(OldRunTest, ASplitRunParsesEachFileOnce)
{
    make_card();
    ASSERT_TRUE(QFile::copy(tpl, out("logo.pdf")));
    ASSERT_TRUE(QFile::copy(tpl, out("badge.pdf")));
    s.m_pg_qty = "6";
    s.m_qty_per_file = "2";
    s.m_var = {pdf_row("PDF Function", "logo.pdf"), pdf_row("PDF", "badge.pdf(1)")};
    s.m_var[0][1] = "10";
    s.m_var[1][1] = "30";
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    ASSERT_EQ(outputs.size(), 3);
    EXPECT_EQ(parses, 3);
    for (const QString& file : outputs) {
        EXPECT_TRUE(testsupport::qpdf_check(file)) << file.toStdString();
        EXPECT_EQ(page_words(file), (QStringList{"TPL1 TPL1 TPL1", "TPL1 TPL1 TPL1"}));
    }
    EXPECT_TRUE(error_lines().isEmpty());
}
