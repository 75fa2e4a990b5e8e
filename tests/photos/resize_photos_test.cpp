// The photo resizer window driven through its controls, with the scripted
// dialog seam: its opening state, the home and destination folders, single
// and batch saves (names, formats, sizes, densities, index files), crop and
// adjustments seen in the output's pixels, turning, skipping and restoring,
// bad pictures and refused outputs, and the rule that the pictures of the
// home folder are never changed.

#include "photos/resize_photos.h"

#include "photos/photo_pictures.h"
#include "platform/files/safe_file.h"
#include "services/small_dialogs.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "support/child_job.h"
#include "support/other_user.h"
#include "support/own_entries.h"
#include "support/picture_files.h"
#include "support/qstring_print.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <memory>
#include <vector>

namespace {

using Files = QMap<QString, QByteArray>;

// Every file under a folder (relative path to bytes).
Files snapshot(const QString& folder) {
    Files out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        out.insert(QDir(folder).relativeFilePath(p), phototest::bytes(p));
    }
    return out;
}

QStringList names_in(const QString& folder) {
    QStringList out = QDir(folder).entryList(QDir::Files, QDir::Name);
    return out;
}

QStringList file_names(const QStringList& paths) {
    QStringList out;
    for (const QString& p : paths) out << QFileInfo(p).fileName();
    return out;
}

// A press of the mouse on a control, as the operator makes it.
void press(QWidget* w, QPoint at = QPoint(5, 5)) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

QSize picture_size(const QString& file) { return QImageReader(file).size(); }
QByteArray picture_format(const QString& file) {
    QImageReader r(file);
    r.setDecideFormatFromContent(true);
    return r.format();
}
QImage picture(const QString& file) { return QImage(file); }

class ResizePhotos : public ::testing::Test {
protected:
    void SetUp() override {
        Module1::openwindows = {QStringLiteral("resize_photos")};
        Module1::pref_unit = QStringLiteral("mm");
        Module1::index_name.clear();
        window = std::make_unique<resize_photos>();
    }
    void TearDown() override {
        window.reset();
        Module1::openwindows.clear();
        Module1::index_name.clear();
    }

    resize_photos& w() { return *window; }
    QString path(const QString& name) const { return home.file(name); }
    QString folder(const QString& name) {
        QDir(home.path()).mkpath(name);
        return path(name);
    }
    QString edited(const QString& home_folder) const { return home_folder + QStringLiteral("/Edited Pictures"); }

    // A folder of patterned pictures: each name's extension decides its
    // format; pictures are 400 x 300 at 300 dots per inch.
    QString pictures(const QString& name, const QStringList& files, QSize size = QSize(400, 300)) {
        const QString dir = folder(name);
        const QImage pic = phototest::quarters(size.width(), size.height());
        for (const QString& f : files) {
            const QString suffix = QFileInfo(f).suffix().toLower();
            const char* format = suffix == QLatin1String("png")                                 ? "png"
                                 : suffix == QLatin1String("tif") || suffix == QLatin1String("tiff") ? "tiff"
                                                                                                   : "jpeg";
            EXPECT_TRUE(phototest::save(pic, dir + QLatin1Char('/') + f, format, 300)) << f.toStdString();
        }
        return dir;
    }

    void choose_home(const QString& dir) {
        dlg.answer_folder(dir);
        press(w().homebox());
    }
    void choose_destination(const QString& dir) {
        dlg.answer_folder(dir);
        press(w().destbox());
    }
    // Checks "Index" and types the name into the "Index Name" dialog.
    void tick_index(const QString& name) {
        dlg.answer_window([name](QDialog& d) {
            auto* m = qobject_cast<app::message*>(&d);
            if (!m) return int(QDialog::Rejected);
            m->TextField1()->setText(name);
            m->done(QDialog::Accepted);
            return int(QDialog::Accepted);
        });
        w().indexlist()->setChecked(false);
        w().indexlist()->setChecked(true);
    }
    void save() { w().PushButton6()->click(); }
    void batch() {
        w().all()->setChecked(true);
        w().PushButton6()->click();
    }
    QStringList messages() const { return dlg.messages(); }

    testsupport::TempHome home;
    dialogs::ScriptedDialogs dlg;
    std::unique_ptr<resize_photos> window;
};

}  // namespace

TEST_F(ResizePhotos, OpensWithItsDefaults) {
    EXPECT_EQ(w().windowTitle(), QStringLiteral("RESIZE PHOTOS"));
    EXPECT_EQ(w().size(), QSize(900, 600));
    EXPECT_EQ(w().TabPanel1()->tabText(0), QStringLiteral("RESIZE PHOTOS"));
    const auto at = [this](QWidget* c) { return QRect(c->mapTo(&w(), QPoint(0, 0)), c->size()); };
    EXPECT_EQ(at(w().card()), QRect(170, 149, 200, 250));
    EXPECT_EQ(at(w().rect()), QRect(168, 147, 204, 254));
    EXPECT_EQ(at(w().zoom()), QRect(435, 124, 100, 20));
    EXPECT_EQ(at(w().hor()), QRect(435, 153, 100, 20));
    EXPECT_EQ(at(w().ver()), QRect(435, 182, 100, 20));
    EXPECT_EQ(at(w().Canvas1()), QRect(776, 58, 50, 50));
    EXPECT_EQ(at(w().home()).size(), QSize(180, 49));
    EXPECT_EQ(at(w().pict_type()).width(), 129);
    EXPECT_FALSE(w().Canvas1()->pixmap().isNull());
    EXPECT_FALSE(w().copyright_label()->text().isEmpty());
    // The hint's 10-point type, one pixel to a point as in every window,
    // smaller only where the text would not fit.
    const QLabel* hint = w().Label16();
    EXPECT_LE(hint->font().pixelSize(), 10);
    EXPECT_GE(hint->font().pixelSize(), 7);
    EXPECT_LE(QFontMetrics(hint->font()).horizontalAdvance(hint->text()), hint->width());

    EXPECT_EQ(w().dow()->text(), QStringLiteral("20"));
    EXPECT_EQ(w().doh()->text(), QStringLiteral("25"));
    EXPECT_EQ(w().res()->text(), QStringLiteral("300"));
    EXPECT_EQ(w().bs()->text(), QStringLiteral("5"));
    EXPECT_EQ(w().rang()->text(), QStringLiteral("90"));
    EXPECT_TRUE(w().o_res()->text().isEmpty());
    EXPECT_TRUE(w().o_res()->isReadOnly());
    EXPECT_EQ(w().depth()->text(), QStringLiteral("8"));
    EXPECT_FALSE(w().depth()->isEnabled());
    EXPECT_FALSE(w().home()->isEnabled());
    EXPECT_FALSE(w().dest()->isEnabled());
    EXPECT_EQ(w().br_value()->text(), QStringLiteral("0"));
    EXPECT_EQ(w().cr_value()->text(), QStringLiteral("0"));
    EXPECT_EQ(w().zoom()->minimum(), -100);
    EXPECT_EQ(w().zoom()->maximum(), 300);
    EXPECT_EQ(w().hor()->maximum(), 100);
    EXPECT_EQ(w().hor()->pageStep(), 20);
    for (QSlider* s : {w().bright(), w().contrast(), w().red(), w().green(), w().blue()}) {
        EXPECT_EQ(s->minimum(), -255);
        EXPECT_EQ(s->maximum(), 255);
        EXPECT_EQ(s->value(), 0);
    }
    EXPECT_TRUE(w().cc()->isChecked());
    EXPECT_TRUE(w().rauto()->isChecked());
    EXPECT_FALSE(w().touch()->isChecked());
    EXPECT_EQ(w().pict_type()->selected(), 0);
    EXPECT_EQ(w().seg_item, w().pict_type()->segment(0));
    EXPECT_EQ(w().pict_type()->segment(1)->text(), QStringLiteral("JPEG"));
    for (QPushButton* b : {w().PushButton1(), w().PushButton2(), w().PushButton5(), w().PushButton6()}) {
        EXPECT_FALSE(b->isDefault());
        EXPECT_FALSE(b->autoDefault());
    }

    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    EXPECT_EQ(w().horc, 2);
    EXPECT_EQ(w().verc, 2);
    EXPECT_EQ(w().ow, 20);
    EXPECT_EQ(w().oh, 25);
    EXPECT_EQ(w().pict_ext, 0);
    EXPECT_EQ(w().homefolder, desktop);
    EXPECT_EQ(w().photofolder, desktop);
    EXPECT_EQ(w().destinationfolder, desktop + QStringLiteral("/Edited Pictures"));
    EXPECT_EQ(w().home()->toPlainText(), QStringLiteral("Desktop"));
    EXPECT_EQ(w().dest()->toPlainText(), QStringLiteral("Edited Pictures on Desktop"));
    EXPECT_TRUE(w().photo.isNull());
    EXPECT_TRUE(w().photos.isEmpty());
    EXPECT_EQ(w().photonumber, 0);
    EXPECT_EQ(w().cpw, 0);
    EXPECT_FALSE(w().index_open());

    // Closing with no picture touches nothing and leaves the open-window list.
    const Files before = snapshot(home.path());
    w().close();
    EXPECT_TRUE(Module1::openwindows.isEmpty());
    EXPECT_EQ(snapshot(home.path()), before);
}

TEST_F(ResizePhotos, HomeFolderListsItsPicturesAndTakesUpTheFirst) {
    const QString dir = pictures(QStringLiteral("Photos"), {"a.jpg", "b.png", "c.tif", "d.jfx"});
    ASSERT_TRUE(testsupport::write_file(dir + QStringLiteral("/d.gif"), "GIF89a"));
    ASSERT_TRUE(testsupport::write_file(dir + QStringLiteral("/notes.txt"), "notes"));
    QDir(dir).mkdir(QStringLiteral("sub.jpg"));
    const Files before = snapshot(dir);

    choose_home(dir);
    ASSERT_EQ(dlg.shown().size(), 2u);
    EXPECT_EQ(dlg.shown()[0].kind, dialogs::Shown::Folder);
    EXPECT_EQ(dlg.shown()[0].text, QStringLiteral("Home Folder Selection"));
    EXPECT_EQ(dlg.shown()[0].detail, QStringLiteral("Select as Home Folder"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("3 pictures available.")});
    QStringList listed = file_names(w().photos);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"a.jpg", "b.png", "c.tif"}));
    EXPECT_EQ(w().photonumber, 0);
    EXPECT_EQ(w().photofolder, w().photos[0]);
    EXPECT_EQ(w().photoname, QFileInfo(w().photos[0]).fileName());
    EXPECT_EQ(w().photo.size(), QSize(400, 300));
    EXPECT_EQ(w().hor()->minimum(), -200);
    EXPECT_EQ(w().hor()->maximum(), 200);
    EXPECT_EQ(w().ver()->minimum(), -150);
    EXPECT_EQ(w().o_res()->text(), QStringLiteral("300"));
    EXPECT_EQ(w().home()->toPlainText(), QStringLiteral("Photos on ") + QFileInfo(home.path()).fileName());
    EXPECT_EQ(w().destinationfolder, edited(dir));
    EXPECT_EQ(w().dest()->toPlainText(), QStringLiteral("Edited Pictures on Photos"));
    EXPECT_EQ(w().cpw, 240);  // the crop is worked out for the new picture
    // No copy of anything is made beside the pictures.
    EXPECT_EQ(snapshot(dir), before);

    // A cancelled choice changes nothing; an empty folder gives 0 and keeps
    // the current picture.
    dlg.clear();
    press(w().homebox());
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(w().homefolder, dir);
    choose_home(folder(QStringLiteral("Empty")));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("0 pictures available.")});
    EXPECT_FALSE(w().photo.isNull());
    EXPECT_EQ(w().photofolder.left(dir.size()), dir);
}

TEST_F(ResizePhotos, DestinationFolderFollowsEachNewHomeFolder) {
    const QString dir = pictures(QStringLiteral("Photos"), {"a.jpg"});
    const QString out = folder(QStringLiteral("Prints/Job 7"));
    choose_destination(out);
    EXPECT_EQ(dlg.shown().back().text, QStringLiteral("Destination Folder Selection"));
    EXPECT_EQ(dlg.shown().back().detail, QStringLiteral("Select as Destination Folder"));
    EXPECT_EQ(w().destinationfolder, out);
    EXPECT_EQ(w().dest()->toPlainText(), QStringLiteral("Job 7 on Prints"));
    choose_home(dir);
    EXPECT_EQ(w().destinationfolder, edited(dir));
    choose_destination(out);
    save();
    EXPECT_EQ(names_in(out), QStringList{QStringLiteral("a.jpg")});
    EXPECT_FALSE(QFileInfo::exists(edited(dir)));
}

TEST_F(ResizePhotos, SingleSavesWalkTheListAtThePrintSize) {
    const QString dir = pictures(QStringLiteral("Photos"), {"a.jpg", "b.jpg", "c.jpg"});
    const Files before = snapshot(dir);
    choose_home(dir);
    const QStringList order = file_names(w().photos);
    dlg.clear();
    save();
    EXPECT_EQ(w().photonumber, 1);
    EXPECT_EQ(w().photoname, order[1]);
    EXPECT_EQ(w().depth()->text(), QStringLiteral("32"));
    save();
    EXPECT_TRUE(messages().isEmpty());
    save();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Job completed.")});
    EXPECT_EQ(w().photonumber, 2);
    EXPECT_EQ(w().photoname, order[2]);  // the last stays current

    const QString out = edited(dir);
    EXPECT_EQ(names_in(out), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    for (const QString& name : names_in(out)) {
        const QString f = out + QLatin1Char('/') + name;
        EXPECT_EQ(picture_size(f), QSize(236, 295));
        EXPECT_EQ(phototest::bytes(f).mid(13, 5), QByteArray("\x01\x01\x2c\x01\x2c", 5));
    }
    EXPECT_EQ(phototest::jfif_density(out + QStringLiteral("/a.jpg")), QStringLiteral("inches 300 300"));
    // The pictures themselves are as they were; nothing else lies beside them.
    Files after = snapshot(dir);
    for (const QString& name : names_in(out)) after.remove(QStringLiteral("Edited Pictures/") + name);
    EXPECT_EQ(after, before);
}

TEST_F(ResizePhotos, OutputFormatsAndNames) {
    const QString dir = pictures(QStringLiteral("Photos"), {"photo.JPEG", "scan.tif", "scan2.tiff", "pic.png", "a.b.jpg"});
    const struct {
        int segment;
        QMap<QString, QByteArray> outputs;
    } cases[] = {
        {0,
         {{"photo.jpg", "jpeg"}, {"scan.jpg", "jpeg"}, {"scan2.png", "png"}, {"pic.png", "png"}, {"a.b.jpg", "jpeg"}}},
        {1,
         {{"photo.jpg", "jpeg"}, {"scan.jpg", "jpeg"}, {"scan2.jpg", "jpeg"}, {"pic.jpg", "jpeg"}, {"a.b.jpg", "jpeg"}}},
        {2, {{"photo.png", "png"}, {"scan.png", "png"}, {"scan2.png", "png"}, {"pic.png", "png"}, {"a.b.png", "png"}}},
    };
    for (const auto& c : cases) {
        const QString out = folder(QStringLiteral("Out%1").arg(c.segment));
        choose_home(dir);
        choose_destination(out);
        w().pict_type()->segment(c.segment)->click();
        dlg.clear();
        batch();
        EXPECT_EQ(messages(), QStringList{QStringLiteral("Job completed.")}) << c.segment;
        QMap<QString, QByteArray> got;
        for (const QString& name : names_in(out)) got.insert(name, picture_format(out + QLatin1Char('/') + name));
        EXPECT_EQ(got, c.outputs) << c.segment;
        if (c.segment == 2) EXPECT_EQ(w().pict_ext, 2);
    }
}

TEST_F(ResizePhotos, FormatCodeOfEachSave) {
    // Under "ORG" the code becomes 1 for jpg, jpeg and tif, 2 for png, and
    // stays 0 for any other extension (which is saved as PNG).
    const QString dir = pictures(QStringLiteral("Photos"), {"a.jpg", "b.png", "c.tiff", "d.jpe", "e.TIF"});
    const struct {
        int segment;
        const char* picture;
        qint64 code;
        const char* output;
    } cases[] = {{0, "a.jpg", 1, "a.jpg"}, {0, "b.png", 2, "b.png"}, {0, "c.tiff", 0, "c.png"},
                 {0, "d.jpe", 0, "d.png"}, {0, "e.TIF", 1, "e.jpg"}, {1, "c.tiff", 1, "c.jpg"},
                 {2, "a.jpg", 2, "a.png"}};
    for (const auto& c : cases) {
        w().pict_type()->segment(c.segment)->click();
        w().card_DropObject({dir + QLatin1Char('/') + QLatin1String(c.picture)});
        ASSERT_EQ(w().photoname, QLatin1String(c.picture));
        dlg.clear();
        save();
        EXPECT_EQ(messages(), QStringList{QStringLiteral("Job completed.")}) << c.picture;
        EXPECT_EQ(w().pict_ext, c.code) << c.segment << " " << c.picture;
        EXPECT_EQ(w().seg_item, w().pict_type()->segment(c.segment));
        EXPECT_TRUE(QFileInfo::exists(w().destinationfolder + QLatin1Char('/') + QLatin1String(c.output))) << c.output;
    }
}

TEST_F(ResizePhotos, BatchWithIndexFromTheCurrentPictureOn) {
    const QString dir = pictures(QStringLiteral("Photos"), {"a.jpg", "b.png", "c.jpg", "d.jpg"});
    choose_home(dir);
    const QStringList order = file_names(w().photos);
    const QString out = edited(dir);
    QDir().mkpath(out);
    ASSERT_TRUE(testsupport::write_file(out + QStringLiteral("/list.txt"), "old lines\n"));
    tick_index(QStringLiteral("list.txt"));
    EXPECT_EQ(Module1::index_name, QStringLiteral("list.txt"));
    // Two Skips: the batch starts at the third picture.
    w().PushButton5()->click();
    w().PushButton5()->click();
    dlg.clear();
    batch();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Job completed.")});
    EXPECT_FALSE(w().index_open());
    EXPECT_EQ(phototest::bytes(out + QStringLiteral("/list.txt")), (order[2] + "\n" + order[3] + "\n").toUtf8());
    QStringList written = names_in(out);
    written.removeAll(QStringLiteral("list.txt"));
    QStringList expected;
    for (const QString& n : order.mid(2)) expected << QFileInfo(n).completeBaseName() + QStringLiteral(".") +
                                                         (n.endsWith(QLatin1String(".png")) ? "png" : "jpg");
    expected.sort();
    EXPECT_EQ(written, expected);
    EXPECT_EQ(w().photonumber, 4);  // one past the end, the last picture current
    EXPECT_EQ(w().photoname, order[3]);
    // Past the end: no picture, an empty index, and the job is done.
    dlg.clear();
    batch();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Job completed.")});
    EXPECT_EQ(phototest::bytes(out + QStringLiteral("/list.txt")), QByteArray());
    w().PushButton5()->click();
    EXPECT_EQ(messages().last(), QStringLiteral("Job completed."));
}

// A batch save killed as it goes leaves its index file's new file (and a
// picture's, as a kill in its write leaves it); a complete batch save after
// it leaves none of them, and the person's own hidden files beside the
// outputs stay as they were.
TEST_F(ResizePhotos, ACompleteBatchSaveLeavesNoneOfWhatKilledSavesLeft) {
    const QString dir = pictures(QStringLiteral("Photos"), {"a.jpg", "b.png", "c.jpg"});
    choose_home(dir);
    const QString out = edited(dir);
    QDir().mkpath(out);
    const testsupport::OwnEntries own(out + QStringLiteral("/b.png"));
    const auto left = [&] {
        QStringList l = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
                            .filter(QRegularExpression(QStringLiteral("^\\.")));
        for (const QString& n : own.names()) l.removeAll(n);
        return l;
    };
    tick_index(QStringLiteral("list.txt"));
    {
        testsupport::ChildJob job([&](const std::function<void()>& stop) {
            QTimer::singleShot(0, [&stop] { stop(); });  // at the first picture saved
            batch();
            return true;
        });
        ASSERT_TRUE(job.wait_stopped());
        job.kill();
    }
    ASSERT_EQ(left().size(), 1);
    for (const char* picture : {"/a.jpg", "/b.png"})
        testsupport::lay_leftover(out + QLatin1String(picture), files::temporaries::Kind::NewFile);
    ASSERT_EQ(left().size(), 3);
    dlg.clear();
    batch();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Job completed.")});
    EXPECT_EQ(left(), QStringList{});
    EXPECT_EQ(names_in(out), (QStringList{"a.jpg", "b.png", "c.jpg", "list.txt"}));
    EXPECT_EQ(own.state(), own.laid());
}

// Without an index file the batch save still reads its folder once for
// the leftovers of all its pictures (a folder of many files costs one
// reading, not one a picture), and clears those of each picture it saves.
TEST_F(ResizePhotos, ABatchSaveReadsItsFolderOnce) {
    const QString dir = pictures(QStringLiteral("Photos"), {"a.jpg", "b.png", "c.jpg", "d.png"});
    choose_home(dir);
    const QString out = edited(dir);
    QDir().mkpath(out);
    for (const char* picture : {"/a.jpg", "/c.jpg", "/d.png"})
        testsupport::lay_leftover(out + QLatin1String(picture), files::temporaries::Kind::NewFile);
    dlg.clear();
    const qint64 before = files::testing::folder_readings();
    batch();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Job completed.")});
    EXPECT_EQ(files::testing::folder_readings() - before, 1);
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"a.jpg", "b.png", "c.jpg", "d.png"}));
}

// Pictures whose camera names repeat, in a home folder another user may
// write in, and a folder of the user's elsewhere that already holds a
// picture of one of those names: a link at "Edited Pictures" (the other
// user's, or even the user's own, which the other user may swap) is not
// followed, and the save is refused with nothing written anywhere; in the
// user's own folder the user's own link leads where it always did. A real
// folder there, exchanged for a link to the user's folder elsewhere while
// the batch saves, keeps every picture: they go into the folder the save
// opened, wherever it has been moved.
TEST_F(ResizePhotos, ABatchSaveWritesOnlyIntoTheFolderItOpened) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    const QStringList shots{"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"};
    const QString elsewhere = folder(QStringLiteral("Mine"));
    ASSERT_TRUE(testsupport::write_file(elsewhere + QStringLiteral("/IMG_0001.jpg"), "the user's own picture"));
    QStringList mine = testsupport::entry_state(elsewhere);
    const auto lay = [&](const QString& dir) {
        const QImage pic = phototest::quarters(400, 300);
        for (const QString& f : shots) EXPECT_TRUE(phototest::save(pic, dir + u'/' + f, "jpeg", 300));
    };
    struct Case {
        const char* what;
        mode_t mode;        // of the home folder
        bool users_link;    // the link is the user's own (else the other user's)
        bool followed;
    } cases[] = {
        {"the other user's link, in a folder all may write in", 0777, false, false},
        {"the user's own link, in a folder all may write in", 0777, true, false},
        {"the other user's link, in a group's folder", 02775, false, false},
        {"the user's own link, in the user's own folder", 0755, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::SharedFolder shared(c.mode);
        lay(shared.path());
        const QString out = edited(shared.path());
        if (c.users_link) ASSERT_TRUE(QFile::link(elsewhere, out));
        else ASSERT_TRUE(testsupport::as_other_user([&] { return QFile::link(elsewhere, out); }));
        choose_home(shared.path());
        dlg.clear();
        batch();
        if (c.followed) {
            EXPECT_EQ(messages(), QStringList{QStringLiteral("Job completed.")});
            EXPECT_EQ(names_in(elsewhere), (QStringList{"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg"}));
            QDir(elsewhere).removeRecursively();
            folder(QStringLiteral("Mine"));
            ASSERT_TRUE(testsupport::write_file(elsewhere + QStringLiteral("/IMG_0001.jpg"), "the user's own picture"));
            mine = testsupport::entry_state(elsewhere);
            continue;
        }
        EXPECT_EQ(messages(), QStringList{QStringLiteral("Unable to create the folder Edited Pictures on shared.")});
        EXPECT_EQ(testsupport::entry_state(elsewhere), mine);
        EXPECT_TRUE(QFileInfo(out).isSymLink());
    }
    // A real folder, exchanged for the other user's link to the user's
    // folder as the batch goes.
    for (const mode_t mode : {mode_t(0777), mode_t(02775)}) {
        SCOPED_TRACE(mode);
        const testsupport::SharedFolder shared(mode);
        lay(shared.path());
        const QString out = edited(shared.path());
        ASSERT_TRUE(QDir().mkpath(out));
        struct stat made {};
        ASSERT_EQ(::lstat(QFile::encodeName(out).constData(), &made), 0);
        const QString link = shared.file(QStringLiteral("link"));
        bool exchanged = false;
        int writes = 0;
        files::testing::set_step_watch([&](const char* step) {
            if (std::string(step) != "write" || ++writes != 2) return;
            exchanged = testsupport::as_other_user(
                [&] { return QFile::link(elsewhere, link) && testsupport::exchange_names(link, out); });
        });
        choose_home(shared.path());
        dlg.clear();
        batch();
        files::testing::set_step_watch({});
        EXPECT_TRUE(exchanged);
        EXPECT_EQ(messages(), QStringList{QStringLiteral("Job completed.")});
        EXPECT_EQ(testsupport::entry_state(elsewhere), mine);
        // The folder the save opened, now under the link's old name, holds
        // every picture.
        struct stat now {};
        ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &now), 0);
        EXPECT_EQ(now.st_ino, made.st_ino);
        EXPECT_EQ(names_in(link), (QStringList{"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg"}));
    }
}

// The batch save reads each picture as the Image field reads it: a 16-bit
// RGB PNG whose transparent colour is a colour key, and a 16-bit RGB TIFF
// stored in planes, come out in their colours, the transparent quadrant
// white.
TEST_F(ResizePhotos, BatchSavesSixteenBitPicturesInTheirColours) {
    const QString dir = folder(QStringLiteral("Scans"));
    const std::vector<std::vector<unsigned>> quadrants = {
        {65535, 0, 0}, {0, 65535, 0}, {0, 0, 65535}, {64 * 257, 64 * 257, 64 * 257}};
    fixtures::PngImage keyed = fixtures::png_quadrants(48, 32, PNG_COLOR_TYPE_RGB, 16, quadrants);
    keyed.trns_rgb = {0, 65535, 0};
    ASSERT_TRUE(fixtures::write_png(dir + QStringLiteral("/keyed.png"), keyed));
    fixtures::TiffPage planes = fixtures::tiff_quadrants(48, 32, PHOTOMETRIC_RGB, 16, quadrants);
    planes.separate = true;
    planes.compression = COMPRESSION_LZW;
    ASSERT_TRUE(fixtures::write_tiff(dir + QStringLiteral("/planes.tif"), {planes}));
    choose_home(dir);
    w().pict_type()->segment(2)->click();
    dlg.clear();
    batch();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Job completed.")});
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), grey(64, 64, 64), white(255, 255, 255);
    const struct {
        const char* output;
        QColor top_right;
    } cases[] = {{"keyed.png", white}, {"planes.png", green}};
    for (const auto& c : cases) {
        const QImage out = picture(edited(dir) + QLatin1Char('/') + QLatin1String(c.output));
        ASSERT_EQ(out.size(), QSize(236, 295)) << c.output;
        // The centred crop of the full height: the quadrants' centres.
        EXPECT_LE(phototest::distance(out.pixel(59, 74), red), 1) << c.output;
        EXPECT_LE(phototest::distance(out.pixel(177, 74), c.top_right), 1) << c.output;
        EXPECT_LE(phototest::distance(out.pixel(59, 221), blue), 1) << c.output;
        EXPECT_LE(phototest::distance(out.pixel(177, 221), grey), 1) << c.output;
    }
}

TEST_F(ResizePhotos, JpegChoiceMakesOneOutputOfTwoNamesakes) {
    const QString dir = pictures(QStringLiteral("Photos"), {"a.jpg", "a.png"});
    choose_home(dir);
    const QStringList order = file_names(w().photos);
    tick_index(QStringLiteral("index"));
    w().pict_type()->segment(1)->click();
    batch();
    EXPECT_EQ(names_in(edited(dir)), (QStringList{"a.jpg", "index"}));
    EXPECT_EQ(phototest::bytes(edited(dir) + QStringLiteral("/index")), (order.join(QLatin1Char('\n')) + "\n").toUtf8());
}

TEST_F(ResizePhotos, SingleSavesKeepTheIndexOpenToTheLastPicture) {
    const QString dir = pictures(QStringLiteral("Photos"), {"a.jpg", "b.jpg", "c.jpg"});
    choose_home(dir);
    const QStringList order = file_names(w().photos);
    tick_index(QStringLiteral("index.txt"));
    const QString index = edited(dir) + QStringLiteral("/index.txt");
    save();
    EXPECT_TRUE(w().index_open());
    EXPECT_EQ(w().index_path(), index);
    save();
    save();
    EXPECT_FALSE(w().index_open());
    EXPECT_EQ(messages().last(), QStringLiteral("Job completed."));
    EXPECT_EQ(phototest::bytes(index), (order.join(QLatin1Char('\n')) + "\n").toUtf8());

    // Saved but not finished: closing the window finishes the index.
    choose_home(dir);
    tick_index(QStringLiteral("second.txt"));
    save();
    EXPECT_FALSE(QFileInfo::exists(edited(dir) + QStringLiteral("/second.txt")));
    w().close();
    EXPECT_EQ(phototest::bytes(edited(dir) + QStringLiteral("/second.txt")), (order[0] + "\n").toUtf8());

    // Without Index no line is written anywhere.
    EXPECT_EQ(names_in(edited(dir)), (QStringList{"a.jpg", "b.jpg", "c.jpg", "index.txt", "second.txt"}));
}

TEST_F(ResizePhotos, ASingleSaveThatFailsLeavesNoIndex) {
    // The output would replace the picture itself: refused, and the index
    // file that this save opened is dropped with it, so neither it nor its
    // unfinished file is left in the folder, now or at closing.
    const QString dir = pictures(QStringLiteral("Photos"), {"a.jpg", "b.jpg"});
    const Files before = snapshot(dir);
    choose_home(dir);
    choose_destination(dir);
    tick_index(QStringLiteral("index.txt"));
    dlg.clear();
    save();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].endsWith(QStringLiteral(": its output would replace the picture itself.")));
    EXPECT_FALSE(w().index_open());
    EXPECT_EQ(snapshot(dir), before);

    // An index kept open by earlier saves stays open through a failed one.
    const QString out = folder(QStringLiteral("Out"));
    choose_destination(out);
    const QStringList order = file_names(w().photos);
    save();
    ASSERT_TRUE(w().index_open());
    ASSERT_TRUE(QDir(out).mkdir(order[1]));  // a folder where the output goes
    dlg.clear();
    save();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("Unable to write ") + order[1])) << messages()[0].toStdString();
    EXPECT_TRUE(w().index_open());
    w().close();
    EXPECT_EQ(snapshot(dir), before);
    EXPECT_EQ(phototest::bytes(out + QStringLiteral("/index.txt")), (order[0] + "\n").toUtf8());
}

TEST_F(ResizePhotos, AnIndexNamedLikeAnOutputOfTheJobIsRefusedBeforeAnyFile) {
    const QString dir = pictures(QStringLiteral("Photos"), {"a.jpg", "b.png"});
    choose_home(dir);
    const QStringList order = file_names(w().photos);
    auto out_of = [](const QString& name, bool jpeg) {
        return QFileInfo(name).completeBaseName() + (jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png"));
    };
    const bool first_jpeg = order[0].endsWith(QStringLiteral(".jpg"));
    const bool last_jpeg = order[1].endsWith(QStringLiteral(".jpg"));
    const struct {
        const char* name;
        int segment;  // 0 "ORG", 1 "JPEG", 2 "PNG"
        bool all;
        QString index, picture;
    } cases[] = {
        {"a batch, the last picture", 0, true, out_of(order[1], last_jpeg), order[1]},
        {"a batch under JPEG", 1, true, out_of(order[0], true), order[0]},
        {"a single save, this picture", 0, false, out_of(order[0], first_jpeg), order[0]},
        // Single saves keep the index open to the last picture's save.
        {"a single save, a later picture", 2, false, out_of(order[1], false), order[1]},
    };
    for (const auto& c : cases) {
        w().pict_type()->segment(c.segment)->click();
        tick_index(c.index);
        dlg.clear();
        w().all()->setChecked(c.all);
        save();
        EXPECT_EQ(messages(), QStringList{QStringLiteral("The index file ") + c.index +
                                          QStringLiteral(" has the name of the output of ") + c.picture +
                                          QLatin1Char('.')})
            << c.name;
        EXPECT_FALSE(w().index_open()) << c.name;
        EXPECT_EQ(w().photonumber, 0) << c.name;
        EXPECT_EQ(QDir(edited(dir)).entryList(QDir::Files | QDir::Hidden), QStringList{}) << c.name;
    }
    // A name no output takes goes.
    w().pict_type()->segment(1)->click();
    tick_index(out_of(order[0], false));
    dlg.clear();
    batch();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Job completed.")});
    QStringList written{out_of(order[0], true), out_of(order[1], true), out_of(order[0], false)};
    written.sort();
    EXPECT_EQ(names_in(edited(dir)), written);
}

TEST_F(ResizePhotos, IndexNameMustBeAPlainName) {
    const QString dir = pictures(QStringLiteral("Photos"), {"a.jpg", "b.jpg"});
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"", "Please enter a name for the index file."},
        {"  ", "Please enter a name for the index file."},
        {".", "The index file name \".\" is not a plain file name."},
        {"..", "The index file name \"..\" is not a plain file name."},
        {"sub/list.txt", "The index file name \"sub/list.txt\" is not a plain file name."},
        {"../list.txt", "The index file name \"../list.txt\" is not a plain file name."},
    };
    for (const auto& c : cases) {
        choose_home(dir);
        tick_index(QString::fromLatin1(c.name));
        for (bool all : {false, true}) {
            dlg.clear();
            w().all()->setChecked(all);
            w().PushButton6()->click();
            EXPECT_EQ(messages(), QStringList{QString::fromLatin1(c.message)}) << c.name;
        }
        EXPECT_FALSE(QFileInfo::exists(edited(dir))) << c.name;
        EXPECT_EQ(w().photonumber, 0);
    }
    // An index named after a picture, with the home folder as destination.
    choose_home(dir);
    choose_destination(dir);
    tick_index(QStringLiteral("b.jpg"));
    const QByteArray b = phototest::bytes(dir + QStringLiteral("/b.jpg"));
    dlg.clear();
    batch();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("The index file b.jpg would replace a picture being worked on.")});
    EXPECT_EQ(phototest::bytes(dir + QStringLiteral("/b.jpg")), b);
}

TEST_F(ResizePhotos, CropAndAdjustmentsShowInTheOutput) {
    const QString dir = pictures(QStringLiteral("Photos"), {"q.png"});
    choose_home(dir);
    const QString out = edited(dir) + QStringLiteral("/q.png");
    // The crop of a 400 x 300 picture for 20 x 25: 240 x 300 from column 80,
    // so the colours meet at column 118 and row 147 of the output.
    EXPECT_EQ(QRect(int(w().cpl), int(w().cpt), int(w().cpw), int(w().cph)), QRect(80, 0, 240, 300));
    const auto saved = [&] {
        w().all()->setChecked(false);
        save();
        return picture(out);
    };
    QImage o = saved();
    ASSERT_EQ(o.size(), QSize(236, 295));
    EXPECT_EQ(o.pixel(20, 20), phototest::top_left.rgb());
    EXPECT_EQ(o.pixel(200, 20), phototest::top_right.rgb());
    EXPECT_EQ(o.pixel(20, 270), phototest::bottom_left.rgb());
    EXPECT_EQ(o.pixel(200, 270), phototest::bottom_right.rgb());

    w().tl()->click();  // the crop against the left edge: colours meet at column 196
    EXPECT_EQ(w().cpl, 0);
    o = saved();
    EXPECT_EQ(o.pixel(150, 20), phototest::top_left.rgb());
    EXPECT_EQ(o.pixel(230, 20), phototest::top_right.rgb());

    w().cc()->click();
    w().zoom()->setValue(100);  // 120 x 150 around the centre
    EXPECT_EQ(QRect(int(w().cpl), int(w().cpt), int(w().cpw), int(w().cph)), QRect(140, 75, 120, 150));
    w().hor()->setValue(80);  // 80 pixels to the left: all of the crop in the left half
    o = saved();
    EXPECT_EQ(o.pixel(230, 20), phototest::top_left.rgb());

    w().Label3()->setFocus();
    press(w().Label3());  // back to zoom 0, offsets 0
    EXPECT_EQ(w().zoom()->value(), 0);
    EXPECT_EQ(w().hor()->value(), 0);

    const struct {
        QSlider* slider;
        int value;
        QColor top_left;
    } adjustments[] = {
        {w().bright(), 255, QColor(255, 255, 255)},
        {w().bright(), -255, QColor(0, 0, 0)},
        {w().contrast(), -255, QColor(128, 128, 128)},
        {w().red(), -100, QColor(155, 0, 0)},
        {w().blue(), 100, QColor(255, 0, 100)},
    };
    for (const auto& a : adjustments) {
        a.slider->setValue(a.value);
        o = saved();
        EXPECT_EQ(o.pixel(20, 20), a.top_left.rgb()) << a.value;
        a.slider->setValue(0);
    }
    EXPECT_EQ(w().photo, w().source);  // every slider back at 0: the picture as read
    w().invert_iamge()->setChecked(true);
    EXPECT_EQ(saved().pixel(20, 20), qRgb(0, 255, 255));
    // Moving brightness reloads without the inversion, though the box stays checked.
    w().bright()->setValue(10);
    EXPECT_EQ(saved().pixel(20, 20), qRgb(255, 10, 10));
    EXPECT_TRUE(w().invert_iamge()->isChecked());
    // A batch saves the picture as read, without the adjustments.
    w().bright()->setValue(255);
    dlg.clear();
    batch();
    EXPECT_EQ(picture(out).pixel(20, 20), phototest::top_left.rgb());
}

TEST_F(ResizePhotos, TurnsRestoreSkipsAndSavesNeverChangeTheOriginals) {
    const QString dir = pictures(QStringLiteral("Photos"), {"a.png", "b.png"});
    const Files before = snapshot(dir);
    choose_home(dir);
    const QString first = w().photoname;
    w().bright()->setValue(40);

    w().PushButton3()->click();  // Rotate CW 90
    EXPECT_EQ(w().photo.size(), QSize(300, 400));
    EXPECT_EQ(w().photo.pixel(299, 0), qRgb(255, 40, 40));  // what was the top left, still brightened
    EXPECT_EQ(w().bright()->value(), 0);
    EXPECT_EQ(w().hor()->minimum(), -150);
    EXPECT_EQ(w().ver()->maximum(), 200);
    EXPECT_EQ(w().o_res()->text(), QStringLiteral("300"));
    EXPECT_EQ(snapshot(dir), before);

    w().PushButton4()->click();  // and back
    EXPECT_EQ(w().photo.size(), QSize(400, 300));
    EXPECT_EQ(w().photo.pixel(0, 0), qRgb(255, 40, 40));
    w().rang()->setText(QStringLiteral("-90"));
    w().PushButton3()->click();  // -90 clockwise is a quarter turn counter-clockwise
    EXPECT_EQ(w().photo.pixel(0, 399), qRgb(255, 40, 40));

    w().PushButton2()->click();  // Restore: the file as read, unturned
    EXPECT_EQ(w().photo.size(), QSize(400, 300));
    EXPECT_EQ(w().photo.pixel(0, 0), phototest::top_left.rgb());
    EXPECT_EQ(w().photoname, first);

    // A turned current picture is saved turned by a batch.
    w().rang()->setText(QStringLiteral("90"));
    w().PushButton3()->click();
    batch();
    const QImage o = picture(edited(dir) + QLatin1Char('/') + first);
    ASSERT_EQ(o.size(), QSize(236, 295));
    EXPECT_EQ(o.pixel(230, 20), phototest::top_left.rgb());   // unturned this corner would be green
    EXPECT_EQ(o.pixel(5, 20), phototest::bottom_left.rgb());

    // Skip, Restore, saves and closing leave the pictures byte for byte.
    choose_home(dir);
    w().PushButton3()->click();
    w().PushButton5()->click();
    w().PushButton3()->click();
    w().PushButton2()->click();
    w().all()->setChecked(false);
    save();
    w().close();
    Files after = snapshot(dir);
    for (const QString& k : after.keys())
        if (k.startsWith(QLatin1String("Edited Pictures/"))) after.remove(k);
    EXPECT_EQ(after, before);
}

TEST_F(ResizePhotos, SkipWalksTheListToItsEnd) {
    dlg.clear();
    w().PushButton5()->click();  // nothing current yet
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Job completed.")});

    const QString dir = pictures(QStringLiteral("Photos"), {"a.jpg", "b.jpg", "c.jpg"});
    choose_home(dir);
    const QStringList order = file_names(w().photos);
    w().contrast()->setValue(50);
    w().zoom()->setValue(40);
    w().hor()->setValue(30);
    dlg.clear();
    w().PushButton5()->click();
    EXPECT_EQ(w().photonumber, 1);
    EXPECT_EQ(w().photoname, order[1]);
    EXPECT_EQ(w().depth()->text(), QStringLiteral("32"));
    EXPECT_EQ(w().zoom()->value(), 0);
    EXPECT_EQ(w().hor()->value(), 0);
    EXPECT_EQ(w().contrast()->value(), 50);    // kept ...
    EXPECT_EQ(w().photo, w().source);          // ... but not applied
    w().PushButton5()->click();
    EXPECT_EQ(w().photoname, order[2]);
    EXPECT_TRUE(messages().isEmpty());
    w().PushButton5()->click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Job completed.")});
    EXPECT_EQ(w().photoname, order[2]);
    EXPECT_FALSE(QFileInfo::exists(edited(dir)));
}

TEST_F(ResizePhotos, BadPicturesAreReportedAndPassedOver) {
    const QString dir = pictures(QStringLiteral("Photos"), {"good.jpg", "fine.png"});
    const QByteArray jpeg = phototest::bytes(dir + QStringLiteral("/good.jpg"));
    ASSERT_TRUE(testsupport::write_file(dir + QStringLiteral("/cut.jpg"), jpeg.left(jpeg.size() / 2)));
    ASSERT_TRUE(testsupport::write_file(dir + QStringLiteral("/notes.jpg"), "not a picture\n"));
    ASSERT_TRUE(testsupport::write_file(dir + QStringLiteral("/huge.png"), phototest::png_header_claiming(100000, 100000)));
    const Files before = snapshot(dir);
    const QMap<QString, QString> reasons = {
        {"cut.jpg", "Unable to read the picture cut.jpg."},
        {"notes.jpg", "Unable to read the picture notes.jpg."},
        {"huge.png", "The picture huge.png is too large: 100000 x 100000 pixels (at most 250 megapixels)."}};

    choose_home(dir);
    const QStringList order = file_names(w().photos);
    // The first readable picture is current; each unreadable one met on the
    // way was reported by name.
    QStringList expected{QStringLiteral("5 pictures available.")};
    qsizetype first = 0;
    while (reasons.contains(order[first])) expected << reasons[order[first++]];
    EXPECT_EQ(messages(), expected);
    EXPECT_EQ(w().photonumber, first);
    EXPECT_EQ(w().photoname, order[first]);

    // Skips go on to the readable ones.
    while (true) {
        dlg.clear();
        const qint64 at = w().photonumber;
        w().PushButton5()->click();
        if (messages().contains(QStringLiteral("Job completed."))) break;
        EXPECT_GT(w().photonumber, at);
        EXPECT_FALSE(reasons.contains(w().photoname));
    }

    // A batch reports every picture it cannot read and goes on: the pictures
    // after the current one are broken once the list is made.
    const QString batch_dir = pictures(QStringLiteral("Batch"), {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.png"});
    choose_home(batch_dir);
    const QStringList listed = w().photos;
    ASSERT_EQ(listed.size(), 5);
    ASSERT_TRUE(testsupport::write_file(listed[1], phototest::bytes(listed[1]).left(phototest::bytes(listed[1]).size() / 2)));
    ASSERT_TRUE(testsupport::write_file(listed[2], "not a picture\n"));
    ASSERT_TRUE(testsupport::write_file(listed[3], phototest::png_header_claiming(100000, 100000)));
    const QStringList names = file_names(listed);
    dlg.clear();
    batch();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0],
              QStringLiteral("3 of 5 pictures were not saved:\rUnable to read the picture ") + names[1] +
                  QStringLiteral(".\rUnable to read the picture ") + names[2] + QStringLiteral(".\rThe picture ") +
                  names[3] + QStringLiteral(" is too large: 100000 x 100000 pixels (at most 250 megapixels)."));
    QStringList saved_names;
    for (int i : {0, 4}) saved_names << photos::output_name(names[i], photos::output_format(0, names[i]));
    saved_names.sort();
    EXPECT_EQ(names_in(edited(batch_dir)), saved_names);
    EXPECT_EQ(w().photonumber, 5);

    // A bad drop is reported and changes nothing.
    const QString current = w().photofolder;
    dlg.clear();
    w().card_DropObject({dir + QStringLiteral("/cut.jpg")});
    EXPECT_EQ(messages(), QStringList{reasons["cut.jpg"]});
    EXPECT_EQ(w().photofolder, current);
    Files after = snapshot(dir);
    for (const QString& k : after.keys())
        if (k.startsWith(QLatin1String("Edited Pictures/"))) after.remove(k);
    EXPECT_EQ(after, before);
}

TEST_F(ResizePhotos, AnOutputNeverReplacesAPicture) {
    const QString dir = pictures(QStringLiteral("Photos"), {"a.jpg", "a.png", "b.jpg"});
    const Files before = snapshot(dir);
    const QString itself = QStringLiteral(": its output would replace the picture itself.");
    // Outputs beside the pictures: under ORG a.jpg and a.png would replace
    // themselves, under JPEG a.png would replace a.jpg, under PNG a.jpg
    // would replace a.png. b.jpg gives b.png under PNG, a new file.
    const struct {
        int segment;
        QMap<QString, QString> refused;
    } cases[] = {
        {0, {{"a.jpg", "Unable to save a.jpg" + itself}, {"a.png", "Unable to save a.png" + itself},
             {"b.jpg", "Unable to save b.jpg" + itself}}},
        {1, {{"a.jpg", "Unable to save a.jpg" + itself},
             {"a.png", "Unable to save a.png: its output a.jpg would replace the picture a.jpg."},
             {"b.jpg", "Unable to save b.jpg" + itself}}},
        {2, {{"a.jpg", "Unable to save a.jpg: its output a.png would replace the picture a.png."},
             {"a.png", "Unable to save a.png" + itself}}},
    };
    for (const auto& c : cases) {
        choose_home(dir);
        choose_destination(dir);
        w().pict_type()->segment(c.segment)->click();
        QStringList expected;
        for (const QString& n : file_names(w().photos))
            if (c.refused.contains(n)) expected << c.refused[n];
        dlg.clear();
        batch();
        ASSERT_EQ(messages().size(), 1);
        EXPECT_EQ(messages()[0], QString::number(expected.size()) + QStringLiteral(" of 3 pictures were not saved:\r") +
                                     expected.join(QLatin1Char('\r')))
            << c.segment;
        Files now = snapshot(dir);
        now.remove(QStringLiteral("b.png"));
        EXPECT_EQ(now, before) << c.segment;
    }
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/b.png")));

    // A single save that is refused reports it and does not move on.
    choose_home(dir);
    choose_destination(dir);
    w().pict_type()->segment(0)->click();
    w().all()->setChecked(false);
    const QString current = w().photoname;
    dlg.clear();
    save();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Unable to save ") + current + itself});
    EXPECT_EQ(w().photoname, current);
    EXPECT_EQ(w().photonumber, 0);
}

TEST_F(ResizePhotos, TargetSizeUnitsAndRefusedSizes) {
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"2cm", "20.00"}, {".8in", "20.32"}, {"2CM", "20.00"}, {"25mm", "25.00"}, {"72pt", "72pt"},
                 {"cm", ""},       {"12.7", "12.7"}};
    for (const char* unit : {"mm", "in"}) {
        Module1::pref_unit = QLatin1String(unit);  // millimetres whatever the preferred unit
        for (const auto& c : cases) {
            w().dow()->setText(QString::fromLatin1(c.typed));
            EXPECT_EQ(w().dow()->text(), QString::fromLatin1(c.shown)) << c.typed << " " << unit;
        }
    }
    Module1::pref_unit = QStringLiteral("mm");
    w().dow()->setText(QStringLiteral("72pt"));
    w().PushButton1()->click();
    EXPECT_EQ(w().ow, 72);

    const QString dir = pictures(QStringLiteral("Photos"), {"a.png"});
    choose_home(dir);
    const struct {
        const char* w;
        const char* h;
        qint64 ow, oh;
        QSize card;
    } changes[] = {{"12.7", "25", 12, 25, {120, 250}}, {"100", "150", 100, 150, {166, 250}},
                   {"150", "100", 150, 100, {200, 133}}, {"20", "25", 20, 25, {200, 250}}};
    for (const auto& c : changes) {
        w().dow()->setText(QString::fromLatin1(c.w));
        w().doh()->setText(QString::fromLatin1(c.h));
        w().PushButton1()->click();
        EXPECT_EQ(w().ow, c.ow);
        EXPECT_EQ(w().oh, c.oh);
        EXPECT_EQ(w().card()->size(), c.card);
        EXPECT_EQ(w().rect()->size(), c.card + QSize(4, 4));
        EXPECT_NEAR(double(w().cpw) / double(w().cph), double(c.card.width()) / c.card.height(), 0.01) << c.w;
    }
    // A height of 0 or zoom -100 keep the last crop.
    const QRect crop(int(w().cpl), int(w().cpt), int(w().cpw), int(w().cph));
    w().doh()->setText(QString());
    w().PushButton1()->click();
    EXPECT_EQ(w().card()->size(), QSize(200, 0));
    EXPECT_EQ(w().rect()->size(), QSize(204, 4));
    EXPECT_EQ(QRect(int(w().cpl), int(w().cpt), int(w().cpw), int(w().cph)), crop);
    w().doh()->setText(QStringLiteral("25"));
    w().PushButton1()->click();
    w().zoom()->setValue(-100);
    EXPECT_EQ(QRect(int(w().cpl), int(w().cpt), int(w().cpw), int(w().cph)), crop);
    w().zoom()->setValue(0);

    // Sizes that give no picture are refused before anything is made.
    for (const char* res : {"", "0", "abc", "100000000"}) {
        w().res()->setText(QString::fromLatin1(res));
        dlg.clear();
        save();
        ASSERT_EQ(messages().size(), 1) << res;
        EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("The output size of "))) << res;
    }
    EXPECT_FALSE(QFileInfo::exists(edited(dir)));
    // A fractional resolution is cut: 299.9 gives 299 dots per inch.
    w().res()->setText(QStringLiteral("299.9"));
    w().pict_type()->segment(1)->click();
    save();
    EXPECT_EQ(phototest::bytes(edited(dir) + QStringLiteral("/a.jpg")).mid(14, 4), QByteArray("\x01\x2b\x01\x2b", 4));
    EXPECT_EQ(picture_size(edited(dir) + QStringLiteral("/a.jpg")), QSize(235, 294));
}

TEST_F(ResizePhotos, DropBrushAndEyedropper) {
    // Before any picture the card does nothing.
    EXPECT_FALSE(w().card_MouseDown(100, 100));
    EXPECT_TRUE(w().photo.isNull());

    const QString dir = pictures(QStringLiteral("Photos"), {"a.png", "b.png", "c.png", "d.png", "e.png"});
    const QString other = pictures(QStringLiteral("Other"), {"drop1.png", "drop2.png"}, QSize(300, 200));
    choose_home(dir);
    w().PushButton5()->click();
    w().PushButton5()->click();
    const QStringList order = file_names(w().photos);
    ASSERT_EQ(w().photonumber, 2);
    w().bright()->setValue(30);

    // Two files dropped together: the first becomes current, the list stays.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(other + QStringLiteral("/drop1.png")),
                  QUrl::fromLocalFile(other + QStringLiteral("/drop2.png")),
                  QUrl::fromLocalFile(other + QStringLiteral("/notes.txt"))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w().card(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w().card(), &drop);
    EXPECT_EQ(w().photoname, QStringLiteral("drop1.png"));
    EXPECT_EQ(w().photo.size(), QSize(300, 200));
    EXPECT_EQ(w().hor()->maximum(), 150);
    EXPECT_EQ(w().ver()->minimum(), -100);
    EXPECT_EQ(w().bright()->value(), 0);
    EXPECT_EQ(w().photonumber, 2);
    EXPECT_EQ(w().photos.size(), 5);
    w().PushButton5()->click();
    EXPECT_EQ(w().photoname, order[3]);
    // A file that is no picture type is not taken.
    w().card_DropObject({other + QStringLiteral("/notes.txt")});
    EXPECT_EQ(w().photoname, order[3]);

    // Eyedropper: the pressed pixel's colour becomes the brush colour. The
    // crop of 400 x 300 is 240 x 300 from column 80: the card's (10, 10) is
    // pixel (92, 12), red; (190, 240) is pixel (308, 288), yellow.
    press(w().card(), QPoint(10, 10));
    EXPECT_EQ(w().ccolor()->palette().color(QPalette::Window).rgb(), phototest::top_left.rgb());
    EXPECT_EQ(w().photo, w().source);
    // Brush: a disc of radius 5 (81 pixels) in that colour, at the press.
    w().touch()->setChecked(true);
    press(w().card(), QPoint(190, 240));
    int painted = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) painted += w().photo.pixel(x, y) != w().source.pixel(x, y);
    EXPECT_EQ(painted, 81);
    EXPECT_EQ(w().photo.pixel(308, 288), phototest::top_left.rgb());
    w().bs()->setText(QStringLiteral("abc"));
    press(w().card(), QPoint(190, 10));
    EXPECT_EQ(w().photo.pixel(308, 12), phototest::top_left.rgb());
    EXPECT_EQ(w().photo.pixel(309, 12), phototest::top_right.rgb());
    // The strokes are saved, and lost with the next adjustment.
    w().contrast()->setValue(1);
    w().contrast()->setValue(0);
    EXPECT_EQ(w().photo, w().source);
}

TEST_F(ResizePhotos, SliderLabelsAndValueTexts) {
    const QString dir = pictures(QStringLiteral("Photos"), {"a.png"});
    choose_home(dir);
    w().bright()->setValue(25);
    EXPECT_EQ(w().br_value()->text(), QStringLiteral("+25"));
    w().bright()->setValue(-40);
    EXPECT_EQ(w().br_value()->text(), QStringLiteral("-40"));
    press(w().Label6());
    EXPECT_EQ(w().bright()->value(), 0);
    EXPECT_EQ(w().br_value()->text(), QStringLiteral("+0"));
    w().contrast()->setValue(-7);
    EXPECT_EQ(w().cr_value()->text(), QStringLiteral("-7"));
    press(w().Label10());
    EXPECT_EQ(w().cr_value()->text(), QStringLiteral("+0"));

    w().zoom()->setValue(50);
    w().hor()->setValue(20);
    w().ver()->setValue(-20);
    w().red()->setValue(9);
    press(w().Label11());  // "Adjust RGB" puts the horizontal offset back
    EXPECT_EQ(w().hor()->value(), 0);
    EXPECT_EQ(w().ver()->value(), -20);
    EXPECT_EQ(w().red()->value(), 9);
    press(w().Label12());
    EXPECT_EQ(w().red()->value(), 0);
    press(w().Label5());
    EXPECT_EQ(w().ver()->value(), 0);
    w().hor()->setValue(20);
    press(w().Label4());
    EXPECT_EQ(w().hor()->value(), 0);
    EXPECT_EQ(w().zoom()->value(), 50);

    // A fit button puts the offsets back and leaves the anchor.
    w().br()->click();
    w().hor()->setValue(-30);
    w().rheight()->click();
    EXPECT_EQ(w().hor()->value(), 0);
    EXPECT_TRUE(w().br()->isChecked());
    EXPECT_EQ(w().horc, 3);
    EXPECT_EQ(w().verc, 3);
    w().tc()->click();
    EXPECT_EQ(w().horc, 1);
    EXPECT_EQ(w().verc, 2);
    EXPECT_TRUE(w().rheight()->isChecked());
}

TEST_F(ResizePhotos, ClosingDuringABatchWaitsForItsEnd) {
    const QString dir = pictures(QStringLiteral("Photos"), {"a.jpg", "b.jpg", "c.jpg"});
    choose_home(dir);
    tick_index(QStringLiteral("index.txt"));
    w().show();
    QTimer::singleShot(0, window.get(), [this] {
        w().close();
        EXPECT_TRUE(w().busy());
        EXPECT_TRUE(w().PushButton6()->window() == window.get());
    });
    batch();
    EXPECT_TRUE(w().isHidden());
    EXPECT_TRUE(Module1::openwindows.isEmpty());
    EXPECT_EQ(names_in(edited(dir)), (QStringList{"a.jpg", "b.jpg", "c.jpg", "index.txt"}));
}
