// Whole runs without the card layout: one page per copy, the output name,
// the records and copies, the data filter and the error file.

#include "run_fixture.h"

#include <QRegularExpression>

#include <thread>
#include <unistd.h>

#include "platform/files/old_output.h"
#include "support/child_job.h"
#include "support/inode_flags.h"
#include "support/own_entries.h"

using namespace runtest;
using vd::run::JobStatus;

TEST_F(RunTest, EachCardOfTheDataBecomesAPageWithItsRecord)
{
    make_card();
    data({"name", "qty"}, {"Alice\t2", "Bob\t1", "Carol\t3"});
    s.data_file = folder + QStringLiteral("/list.txt");
    s.m_pg_qty = QStringLiteral("3");
    s.m_var = {text_row(QStringLiteral("[name]"))};
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString file = out(QStringLiteral("card_list_variable.pdf"));
    EXPECT_EQ(progress->pdf_out(), file);
    ASSERT_TRUE(testsupport::qpdf_check(file));
    const QStringList pages = page_words(file);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0], QStringLiteral("Alice TPL1"));
    EXPECT_EQ(pages[1], QStringLiteral("Bob TPL1"));
    EXPECT_EQ(pages[2], QStringLiteral("Carol TPL1"));
    const QSizeF size = page_size(file, 1);
    EXPECT_NEAR(size.width(), 50 * kMm, 0.01);
    EXPECT_NEAR(size.height(), 30 * kMm, 0.01);
    EXPECT_EQ(progress->error_count.load(), 0);
    EXPECT_TRUE(error_lines().isEmpty());
}

// Tamil names reorder and split their vowel signs and share glyphs across
// different texts; whatever the cards before them used, every card's names
// extract as written, beside a Latin field with a combining mark.
TEST_F(RunTest, TamilNamesOfEveryCardExtractAsWritten)
{
    QStringList names;
    for (const char* n : {"கா கோ", "கெ சே கை", "இளங்கோ", "கார்த்திகேயன்", "செல்வி", "தமிழ்செல்வன்",
                          "முருகன்", "இளங்கோ செல்வி"})
        names << QString::fromUtf8(n);
    for (qsizetype i = names.size() - 1; i >= 0; --i) names << names[i];
    QStringList records;
    for (qsizetype i = 0; i < names.size(); ++i)
        records << names[i] + QLatin1Char('\t') + (i % 2 ? QStringLiteral("x") : QString::fromUtf8("x\u0303"));
    const QStringList pages = run_names_and_marks(records, QStringLiteral("[name]"), QStringLiteral("[mark]"));
    ASSERT_EQ(pages.size(), records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        QStringList expected = names[i].split(QLatin1Char(' '));
        expected << records[i].section(QLatin1Char('\t'), 1) << QStringLiteral("TPL1");
        expected.sort();
        EXPECT_EQ(pages[i], expected.join(QLatin1Char(' '))) << "card " << i + 1;
    }
}

// @@reverse_text reverses the characters a reader sees: a Tamil consonant
// keeps its vowel sign or its pulli after it (and with pulli stands apart
// from the letter after it), a letter its combining accent.
TEST_F(RunTest, ReversedTextKeepsEachCharacterAsAReaderSeesIt)
{
    // A Tamil word in a Tamil face, a Latin one in DejaVu Sans, a card each.
    const struct {
        const char* tamil;
        const char* latin;
        const char* tamil_reversed;
        const char* latin_reversed;
    } cases[] = {
        {"கொடி", "cafe\u0301s", "டிகொ", "se\u0301fac"},
        {"தமிழ்", "man\u0303ana", "ழ்மித", "anan\u0303am"},
        {"கோ", "x\u0303yz", "கோ", "zyx\u0303"},
        {"கொம்பு", "nin\u0303o", "பும்கொ", "on\u0303in"},
    };
    QStringList records;
    for (const auto& c : cases) records << QString::fromUtf8(c.tamil) + QLatin1Char('\t') + QString::fromUtf8(c.latin);
    const QStringList pages = run_names_and_marks(records, QStringLiteral("@@reverse_text{[name]}"),
                                                  QStringLiteral("@@reverse_text{[mark]}"));
    ASSERT_EQ(pages.size(), records.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        QStringList expected = {QString::fromUtf8(cases[i].tamil_reversed), QString::fromUtf8(cases[i].latin_reversed),
                                QStringLiteral("TPL1")};
        expected.sort();
        EXPECT_EQ(pages[qsizetype(i)], expected.join(QLatin1Char(' '))) << cases[i].tamil;
    }
}

// The output's name and place, and the files of a split run.
struct NamingCase {
    bool reverse;
    bool data_file;
    QString qty_per_file;
    int cards;
    QStringList files;        // names in the output folder
    std::vector<int> pages;   // pages of each file
};

inline void PrintTo(const NamingCase& c, std::ostream* os) { *os << c.files.join(QStringLiteral(",")).toStdString(); }


class OutputNaming : public RunTest, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(OutputNaming, NamesAndSplitsTheOutput)
{
    const NamingCase& c = GetParam();
    make_card();
    s.m_reverse = c.reverse;
    s.m_qty_per_file = c.qty_per_file;
    s.m_pg_qty = QString::number(c.cards);
    s.m_var = {text_row(QStringLiteral("C[$number]"))};
    QString out_folder = folder;
    if (c.data_file) {
        out_folder = home.path() + QStringLiteral("/data");
        QDir().mkpath(out_folder);
        s.data_file = out_folder + QStringLiteral("/guests.txt");
    }
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    QStringList made = QDir(out_folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    made.removeAll(QStringLiteral("card.pdf"));
    EXPECT_EQ(made, c.files);
    ASSERT_EQ(made.size(), static_cast<qsizetype>(c.pages.size()));
    int first_card = 1;
    for (qsizetype i = 0; i < made.size(); ++i) {
        const QString file = out_folder + QLatin1Char('/') + made[i];
        EXPECT_TRUE(testsupport::qpdf_check(file)) << made[i].toStdString();
        const QStringList pages = page_words(file);
        ASSERT_EQ(pages.size(), c.pages[static_cast<size_t>(i)]) << made[i].toStdString();
        // The files hold the cards in order, without a gap.
        EXPECT_EQ(pages.first(), QStringLiteral("C") + QString::number(first_card) + QStringLiteral(" TPL1"));
        first_card += c.pages[static_cast<size_t>(i)];
    }
    EXPECT_EQ(progress->pdf_out(), out_folder + QLatin1Char('/') + c.files.first());
    // The error file always lies beside the template.
    EXPECT_EQ(progress->fe(), folder + QStringLiteral("/error.txt"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/error.txt")));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, OutputNaming,
    ::testing::Values(
        NamingCase{false, false, QString(), 2, {"card_variable.pdf"}, {2}},
        NamingCase{false, false, QStringLiteral("abc"), 2, {"card_variable.pdf"}, {2}},
        NamingCase{true, true, QStringLiteral("0"), 2, {"card_guests_Back_variable.pdf"}, {2}},
        NamingCase{false, false, QStringLiteral("-3"), 2, {"card_variable_1.pdf"}, {2}},
        NamingCase{false, false, QStringLiteral("10"), 3, {"card_variable_1.pdf"}, {3}},
        NamingCase{false, false, QStringLiteral("2.9"), 5,
                   {"card_variable_1.pdf", "card_variable_2.pdf", "card_variable_3.pdf"}, {2, 2, 1}},
        NamingCase{false, false, QStringLiteral("2"), 4, {"card_variable_1.pdf", "card_variable_2.pdf"}, {2, 2}},
        NamingCase{true, true, QStringLiteral("1"), 2,
                   {"card_guests_Back_variable_1.pdf", "card_guests_Back_variable_2.pdf"}, {1, 1}}));

TEST_F(RunTest, AnExistingOutputIsWrittenOverAndAnOldErrorFileDeleted)
{
    make_card();
    s.m_pg_qty = QStringLiteral("1");
    ASSERT_TRUE(testsupport::write_file(out(QStringLiteral("card_variable.pdf")), "old"));
    ASSERT_TRUE(testsupport::write_file(out(QStringLiteral("error.txt")), "Card 9 : old line\n"));
    ASSERT_EQ(run_job(), JobStatus::End);
    EXPECT_TRUE(testsupport::qpdf_check(out(QStringLiteral("card_variable.pdf"))));
    EXPECT_TRUE(error_lines().isEmpty());
}

TEST_F(RunTest, CopiesComeFromTheQuantityFieldRoundedToTheMultiple)
{
    make_card();
    data({"name", "Qty"}, {"A\t5", "B\t0", "C\t", "D\t1"});
    s.m_pg_qty = QStringLiteral("4");
    s.m_qty_field_name = QStringLiteral("qty");  // letter case ignored
    s.m_multiples = QStringLiteral("4");
    s.m_var = {text_row(QStringLiteral("[name]"))};
    ASSERT_EQ(run_job(), JobStatus::End);
    QStringList pages = page_words(out(QStringLiteral("card_variable.pdf")));
    // 5 rounds up to 8 copies; 0 and empty give none; 1 rounds up to 4.
    EXPECT_EQ(pages.count(QStringLiteral("A TPL1")), 8);
    EXPECT_EQ(pages.count(QStringLiteral("D TPL1")), 4);
    EXPECT_EQ(pages.size(), 12);
}

TEST_F(RunTest, MultiplesOfZeroDrawsNothingAndAnUnknownQuantityFieldNothing)
{
    make_card();
    data({"name", "qty"}, {"A\t5"});
    s.m_pg_qty = QStringLiteral("1");
    for (const auto& [field, mult] : std::vector<std::pair<QString, QString>>{{"qty", "0"}, {"nope", "1"}, {"", ""}}) {
        s.m_qty_field_name = field;
        s.m_multiples = mult;
        ASSERT_EQ(run_job(), JobStatus::End) << field.toStdString();
        EXPECT_EQ(testsupport::page_count(out(QStringLiteral("card_variable.pdf"))), 0) << field.toStdString();
    }
}

TEST_F(RunTest, TheDataFilterSkipsCardsButTheyKeepTheirNumbers)
{
    make_card();
    data({"name", "city"}, {"A\tParis", "B\tRome", "C\tParis"});
    s.m_pg_qty = QStringLiteral("3");
    s.m_num_start = QStringLiteral("5");
    s.m_skip = QStringLiteral("2");
    s.m_filter = QStringLiteral("[city]=Paris");
    s.m_var = {text_row(QStringLiteral("[name]-[$number]"))};
    ASSERT_EQ(run_job(), JobStatus::End);
    EXPECT_EQ(page_words(out(QStringLiteral("card_variable.pdf"))),
              QStringList({"A-5 TPL1", "C-9 TPL1"}));
}

TEST_F(RunTest, IfConditionsAndRowRepeat)
{
    make_card(100, 40);
    data({"name", "vip"}, {"A\tyes", "B\tno"});
    s.m_pg_qty = QStringLiteral("2");
    s.m_var = {text_row(QStringLiteral("VIP"), "5", "20", "Text", "[vip]=yes"),
               text_row(QStringLiteral("R"), "10+2,20,0", "5")};
    ASSERT_EQ(run_job(), JobStatus::End);
    const QString file = out(QStringLiteral("card_variable.pdf"));
    EXPECT_EQ(page_words(file), QStringList({"R R R TPL1 VIP", "R R R TPL1"}));
    // The drawings stand 20 mm apart from X 10 mm, and every card draws the
    // row the same way.
    for (int page = 1; page <= 2; ++page) {
        std::vector<double> xs;
        for (const Word& w : words(file, page))
            if (w.text == QLatin1String("R")) xs.push_back(w.box.left() / kMm);
        ASSERT_EQ(xs.size(), 3u);
        std::sort(xs.begin(), xs.end());
        EXPECT_NEAR(xs[0], 10, 0.6);
        EXPECT_NEAR(xs[1], 30, 0.6);
        EXPECT_NEAR(xs[2], 50, 0.6);
    }
}

TEST_F(RunTest, PagePerCardModeDrawsFieldsOnTheListedPagesOnly)
{
    make_card(50, 30, 3);
    s.m_use_as_template = false;
    s.m_pg_qty = QStringLiteral("7");  // replaced by the page count
    s.m_pg_no = QStringLiteral("2,3");
    s.m_number_selected = true;
    s.m_var = {text_row(QStringLiteral("N[$number]"))};
    ASSERT_EQ(run_job(), JobStatus::End);
    EXPECT_EQ(page_words(out(QStringLiteral("card_variable.pdf"))),
              QStringList({"TPL1", "N1 TPL2", "N2 TPL3"}));
}

TEST_F(RunTest, PagePerCardWithoutTheTemplatePlacedLeavesOnlyFields)
{
    make_card(50, 30, 3);
    s.m_use_as_template = false;
    s.m_place_template = false;
    s.m_pg_no = QStringLiteral("2");
    s.m_var = {text_row(QStringLiteral("F"))};
    ASSERT_EQ(run_job(), JobStatus::End);
    EXPECT_EQ(page_words(out(QStringLiteral("card_variable.pdf"))), QStringList({"", "F", ""}));
}

TEST_F(RunTest, HeaderRowsAreDrawnOncePerPageInPageCoordinates)
{
    make_card();
    s.m_pg_qty = QStringLiteral("2");
    s.m_sheetx = QStringLiteral("50");
    s.m_sheety = QStringLiteral("30");
    s.m_var = {text_row(QStringLiteral("S[$page]"), "5", "20", "h_Text"), text_row(QStringLiteral("card"))};
    ASSERT_EQ(run_job(), JobStatus::End);
    EXPECT_EQ(page_words(out(QStringLiteral("card_variable.pdf"))),
              QStringList({"S1 TPL1 card", "S2 TPL1 card"}));
}

TEST_F(RunTest, NumberingOfCopiesWithSaveNumberAndSelectedPages)
{
    make_card();
    s.m_pg_qty = QStringLiteral("2");
    s.m_multiples = QStringLiteral("2");
    s.m_number_selected = true;
    s.m_var = {text_row(QStringLiteral("N[$number]"))};
    for (const auto& [save, pages] : std::vector<std::pair<bool, QStringList>>{
             {true, {"N1 TPL1", "N2 TPL1", "N1 TPL1", "N2 TPL1"}},
             {false, {"N1 TPL1", "N2 TPL1", "N3 TPL1", "N4 TPL1"}}}) {
        s.m_save_number = save;
        ASSERT_EQ(run_job(), JobStatus::End);
        EXPECT_EQ(page_words(out(QStringLiteral("card_variable.pdf"))), pages) << save;
    }
}

TEST_F(RunTest, VariablesLiveOnlyWithinTheirPass)
{
    make_card();
    s.m_pg_qty = QStringLiteral("2");
    s.m_sheetx = QStringLiteral("50");
    s.m_sheety = QStringLiteral("30");
    QStringList head_var = row(QStringLiteral("H_Variable"), QStringLiteral("fromhead"), QStringLiteral("$who"));
    QStringList card_var = row(QStringLiteral("Variable"), QStringLiteral("v[$card]"), QStringLiteral("$what"));
    s.m_var = {head_var, card_var, text_row(QStringLiteral("x[$who]y[$what]"))};
    ASSERT_EQ(run_job(), JobStatus::End);
    EXPECT_EQ(page_words(out(QStringLiteral("card_variable.pdf"))), QStringList({"TPL1 xyv1", "TPL1 xyv2"}));
}

TEST_F(RunTest, ARowRepeatBeyondItsBoundIsCutAndReported)
{
    make_card();
    s.m_var = {row(QStringLiteral("Variable"), QStringLiteral("v"), QStringLiteral("$x+1e9"))};
    s.m_var[0][1] = QStringLiteral("1+999999999");
    ASSERT_EQ(run_job(), JobStatus::End);
    const QStringList lines = error_lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Card 1 Line 1 : The row is repeated 100000 times")));
}

// ---- The old outputs and what killed runs leave ----------------------------------------------

namespace {

// The hidden entries of a folder that are not among `own`.
QStringList hidden_but(const QString& folder, const QStringList& own)
{
    QStringList l = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                           QDir::Name)
                        .filter(QRegularExpression(QStringLiteral("^\\.")));
    for (const QString& o : own) l.removeAll(o);
    return l;
}

}  // namespace

// Runs of a split series killed as they write, at one worker and at
// several: each leaves hidden new files of its outputs and of its error
// file beside them. A complete run after them leaves none of them, and
// every one of the person's own hidden files there stays as it was (a
// backup of the error file among them).
TEST_F(RunTest, ACompleteRunLeavesNoneOfWhatKilledRunsLeft)
{
    make_card();
    data({QStringLiteral("name")}, QStringList(200, QStringLiteral("A name on a card")));
    s.m_pg_qty = QStringLiteral("200");
    s.m_qty_per_file = QStringLiteral("10");
    s.m_var = {text_row(QStringLiteral("[name] [$number]")),
               pdf_row(QStringLiteral("PDF"), QStringLiteral("missing.pdf"))};
    const testsupport::OwnEntries own_errors(out(QStringLiteral("error.txt")));
    const testsupport::OwnEntries own_output(out(QStringLiteral("card_variable_3.pdf")));
    QStringList own = own_errors.names() + own_output.names();
    for (const int workers : {1, 8}) {
        SCOPED_TRACE(workers);
        s.workers = workers;
        for (const int files_before_kill : {0, 2, 7}) {
            testsupport::ChildJob job([&](const std::function<void()>& stop) {
                // Killed once the run has written that many files of its series.
                std::thread watch;
                inputs_read = [&] {
                    watch = std::thread([&] {
                        for (;;) {
                            int written = 0;
                            for (int i = 1; i <= 20; ++i)
                                written += QFileInfo::exists(out(QStringLiteral("card_variable_%1.pdf").arg(i)));
                            if (written >= files_before_kill) stop();
                            ::usleep(1000);
                        }
                    });
                };
                run_job();
                watch.join();
                return false;
            });
            ASSERT_TRUE(job.wait_stopped());
            job.kill();
            EXPECT_FALSE(hidden_but(folder, own).isEmpty());
        }
        inputs_read = {};
        ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
        EXPECT_EQ(hidden_but(folder, own), QStringList{});
        EXPECT_EQ(testsupport::page_count(out(QStringLiteral("card_variable_20.pdf"))), 10);
        EXPECT_EQ(error_lines().size(), 200);
        EXPECT_EQ(own_errors.state(), own_errors.laid());
        EXPECT_EQ(own_output.state(), own_output.laid());
    }
}

// An old file of the series that cannot be replaced (immutable, for real
// where this process may set the flag; another user's in a sticky folder; a
// folder) stops a split run before it writes its first file, at one worker
// and at many, with the message the run gives for that file: every old
// file stays byte for byte.
TEST_F(RunTest, AnOldFileOfTheSeriesThatCannotGoStopsTheRunBeforeItWritesAny)
{
    make_card();
    constexpr int kFiles = 80;
    data({QStringLiteral("name")}, QStringList(kFiles, QStringLiteral("A name on a card")));
    s.m_pg_qty = QString::number(kFiles);
    s.m_qty_per_file = QStringLiteral("1");
    s.m_var = {text_row(QStringLiteral("[name] [$number]"))};
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const auto file = [&](int i) { return out(QStringLiteral("card_variable_%1.pdf").arg(i)); };
    std::vector<QByteArray> old;
    for (int i = 1; i <= kFiles; ++i) old.push_back(testsupport::read_file(file(i)));
    s.m_var.push_back(text_row(QStringLiteral("A second line on every card"), QStringLiteral("5"), QStringLiteral("15")));
    const auto expect_untouched = [&](const QString& message) {
        for (const int workers : {1, 15}) {
            SCOPED_TRACE(workers);
            s.workers = workers;
            EXPECT_EQ(run_job(), JobStatus::Error);
            EXPECT_EQ(progress->message(), message);
            for (int i = 1; i <= kFiles; ++i)
                if (QFileInfo(file(i)).isFile()) EXPECT_TRUE(testsupport::read_file(file(i)) == old[size_t(i - 1)]) << i;
            EXPECT_EQ(hidden_but(folder, {}), QStringList{});
        }
    };
    {
        testsupport::InodeFlags flags(file(40), FS_IMMUTABLE_FL);
        if (flags.set()) {
            expect_untouched(QStringLiteral("Unable to write card_variable_40.pdf"));
        } else {
            EXPECT_TRUE(testsupport::flags_not_allowed_here(flags.error())) << flags.error();
            static QString refused;
            refused = file(40);
            files::set_old_output_reader([](const QString& p) {
                files::OldOutput o = files::read_old_output(p);
                o.file_immutable = p == refused;
                return o;
            });
            expect_untouched(QStringLiteral("Unable to write card_variable_40.pdf"));
            files::set_old_output_reader(nullptr);
        }
    }
    {
        // Another user's file in a folder with the sticky bit (owners that a
        // test cannot give, through the seam).
        static QString refused;
        refused = file(25);
        files::set_old_output_reader([](const QString& p) {
            files::OldOutput o = files::read_old_output(p);
            if (p == refused) {
                o.folder_sticky = true;
                o.file_owner = o.folder_owner = o.user + 1;
                o.acts_as_any_owner = false;
            }
            return o;
        });
        expect_untouched(QStringLiteral("Unable to write card_variable_25.pdf"));
        files::set_old_output_reader(nullptr);
    }
    ASSERT_TRUE(QFile::remove(file(60)));
    ASSERT_TRUE(QDir().mkpath(file(60)));
    expect_untouched(QStringLiteral("Unable to create card_variable_60.pdf"));
    // Once they may go, the run replaces them all.
    ASSERT_TRUE(QDir().rmdir(file(60)));
    s.workers = 4;
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    for (int i = 1; i <= kFiles; ++i) EXPECT_FALSE(testsupport::read_file(file(i)) == old[size_t(i - 1)]) << i;
}

// The last run's error file stays whole until a new run's replaces it: a
// run killed once it has read its inputs leaves it as it was, and one that
// may not replace it (immutable, for real where this process may set the
// flag) stops before it writes anything, with the system's error code.
TEST_F(RunTest, TheLastRunsErrorFileStaysUntilANewOneReplacesIt)
{
    make_card();
    data({QStringLiteral("name")}, QStringList(3, QStringLiteral("A name on a card")));
    s.m_pg_qty = QStringLiteral("3");
    s.m_var = {text_row(QStringLiteral("[name]")), pdf_row(QStringLiteral("PDF"), QStringLiteral("missing.pdf"))};
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString errors = out(QStringLiteral("error.txt"));
    const QByteArray last = testsupport::read_file(errors);
    ASSERT_EQ(error_lines().size(), 3);

    testsupport::ChildJob job([&](const std::function<void()>& stop) {
        inputs_read = stop;
        run_job();
        return false;
    });
    ASSERT_TRUE(job.wait_stopped());
    job.kill();
    inputs_read = {};
    EXPECT_EQ(testsupport::read_file(errors), last);

    testsupport::InodeFlags flags(errors, FS_IMMUTABLE_FL);
    if (!flags.set()) {
        EXPECT_TRUE(testsupport::flags_not_allowed_here(flags.error())) << flags.error();
        return;
    }
    const QString output = out(QStringLiteral("card_variable.pdf"));
    const QByteArray old_output = testsupport::read_file(output);
    ASSERT_FALSE(old_output.isEmpty());
    EXPECT_EQ(run_job(), JobStatus::Error);
    EXPECT_EQ(progress->message(), QStringLiteral("Unable to delete existing error.txt") + QChar(13) +
                                       QStringLiteral("I/O Error Code : ") + QString::number(EPERM));
    EXPECT_EQ(testsupport::read_file(errors), last);
    EXPECT_EQ(testsupport::read_file(output), old_output);
}
