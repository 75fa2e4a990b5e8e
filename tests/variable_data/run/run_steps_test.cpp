// The run steps both runs share, on their own: "Add Pages" ranges, output
// names, the record of a card, the error file, the grid step, and the
// outputs a run refuses to write over the files it reads.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "platform/files/safe_file.h"
#include "platform/pdf/pdf_engine.h"
#include "support/test_support.h"
#include "variable_data/render/render_context.h"
#include "variable_data/run/run_steps.h"

using namespace vd::run;

TEST(RunSteps, AddPagesRanges)
{
    struct Case {
        const char* text;
        std::int64_t first, last;
    } cases[] = {{"3", 2, 2},   {"2-4", 1, 3},   {"2-Last", 1, 4}, {"2-l", 1, 4}, {"2-", 1, 1},
                 {"1-3-5", 0, 2}, {"2.7", 1, 1}, {"4-2", 3, 1},    {"2-x", 1, -1}, {"", -1, -1}};
    for (const Case& c : cases) {
        std::int64_t first = 0, last = 0;
        page_range(c.text, 5, first, last);
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(last, c.last) << c.text;
    }
}

TEST(RunSteps, OutputNamesAndTheRecordOfACard)
{
    RunSettings s;
    s.template_pdf = QStringLiteral("/jobs/card.pdf");
    vd::RunContext rc;
    vd::render::RenderContext ctx(rc);
    const RunSteps steps(s, ctx);
    EXPECT_EQ(steps.output_name(1, 0, QString()), QStringLiteral("/jobs/card_variable.pdf"));
    EXPECT_EQ(steps.output_name(1, -5, QStringLiteral("_Back")), QStringLiteral("/jobs/card_Back_variable_1.pdf"));
    s.data_file = QStringLiteral("/data/names.txt");
    EXPECT_EQ(steps.output_name(3, 2, QString()), QStringLiteral("/data/card_names_variable_3.pdf"));

    rc.filedata = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    EXPECT_EQ(card_record(rc, {}, false, 2), QStringLiteral("b"));
    EXPECT_EQ(card_record(rc, {}, false, 4), QString());
    EXPECT_EQ(card_record(rc, {2, 0, 7}, true, 1), QStringLiteral("c"));
    EXPECT_EQ(card_record(rc, {2, 0, 7}, true, 3), QString());
    EXPECT_EQ(card_record(rc, {2, 0, 7}, true, 4), QString());
}

// A card's copies come from its record's quantity field, read where it
// stands: a record of ten million fields is not split into a list of them
// for it, which took 240 MB a card.
TEST(RunSteps, TheCopiesOfACardReadOneFieldOfItsRecord)
{
    RunSettings s;
    s.m_multiples = QStringLiteral("2");
    s.m_qty_field_name = QStringLiteral("qty");
    vd::RunContext rc;
    vd::render::RenderContext ctx(rc);
    const RunSteps steps(s, ctx);
    rc.head = {QStringLiteral("Name"), QStringLiteral("Qty"), QStringLiteral("Note")};
    rc.var_data = QStringLiteral("Ann\t3") + QString(10000000, QLatin1Char('\t'));
    testsupport::reset_peak_memory();
    const qint64 before = testsupport::peak_memory();
    EXPECT_EQ(steps.copy_count(rc), 4);
    EXPECT_LT(testsupport::peak_memory() - before, 20LL * 1024 * 1024);
    rc.var_data = QStringLiteral("Ann\t7\tx");
    EXPECT_EQ(steps.copy_count(rc), 8);
    // A record without the field, or a name that is not there: no card.
    rc.var_data = QStringLiteral("Ann");
    EXPECT_EQ(steps.copy_count(rc), 0);
    s.m_qty_field_name = QStringLiteral("Count");
    EXPECT_EQ(steps.copy_count(rc), 0);
}

TEST(RunSteps, TheGridStepsFromTheStartCornerAndSaysWhenTheSheetIsFull)
{
    RunSettings s;
    s.m_cols = QStringLiteral("3");
    s.m_rows = QStringLiteral("2");
    s.m_start = QStringLiteral("TR");
    s.m_colrow = QStringLiteral("Column Wise");
    vd::RunContext rc;
    vd::render::RenderContext ctx(rc);
    const RunSteps steps(s, ctx);
    std::int64_t c = 0, r = 0;
    steps.start_cell(c, r);
    std::vector<std::pair<std::int64_t, std::int64_t>> cells{{c, r}};
    int full = 0;
    for (int i = 0; i < 6; ++i) {
        if (steps.advance_grid(c, r)) ++full;
        cells.emplace_back(c, r);
    }
    EXPECT_EQ(full, 1);
    EXPECT_EQ(cells, (std::vector<std::pair<std::int64_t, std::int64_t>>{
                         {3, 2}, {3, 1}, {2, 2}, {2, 1}, {1, 2}, {1, 1}, {3, 2}}));
}

TEST(RunSteps, TheErrorFileIsMadeEmptyOrTheReasonGiven)
{
    testsupport::TempHome home;
    const QString path = home.file(QStringLiteral("error.txt"));
    ASSERT_TRUE(testsupport::write_file(path, "old line\n"));
    std::unique_ptr<files::SafeFile> f;
    EXPECT_EQ(open_error_file(f, path), QString());
    ASSERT_TRUE(f && f->is_open());
    // The old file stays until the new one is in place, when committed.
    EXPECT_EQ(testsupport::read_file(path), QByteArray("old line\n"));
    ASSERT_TRUE(f->write(QByteArrayView("new line\n")));
    ASSERT_TRUE(f->commit());
    EXPECT_EQ(testsupport::read_file(path), QByteArray("new line\n"));
    QFile::remove(path);
    QDir().mkpath(path + QStringLiteral("/inside"));
    const QString problem = open_error_file(f, path);
    EXPECT_TRUE(problem.startsWith(QStringLiteral("Unable to delete existing error.txt\rI/O Error Code : ")))
        << problem.toStdString();
}

TEST(RunSteps, TheOutputsOfARunAndTheFilesItReads)
{
    testsupport::TempHome home;
    const QString dir = home.file(QStringLiteral("job"));
    QDir().mkpath(dir);
    const auto at = [&](const char* name) { return dir + QLatin1Char('/') + QLatin1String(name); };
    RunFiles files;
    files.set_outputs(at("card_variable_1.pdf"), 50, at("error.txt"));
    const struct {
        const char* name;
        bool output;
    } cases[] = {{"card_variable_1.pdf", true},  {"card_variable_12.pdf", true}, {"error.txt", true},
                 {"card_variable_01.pdf", false}, {"card_variable_.pdf", false}, {"card_variable_1x.pdf", false},
                 {"card.pdf", false},             {"card_variable.pdf", false}};
    for (const auto& c : cases) EXPECT_EQ(files.is_output(at(c.name)), c.output) << c.name;
    EXPECT_EQ(files.add_input(at("card_variable_7.pdf")),
              QStringLiteral("The output card_variable_7.pdf would replace an input file."));
    EXPECT_EQ(files.add_input(at("error.txt")),
              QStringLiteral("The error file error.txt would replace the input file error.txt."));
    EXPECT_EQ(files.add_input(at("logo.pdf")), QString());
    EXPECT_EQ(files.check_output(at("logo.pdf")), QStringLiteral("The output logo.pdf would replace an input file."));
    EXPECT_EQ(files.check_output(dir + QStringLiteral("/./logo.pdf")),
              QStringLiteral("The output logo.pdf would replace an input file."));
    EXPECT_EQ(files.check_output(at("card_variable_2.pdf")), QString());
    // What a card of file 6 finds written before its own.
    const struct {
        const char* name;
        bool written;
    } before[] = {{"card_variable_1.pdf", true},   {"card_variable_5.pdf", true},
                  {"card_variable_6.pdf", false},  {"card_variable_7.pdf", false},
                  {"card_variable_05.pdf", false}, {"card_variable_99999999999999999999.pdf", false},
                  {"error.txt", false},            {"card.pdf", false}};
    for (const auto& c : before)
        EXPECT_EQ(files.written_before(at(c.name), dir + QStringLiteral("/./card_variable_6.pdf")), c.written) << c.name;

    // Without a split only the first name is an output; the field table's
    // fixed file names beside the template are inputs, names from data not.
    RunSettings s;
    s.template_pdf = at("card.pdf");
    s.m_var = {{QStringLiteral("PDF Function"), {}, {}, {}, {}, {}, {}, QStringLiteral("back.pdf(2)")},
               {QStringLiteral("H_Image"), {}, {}, {}, {}, {}, {}, QStringLiteral("logo.png")},
               {QStringLiteral("PDF"), {}, {}, {}, {}, {}, {}, QStringLiteral("<<file>>.pdf")}};
    files.set_outputs(at("card_variable.pdf"), 0, at("error.txt"));
    EXPECT_FALSE(files.is_output(at("card_variable_2.pdf")));
    EXPECT_EQ(files.add_job_inputs(s, QStringLiteral("<<")), QString());
    for (const char* name : {"card.pdf", "back.pdf", "logo.png"})
        EXPECT_FALSE(files.check_output(at(name)).isEmpty()) << name;
    EXPECT_EQ(files.check_output(at("<<file>>.pdf")), QString());
    s.m_var[1][7] = QStringLiteral("card_variable.pdf");
    files.set_outputs(at("card_variable.pdf"), 0, at("error.txt"));
    EXPECT_EQ(files.add_job_inputs(s, QStringLiteral("<<")),
              QStringLiteral("The output card_variable.pdf would replace an input file."));
}

// A file is an output by where it lies, not by how it is named: the output
// folder reached through a link (or a link to a folder that once was
// another) holds the outputs, a folder of their names elsewhere does not,
// and a folder relinked between two cards is seen at once.
TEST(RunSteps, TheOutputsAreFoundWhereverTheirFolderIsReachedFrom)
{
    testsupport::TempHome home;
    const QString dir = home.file(QStringLiteral("job"));
    const QString other = home.file(QString::fromUtf8("autre dossier é"));
    QDir().mkpath(dir);
    QDir().mkpath(other);
    const QString via = home.file(QStringLiteral("via"));
    ASSERT_TRUE(QFile::link(dir, via));
    for (const std::int64_t qty : {std::int64_t(0), std::int64_t(7)}) {
        SCOPED_TRACE(qty);
        RunFiles files;
        const QString first = qty > 0 ? QStringLiteral("/card_variable_1.pdf") : QStringLiteral("/card_variable.pdf");
        files.set_outputs(dir + first, qty, dir + QStringLiteral("/error.txt"));
        const struct {
            QString file;
            bool output;
        } cases[] = {
            {via + first, true},
            {via + QStringLiteral("/error.txt"), true},
            {via + QStringLiteral("/../job") + first, true},
            {via + QStringLiteral("/card_variable_3.pdf"), qty > 0},
            {other + first, false},
            {other + QStringLiteral("/error.txt"), false},
            {via + QStringLiteral("/logo.png"), false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file.toStdString());
            EXPECT_EQ(files.is_output(c.file), c.output);
            EXPECT_EQ(files.input_problem(c.file).isEmpty(), !c.output);
            EXPECT_EQ(files.written_before(c.file, dir + QStringLiteral("/card_variable_5.pdf")),
                      qty > 0 && c.output && !c.file.endsWith(QLatin1String("error.txt")));
        }
        // The link pointed at the other folder: its names are no outputs now.
        ASSERT_TRUE(QFile::remove(via));
        ASSERT_TRUE(QFile::link(other, via));
        EXPECT_FALSE(files.is_output(via + first));
        EXPECT_TRUE(files.input_problem(via + QStringLiteral("/error.txt")).isEmpty());
        EXPECT_EQ(files.add_input(via + first), QString());
        ASSERT_TRUE(QFile::remove(via));
        ASSERT_TRUE(QFile::link(dir, via));
    }
}
