// The earlier run's frame: the checks before the run and their messages, the
// data-file scan, the output and error files, the running numbers, the
// numbered output files and the end of the run.

#include "old_run_fixture.h"

#include <QCryptographicHash>
#include <QDir>

#include <iterator>
#include <vector>

#include "support/data_check_reference.h"
#include "support/fixture_pdfs.h"
#include "support/pdf_content.h"

using namespace oldruntest;

// The output's name joins the template's base name, the data file's base name and "variable":
// card.pdf with names.txt gives card_names_variable.pdf. The data file setting therefore matters
// here even apart from the records handed to data().
TEST_F(OldRunTest, APlainJobWritesItsCardsAndEnds)
{
    make_card();
    data({"name"}, {"Ann", "Bob"});
    s.data_file = folder + QStringLiteral("/names.txt");
    s.m_pg_qty = QStringLiteral("2");
    s.m_var = {text_row(QStringLiteral("[name]"))};
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    const QString file = out(QStringLiteral("card_names_variable.pdf"));
    EXPECT_EQ(outputs, QStringList{file});
    EXPECT_TRUE(testsupport::qpdf_check(file));
    // TPL1 is the template's own word, so finding it beside each name shows that the template page
    // and the record's text both reached the card.
    EXPECT_EQ(page_words(file), (QStringList{"Ann TPL1", "Bob TPL1"}));
    EXPECT_EQ(progress->pdf_out(), file);
    EXPECT_EQ(progress->fe(), out(QStringLiteral("error.txt")));
    // The error file is there after a run without errors too; an empty one means that nothing was
    // reported, and its absence is not the sign of success.
    EXPECT_TRUE(QFileInfo::exists(out(QStringLiteral("error.txt"))));
    EXPECT_TRUE(error_lines().isEmpty());
}

// The cases share one card and differ by the change each lambda makes to the settings. A case with
// two faults, such as a Next Page row under a layout with quantity 0, pins which check comes
// first, since the run reports a single message.
TEST_F(OldRunTest, ChecksBeforeTheRunStopItWithTheirMessagesInTheirOrder)
{
    make_card();
    struct Case {
        const char* what;
        std::function<void(vd::run::RunSettings&)> set;
        const char* message;  // "" for a run that ends
    };
    // The near misses set the limits of each check. A row type matches in any letter case but not
    // with a trailing blank or an H_ prefix. A quantity is read from its leading number and cut to
    // a whole one, so "2x" runs as 2 while "0.5" becomes 0 and is refused. Rows of "2.5" are
    // refused under a layout and ignored without one.
    const std::vector<Case> cases = {
        {"next page under a layout", [](auto& r) { r.m_layout = true; r.m_var = {row("next page")}; },
         "Next Page type not allowed in Layout Generation"},
        {"header next page", [](auto& r) { r.m_layout = true; r.m_var = {row("H_Next Page")}; }, ""},
        {"next page and a blank", [](auto& r) { r.m_layout = true; r.m_var = {row("Next Page ")}; }, ""},
        {"next page without a layout", [](auto& r) { r.m_var = {row("Next Page")}; }, ""},
        {"empty quantity", [](auto& r) { r.m_pg_qty = ""; }, "Quantity not specified."},
        {"quantity 0.5", [](auto& r) { r.m_pg_qty = "0.5"; }, "Quantity not specified."},
        {"quantity abc", [](auto& r) { r.m_pg_qty = "abc"; }, "Quantity not specified."},
        {"quantity 2x", [](auto& r) { r.m_pg_qty = "2x"; }, ""},
        {"layout before quantity",
         [](auto& r) { r.m_layout = true; r.m_var = {row("Next Page")}; r.m_pg_qty = "0"; },
         "Next Page type not allowed in Layout Generation"},
        {"a data field without data", [](auto& r) { r.m_var = {text_row("[Name]")}; }, "Please select Data file."},
        {"a start corner", [](auto& r) { r.m_start = "XX"; }, "The start corner XX is not TL, TR, BL or BR."},
        {"rows of a layout", [](auto& r) { r.m_layout = true; r.m_rows = "2.5"; },
         "Rows and Columns should be whole numbers of 1 or more."},
        {"columns of cut and stack", [](auto& r) { r.m_cut_stack = true; r.m_cols = "0"; },
         "Rows and Columns should be whole numbers of 1 or more."},
        {"rows without a layout", [](auto& r) { r.m_rows = "2.5"; }, ""},
        {"a missing template", [](auto& r) { r.template_pdf = QFileInfo(r.template_pdf).absolutePath() + "/none.pdf"; },
         "Unable to open none.pdf"},
        {"a constant that is a data field",
         [](auto& r) { r.konstant.set("CITY", "Rome"); r.head = {"name", "city"}; }, "Constant field CITY clashes with variable data."},
        {"no card at all", [](auto& r) { r.m_multiples = "0"; }, "No page was produced: card_variable.pdf was not written."},
    };
    // Each case starts again from this copy; otherwise a bad corner or a missing template set by
    // one case would stop the cases after it.
    const vd::run::RunSettings base = s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s = base;
        s.m_layout = false;
        c.set(s);
        const JobStatus status = run_old();
        // A refused job must leave its message and no output, whereas a case with an empty message
        // need only end; its own message is printed if it does not.
        if (*c.message) {
            EXPECT_EQ(status, JobStatus::Error);
            EXPECT_EQ(message(), QString::fromUtf8(c.message));
            EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("card_variable.pdf"))));
        } else {
            EXPECT_EQ(status, JobStatus::End) << message().toStdString();
        }
        // The cases share one output name, so a file left by a case that ended would fail the
        // absence check of the next refused one.
        QFile::remove(out(QStringLiteral("card_variable.pdf")));
    }
}

// The scan takes out the tokens the run can fill by itself and then looks for a start and an end
// marker in what is left, in either order, which is why "a ] b [" needs data. A name it does not
// know, such as [$card], counts as a data field.
TEST_F(OldRunTest, TheDataFileScanKnowsTokensConstantsAndNumberArguments)
{
    struct Case {
        const char* text;
        bool needs;
    } cases[] = {
        {"Page [$page] of [$auto]", false},
        {"[$INFILE]", false},
        {"[$number+5]", false},
        {"No. [$number-2] [$var1]", false},
        {"[Name", false},
        {"[Name]", true},
        {"[$card] or [$pagefb]", true},
        {"a ] b [", true},
        {"[$skip-] [$+1] [$restore]", false},
        {"[Town]", false},  // a constant
        {"[$number+5", false},  // no end marker: the scan ends there
        {"x [$number-3 [Name]", false},  // the cut runs to the first end marker
        {"[$number-3] [Name]", true},
    };
    // Traced for "x [$number-3 [Name]": the number token has no end marker of its own, so the cut
    // runs to the one after Name and leaves "x ", which has no marker and needs no data. In
    // "[$number-3] [Name]" the cut stops earlier and [Name] remains. The constant is given as
    // "town" and still covers [Town], so letter case does not count.
    for (const Case& c : cases)
        EXPECT_EQ(earlier::needs_data_file(c.text, "[", "]", {"town"}), c.needs) << c.text;
    EXPECT_FALSE(earlier::needs_data_file("{{$page}} [$page]", "{{", "}}", {}));
    EXPECT_TRUE(earlier::needs_data_file("{{Name}}", "{{", "}}", {}));
    // With an empty start marker the answer is false even though the text holds a bracketed name:
    // without both markers there are no fields to find.
    EXPECT_FALSE(earlier::needs_data_file("[Name]", "", "]", {}));

    // The run scans with the snapshot's markers; rows after the first that
    // needs the data file are not scanned; headers are counted throughout.
    make_card();
    s.m_var_start = "{{";
    s.m_var_end = "}}";
    // Under the "{{" markers "[Name]" is plain text, so the fourth row is the first to need the
    // data file.
    s.m_var = {text_row("[Name]"), row("h_Text"), row("H"), text_row("{{Name}}"), row("H_Text", "{{City}}")};
    data({"Name", "City"}, {"Ann\tRome"});
    s.data_file = out("names.txt");
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    EXPECT_TRUE(data_needed);
    // The two headers are "h_Text" and the last "H_Text", which stands after the row that settled
    // the data question. A bare "H" is not one: the prefix needs its underscore, in either letter
    // case.
    EXPECT_EQ(header_count, 2);
}

// The scan in one pass answers as the search from the start it replaced, on
// the awkward texts with end markers in other letter cases and tokens left
// open (the text is cut there, after the removals made before it), under
// several pairs of markers.
TEST(OldRunDataFileScan, AnswersAsTheSearchFromTheStart)
{
    // Several texts build a new token out of a removal: taking [$number+1] out of
    // "[$num[$number+1]ber+2" joins the rest into "[$number+2", which was not there before. A
    // single pass has to look back across the seam to find it.
    const QStringList by_hand = {
        "[$number+5",
        "x [$number-3 [Name]",
        "[$num[$number+1]ber+2 [Name] no end",
        "[$number+1 [$number-2] [Name]",
        "[$number-1] [Name [$number+1",
        "[$NUMBER-[$number+1]]] [x",
        "[$number+1X] [x] [$number-2x",
        "{{$number+1}} {{Name}} {{$Number-2}}",
        "\xF0\x90\x90\xA8$number+1\xF0\x90\x90\xA8 \xF0\x90\x90\xA8Name\xF0\x90\x90\x80",
        "AB$number+1BA ab$numAb$number-1bAber+1BA abNameba",
        "N$number+1R n$NUMBER-2r nr",
        "] [$num[$number+1]ber+2 no end",
        "[$number[$number+1R+ tail [",
        "[$num[$number+1xber+1x [q X",
    };
    const QStringList pieces = {"R", "BA", "Ba", "ER+", "X", "{{", "}}", "$Number-", "[$number-", "N", "AB"};
    const QStringList texts = testsupport::awkward_check_texts(2500, by_hand, pieces);
    std::vector<testsupport::MarkerPair> markers(std::begin(testsupport::check_markers),
                                                 std::end(testsupport::check_markers));
    // These markers overlap the tokens themselves. "R" and "ER+" both occur in "$number+" when
    // letter case is ignored, so an end marker can lie inside the token's name. The last pair uses
    // one marker as both start and end, made of a character that takes two UTF-16 units in a
    // QString.
    markers.insert(markers.end(), {{"{{", "}}"}, {"[", "X"}, {"[", "R"}, {"[", "ER+"}, {"ab", "BA"},
                                   {"\xF0\x90\x90\xA8", "\xF0\x90\x90\xA8"}});
    // These counts guard against a comparison that passes because the texts were too easy:
    // agreement on texts without cuts or removals would prove little.
    int cut = 0, removed = 0;
    for (const auto& m : markers) {
        const QString start = QString::fromUtf8(m.start), end = QString::fromUtf8(m.end);
        for (const QString& text : texts) {
            bool was_cut = false;
            const bool want = testsupport::earlier_searched_from_the_start(text, start, end, {"Name"}, &was_cut);
            EXPECT_EQ(earlier::needs_data_file(text, start, end, {"Name"}), want)
                << text.toStdString() << " with " << m.start << " " << m.end;
            cut += was_cut;
            // A text counts as a removal when it held both markers, was not cut and still needs no
            // data. Empty markers are left out because QString::contains is true for an empty
            // string.
            removed += !was_cut && !want && text.contains(start) && text.contains(end) && !start.isEmpty() &&
                       !end.isEmpty();
        }
    }
    // The texts reach the cut and the removals.
    EXPECT_GT(cut, 1000);
    EXPECT_GT(removed, 1000);
}

TEST_F(OldRunTest, RunningNumbersInPlainAndCutAndStackOrder)
{
    make_card();
    s.m_pg_qty = "3";
    s.m_num_start = "1";
    s.m_skip = "2";
    s.m_digits = "3";
    s.m_prefix_text = "A-";
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    // The numbers start at 1 and step by 2, giving 1, 3, 5; each is padded to three digits before
    // the prefix goes in front.
    EXPECT_EQ(auto_number, (QStringList{"A-001", "A-003", "A-005"}));

    s.m_prefix_text.clear();
    s.m_digits = "1";
    s.m_skip = "1";
    s.m_cut_stack = true;
    s.m_rows = "2";
    s.m_cols = "2";
    s.m_pg_qty = "10";
    s.m_pg_set = "";
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    // Two rows by two columns make 4 cards a sheet, so 10 cards take 3 sheets and the run fills
    // all 12 places. Neighbours on a sheet differ by the 3 sheets of the stack: 1, 4, 7, 10 on the
    // first, then 2, 5, 8, 11. Cut and piled, the stacks follow on from each other.
    EXPECT_EQ(auto_number, (QStringList{"1", "4", "7", "10", "2", "5", "8", "11", "3", "6", "9", "12"}));
    // The data sequence is the same order counted from 0, so it also reaches 10 and 11, past the
    // ten records asked for.
    EXPECT_EQ(data_sequence, (std::vector<std::int64_t>{0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11}));

    s.m_rows = "1";
    s.m_pg_set = "2";
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    // Now a sheet holds 2 cards and a set is 2 sheets, so the order starts afresh after every 4
    // cards: 1, 3 and 2, 4, then 5, 7 and 6, 8. The last two cards fill a set of one sheet and
    // come out as 9, 10.
    EXPECT_EQ(auto_number, (QStringList{"1", "3", "2", "4", "5", "7", "6", "8", "9", "10"}));
    EXPECT_EQ(data_sequence, (std::vector<std::int64_t>{0, 2, 1, 3, 4, 6, 5, 7, 8, 9}));
}

TEST_F(OldRunTest, OutputsAreNamedAndSplitByTheQuantityPerFile)
{
    make_card();
    s.m_var = {text_row("C[$number]")};
    struct Case {
        bool back;
        bool data;
        const char* per_file;
        int records;
        QStringList files;
        std::vector<int> pages;
    };
    // The quantity per file is cut to a whole number: "0.9" becomes 0 and leaves one file without
    // a number, "2.9" becomes 2 and splits 5 cards into 2, 2 and 1. A negative one puts all cards
    // in a single file that is still numbered. Four cards at 2 a file end exactly, with no empty
    // third file.
    const std::vector<Case> cases = {
        {false, false, "", 2, {"card_variable.pdf"}, {2}},
        {true, false, "0.9", 1, {"card_Back_variable.pdf"}, {1}},
        {false, false, "-5", 2, {"card_variable_1.pdf"}, {2}},
        {false, false, "2.9", 5, {"card_variable_1.pdf", "card_variable_2.pdf", "card_variable_3.pdf"}, {2, 2, 1}},
        {false, false, "2", 4, {"card_variable_1.pdf", "card_variable_2.pdf"}, {2, 2}},
        {true, true, "2", 3, {"card_names_Back_variable_1.pdf", "card_names_Back_variable_2.pdf"}, {2, 1}},
    };
    const QString data_folder = home.path() + "/data";
    QDir().mkpath(data_folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.join(' ').toStdString());
        s.m_reverse = c.back;
        s.m_qty_per_file = c.per_file;
        s.m_pg_qty = QString::number(c.records);
        s.data_file = c.data ? data_folder + "/names.txt" : QString();
        // Outputs go beside the data file if there is one, else beside the template. The error
        // file stays with the template in both cases, as the last check of the loop shows.
        const QString where = c.data ? data_folder : folder;
        ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
        QStringList made = QDir(where).entryList({"*_variable*.pdf"}, QDir::Files, QDir::Name);
        EXPECT_EQ(made, c.files);
        ASSERT_EQ(made.size(), qsizetype(c.pages.size()));
        for (qsizetype i = 0; i < made.size(); ++i) {
            const QString file = where + "/" + made[i];
            EXPECT_TRUE(testsupport::qpdf_check(file));
            EXPECT_EQ(testsupport::page_count(file), c.pages[size_t(i)]);
            // Removing the files keeps them out of the next case's listing, which is compared as a
            // whole.
            QFile::remove(file);
        }
        // For a split run the progress names the first numbered file.
        EXPECT_EQ(progress->pdf_out(), where + "/" + c.files.first());
        EXPECT_TRUE(QFileInfo::exists(folder + "/error.txt"));
    }
}

TEST_F(OldRunTest, AFileWhoseRecordsAllFailTheConditionIsNotWritten)
{
    make_card();
    data({"name"}, {"A", "B", "C", "D"});
    s.data_file = out("names.txt");
    s.m_pg_qty = "4";
    s.m_qty_per_file = "2";
    // The "^" separates alternatives, so this keeps records that are neither C nor D. At 2 records
    // a file, A and B fill the first file and the second gets no card. The run still ends well
    // because one file has pages; a run with none at all is an error.
    s.m_filter = "[name]<>C^D";
    s.m_var = {text_row("[name]")};
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    EXPECT_EQ(outputs, QStringList{out("card_names_variable_1.pdf")});
    EXPECT_FALSE(QFileInfo::exists(out("card_names_variable_2.pdf")));
}

TEST_F(OldRunTest, AMissingPlacedPdfStopsTheRunWithItsLineAndNoOutput)
{
    make_card();
    // The lower-case type with a header prefix is still taken as a PDF Function row, and its
    // missing file stops the run instead of costing one card its picture.
    s.m_var = {text_row("x"), row("h_pdf function", "logo.pdf")};
    ASSERT_EQ(run_old(), JobStatus::Error);
    EXPECT_EQ(message(), QStringLiteral("Card 0 : PDF logo.pdf not found"));
    EXPECT_EQ(error_lines(), QStringList{"Card 0 : PDF logo.pdf not found"});
    EXPECT_FALSE(QFileInfo::exists(out("card_variable.pdf")));

    // Present, it is placed on every card, also in the later numbered files.
    ASSERT_TRUE(make_template(out("logo.pdf"), {QSizeF(40, 20)}));
    s.m_var = {row("PDF Function", "logo.pdf", "20")};
    // Cell 2 is the row's Y and cell 5 its width.
    s.m_var[0][2] = "20";
    s.m_var[0][5] = "20";
    s.m_pg_qty = "3";
    s.m_qty_per_file = "2";
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    for (const char* name : {"card_variable_1.pdf", "card_variable_2.pdf"}) {
        const QString file = out(name);
        EXPECT_TRUE(testsupport::qpdf_check(file));
        // One TPL1 comes from the template and one from the logo, so a numbered file that failed
        // to import either would show a single word.
        for (const QString& page : page_words(file)) EXPECT_EQ(page, "TPL1 TPL1") << name;
    }
}

TEST_F(OldRunTest, FilesThatCannotBeWrittenStopTheRunNamingThem)
{
    make_card();
    // An "error.txt" that is a folder with a file in it cannot be deleted.
    QDir().mkpath(out("error.txt"));
    ASSERT_TRUE(testsupport::write_file(out("error.txt/keep"), "x"));
    ASSERT_EQ(run_old(), JobStatus::Error);
    // The number after the prefix depends on the system, so the comparison stops before it.
    EXPECT_TRUE(message().startsWith("Unable to delete existing error.txt\rI/O Error Code : ")) << message().toStdString();
    // The folder has to go before the next runs, which would otherwise stop at it again and not
    // reach the failures they test.
    QDir(out("error.txt")).removeRecursively();

    // A template that is no PDF cannot be imported.
    const QString broken = out("broken.pdf");
    ASSERT_TRUE(testsupport::make_broken_pdf(broken, testsupport::Broken::NotPdf));
    s.template_pdf = broken;
    ASSERT_EQ(run_old(), JobStatus::Error);
    EXPECT_EQ(message(), QStringLiteral("Unable to open broken.pdf"));
    EXPECT_FALSE(QFileInfo::exists(out("broken_variable.pdf")));
    s.template_pdf = tpl;

    // An output in a folder that is not there cannot be created.
    data({"name"}, {"A"});
    // The folder "gone" is never made, and since the output belongs beside the data file it has
    // nowhere to be created.
    s.data_file = home.path() + "/gone/names.txt";
    ASSERT_EQ(run_old(), JobStatus::Error);
    EXPECT_EQ(message(), QStringLiteral("Unable to create card_names_variable.pdf"));
}

TEST_F(OldRunTest, ItRefusesTheWindowsThread)
{
    make_card();
    progress = std::make_shared<vd::run::RunProgress>();
    earlier::OldRun job(s, progress);
    // run() is called directly here, not through run_old(), which would give it a worker thread
    // and so hide the refusal.
    job.run();
    EXPECT_EQ(progress->job_status(), JobStatus::Error);
    EXPECT_FALSE(QFileInfo::exists(out("card_variable.pdf")));
    // Even a run without errors leaves an error file, so its absence shows that the refusal comes
    // before the run touches the disk.
    EXPECT_FALSE(QFileInfo::exists(out("error.txt")));
}

// A line of one script comes out of every text type of the earlier run
// exactly as it always has: the content of its page, byte for byte.
TEST_F(OldRunTest, OneScriptLinesComeOutAsTheyAlwaysHave)
{
    struct Pinned {
        const char* line;
        const char* content;  // MD5 of the page's content
    };
    const std::vector<Pinned> pins{
        {"Karte 9 · Zoë Müller", "4cc4f11a7b025d79db6eca3e7291dd68"},
        {"Москва, ул. Ленина 12", "a964edbf6e913f0de0005318a3a1a3ac"},
    };
    // This hides the fixture's row() inside the test and pads a row to 12 cells, so the cells not
    // listed are empty.
    const auto row = [](std::initializer_list<QString> list) {
        QStringList r(list);
        while (r.size() < 12) r.append(QString());
        return r;
    };
    const QString black = QStringLiteral("0 0 0 1,None,.25,100,100,0");
    const QString font = QStringLiteral("DejaVu Sans");
    make_card(120, 80);
    QStringList records;
    for (const Pinned& p : pins) records << QString::fromUtf8(p.line);
    data({"line"}, records);
    s.data_file = folder + QStringLiteral("/lines.txt");
    s.m_pg_qty = QString::number(records.size());
    // One row for each way of drawing a line: plain, with inline size codes, kerned on a pitch of
    // 4, fitted to a width of 60, growing by 1 from size 6, and wrapped at a width of 30. A change
    // in any of them alters the page's digest.
    s.m_var = {row({"Text", "5", "70", "L", "0", "", "", "[line]", font, "8", black}),
               row({"Text", "5", "62", "L", "0", "", "", "[line] ~$fs11~[line]~$df~ [line]", font, "8", black}),
               row({"Text Kern", "5", "54", "C", "0", "4", "", "[line]", font, "8", black}),
               row({"Text Fit", "5", "46", "L", "0", "60", "", "[line]", font, "8", black}),
               row({"Text", "5", "38", "L", "0", "", "", "[line]", font, "6+1", black}),
               row({"Text", "5", "30", "L", "0", "30", "4", "[line] [line]", font, "8", black})};
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    ASSERT_FALSE(outputs.isEmpty());
    const QString file = outputs.front();
    ASSERT_TRUE(testsupport::qpdf_check(file));
    ASSERT_EQ(testsupport::page_count(file), int(pins.size()));
    // Each pinned line is one record and the quantity equals their number, so page i + 1 belongs
    // to pin i; pages count from 1.
    for (size_t i = 0; i < pins.size(); ++i) {
        const QByteArray content = testsupport::page_content(file, int(i) + 1).toLatin1();
        EXPECT_EQ(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex().toStdString(), pins[i].content)
            << pins[i].line;
    }
}
