#include "platform/files/file_names.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* path;
    const char* name;
    const char* without;
    const char* extension;
};

TEST(FileNames, NameWithoutExtensionAndExtension) {
    const NameCase cases[] = {
        {"report.pdf", "report.pdf", "report", "pdf"},
        {"/home/u/jobs/report.PDF", "report.PDF", "report", "PDF"},  // case kept
        {"a.pdf.pdf", "a.pdf.pdf", "a.pdf", "pdf"},                  // the last dot only
        {"book.final.pdf", "book.final.pdf", "book.final", "pdf"},
        {"README", "README", "README", ""},                          // no dot
        {"/srv/v1.2/card", "card", "card", ""},                      // dot in a folder only
        {"/srv/v1.2/card.tif", "card.tif", "card", "tif"},
        {".profile", ".profile", ".profile", ""},                    // leading dot
        {"/home/u/.config.bak", ".config.bak", ".config", "bak"},
        {"notes.", "notes.", "notes", ""},                           // trailing dot
        {"/jobs/out.d/", "out.d", "out", "d"},                       // a folder's own name
        {"/jobs/out//", "out", "out", ""},
        {"photo.jpeg", "photo.jpeg", "photo", "jpeg"},
        {"Ünïcødé.päg", "Ünïcødé.päg", "Ünïcødé", "päg"},
        {"with space .x y", "with space .x y", "with space ", "x y"},
        {"", "", "", ""},
        {"/", "", "", ""},
    };
    for (const NameCase& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(files::FileName(path), QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(files::NameWithoutExtension(path), QString::fromUtf8(c.without)) << c.path;
        EXPECT_EQ(files::NameExtension(path), QString::fromUtf8(c.extension)) << c.path;
    }
}

TEST(FileNames, LocalFilesOfADrag) {
    EXPECT_TRUE(files::local_files(nullptr).isEmpty());
    QMimeData text;
    text.setText("/tmp/a.pdf");
    EXPECT_TRUE(files::local_files(&text).isEmpty());
    QMimeData drag;
    drag.setUrls({QUrl::fromLocalFile("/jobs/b.pdf"), QUrl("https://example.com/c.pdf"),
                  QUrl::fromLocalFile("/jobs/a b.txt")});
    EXPECT_EQ(files::local_files(&drag), (QStringList{"/jobs/b.pdf", "/jobs/a b.txt"}));
}

}  // namespace
