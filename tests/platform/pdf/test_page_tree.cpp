// Page trees read straight from a file: which trees are sound, and the boxes
// of every page in one walk, the same as an import file gives them page by
// page.

#include <QFile>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/pdf/pdf_engine.h"
#include "platform/pdf/shared_file.h"
#include "support/hostile_pdfs.h"
#include "support/test_support.h"

using pdf::PdfEngine;
using testsupport::RawPdf;

namespace {

const std::string kContent = "0 0 1 rg 20 20 80 80 re f";

// A catalog (1) naming the tree's root (2), and a content stream (4).
RawPdf tree(const std::string& root) {
    RawPdf p;
    p.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    p.set(2, root);
    p.set(4, RawPdf::stream("", kContent));
    return p;
}

std::string page(int parent, const std::string& entries = {}) {
    return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /Contents 4 0 R " + entries + " >>";
}

struct Case {
    const char* name;
    RawPdf pdf;
    int64_t pages;  // 0: the tree is not sound
};

std::vector<Case> cases() {
    std::vector<Case> all;
    {
        // Boxes and /Rotate inherited from the root and a node between; an
        // art box on a node is no page's.
        RawPdf p = tree("<< /Type /Pages /Kids [3 0 R 10 0 R] /Count 4 /MediaBox [0 0 300 400] /Rotate 90 >>");
        p.set(3, page(2, "/MediaBox [0 0 100 200] /TrimBox [5 5 95 195]"));
        p.set(10, "<< /Type /Pages /Parent 2 0 R /Kids [11 0 R 12 0 R 13 0 R] /Count 3 /CropBox [10 10 290 390] "
                  "/ArtBox [1 1 2 2] >>");
        p.set(11, page(10));
        p.set(12, page(10, "/Rotate -270 /BleedBox [0 0 300 400] /ArtBox [20 20 40 40]"));
        p.set(13, page(10, "/CropBox [0 0 50 60] /Rotate 0"));
        all.push_back({"inherited", p, 4});
    }
    {
        RawPdf p = tree("<< /Type /Pages /Kids [<< /Type /Page /MediaBox [0 0 70 80] /Contents 4 0 R >> 3 0 R] "
                        "/Count 2 >>");
        p.set(3, page(2, "/MediaBox [0 0 90 100]"));
        all.push_back({"a page stored directly", p, 2});
    }
    {
        RawPdf p = tree("<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 /MediaBox [0 0 200 200] >>");
        p.set(3, page(2));
        all.push_back({"a page listed twice", p, 2});
    }
    {
        RawPdf p = tree("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        p.set(1, "<< /Type /Catalog /Pages 3 0 R >>");
        p.set(3, page(2, "/MediaBox [0 0 120 130]"));
        all.push_back({"the catalog naming a page below the root", p, 1});
    }
    {
        RawPdf p = tree("<< /Type /Pages /Kids [10 0 R] /Count 1 /MediaBox [0 0 333 444] >>");
        const int levels = 200;
        for (int i = 0; i < levels; ++i) {
            const int n = 10 + i;
            const std::string kid = i + 1 < levels ? std::to_string(n + 1) + " 0 R" : "3 0 R";
            p.set(n, "<< /Type /Pages /Parent " + std::to_string(i == 0 ? 2 : n - 1) + " 0 R /Kids [" + kid +
                         "] /Count 1 >>");
        }
        p.set(3, page(10 + levels - 1));
        all.push_back({"a deep tree", p, 1});
    }
    {
        RawPdf p = tree("<< /Type /Pages /Kids [3 0 R 10 0 R] /Count 2 >>");
        p.set(3, page(2, "/MediaBox [0 0 100 100]"));
        p.set(10, "<< /Type /Pages /Parent 2 0 R /Count 0 >>");  // no /Kids: counted as a page
        all.push_back({"a node without kids", p, 2});
    }
    // Not sound.
    for (const char* bad : {"null", "40 0 R", "12", "(text)", "[3 0 R]"}) {
        RawPdf p = tree(std::string("<< /Type /Pages /Kids [3 0 R ") + bad + "] /Count 2 >>");
        p.set(3, page(2, "/MediaBox [0 0 100 100]"));
        all.push_back({"a kid that is no page", p, 0});
    }
    all.push_back({"the shape of a damaged file", RawPdf(), 0});
    {
        RawPdf p = tree("<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>");
        p.set(3, page(2, "/MediaBox [0 0 100 100]"));
        all.push_back({"a loop", p, 0});
    }
    {
        RawPdf p = tree("<< /Type /Pages /Kids [10 0 R 10 0 R] /Count 2 >>");
        p.set(10, "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 >>");
        p.set(3, page(10, "/MediaBox [0 0 100 100]"));
        all.push_back({"a branch listed twice", p, 0});
    }
    all.push_back({"no pages", tree("<< /Type /Pages /Kids [] /Count 0 >>"), 0});
    {
        RawPdf p = tree("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        p.set(1, "<< /Type /Catalog >>");
        all.push_back({"no page tree", p, 0});
    }
    return all;
}

class PageTree : public ::testing::Test {
protected:
    QString write(const Case& c) {
        const QString f = home.file("tree.pdf");
        const QByteArray bytes =
            std::string(c.name) == "the shape of a damaged file" ? testsupport::damaged_page_tree_pdf() : c.pdf.bytes();
        EXPECT_TRUE(testsupport::write_file(f, bytes));
        return f;
    }
    testsupport::TempHome home;
};

void expect_same(const std::optional<pdf::PdfRect>& a, const std::optional<pdf::PdfRect>& b) {
    ASSERT_EQ(a.has_value(), b.has_value());
    if (!a) return;
    EXPECT_EQ(a->Left, b->Left);
    EXPECT_EQ(a->Bottom, b->Bottom);
    EXPECT_EQ(a->Right, b->Right);
    EXPECT_EQ(a->Top, b->Top);
}

// The one walk and the import file agree on every tree: the same verdict,
// and for a sound tree the same pages with the same boxes and rotations.
TEST_F(PageTree, TheWalkGivesWhatTheImportFileGivesPageByPage) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const QString f = write(c);
        PdfEngine walker;
        const auto pages = walker.ReadPageBoxes(f);
        PdfEngine e;
        const bool opened = e.OpenImportFile(f) >= 0;
        const bool sound = opened && e.GetInPageCount() > 0 && e.InPageTreeSound();
        EXPECT_EQ(sound, c.pages > 0);
        EXPECT_EQ(pages.has_value(), c.pages > 0);
        if (!pages || !sound) continue;
        ASSERT_EQ(static_cast<int64_t>(pages->size()), c.pages);
        ASSERT_EQ(e.GetInPageCount(), c.pages);
        for (int64_t p = 1; p <= c.pages; ++p) {
            SCOPED_TRACE(p);
            const pdf::PdfPageBoxes& b = (*pages)[static_cast<size_t>(p - 1)];
            for (int box = 0; box < 5; ++box) expect_same(b.box[static_cast<size_t>(box)], e.GetInBBox(p, box));
            EXPECT_EQ(b.rotate, e.GetInOrientation(p));
        }
        // Neither reading leaves the walker an import file.
        EXPECT_EQ(walker.GetInPageCount(), 0);
    }
}

TEST_F(PageTree, InheritedBoxesAndRotationsReachEveryPage) {
    const auto pages = PdfEngine().ReadPageBoxes(write(cases().front()));
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->size(), 4u);
    const auto& p = *pages;
    // Page 1: its own media box and trim box, the root's rotation, no crop box.
    EXPECT_EQ(p[0].box[4]->Right, 100);
    EXPECT_EQ(p[0].box[3]->Left, 5);
    EXPECT_FALSE(p[0].box[2]);
    EXPECT_EQ(p[0].rotate, 90);
    // Page 2: the root's media box, the node's crop box, no art box.
    EXPECT_EQ(p[1].box[4]->Top, 400);
    EXPECT_EQ(p[1].box[2]->Left, 10);
    EXPECT_FALSE(p[1].box[0]);
    EXPECT_EQ(p[1].rotate, 90);
    // Page 3 and 4: their own.
    EXPECT_EQ(p[2].rotate, -270);
    EXPECT_EQ(p[2].box[0]->Right, 40);
    EXPECT_EQ(p[2].box[1]->Top, 400);
    EXPECT_EQ(p[3].box[2]->Top, 60);
    EXPECT_EQ(p[3].rotate, 0);
}

// A long file's tree is read in shares on threads of their own: the pages
// come in their order with their own boxes, and damage is found wherever it
// lies, also a branch listed in two shares.
TEST_F(PageTree, ALongTreeReadInSharesGivesTheSameAsTheImportFile) {
    const int kids = 2600;
    // Kid k is page object 10 + k, except at the branches: object 5 holds
    // two pages (objects 6 and 7) under a crop box of its own.
    const auto long_tree = [&](const std::map<int, std::string>& replaced) {
        RawPdf p;
        std::string list;
        for (int k = 0; k < kids; ++k) {
            auto it = replaced.find(k);
            list += (it != replaced.end() ? it->second : std::to_string(10 + k) + " 0 R") + " ";
        }
        p = tree("<< /Type /Pages /Kids [" + list + "] /Count 2602 /Rotate 180 >>");
        for (int k = 0; k < kids; ++k)
            p.set(10 + k, page(2, "/MediaBox [0 0 " + std::to_string(100 + k % 50) + " " + std::to_string(200 + k) +
                                      "]" + (k % 7 == 0 ? " /Rotate 90" : "")));
        p.set(5, "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R 7 0 R] /Count 2 /CropBox [1 2 30 40] >>");
        p.set(6, page(5, "/MediaBox [0 0 50 60]"));
        p.set(7, page(5, "/MediaBox [0 0 70 80] /TrimBox [3 3 9 9]"));
        return p;
    };
    struct Long {
        const char* name;
        std::map<int, std::string> replaced;
        bool sound;
    };
    const Long cases[] = {
        {"sound, a branch in the second half", {{1900, "5 0 R"}}, true},
        {"a missing page late in the tree", {{2400, "9999 0 R"}}, false},
        {"a branch listed early and late", {{10, "5 0 R"}, {2500, "5 0 R"}}, false},
        {"a branch late in the tree leading back to the root", {{2300, "8 0 R"}}, false},
    };
    for (const Long& c : cases) {
        SCOPED_TRACE(c.name);
        RawPdf p = long_tree(c.replaced);
        p.set(8, "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>");
        const QString f = home.file("long.pdf");
        ASSERT_TRUE(testsupport::write_file(f, p.bytes()));
        const auto pages = PdfEngine().ReadPageBoxes(f);
        PdfEngine e;
        const bool opened = e.OpenImportFile(f) >= 0;
        EXPECT_EQ(opened && e.InPageTreeSound(), c.sound);
        ASSERT_EQ(pages.has_value(), c.sound);
        if (!c.sound) continue;
        ASSERT_EQ(static_cast<int64_t>(pages->size()), e.GetInPageCount());
        ASSERT_EQ(pages->size(), size_t(kids) + 1);
        for (int64_t n = 1; n <= e.GetInPageCount(); ++n) {
            const pdf::PdfPageBoxes& b = (*pages)[static_cast<size_t>(n - 1)];
            for (int box = 0; box < 5; ++box) {
                const auto want = e.GetInBBox(n, box);
                const auto& got = b.box[static_cast<size_t>(box)];
                ASSERT_EQ(got.has_value(), want.has_value()) << "page " << n << " box " << box;
                if (got) ASSERT_EQ(got->Top, want->Top) << "page " << n << " box " << box;
            }
            ASSERT_EQ(b.rotate, e.GetInOrientation(n)) << "page " << n;
        }
        // The branch's two pages stand in its place.
        EXPECT_EQ((*pages)[1900].box[4]->Right, 50);
        EXPECT_EQ((*pages)[1901].box[3]->Right, 9);
        EXPECT_EQ((*pages)[1901].box[2]->Top, 40);
        EXPECT_EQ((*pages)[1902].box[4]->Top, 200 + 1901);
    }
}

// A long flat tree: kid k of the root is a page of media box (width +
// k % 50) by (200 + k); with `padding`, an unused stream of that many bytes
// makes the file large. Versions of other widths have every object where
// this one has it.
QByteArray long_file(int kids, int width, qsizetype padding = 0) {
    std::string list;
    for (int k = 0; k < kids; ++k) list += std::to_string(10 + k) + " 0 R ";
    RawPdf p = tree("<< /Type /Pages /Kids [" + list + "] /Count " + std::to_string(kids) + " >>");
    for (int k = 0; k < kids; ++k)
        p.set(10 + k, page(2, "/MediaBox [0 0 " + std::to_string(width + k % 50) + " " + std::to_string(200 + k) + "]"));
    if (padding > 0) p.set(5, RawPdf::stream("", std::string(static_cast<size_t>(padding), ' ')));
    return p.bytes();
}

// The openings of a file from now on (inotify). Reads and closings are
// watched too: inotify merges an event into the one before it when both
// are the same, and so would count two openings in a row as one.
class Opens {
public:
    explicit Opens(const QString& file) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) inotify_add_watch(fd_, QFile::encodeName(file).constData(), IN_OPEN | IN_ACCESS | IN_CLOSE);
    }
    ~Opens() {
        if (fd_ >= 0) ::close(fd_);
    }
    int count() {
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                if (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) ++opened_;
        return opened_;
    }

private:
    int fd_;
    int opened_ = 0;
};

const qsizetype kLarge = PdfEngine::kMaxParsedInMemory + (1 << 20);

// However many threads share out a long tree, the file is opened once: a
// small one read whole, a large one read through that one opening.
TEST_F(PageTree, ALongTreeIsReadFromOneOpeningOfItsFile) {
    for (qsizetype padding : {qsizetype(0), kLarge}) {
        SCOPED_TRACE(padding);
        const QString f = home.file("long.pdf");
        ASSERT_TRUE(testsupport::write_file(f, long_file(4100, 100, padding)));
        Opens opens(f);
        ASSERT_EQ(opens.count(), 0);
        const auto pages = PdfEngine().ReadPageBoxes(f);
        ASSERT_TRUE(pages);
        ASSERT_EQ(pages->size(), 4100u);
        EXPECT_EQ((*pages)[4099].box[4]->Top, 200 + 4099);
        EXPECT_EQ(opens.count(), 1);
    }
}

// A damaged long file is recovered once: its tree is then read on one
// thread, not parsed (and recovered) again on others.
TEST_F(PageTree, ADamagedLongFileIsRecoveredOnce) {
    const QString f = home.file("damaged.pdf");
    QByteArray bytes = long_file(4100, 100);
    // The cross-reference table's offsets all wrong: the file is recovered.
    const qsizetype table = bytes.lastIndexOf("\nxref\n");
    ASSERT_GT(table, 0);
    bytes.insert(table, QByteArray(7, ' '));
    ASSERT_TRUE(testsupport::write_file(f, bytes));
    const int64_t before = pdf::testing::shared_file_parses();
    const auto pages = PdfEngine().ReadPageBoxes(f);
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->size(), 4100u);
    EXPECT_EQ((*pages)[4099].box[4]->Right, 100 + 4099 % 50);
    EXPECT_EQ(pdf::testing::shared_file_parses() - before, 1);
}

// A file changed while its tree is read (another version renamed over it,
// or written over in place) gives the pages of the version it was opened
// as, never some of each; a large file written over in place is refused.
TEST_F(PageTree, AFileChangedWhileItIsReadGivesOneVersionOrNothing) {
    const int kids = 4100;
    for (qsizetype padding : {qsizetype(0), kLarge}) {
        const QByteArray other = long_file(kids, 300, padding);
        for (bool in_place : {false, true}) {
            SCOPED_TRACE(std::to_string(padding) + (in_place ? " written over" : " renamed over"));
            const QString f = home.file("changing.pdf");
            ASSERT_TRUE(testsupport::write_file(f, long_file(kids, 100, padding)));
            pdf::testing::set_after_first_parse([&](const QString& path) {
                if (in_place) {
                    QFile over(path);
                    ASSERT_TRUE(over.open(QIODevice::ReadWrite));
                    ASSERT_EQ(over.write(other), other.size());
                } else {
                    ASSERT_TRUE(testsupport::write_file(home.file("next.pdf"), other));
                    ASSERT_EQ(std::rename(QFile::encodeName(home.file("next.pdf")).constData(),
                                          QFile::encodeName(path).constData()),
                              0);
                }
            });
            const auto pages = PdfEngine().ReadPageBoxes(f);
            pdf::testing::set_after_first_parse({});
            if (in_place && padding > 0) {
                EXPECT_FALSE(pages);
                continue;
            }
            ASSERT_TRUE(pages);
            ASSERT_EQ(pages->size(), size_t(kids));
            for (int k = 0; k < kids; ++k) ASSERT_EQ((*pages)[static_cast<size_t>(k)].box[4]->Right, 100 + k % 50) << k;
        }
    }
}

TEST_F(PageTree, AFileThatIsNoPdfGivesNothing) {
    const QString garbage = home.file("letter.pdf");
    ASSERT_TRUE(testsupport::write_file(garbage, "Dear reader, this is a letter."));
    PdfEngine e;
    EXPECT_FALSE(e.ReadPageBoxes(garbage));
    EXPECT_FALSE(e.ReadPageBoxes(home.file("gone.pdf")));
    EXPECT_FALSE(e.ReadPageBoxes(home.path()));
    EXPECT_FALSE(e.ReadPageBoxes(QString()));
    // No import file is current: nothing to judge.
    EXPECT_FALSE(e.InPageTreeSound());
}

}  // namespace
