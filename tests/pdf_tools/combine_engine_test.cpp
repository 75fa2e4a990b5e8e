// The combine operations end to end: fixtures whose pages carry their
// label as text, outputs read back by text extraction (order), by qpdf
// (sizes and boxes) and by rendering (placements).

#include "pdf_tools/combine_engine.h"

#include <cerrno>

#include <QFileInfo>

#include "pdf_tools_fixture.h"
#include "platform/files/old_output.h"
#include "platform/pdf/read_ahead.h"
#include "support/child_job.h"
#include "support/hostile_pdfs.h"
#include "support/inode_flags.h"
#include "support/own_entries.h"
#include "support/shape_pdfs.h"

namespace pdftools_test {
namespace {

namespace cmb = pdf_tools::combine;
using testsupport::page_boxes;
using testsupport::page_labels;

QStringList labels(std::initializer_list<const char*> l) {
    QStringList out;
    for (const char* s : l) out << QString::fromLatin1(s);
    return out;
}

// Both ends are included: ("A", 1, 3) gives A1, A2, A3. A start above the end gives an empty list.
QStringList numbered_labels(const QString& prefix, int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << prefix + QString::number(i);
    return out;
}

// At 72 dots per inch one pixel is one point, so the tests can use page coordinates directly as
// pixel positions and sizes.
QImage render(const QString& file, int page) { return testsupport::render_page(file, page, 72); }

// Adds nothing to ToolTest; it groups the tests under one name. They share its engine and hooks(),
// and read afterwards what the hooks noted in marks, captions, maxima, steps and questions.
class Combine : public ToolTest {};

// ---- Concatenation ------------------------------------------------------------

TEST_F(Combine, ConcatenationKeepsListOrderAndPadsEachFileToTheMultiple) {
    const QString a = numbered("report.pdf", "A", 3);
    // The second file has another page size from the first, so a blank page that took its size
    // from the wrong file would show.
    const QString b = numbered("b.pdf", "B", 5, 300, 200);
    cmb::Options o;
    o.add_blank = true;
    // Each file is filled up on its own, not the output as a whole: 3 pages get 1 blank and 5
    // pages get 3, which makes 12. Filling only the end would add none, since 3 + 5 is already a
    // multiple of 4.
    o.multiples = "4";
    const pdf_tools::JobOutcome r = cmb::concatenate(engine, {a, b}, o, hooks());
    ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
    const QString out = path("report_Combined.pdf");
    EXPECT_EQ(r.outputs, QStringList{out});
    EXPECT_TRUE(testsupport::qpdf_check(out));
    // A blank page has no text and so reads back as an empty label.
    QStringList expect = numbered_labels("A", 1, 3);
    expect << "";
    expect << numbered_labels("B", 1, 5) << "" << "" << "";
    EXPECT_EQ(page_labels(out), expect);
    // The blank pages have the size of the page before them.
    EXPECT_EQ(page_boxes(out, 4).media, (Box{0, 0, 200, 300}));
    EXPECT_EQ(page_boxes(out, 12).media, (Box{0, 0, 300, 200}));
    // Rows are marked as their file is done; captions as the frame says.
    EXPECT_EQ(marks, (QList<int>{0, 1}));
    // The reading caption is given once for the whole list, not once for each file.
    EXPECT_EQ(captions, labels({"Reading PDF", "Combining PDFs"}));
    expect_engine_clear();
}

// Blank pages are added only when the box is ticked and the multiple, cut to a whole number, is
// above 1. Thus 2.9 counts as 2 and takes 3 pages to 4, while 1, 0, an empty text, -3 and x add
// nothing, and 8 pages with a multiple of 4 are already full.
TEST_F(Combine, BlankPagesOnlyUpToTheNextMultiple) {
    struct Case {
        bool add_blank;
        const char* multiples;
        int pages;
        int expected;
    };
    const Case cases[] = {
        {true, "4", 8, 8},   {true, "1", 3, 3},  {true, "0", 3, 3},   {true, "", 3, 3},
        {true, "-3", 3, 3},  {true, "2.9", 3, 4}, {true, "x", 3, 3},  {false, "4", 3, 3},
        {true, "5", 3, 5},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.multiples) + " on " + std::to_string(c.pages));
        const QString in = numbered(QString("m%1.pdf").arg(n++), "P", c.pages);
        cmb::Options o;
        o.add_blank = c.add_blank;
        o.multiples = c.multiples;
        const auto r = cmb::concatenate(engine, {in}, o, hooks());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(testsupport::page_count(r.output()), c.expected);
    }
}

// A multiple beyond the page bound would add pages until memory or the disk
// ran out: it is refused as the blank-page tool refuses such a count, before
// any input is read. (The smallest such multiple comes first: without the
// bound it is written, and the test stops there.)
TEST_F(Combine, AMultipleBeyondThePageBoundIsRefusedBeforeAnyOutput) {
    // Three pages are enough here: the multiple alone decides the refusal, whatever the number of
    // pages.
    const QString in = numbered("short.pdf", "S", 3);
    const QString out = path("short_Combined.pdf");
    // The last is more digits than a double holds.
    for (const QString& multiple : {QString("100001"), QString("100000.5"), QString("1000000000000000"),
                                    QString(400, u'9')}) {
        SCOPED_TRACE(multiple.left(20).toStdString());
        // The file is written anew in each round, so that every refusal is shown to leave an
        // existing output alone.
        ASSERT_TRUE(testsupport::write_file(out, "earlier output"));
        captions.clear();
        cmb::Options o;
        o.add_blank = true;
        o.multiples = multiple;
        const auto r = cmb::concatenate(engine, {in}, o, hooks());
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(r.messages, QStringList{"Please enter numbers of pages up to 100000."});
        EXPECT_TRUE(r.outputs.isEmpty());
        EXPECT_EQ(testsupport::read_file(out), "earlier output");
        EXPECT_EQ(captions, labels({"Reading PDF"}));
        // The engine's count runs on over all rounds of the loop, so 0 here means that no round so
        // far has read an input.
        EXPECT_EQ(engine.GetParseCount(), 0);
        expect_engine_clear();
    }
    // Unticked, the box's text is not read.
    cmb::Options o;
    // add_blank keeps its default here, so the same huge number that was refused above does no
    // harm and the output has just the three input pages.
    o.multiples = "1000000000000000";
    const auto r = cmb::concatenate(engine, {in}, o, hooks());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(testsupport::page_count(out), 3);
}

// The blank page follows what a reader sees of the last page. A crop box from (50, 100) to (470,
// 695) gives 420 x 595; one only half a point wide is passed over and the media box used. A
// quarter turn in either direction swaps width and height, a half turn does not.
TEST_F(Combine, BlankPagesTakeTheShownSizeOfTheLastPage) {
    struct Case {
        Box media;
        std::optional<Box> crop;
        std::optional<int> rotate;
        Box blank;
    };
    const Case cases[] = {
        {{0, 0, 595, 842}, Box{50, 100, 470, 695}, {}, {0, 0, 420, 595}},
        {{0, 0, 595, 842}, Box{50, 100, 50.5, 695}, {}, {0, 0, 595, 842}},
        {{0, 0, 595, 842}, {}, 90, {0, 0, 842, 595}},
        {{0, 0, 595, 842}, {}, 270, {0, 0, 842, 595}},
        {{0, 0, 595, 842}, {}, -90, {0, 0, 842, 595}},
        {{0, 0, 595, 842}, {}, 180, {0, 0, 595, 842}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        FixturePage p;
        p.label = "L";
        p.media = c.media;
        p.crop = c.crop;
        p.rotate = c.rotate;
        const QString in = fixture(QString("size%1.pdf").arg(n++), {p});
        cmb::Options o;
        o.add_blank = true;
        // One page and a multiple of 2 give exactly one blank page, which is page 2 of the output.
        o.multiples = "2";
        const auto r = cmb::concatenate(engine, {in}, o, hooks());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(page_boxes(r.output(), 2).media, c.blank);
    }
}

TEST_F(Combine, OutputLiesBesideTheFirstInputNamedWithoutItsExtension) {
    QDir(dir.path()).mkpath("jobs/one");
    QDir(dir.path()).mkpath("jobs/two");
    // Only the last extension is taken off, in whatever case it is written: "Cards.Final.PDF"
    // gives "Cards.Final_Combined.pdf". The second input's folder plays no part in the output's
    // place.
    const QString a = numbered("jobs/one/Cards.Final.PDF", "A", 1);
    const QString b = numbered("jobs/two/b.pdf", "B", 1);
    const auto r = cmb::concatenate(engine, {a, b}, {}, hooks());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.output(), path("jobs/one/Cards.Final_Combined.pdf"));
    EXPECT_EQ(page_labels(r.output()), labels({"A1", "B1"}));
}

TEST_F(Combine, AnExistingOutputIsReplacedByTheNewOne) {
    const QString a = numbered("a.pdf", "A", 2);
    // The old content is no PDF at all, so the labels read back below can come only from the new
    // file.
    ASSERT_TRUE(testsupport::write_file(path("a_Combined.pdf"), "old"));
    const auto r = cmb::concatenate(engine, {a}, {}, hooks());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(page_labels(path("a_Combined.pdf")), labels({"A1", "A2"}));
}

// ---- Interleaving ----------------------------------------------------------------

TEST_F(Combine, InterleavingTakesTurnsAndRepeatsShorterFilesWhenAllowed) {
    // A question is asked for each later file whose page count differs from the first file's: none
    // for 2, 2, 2 and two for 2, 4, 4. The first "no" ends the operation.
    struct Case {
        std::vector<int> counts;
        std::vector<bool> answers;
        int questions;
        const char* result;  // "" when nothing is written
    };
    // The output runs as long as the longest file, and the others start again from their first
    // page. With 4, 2 and 3 pages the fourth round takes X4, then Y2, then Z1.
    const Case cases[] = {
        {{4, 4}, {}, 0, "X1 Y1 X2 Y2 X3 Y3 X4 Y4"},
        {{2, 2, 2}, {}, 0, "X1 Y1 Z1 X2 Y2 Z2"},
        {{4, 2}, {true}, 1, "X1 Y1 X2 Y2 X3 Y1 X4 Y2"},
        {{4, 2}, {false}, 1, ""},
        {{2, 4}, {true}, 1, "X1 Y1 X2 Y2 X1 Y3 X2 Y4"},
        {{2, 4, 4}, {true, true}, 2, "X1 Y1 Z1 X2 Y2 Z2 X1 Y3 Z3 X2 Y4 Z4"},
        {{2, 4, 4}, {true, false}, 2, ""},
        {{4, 2, 3}, {true, true}, 2, "X1 Y1 Z1 X2 Y2 Z2 X3 Y1 Z3 X4 Y2 Z1"},
        {{3}, {}, 0, "X1 X2 X3"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // Every case names its first input X.pdf and so has the same output name. A folder of its
        // own keeps the output of one case from being taken for that of another.
        QTemporaryDir sub(dir.filePath("case" + QString::number(n++) + "XXXXXX"));
        QStringList inputs;
        const char* names = "XYZ";
        for (size_t i = 0; i < c.counts.size(); ++i) {
            const QString p = sub.filePath(QString(names[i]) + ".pdf");
            ASSERT_TRUE(testsupport::make_numbered_pdf(p, QString(names[i]), c.counts[i]));
            inputs << p;
        }
        // Both lists belong to the fixture and carry over from case to case, so they are set anew
        // before each run.
        questions.clear();
        answers.assign(c.answers.begin(), c.answers.end());
        const auto r = cmb::interleave(engine, inputs, {}, hooks());
        EXPECT_EQ(questions.size(), c.questions);
        for (const QString& q : questions) EXPECT_EQ(q, "Uneven page count. Repeat pages ?");
        const QString out = sub.filePath("X_Combined.pdf");
        if (QString(c.result).isEmpty()) {
            EXPECT_FALSE(r.ok);
            // Answering "no" fails the job without a message, since the person made that choice. A
            // caller must therefore cope with a failed outcome whose message list is empty.
            EXPECT_TRUE(r.messages.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(out));
        } else {
            ASSERT_TRUE(r.ok);
            EXPECT_EQ(r.output(), out);
            EXPECT_EQ(page_labels(out).join(' '), c.result);
        }
        expect_engine_clear();
    }
    // The import settings of the operation stay on the engine.
    EXPECT_EQ(engine.GetImportFlags(), 0x8FFFFFFEu);
    EXPECT_EQ(engine.GetImportFlags2(), 4u);
    EXPECT_TRUE(engine.GetUseGlobalImpFiles());
}

TEST_F(Combine, ConcatenationMakesNoImportSettingOfItsOwn) {
    // A single file is enough here, because only the engine's settings after the run are looked
    // at.
    const QString a = numbered("a.pdf", "A", 1);
    ASSERT_TRUE(cmb::concatenate(engine, {a}, {}, hooks()).ok);
    EXPECT_FALSE(engine.GetUseGlobalImpFiles());
    EXPECT_EQ(engine.GetImportFlags2(), 0u);
}

// ---- Each PDF with the last -----------------------------------------------------

TEST_F(Combine, EachFileIsFollowedByTheLastBesideItsOwnInput) {
    // Inputs in different folders show that each output goes beside its own input and not beside
    // the first or the last one.
    QDir(dir.path()).mkpath("f1");
    QDir(dir.path()).mkpath("f2");
    const QString a = numbered("f1/a.pdf", "A", 2);
    const QString b = numbered("f2/b.pdf", "B", 1);
    const QString c = numbered("c.pdf", "C", 3);
    const QString last = numbered("last.pdf", "L", 2);
    const auto r = cmb::each_with_last(engine, {a, b, c, last}, {}, hooks());
    ASSERT_TRUE(r.ok);
    // Four rows give three outputs. The last file is added to each of the others but gets neither
    // an output nor a mark of its own.
    EXPECT_EQ(r.outputs, (QStringList{path("f1/a_Combined.pdf"), path("f2/b_Combined.pdf"), path("c_Combined.pdf")}));
    EXPECT_EQ(page_labels(r.outputs[0]), labels({"A1", "A2", "L1", "L2"}));
    EXPECT_EQ(page_labels(r.outputs[1]), labels({"B1", "L1", "L2"}));
    EXPECT_EQ(page_labels(r.outputs[2]), labels({"C1", "C2", "C3", "L1", "L2"}));
    EXPECT_EQ(marks, (QList<int>{0, 1, 2}));
    EXPECT_FALSE(QFileInfo::exists(path("last_Combined.pdf")));
    expect_engine_clear();
}

// The last PDF is read once for every output of the job, and each output
// is byte for byte what a job of its input and the last alone writes: the
// last's reading kept from one output to the next changes nothing of the
// next one, whether its form asks readers to build its fields' appearances
// or stores them.
TEST_F(Combine, TheLastPdfIsReadOnceForEveryOutput) {
    using testsupport::Shape;
    // Five shapes make five pages, which is where the + 5 in the expected page counts below comes
    // from.
    const QByteArray asks = testsupport::shapes_pdf(
        {Shape::FormField, Shape::StaleAppearance, Shape::MissingAppearance, Shape::StaleCheckBox, Shape::CombField});
    // The second form has the same fields without the request to readers, so both ways of giving a
    // field its appearance are run.
    for (const QByteArray& form : {asks, testsupport::without_asking(asks)}) {
        SCOPED_TRACE(form.contains("/NeedAppearances") ? "asks" : "stores");
        QTemporaryDir sub(dir.filePath("caseXXXXXX"));
        const QString a = sub.filePath("a.pdf"), b = sub.filePath("b.pdf"), c = sub.filePath("c.pdf");
        ASSERT_TRUE(testsupport::make_numbered_pdf(a, "A", 2));
        ASSERT_TRUE(testsupport::make_numbered_pdf(b, "B", 1));
        ASSERT_TRUE(testsupport::make_numbered_pdf(c, "C", 3));
        const QString last = sub.filePath("last.pdf");
        {
            // The inner block closes the file at its end, so that all its bytes are on disk before
            // the engine reads it.
            QFile f(last);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(form);
        }
        // The engine never sets this count back between jobs here, so the test works with the
        // difference.
        const int64_t before = engine.GetParseCount();
        const auto all = cmb::each_with_last(engine, {a, b, c, last}, {}, hooks());
        ASSERT_TRUE(all.ok) << all.messages.join("; ").toStdString();
        // Three inputs and the last file once make 4 readings. Reading the last file again for
        // each output would make 6.
        EXPECT_EQ(engine.GetParseCount() - before, 4);
        ASSERT_EQ(all.outputs.size(), 3);
        const QStringList inputs{a, b, c};
        const int pages[] = {2 + 5, 1 + 5, 3 + 5};
        // The bytes are kept in memory because the single runs below write to the same output
        // names.
        std::vector<QByteArray> written;
        for (qsizetype i = 0; i < 3; ++i) {
            QFile f(all.outputs[i]);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            written.push_back(f.readAll());
            EXPECT_EQ(testsupport::page_count(all.outputs[i]), pages[i]);
        }
        for (qsizetype i = 0; i < 3; ++i) {
            SCOPED_TRACE(all.outputs[i].toStdString());
            QFile::remove(all.outputs[i]);
            // This run has only one input before the last file, so nothing read for another output
            // can play a part. Its bytes are the measure for the output made within the larger
            // job.
            const auto alone = cmb::each_with_last(engine, {inputs[i], last}, {}, hooks());
            ASSERT_TRUE(alone.ok);
            QFile f(alone.output());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Comparing inside EXPECT_TRUE keeps a failure from printing two whole PDFs into the
            // log.
            EXPECT_TRUE(f.readAll() == written[static_cast<size_t>(i)]);
        }
        expect_engine_clear();
    }
}

// The same path in both places is no error: the file serves once as input and once as the last
// file, which gives its two pages twice in order.
TEST_F(Combine, AFileListedAsInputAndLastHoldsItsPagesTwice) {
    const QString a = numbered("a.pdf", "A", 2);
    const auto r = cmb::each_with_last(engine, {a, a}, {}, hooks());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(page_labels(r.output()), labels({"A1", "A2", "A1", "A2"}));
}

// A file listed twice is read once by every operation: its reading stays
// for its second listing (a form of many widgets costs seconds to read).
TEST_F(Combine, AFileListedTwiceIsReadOnce) {
    // One page is needed here because joining on a side takes only a last file of one page.
    const QString a = numbered("once.pdf", "A", 1);
    const struct {
        cmb::Choice choice;
        const char* name;
    } choices[] = {{cmb::Concatenate, "concatenate"}, {cmb::Interleave, "interleave"},
                   {cmb::EachWithLast, "each with last"}, {cmb::Insert, "insert"}, {cmb::Replace, "replace"},
                   {cmb::JoinSide, "join on a side"}, {cmb::JoinPages, "join pages"}, {cmb::Place, "place"}};
    for (const auto& c : choices) {
        SCOPED_TRACE(c.name);
        cmb::Options o;
        o.unit = "pt";
        // The gutter and the placement offsets are zero, and page 1 exists in the one-page file,
        // so that every operation in the table accepts its options and gets as far as reading.
        o.gx = o.plx = o.ply = "0";
        o.after = o.replace_page = "1";
        const int64_t before = engine.GetParseCount();
        const pdf_tools::JobOutcome r = cmb::run(c.choice, engine, {a, a}, o, hooks());
        ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
        ASSERT_FALSE(r.outputs.isEmpty());
        EXPECT_GE(testsupport::page_count(r.outputs.front()), 1);
        // The same path fills both rows, so a second reading would make this 2.
        EXPECT_EQ(engine.GetParseCount() - before, 1);
        expect_engine_clear();
    }
}

// ---- Inserting and replacing ----------------------------------------------------

TEST_F(Combine, InsertingAndReplacingPutTheSecondPdfInPlace) {
    // Only mode "i" inserts; "r" and "x" both replace, as the "x" case shows.
    struct Case {
        const char* mode;
        const char* text;
        const char* result;  // "" for a refusal
    };
    // Inserting takes the page to insert after: 0, an empty text or a text that is no number puts
    // the second file first, 2.7 counts as 2, and 5 on five pages appends. Replacing takes a page
    // or a range within 1 to 5. Its empty text is refused, as are an open, a backward and an
    // overlong range.
    const Case cases[] = {
        {"i", "", "S1 S2 F1 F2 F3 F4 F5"},
        {"i", "0", "S1 S2 F1 F2 F3 F4 F5"},
        {"i", "x", "S1 S2 F1 F2 F3 F4 F5"},
        {"i", "2", "F1 F2 S1 S2 F3 F4 F5"},
        {"i", "2.7", "F1 F2 S1 S2 F3 F4 F5"},
        {"i", "5", "F1 F2 F3 F4 F5 S1 S2"},
        {"i", "6", ""},
        {"i", "-1", ""},
        {"r", "1", "S1 S2 F2 F3 F4 F5"},
        {"r", "3", "F1 F2 S1 S2 F4 F5"},
        {"r", "2-4", "F1 S1 S2 F5"},
        {"r", "1-5", "S1 S2"},
        {"r", "4-5", "F1 F2 F3 S1 S2"},
        {"x", "5", "F1 F2 F3 F4 S1 S2"},
        {"r", "10-", ""},
        {"r", "4-2", ""},
        {"r", "4-6", ""},
        {"r", "", ""},
        {"r", "0", ""},
        {"r", "6", ""},
    };
    const QString f = numbered("f.pdf", "F", 5);
    const QString s = numbered("s.pdf", "S", 2);
    // The third file must not appear in any output: the operation uses the first two rows only.
    const QString extra = numbered("extra.pdf", "E", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " [" + c.text + "]");
        const bool inserting = QString(c.mode) == "i";
        const QString out = path(inserting ? "f_Inserted.pdf" : "f_Replaced.pdf");
        // The output of an earlier case has the same name and would hide that a refused case wrote
        // nothing.
        QFile::remove(out);
        // The text goes into the option the mode reads, and the other keeps its default. A refusal
        // therefore comes from the text under test.
        cmb::Options o;
        (inserting ? o.after : o.replace_page) = c.text;
        const auto r = cmb::insert_replace(engine, {f, s, extra}, c.mode, o, hooks());
        if (QString(c.result).isEmpty()) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.messages, QStringList{"Invalid page numbers."});
            EXPECT_FALSE(QFileInfo::exists(out));
        } else {
            ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
            EXPECT_EQ(r.output(), out);
            EXPECT_EQ(page_labels(out).join(' '), c.result);
        }
        expect_engine_clear();
    }
}

// ---- Joining the last PDF on a side ------------------------------------------------

TEST_F(Combine, TheJoinedPageStandsOnItsSideAtItsOwnSize) {
    struct Case {
        cmb::Side side;
        const char* suffix;
        Box page;
        Box joined;  // x, y, w, h as left, bottom, right (width), top (height)
        Box input;
    };
    // Left and right add the widths, 400 + 200 = 600. Top and bottom add the heights, 600 + 600 =
    // 1200, with the width of the wider page. The narrower joined page then stands at the left
    // edge and is not centred or stretched.
    const Case cases[] = {
        {cmb::Side::Left, "_Join_left.pdf", {0, 0, 600, 600}, {0, 0, 200, 600}, {200, 0, 400, 600}},
        {cmb::Side::Right, "_Join_right.pdf", {0, 0, 600, 600}, {400, 0, 200, 600}, {0, 0, 400, 600}},
        {cmb::Side::Top, "_Join_top.pdf", {0, 0, 400, 1200}, {0, 600, 200, 600}, {0, 0, 400, 600}},
        {cmb::Side::Bottom, "_Join_bottom.pdf", {0, 0, 400, 1200}, {0, 0, 200, 600}, {0, 600, 400, 600}},
    };
    FixturePage page;
    page.media = {0, 0, 400, 600};
    page.fill = kCyan;
    // With two input pages and one page to join, the checks on page 2 show that the joined page
    // comes again on every page and not just on the first.
    const QString in = fixture("in.pdf", {page, page});
    const QString last = solid("last.pdf", 200, 600, kMagenta);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        cmb::Options o;
        o.side = c.side;
        const auto r = cmb::join_side(engine, {in, last}, o, hooks());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.output(), path(QString("in") + c.suffix));
        EXPECT_TRUE(testsupport::qpdf_check(r.output()));
        ASSERT_EQ(testsupport::page_count(r.output()), 2);
        EXPECT_EQ(page_boxes(r.output(), 2).media, c.page);
        const QImage img = render(r.output(), 2);
        // box_of takes the position followed by the width and height, so the fields of these boxes
        // are passed in that order although they are named as edges.
        EXPECT_TRUE(box_of(img, kMagenta, c.joined.left, c.joined.bottom, c.joined.right, c.joined.top));
        EXPECT_TRUE(box_of(img, kCyan, c.input.left, c.input.bottom, c.input.right, c.input.top));
        expect_engine_clear();
    }
}

TEST_F(Combine, JoiningWritesOneOutputPerFileButTheLast) {
    const QString a = numbered("a.pdf", "A", 2);
    // The second input is 300 points wide, so its output must be 300 + 100 = 400 wide. This shows
    // that the page size is worked out for each input and not carried over from the first.
    const QString b = numbered("b.pdf", "B", 1, 300, 300);
    const QString last = numbered("last.pdf", "J", 1, 100, 300);
    cmb::Options o;
    o.side = cmb::Side::Right;
    const auto r = cmb::join_side(engine, {a, b, last}, o, hooks());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.outputs, (QStringList{path("a_Join_right.pdf"), path("b_Join_right.pdf")}));
    // J1 stands on both pages of the first output, and after the input's label because it was
    // joined on the right.
    EXPECT_EQ(page_labels(r.outputs[0]), labels({"A1 J1", "A2 J1"}));
    EXPECT_EQ(page_boxes(r.outputs[1], 1).media, (Box{0, 0, 400, 300}));
    EXPECT_EQ(marks, (QList<int>{0, 1}));
}

TEST_F(Combine, ALastPdfOfTwoPagesIsRefusedBeforeAnyOutput) {
    const QString a = numbered("a.pdf", "A", 2);
    const QString last = numbered("last.pdf", "J", 2);
    // The options are left at their defaults, under which the output would be named "_Join_left";
    // that is the name looked for below.
    const auto r = cmb::join_side(engine, {a, last}, {}, hooks());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, QStringList{"Last PDF should have only one page."});
    EXPECT_TRUE(r.outputs.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("a_Join_left.pdf")));
    expect_engine_clear();
}

// Quarter-turned pages and offset crop boxes come out upright and
// unstretched: the region of the output page that holds the input page
// renders as the input page does on its own.
TEST_F(Combine, TurnedAndCroppedPagesStayUprightWhenJoined) {
    struct Case {
        Box media;
        std::optional<Box> crop;
        std::optional<int> rotate;
    };
    // The boxes and turns are chosen so that every page shows as 200 x 300, whatever its media
    // box. The crop box from 36 to 236 by 36 to 336, for one, has exactly that size.
    const Case cases[] = {
        {{0, 0, 300, 200}, {}, 90},
        {{0, 0, 300, 200}, {}, 270},
        {{0, 0, 300, 200}, {}, -90},
        {{0, 0, 200, 300}, {}, 180},
        {{0, 0, 260, 360}, Box{36, 36, 236, 336}, {}},
        {{0, 0, 360, 260}, Box{36, 36, 336, 236}, 90},
    };
    const QString last = solid("last.pdf", 100, 300, kMagenta);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        FixturePage p;
        p.media = c.media;
        p.crop = c.crop;
        p.rotate = c.rotate;
        const QString in = fixture(QString("t%1.pdf").arg(n++), {p});
        const QImage source = render(in, 1);
        // Asserted first, since the comparisons below cut out a region of just this size and would
        // mean nothing with another.
        ASSERT_EQ(source.size(), QSize(200, 300));
        cmb::Options o;
        o.side = cmb::Side::Left;
        const auto r = cmb::join_side(engine, {in, last}, o, hooks());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(page_boxes(r.output(), 1).media, (Box{0, 0, 300, 300}));
        // The joined page is 100 points wide and stands on the left, so the input page begins at x
        // = 100 and fills the rest of the 300 points.
        const QImage part = render(r.output(), 1).copy(100, 0, 200, 300);
        // Drawing a page through a template may shift the odd edge pixel. Up to 199 of the 60000
        // pixels may differ; a page turned wrongly or stretched would differ in far more.
        EXPECT_LT(testsupport::differing_pixels(part, source, 40), 200);
        EXPECT_TRUE(box_of(render(r.output(), 1), kMagenta, 0, 0, 100, 300));
        // Joined side by side, the page keeps its shown size in its slot.
        cmb::Options hor;
        hor.horizontal = true;
        // The one-page magenta file is listed first here, which puts the input page at x = 100
        // again, so the same region can be compared.
        const auto j = cmb::join_pages(engine, {last, in}, hor, hooks());
        ASSERT_TRUE(j.ok);
        EXPECT_EQ(page_boxes(j.output(), 1).media, (Box{0, 0, 300, 300}));
        EXPECT_LT(testsupport::differing_pixels(render(j.output(), 1).copy(100, 0, 200, 300), source, 40), 200);
    }
}

TEST_F(Combine, WholePagesKeepTheirBoxesAndTurnWhenCopied) {
    FixturePage p;
    p.label = "T1";
    p.media = {0, 0, 360, 260};
    p.crop = Box{36, 36, 336, 236};
    p.rotate = 90;
    const QString turned = fixture("turned.pdf", {p});
    const QString plain = numbered("plain.pdf", "P", 1);
    // These four operations copy pages whole, so the boxes and the turn stay in the page as they
    // were. Joining and placing instead draw the page upright on a new one.
    for (int choice : {cmb::Concatenate, cmb::Interleave, cmb::EachWithLast, cmb::Insert}) {
        SCOPED_TRACE(choice);
        cmb::Options o;
        // Inserting after page 1 keeps the turned page first in the output, so that page 1 can be
        // checked for all four operations alike.
        o.after = "1";
        const auto r = cmb::run(choice, engine, {turned, plain}, o, hooks());
        ASSERT_TRUE(r.ok);
        const testsupport::PageBoxes b = page_boxes(r.output(), 1);
        EXPECT_EQ(b.media, p.media);
        EXPECT_EQ(b.crop, p.crop);
        EXPECT_EQ(b.rotate, 90);
        // Nothing is redrawn when a page is copied, so no tolerance is given: not one pixel may
        // differ.
        EXPECT_EQ(testsupport::differing_pixels(render(r.output(), 1), render(turned, 1), 0), 0);
    }
}

// ---- Joining pages horizontally or vertically ---------------------------------------

TEST_F(Combine, PagesAreJoinedSideBySideOrStackedWithTheGutter) {
    const QString a = solid("a.pdf", 200, 300, kCyan);
    const QString b = solid("b.pdf", 200, 300, kMagenta);
    const QString c = solid("c.pdf", 200, 300, kOrange);
    struct Case {
        bool horizontal;
        bool reverse;
        const char* suffix;
        Box page;
        // These positions belong to the files in list order, not to the slots, so a reversed case
        // has the same numbers the other way round.
        double at[3];  // where a, b and c stand (x, or y)
    };
    // Three pages and two gutters of 10 give 3 x 200 + 20 = 620 across or 3 x 300 + 20 = 920
    // upwards. When stacked, the first file stands at the top, at y = 620, because y counts from
    // the bottom edge; reversing puts it at 0.
    const Case cases[] = {
        {true, false, "_Join_Hor.pdf", {0, 0, 620, 300}, {0, 210, 420}},
        {true, true, "_Join_Hor.pdf", {0, 0, 620, 300}, {420, 210, 0}},
        {false, false, "_Join_Ver.pdf", {0, 0, 200, 920}, {620, 310, 0}},
        {false, true, "_Join_Ver.pdf", {0, 0, 200, 920}, {0, 310, 620}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.suffix) + (k.reverse ? " reversed" : ""));
        cmb::Options o;
        o.horizontal = k.horizontal;
        o.reverse = k.reverse;
        o.gx = "10";
        o.unit = "pt";
        const auto r = cmb::join_pages(engine, {a, b, c}, o, hooks());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.output(), path(QString("a") + k.suffix));
        EXPECT_EQ(page_boxes(r.output(), 1).media, k.page);
        const QImage img = render(r.output(), 1);
        const std::array<double, 3> colours[] = {kCyan, kMagenta, kOrange};
        for (int i = 0; i < 3; ++i) {
            if (k.horizontal) EXPECT_TRUE(box_of(img, colours[i], k.at[i], 0, 200, 300)) << i;
            else EXPECT_TRUE(box_of(img, colours[i], 0, k.at[i], 200, 300)) << i;
        }
        expect_engine_clear();
    }
}

TEST_F(Combine, AlternateSwitchesTheOrderFromPageToPage) {
    const QString a = numbered("a.pdf", "A", 4);
    const QString b = numbered("b.pdf", "B", 4);
    struct Case {
        bool alternate, reverse;
        const char* result;
    };
    // Alternate swaps the order on every second page, beginning with page 2. With reverse set as
    // well, the swapped order comes on pages 1 and 3 instead.
    const Case cases[] = {
        {false, false, "A1 B1|A2 B2|A3 B3|A4 B4"},
        {true, false, "A1 B1|B2 A2|A3 B3|B4 A4"},
        {true, true, "B1 A1|A2 B2|B3 A3|A4 B4"},
        {false, true, "B1 A1|B2 A2|B3 A3|B4 A4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        cmb::Options o;
        o.horizontal = true;
        o.alternate = c.alternate;
        o.reverse = c.reverse;
        const auto r = cmb::join_pages(engine, {a, b}, o, hooks());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(page_labels(r.output()).join('|'), c.result);
    }
}

TEST_F(Combine, AShorterFileLeavesItsSlotEmptyAndTheGutterConvertsFromTheUnit) {
    // Three pages against one: the output has as many pages as the longest file, and unlike
    // interleaving it neither asks nor repeats the shorter one.
    const QString a = numbered("a.pdf", "A", 3, 200, 300);
    FixturePage turned;
    turned.label = "B1";
    turned.media = {0, 0, 150, 100};
    turned.rotate = 90;
    const QString b = fixture("b.pdf", {turned});
    cmb::Options o;
    o.horizontal = true;
    o.gx = "5";
    o.unit = "mm";
    const auto r = cmb::join_pages(engine, {a, b}, o, hooks());
    ASSERT_TRUE(r.ok);
    // 5 mm is 14.17 points; b's slot is its upright 100 x 150.
    const Box media = page_boxes(r.output(), 1).media;
    EXPECT_NEAR(media.right, 200 + 14.17 + 100, 1e-6);
    // The height is that of the taller slot, 300 against the turned page's 150.
    EXPECT_EQ(media.top, 300);
    EXPECT_EQ(page_labels(r.output()), labels({"A1 B1", "A2", "A3"}));
}

TEST_F(Combine, ANegativeGutterOverlapsTheSlots) {
    const QString a = solid("a.pdf", 200, 300, kCyan);
    const QString b = solid("b.pdf", 200, 300, kMagenta);
    cmb::Options o;
    o.horizontal = true;
    // The second slot begins 50 points before the first one ends, so the width is 200 - 50 + 200 =
    // 350.
    o.gx = "-50";
    o.unit = "pt";
    const auto r = cmb::join_pages(engine, {a, b}, o, hooks());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(page_boxes(r.output(), 1).media, (Box{0, 0, 350, 300}));
    // The later slot covers the earlier one.
    EXPECT_TRUE(near_colour(pixel(render(r.output(), 1), 170, 150), kMagenta));
}

// ---- Placing the last PDF on pages ---------------------------------------------------

struct PlaceCase {
    const char* unit;
    const char* plx;
    const char* ply;
    const char* align;
    // In percent, as text: at "50" a page of 200 x 100 is placed as 100 x 50.
    const char* scale;
    Box box;  // x, y, w, h of the placed page
};

// An empty offset puts the anchor in the middle of the page, a positive one counts from the left
// or bottom edge, and a negative one from the right or top edge. The alignment then says which
// point of the placed page stands on the anchor.
TEST_F(Combine, ThePlacedPageStandsAtTheAnchorByItsAlignmentAndScale) {
    // Centred at half size, x is 600 / 2 - 100 / 2 = 250. With -20 and "Right Top", x is 600 - 20
    // - 200 = 380. The minus sign counts even on zero: "-0.00" means the right edge and gives x =
    // 400, while "0.00" means the left edge.
    const PlaceCase cases[] = {
        {"mm", "0", "0", "Left Bottom", "100", {0, 0, 200, 100}},
        {"mm", "", "", "Centre Centre", "100", {200, 350, 200, 100}},
        {"mm", "", "", "Centre Centre", "50", {250, 375, 100, 50}},
        {"pt", "-20", "-20", "Right Top", "100", {380, 680, 200, 100}},
        {"pt", "-0.00", "-0.00", "Right Top", "100", {400, 700, 200, 100}},
        {"pt", "0.00", "0.00", "Left Bottom", "100", {0, 0, 200, 100}},
        {"pt", "100", "50", "Centre Bottom", "100", {0, 50, 200, 100}},
        {"in", "1", "1", "Left Bottom", "100", {72, 72, 200, 100}},
    };
    FixturePage page;
    page.media = {0, 0, 600, 800};
    page.fill = kCyan;
    // Four pages, with only the fourth looked at, show that a placed file of one page is used
    // again on every page of the input.
    const QString in = fixture("in.pdf", {page, page, page, page});
    const QString last = solid("logo.pdf", 200, 100, kMagenta);
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(std::string(c.plx) + "/" + c.ply + " " + c.align + " " + c.scale);
        cmb::Options o;
        o.unit = c.unit;
        o.plx = c.plx;
        o.ply = c.ply;
        o.align = c.align;
        o.scale_factor = c.scale;
        // The hooks add to these lists in every run, so they are emptied to hold the progress of
        // this case alone.
        maxima.clear();
        steps.clear();
        const auto r = cmb::place(engine, {in, last}, o, hooks());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.output(), path("in_Placed.pdf"));
        ASSERT_EQ(testsupport::page_count(r.output()), 4);
        EXPECT_EQ(page_boxes(r.output(), 4).media, (Box{0, 0, 600, 800}));
        EXPECT_TRUE(box_of(render(r.output(), 4), kMagenta, c.box.left, c.box.bottom, c.box.right, c.box.top));
        // The length of the progress bar is announced once, as the number of pages, and then one
        // step is reported for each page.
        EXPECT_EQ(maxima, QList<int64_t>{4});
        EXPECT_EQ(steps, (QList<int64_t>{1, 2, 3, 4}));
        expect_engine_clear();
    }
}

TEST_F(Combine, ForegroundAndBackgroundChooseWhichPageIsDrawnOver) {
    // Both pages are filled all over, so the pixel in the middle shows the colour of the one drawn
    // last and nothing of the other.
    const QString in = solid("in.pdf", 300, 300, kCyan);
    const QString last = solid("logo.pdf", 100, 100, kMagenta);
    cmb::Options o;
    o.plx = "";
    o.ply = "";
    o.align = "Centre Centre";
    o.top_bottom = "as Background";
    auto r = cmb::place(engine, {in, last}, o, hooks());
    ASSERT_TRUE(r.ok);
    // The opaque input page covers the placed page.
    EXPECT_TRUE(near_colour(pixel(render(r.output(), 1), 150, 150), kCyan));
    o.top_bottom = "as Foreground";
    r = cmb::place(engine, {in, last}, o, hooks());
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(near_colour(pixel(render(r.output(), 1), 150, 150), kMagenta));
}

TEST_F(Combine, PagesOfTheLastPdfGoInTurnToTheListedPages) {
    struct Case {
        int input_pages, last_pages;
        const char* pages;
        const char* result;
    };
    // An empty list stands for every input page. Only a listed page takes the next page of the
    // last file, so "2,4" puts L1 on page 2 and L2 on page 4. When the last file runs out, it
    // starts again at L1.
    const Case cases[] = {
        {5, 3, "2,4", "I1|I2 L1|I3|I4 L2|I5"},
        {5, 2, "", "I1 L1|I2 L2|I3 L1|I4 L2|I5 L1"},
        {2, 5, "", "I1 L1|I2 L2|I1|I2|I1"},
        {2, 5, "1-5", "I1 L1|I2 L2|I1 L3|I2 L4|I1 L5"},
        {3, 1, "7,03", "I1|I2|I3"},
        {3, 1, "Even", "I1|I2 L1|I3"},
    };
    int n = 0;
    // The output has as many pages as the longer file, and the input's pages come round again to
    // fill it. With 2 and 5 pages an empty list still covers only pages 1 and 2, while "1-5"
    // reaches the repeated ones too. In "7,03" neither entry matches a page of three.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // The placed label stands apart from the input's, lower left.
        const QString in = numbered(QString("in%1.pdf").arg(n), "I", c.input_pages, 300, 300);
        std::vector<FixturePage> lp = testsupport::numbered_pages("L", c.last_pages, 60, 40);
        for (auto& p : lp) p.pattern = false;
        const QString last = fixture(QString("last%1.pdf").arg(n++), lp);
        cmb::Options o;
        // The placed label goes near the right edge of the 300-point page, so text extraction
        // reads it after the input's own label.
        o.plx = "250";
        o.ply = "20";
        o.unit = "pt";
        o.pages = c.pages;
        const auto r = cmb::place(engine, {in, last}, o, hooks());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(page_labels(r.output()).join('|'), c.result);
    }
}

TEST_F(Combine, EachInputGetsItsOwnPlacedOutputAndTheAnchorFollowsItsPageSize) {
    const QString a = fixture("a.pdf", [] {
        FixturePage p1, p2;
        p1.media = {0, 0, 300, 300};
        p1.fill = kCyan;
        p2.media = {0, 0, 500, 200};
        // The two pages differ in size, so an anchor worked out once from the first page would put
        // the logo in the wrong place on the second.
        p2.fill = kCyan;
        return std::vector<FixturePage>{p1, p2};
    }());
    const QString b = solid("b.pdf", 200, 200, kCyan);
    const QString last = solid("logo.pdf", 100, 50, kMagenta);
    cmb::Options o;
    o.plx = "";
    o.ply = "";
    o.align = "Centre Centre";
    const auto r = cmb::place(engine, {a, b, last}, o, hooks());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.outputs, (QStringList{path("a_Placed.pdf"), path("b_Placed.pdf")}));
    EXPECT_EQ(marks, (QList<int>{0, 1}));
    // Centred on 300 x 300, a logo of 100 x 50 stands at 150 - 50 = 100 and 150 - 25 = 125. On the
    // second page, 500 x 200, the same sum gives 200 and 75.
    EXPECT_TRUE(box_of(render(r.outputs[0], 1), kMagenta, 100, 125, 100, 50));
    EXPECT_TRUE(box_of(render(r.outputs[0], 2), kMagenta, 200, 75, 100, 50));
    EXPECT_TRUE(box_of(render(r.outputs[1], 1), kMagenta, 50, 75, 100, 50));
}

// A page of 800 x 600 with a quarter turn shows as 600 x 800, and the new page has that size. The
// right edge is then at 600, so the logo stands at x = 600 - 100 = 500; measured on the unturned
// page it would be 700.
TEST_F(Combine, TurnedInputPagesArePlacedUprightWithTheAnchorOfTheirShownSize) {
    FixturePage p;
    p.media = {0, 0, 800, 600};
    p.rotate = 90;
    const QString in = fixture("in.pdf", {p});
    const QString last = solid("logo.pdf", 100, 100, kMagenta);
    cmb::Options o;
    o.plx = "-0.00";
    o.ply = "0";
    o.align = "Right Bottom";
    const auto r = cmb::place(engine, {in, last}, o, hooks());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(page_boxes(r.output(), 1).media, (Box{0, 0, 600, 800}));
    const QImage img = render(r.output(), 1);
    EXPECT_TRUE(box_of(img, kMagenta, 500, 0, 100, 100));
    // The rest is the input page as it shows on its own.
    const QImage source = render(in, 1);
    // Image rows count from the top. The first 690 of the 800 rows leave out the logo in the
    // lowest 100 rows and a margin of 10 above it.
    EXPECT_LT(testsupport::differing_pixels(img.copy(0, 0, 600, 690), source.copy(0, 0, 600, 690), 40), 200);
}

// ---- The earlier placement -------------------------------------------------------

TEST_F(Combine, TheEarlierPlacementAnchorsByThePlacedPageAndAlignsByTheTarget) {
    const QString target = solid("t.pdf", 595, 842, kCyan);
    const QString placed = solid("p.pdf", 595, 842, kMagenta);
    cmb::Options o;
    o.plx = "";
    o.ply = "";
    o.align = "Centre Centre";
    auto r = cmb::place_old(engine, {target, placed}, o, hooks());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.outputs, QStringList{path("t_Placed.pdf")});
    // X = 595 / 2 and A = X - 595 / 2 = 0: the placed page covers the page.
    EXPECT_TRUE(box_of(render(r.output(), 1), kMagenta, 0, 0, 595, 842));
    // With empty offsets the anchor stays in the middle, at 595 / 2 = 297.5 and 842 / 2 = 421.
    // "Left Bottom" puts the lower left corner of the placed page there, and at 50 percent it just
    // fills the upper right quarter.
    o.align = "Left Bottom";
    o.scale_factor = "50";
    r = cmb::place_old(engine, {target, placed}, o, hooks());
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(box_of(render(r.output(), 1), kMagenta, 297.5, 421, 297.5, 421));
    // Fewer than two rows: nothing is written, and it still reports success.
    r = cmb::place_old(engine, {target}, o, hooks());
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.outputs.isEmpty());
}

// ---- Inputs and outputs that must not be used ------------------------------------------

struct Operation {
    const char* name;
    // Held as a plain number, which is how cmb::run() takes it.
    int choice;
    int files;        // how many inputs it takes
    const char* out;  // its output for the first input "good.pdf"
};
// The names hold for default options, under which a join goes to the left side and pages are
// joined horizontally. The first three operations share one output name, so a test that runs the
// whole table has to clear or rewrite that file between them.
const Operation kOperations[] = {
    {"concatenate", cmb::Concatenate, 2, "good_Combined.pdf"},
    {"interleave", cmb::Interleave, 2, "good_Combined.pdf"},
    {"each with last", cmb::EachWithLast, 2, "good_Combined.pdf"},
    {"insert", cmb::Insert, 2, "good_Inserted.pdf"},
    {"replace", cmb::Replace, 2, "good_Replaced.pdf"},
    {"join side", cmb::JoinSide, 2, "good_Join_left.pdf"},
    {"join pages", cmb::JoinPages, 2, "good_Join_Hor.pdf"},
    {"place", cmb::Place, 2, "good_Placed.pdf"},
};

// Each kind of damage meets each operation in both places of the list. An operation must have read
// all its inputs before it touches the output, or a bad second file would be found too late.
TEST_F(Combine, BrokenInputsStopEveryOperationBeforeItWrites) {
    const QString good = numbered("good.pdf", "G", 2);
    int n = 0;
    for (testsupport::Broken kind : testsupport::kBrokenKinds) {
        const QString bad = broken(QString("bad%1.pdf").arg(n++), kind);
        for (const Operation& op : kOperations) {
            for (bool bad_first : {false, true}) {
                SCOPED_TRACE(std::string(op.name) + " with broken kind " + std::to_string(n) +
                             (bad_first ? " first" : " second"));
                // An existing output stays as it was.
                const QString out = path(op.out);
                // Written again in every round, so each operation is checked against an untouched
                // earlier output.
                ASSERT_TRUE(testsupport::write_file(out, "earlier output"));
                cmb::Options o;
                o.after = "1";
                o.replace_page = "1";
                // The good file has two pages. Listed last, it would be refused for joining on a
                // side, yet the expected message names the unreadable file, so reading comes
                // before the check of the page count.
                const QStringList inputs = bad_first ? QStringList{bad, good} : QStringList{good, bad};
                const auto r = cmb::run(op.choice, engine, inputs, o, hooks());
                EXPECT_FALSE(r.ok);
                EXPECT_EQ(r.messages, QStringList{"Unable to read " + QFileInfo(bad).fileName()});
                EXPECT_TRUE(r.outputs.isEmpty());
                EXPECT_EQ(testsupport::read_file(out), "earlier output");
                // With the bad file first, the output would be named after it. The part after
                // "good" is put behind its base name, so "bad0" and "good_Combined.pdf" give
                // "bad0_Combined.pdf".
                const QString bad_out = path(QFileInfo(bad).completeBaseName() +
                                             QString(op.out).mid(QString("good").size()));
                EXPECT_FALSE(QFileInfo::exists(bad_out));
                expect_engine_clear();
            }
        }
    }
}

// A page that is read but cannot be drawn (its box has no height) stops the
// operations that draw pages as templates, naming its file: no output goes
// out with the page missing, and an earlier output stays.
TEST_F(Combine, APageThatCannotBeDrawnStopsTheOperationsThatPlacePages) {
    const QString good = numbered("good.pdf", "G", 2);
    // The counterpart has one page because the last file of a join on a side may have no more;
    // otherwise that refusal would come up in place of the one under test.
    const QString one = numbered("one.pdf", "O", 1);
    const QString flat = path("flat.pdf"), flat_one = path("flatone.pdf");
    ASSERT_TRUE(testsupport::write_file(flat, testsupport::bad_page_pdf(2, 2, testsupport::BadPage::NoHeight)));
    ASSERT_TRUE(testsupport::write_file(flat_one, testsupport::bad_page_pdf(1, 1, testsupport::BadPage::NoHeight)));
    struct Case {
        const char* name;
        int choice;
        QStringList inputs;
        QString bad;
        const char* out;
    };
    // The bad page is tried as an input page and as the page joined or placed, since each role is
    // drawn at a different point of the work. The message must name the file that holds it, in
    // either role.
    const Case cases[] = {
        {"join side, a page of the input", cmb::JoinSide, {flat, one}, flat, "flat_Join_%1.pdf"},
        {"join side, the joined page", cmb::JoinSide, {good, flat_one}, flat_one, "good_Join_%1.pdf"},
        {"join pages", cmb::JoinPages, {good, flat}, flat, "good_Join_Hor.pdf"},
        {"place, a page of the input", cmb::Place, {flat, one}, flat, "flat_Placed.pdf"},
        {"place, the placed page", cmb::Place, {good, flat_one}, flat_one, "good_Placed.pdf"},
    };
    const std::pair<cmb::Side, const char*> sides[] = {
        {cmb::Side::Left, "left"}, {cmb::Side::Right, "right"}, {cmb::Side::Top, "top"}, {cmb::Side::Bottom, "bottom"}};
    for (const Case& c : cases) {
        // Every side of a join (the pages are drawn in another order on
        // each), the placed page over and under the input's.
        for (int variant = 0; variant < 4; ++variant) {
            cmb::Options o;
            o.side = sides[variant].first;
            o.top_bottom = variant % 2 == 0 ? "as Foreground" : "as Background";
            // Only the names of a join on a side contain %1. For the others arg() finds nothing to
            // fill in and returns the name unchanged; Qt only logs a warning.
            const QString out = path(QString::fromLatin1(c.out).arg(sides[variant].second));
            SCOPED_TRACE(std::string(c.name) + " " + out.toStdString());
            ASSERT_TRUE(testsupport::write_file(out, "earlier output"));
            const auto r = cmb::run(c.choice, engine, c.inputs, o, hooks());
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.messages, QStringList{"Unable to read " + QFileInfo(c.bad).fileName()});
            EXPECT_TRUE(r.outputs.isEmpty());
            EXPECT_EQ(testsupport::read_file(out), "earlier output");
            expect_engine_clear();
            // Several cases share an output name, so none is left for the next round.
            QFile::remove(out);
        }
    }
}

TEST_F(Combine, AnOutputThatWouldReplaceAnInputIsRefused) {
    const QString good = numbered("good.pdf", "G", 2);
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        // A sound PDF of one page, fit to be the second input of every operation. The refusal can
        // then come only from its path being the same as the output's.
        const QString out = numbered(op.out, "O", 1);
        cmb::Options o;
        o.after = "1";
        o.replace_page = "1";
        // The output of the first file is listed as the second.
        const auto r = cmb::run(op.choice, engine, {good, out}, o, hooks());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messages, QStringList{QString("The output ") + op.out + " would replace an input file."});
        // The label read back shows that the input listed under the output's name kept its own
        // page.
        EXPECT_EQ(page_labels(out), QStringList{"O1"});
        QFile::remove(out);
    }
}

TEST_F(Combine, AnOutputThatCannotBeWrittenIsReportedAndTheJobFails) {
    const QString good = numbered("good.pdf", "G", 2);
    const QString second = numbered("second.pdf", "S", 1);
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        // A folder stands where the output would go.
        ASSERT_TRUE(QDir(dir.path()).mkdir(op.out));
        // The two inputs have 2 and 1 pages, so interleaving asks whether to repeat pages. The
        // "yes" lets it go on to the output; the other operations ask nothing.
        answers = {true};
        cmb::Options o;
        o.after = "1";
        o.replace_page = "1";
        const auto r = cmb::run(op.choice, engine, {good, second}, o, hooks());
        EXPECT_FALSE(r.ok);
        // Found before anything is written, with its cause.
        EXPECT_EQ(r.messages, QStringList{QString("Unable to write ") + op.out + "\rI/O Error Code : " +
                                          QString::number(EISDIR)});
        EXPECT_TRUE(r.outputs.isEmpty());
        EXPECT_TRUE(QFileInfo(path(op.out)).isDir());
        expect_engine_clear();
        // The folder has to go before the next operation: the first three share its name, and
        // mkdir() fails when the folder is already there.
        QDir(path(op.out)).removeRecursively();
    }
}

// An old output that cannot be replaced (immutable, for real where this
// process may set the flag) stops the job before anything is written, with
// its cause; the old file stays as it was and nothing new is beside it.
TEST_F(Combine, AnOldOutputThatCannotGoStopsTheJobBeforeAnythingIsWritten) {
    const QString good = numbered("good.pdf", "G", 2), second = numbered("second.pdf", "S", 1);
    const QString out = path("good_Combined.pdf");
    ASSERT_TRUE(testsupport::write_file(out, "the old output"));
    testsupport::InodeFlags flags(out, FS_IMMUTABLE_FL);
    // Static, so that the lambda below can use it without capturing it. A lambda without captures
    // converts to a plain function pointer, which is the form the other window test passes to this
    // setter.
    static QString refused;
    if (!flags.set()) {
        ASSERT_TRUE(testsupport::flags_not_allowed_here(flags.error())) << flags.error();
        refused = out;
        files::set_old_output_reader([](const QString& p) {
            files::OldOutput o = files::read_old_output(p);
            // The flag is raised for this one path. The inputs and other files keep the state that
            // was really read.
            o.file_immutable = p == refused;
            return o;
        });
    }
    bool read_any = false;
    pdf_tools::JobHooks h = hooks();
    h.yield = [&] { read_any = true; };
    const auto r = cmb::run(cmb::Concatenate, engine, {good, second}, cmb::Options{}, h);
    // Put back before the checks, since the reader holds for the whole process and would reach
    // into later tests.
    files::set_old_output_reader(nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, QStringList{"Unable to write good_Combined.pdf\rI/O Error Code : " + QString::number(EPERM)});
    EXPECT_EQ(testsupport::read_file(out), "the old output");
    // Hidden files are part of the listing, so a temporary file begun beside the old output would
    // be found. Sorting by name makes the order of the list certain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"good.pdf", "good_Combined.pdf", "second.pdf"}));
    expect_engine_clear();
}

// What a killed combine left of its output goes with the next combine; the
// person's own hidden files beside the output stay as they were.
TEST_F(Combine, WhatAKilledJobLeftGoesAndThePersonsOwnFilesStay) {
    const QString good = numbered("good.pdf", "G", 2), second = numbered("second.pdf", "S", 1);
    const QString out = path("good_Combined.pdf");
    // Laid before the killed job runs, so that the person's files are there both when the
    // leftovers come into being and when the next combine clears them away.
    const testsupport::OwnEntries own(out);
    {
        // The child combines the same files with an engine of its own and halts at its first
        // yield, in the middle of the work. Killed there, it gets no chance to tidy up after
        // itself.
        testsupport::ChildJob job([&](const std::function<void()>& stop) {
            pdf::PdfEngine child_engine;
            pdf_tools::JobHooks h;
            h.yield = testsupport::stop_at_first(stop);
            return cmb::run(cmb::Concatenate, child_engine, {good, second}, cmb::Options{}, h).ok;
        });
        // Waiting for the halt first makes the kill fall at the same point in every run. Without
        // it the job might not have started, or might already be done.
        ASSERT_TRUE(job.wait_stopped());
        job.kill();
    }
    // Everything in the folder, hidden files too, except the person's own entries. What remains
    // must be just the inputs and the output.
    const auto left = [&] {
        QStringList l = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& n : own.names()) l.removeAll(n);
        return l;
    };
    // An ordinary old output is laid as well, so the next combine has to replace this file and
    // clear the leftovers in the same run.
    ASSERT_TRUE(testsupport::write_file(out, "an old output"));
    const auto r = cmb::run(cmb::Concatenate, engine, {good, second}, cmb::Options{}, hooks());
    ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
    EXPECT_EQ(left(), (QStringList{"good.pdf", "good_Combined.pdf", "second.pdf"}));
    EXPECT_EQ(page_labels(out), (QStringList{"G1", "G2", "S1"}));
    // Comparing the state and not only the names also catches a file of the person's that was kept
    // but changed.
    EXPECT_EQ(own.state(), own.laid());
}

// An empty expected text means that the number of rows is accepted. The texts are compared letter
// for letter, so a change of wording or spelling in the tables has to be made here too.
TEST_F(Combine, TheListCheckNamesTheOptionsMessageAndTheDriversMessagesFollowTheTable) {
    struct Case {
        int choice;
        qsizetype rows;
        const char* refusal;
    };
    const Case cases[] = {
        {cmb::Concatenate, 0, "Atleast one file should be selected."},
        {cmb::Concatenate, 1, ""},
        {cmb::Interleave, 0, "Atleast two files should be selected."},
        {cmb::Interleave, 1, ""},
        {cmb::EachWithLast, 1, "Atlease two files should be selected."},
        {cmb::EachWithLast, 2, ""},
        {cmb::Insert, 1, "Two files should be selected."},
        {cmb::Replace, 0, "Two files should be selected."},
        {cmb::Replace, 3, ""},
        {cmb::JoinSide, 1, "Atleast two files should be selected."},
        {cmb::JoinPages, 0, "Atleast two files should be selected."},
        {cmb::JoinPages, 1, ""},
        {cmb::Place, 1, "At least two files should be selected."},
        {cmb::Place, 2, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(cmb::refusal(c.choice, c.rows), c.refusal) << c.choice << " " << c.rows;
    EXPECT_EQ(cmb::success_message(cmb::Concatenate, 3, "report_Combined.pdf"), "3 PDFs combined in report_Combined.pdf");
    // For this operation the number told is the rows less one, 4 - 1 = 3, because the last file
    // gets no output of its own. The name passed in does not appear in the message.
    EXPECT_EQ(cmb::success_message(cmb::EachWithLast, 4, "x"), "3 combined PDFs created.");
    EXPECT_EQ(cmb::success_message(cmb::Interleave, 2, "a.pdf"), "Interleaved PDF named a.pdf created.");
    EXPECT_EQ(cmb::success_message(cmb::Place, 2, "a.pdf"), "Placed PDF named a.pdf created.");
    EXPECT_EQ(cmb::failure_message(cmb::EachWithLast), "Unable to interleave last PDF");
    EXPECT_EQ(cmb::failure_message(cmb::Insert), "Unable to insert pages PDF");
    EXPECT_EQ(cmb::failure_message(cmb::JoinPages), "Unable to join PDFs");
}

// The reading ahead of import files set for a test, and set back after it.
class ReadingAhead {
public:
    // The limits in force are saved in the initialiser, before the body replaces them. They belong
    // to the whole process, so two of these objects must end in the reverse order of their making,
    // as nested blocks do.
    explicit ReadingAhead(const pdf::ReadAhead::Limits& l) : usual_(pdf::ReadAhead::limits()) {
        pdf::ReadAhead::set_limits(l);
    }
    // Runs on every way out of the block, a failed assertion's return included, so no other test
    // works with these limits.
    ~ReadingAhead() { pdf::ReadAhead::set_limits(usual_); }

private:
    // The limits as they were before this object, kept only to be put back.
    pdf::ReadAhead::Limits usual_;
};

// A second form of many objects is read ahead on a thread of its own while
// the first is copied: each operation that copies two forms writes the same
// bytes and gives the same messages however far the reading got (not at
// all, stopped right after opening, after one object stream, to the end),
// with the second form sound or damaged, and leaves no reading running.
TEST_F(Combine, ReadingTheSecondFormAheadChangesNoByte) {
    const QString first = path("first.pdf");
    // Both forms are built with 400 widgets, which gives the reader ahead enough object streams to
    // be stopped part of the way through.
    ASSERT_TRUE(testsupport::write_file(first, testsupport::one_field_many_widgets_in_streams_pdf(400, true)));
    const struct {
        cmb::Choice choice;
        const char* name;
    } choices[] = {{cmb::Concatenate, "concatenate"}, {cmb::Interleave, "interleave"},
                   {cmb::EachWithLast, "each with last"}, {cmb::Insert, "insert"}};
    // "Not at all" must stay first: its bytes and messages are the measure for the three readings
    // after it. It asks for so many objects that no file qualifies, while the others ask for none
    // and differ in how many streams may be read.
    const struct {
        const char* name;
        size_t least_objects, streams;
    } readings[] = {{"not at all", SIZE_MAX, SIZE_MAX}, {"nothing read", 0, 0}, {"one stream", 0, 1},
                    {"to the end", 0, SIZE_MAX}};
    const int64_t read_before = pdf::ReadAhead::streams_read_ahead();
    // The empty name stands for the sound form. The others damage it in one place each, so that
    // the reader ahead comes upon the fault on its own thread.
    for (const char* damage : {"", "data", "length", "header"}) {
        const QString second = path(QStringLiteral("second-%1.pdf").arg(QLatin1String(damage)));
        const QByteArray bytes = testsupport::one_field_many_widgets_in_streams_pdf(400, false, damage);
        ASSERT_FALSE(bytes.isEmpty()) << damage;
        ASSERT_TRUE(testsupport::write_file(second, bytes));
        for (const auto& c : choices) {
            // Kept for each operation and each form, so that results are compared only within the
            // same inputs.
            QByteArray without;
            QStringList messages;
            for (const auto& r : readings) {
                SCOPED_TRACE(std::string(damage) + ", " + c.name + ", read ahead " + r.name);
                pdf_tools::JobOutcome out;
                {
                    // The limits last until the end of this block, which takes in the whole run.
                    // The check for running readers comes after it, when the operation has
                    // returned.
                    ReadingAhead reading({r.least_objects, 0, r.streams});
                    cmb::Options o;
                    o.after = "1";
                    out = cmb::run(c.choice, engine, {first, second}, o, hooks());
                }
                EXPECT_EQ(pdf::ReadAhead::running_readers(), 0);
                expect_engine_clear();
                // Only the sound form has to succeed. A damaged one may fail or not, so long as it
                // does the same for every reading.
                if (!*damage) {
                    ASSERT_TRUE(out.ok) << out.messages.join("; ").toStdString();
                    ASSERT_EQ(out.outputs.size(), 1);
                    EXPECT_TRUE(testsupport::qpdf_check(out.outputs.front()));
                }
                // A job without an output gives empty bytes. Two failures then compare as equal,
                // and a failure against a success does not.
                const QByteArray written = out.outputs.isEmpty() ? QByteArray() : testsupport::read_file(out.outputs.front());
                // Removed so that every reading starts without an old output in its place.
                for (const QString& o : out.outputs) QFile::remove(o);
                if (r.least_objects == SIZE_MAX) {
                    without = written;
                    messages = out.messages;
                } else {
                    EXPECT_TRUE(written == without);
                    EXPECT_EQ(out.messages, messages);
                }
            }
        }
    }
    // Shows that streams really were read ahead in some of the runs. If none had been, the equal
    // bytes above would prove nothing.
    EXPECT_GT(pdf::ReadAhead::streams_read_ahead(), read_before);
}

}  // namespace
}  // namespace pdftools_test
