/*
 * Checks how a path is split into name, stem and extension, how the raw bytes of a name become
 * text, and which entries of a drag count as local files. The first two tests run tables of inputs
 * and expected results, and print the input of a row that fails. The paths are only strings here:
 * no test creates them.
 */
#include "platform/files/file_names.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The literals are UTF-8 and are decoded before use. The extension has no dot, so "notes." and
// "notes" both give "notes" and an empty extension, and the name cannot always be rebuilt from the
// two parts.
struct NameCase {
    const char* path;
    const char* name;
    const char* without;
    const char* extension;
};

TEST(FileNames, NameWithoutExtensionAndExtension) {
    // In ".config.bak" the last dot is at index 7, giving ".config" and "bak"; in ".profile" it is
    // at index 0 and starts no extension. Slashes at the end do not count, so "/jobs/out//" is
    // named "out".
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

// A name's bytes as text: a U+FEFF at its start stays, so the text gives
// the same bytes back; bytes that are not UTF-8 cannot come back.
TEST(FileNames, DecodedNamesKeepAMarkAtTheirStart) {
    // In the second row 11 bytes become 9 characters, as the three bytes of the mark are one. In
    // the last row the byte ff becomes U+FFFD, which encodes as three bytes, so 8 bytes would come
    // back as 10.
    const struct {
        QByteArray bytes;
        QString text;
        bool same_bytes;
    } cases[] = {
        {"plain.pdf", "plain.pdf", true},
        {"\xef\xbb\xbfmark.pdf", QChar(0xFEFF) + QString("mark.pdf"), true},
        {"\xef\xbb\xbf\xef\xbb\xbf", QString(2, QChar(0xFEFF)), true},
        {"a\xef\xbb\xbf", "a" + QString(QChar(0xFEFF)), true},
        {"\xe0\xae\x85.pdf", QString(QChar(0x0B85)) + ".pdf", true},
        {"bad\xff.pdf", "bad" + QString(QChar(0xFFFD)) + ".pdf", false},
    };
    for (const auto& c : cases) {
        const QString text = files::decode_name(c.bytes);
        EXPECT_EQ(text, c.text) << c.bytes.constData();
        // Comparing two bools makes the last row demand a difference, not merely allow one.
        EXPECT_EQ(text.toUtf8() == c.bytes, c.same_bytes) << c.bytes.constData();
    }
}

TEST(FileNames, LocalFilesOfADrag) {
    EXPECT_TRUE(files::local_files(nullptr).isEmpty());
    QMimeData text;
    // Text that looks like a path is not enough; only URLs count.
    text.setText("/tmp/a.pdf");
    EXPECT_TRUE(files::local_files(&text).isEmpty());
    QMimeData drag;
    // The web address is left out, the order stays, and the blank comes back as a blank.
    drag.setUrls({QUrl::fromLocalFile("/jobs/b.pdf"), QUrl("https://example.com/c.pdf"),
                  QUrl::fromLocalFile("/jobs/a b.txt")});
    // The outer parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(files::local_files(&drag), (QStringList{"/jobs/b.pdf", "/jobs/a b.txt"}));
}

}  // namespace
