// The file types of the dialogs and the drop targets.

#include <gtest/gtest.h>

#include "services/file_types.h"

#include <QMimeData>
#include <QUrl>

namespace {

// The joined text separates the type names with ";" and is the form accepts() and qt_filter() take
// below. Both strings are compared whole, so adding, renaming or moving a type fails here. TIFF is
// image/x-tiff in one set and image/tiff in the other.
TEST(FileTypes, AllTextsNameEveryTypeInOrder) {
    EXPECT_EQ(app::FileTypes1::All(), "application/pdf;text/plain;template;script;image/jpeg;image/png;image/x-tiff");
    EXPECT_EQ(app::images::All(), "image/jpeg;image/png;image/tiff");
}

// Addresses are compared, not contents: two calls must reach the same object, while the JPEG types
// of the two sets stay separate objects with their own ConformsTo.
TEST(FileTypes, EachAccessorGivesOneSharedObject) {
    EXPECT_EQ(&app::FileTypes1::Pdf(), &app::FileTypes1::Pdf());
    EXPECT_NE(&app::FileTypes1::Jpeg(), &app::images::Jpeg());
    EXPECT_EQ(app::FileTypes1::Jpeg().ConformsTo, "public.image");
    EXPECT_EQ(app::images::Jpeg().ConformsTo, "");
    EXPECT_EQ(app::FileTypes1::ImageXTiff().UTI, "");
    EXPECT_EQ(app::images::ImageTiff().UTI, "public.tiff");
    // The blank at the end belongs to the code: three letters and a blank make the four characters
    // counted next.
    EXPECT_EQ(app::FileTypes1::Pdf().MacType, "PDF ");
    EXPECT_EQ(app::FileTypes1::Pdf().MacType.size(), 4);
    EXPECT_EQ(app::FileTypes1::Pdf().UTI, "com.adobe.pdf");
    for (const app::FileType* t : app::FileTypes1::types()) {
        EXPECT_TRUE(t->MIMEType.isEmpty());
        EXPECT_TRUE(t->Imported);
    }
    EXPECT_EQ(app::FileTypes1::Pdf().toString(), "application/pdf");
}

// Only the part after the last dot counts, so report.pdf.txt is no PDF, and a bare ".pdf" has no
// extension to match.
TEST(FileTypes, FilesMatchByExtensionIgnoringCase) {
    const struct {
        const char* file;
        const app::FileType* type;
        bool matches;
    } cases[] = {
        {"/a/b/Report.PDF", &app::FileTypes1::Pdf(), true},
        {"report.pdf.txt", &app::FileTypes1::Pdf(), false},
        {".pdf", &app::FileTypes1::Pdf(), false},
        {"scan.jfx", &app::images::ImageTiff(), true},
        {"scan.jfx", &app::FileTypes1::ImageXTiff(), false},
        {"scan.TIF", &app::FileTypes1::ImageXTiff(), true},
        {"scan.tiff", &app::images::ImageTiff(), true},
        {"job.stp", &app::FileTypes1::Text(), false},
        {"job.stp", &app::FileTypes1::Template(), true},
        {"notes.txt", &app::FileTypes1::Text(), true},
        {"photo.JPE", &app::FileTypes1::Jpeg(), true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.type->matches(c.file), c.matches) << c.file;
    for (const app::FileType* t : app::FileTypes1::types()) EXPECT_FALSE(t->matches("x.jfx")) << t->Name.toStdString();
    EXPECT_TRUE(app::accepts(app::FileTypes1::All(), "job.sts"));
    // A single type name works as a list of one.
    EXPECT_FALSE(app::accepts(app::FileTypes1::Text().Name, "job.sts"));
    EXPECT_TRUE(app::accepts(app::images::All(), "x.jfx"));
}

TEST(FileTypes, QtFiltersForOneTypeAndForASet) {
    EXPECT_EQ(app::qt_filter(app::FileTypes1::Pdf().Name), "application/pdf (*.pdf)");
    const QString all = app::qt_filter(app::images::All());
    const QStringList entries = all.split(";;");
    // Three types give four entries, because the first one joins the patterns of the whole set.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_TRUE(entries[0].contains("*.jfx"));
    EXPECT_TRUE(entries[0].contains("*.png"));
    EXPECT_EQ(entries[3], "image/tiff (*.jfx *.tif *.tiff)");
    EXPECT_EQ(app::qt_filter("no/such"), "");
}


}  // namespace
