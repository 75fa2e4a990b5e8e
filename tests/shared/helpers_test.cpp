#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

TEST(Questions, ConfirmAndClarificationAskYesNo) {
    for (auto ask : {&Module1::confirm, &Module1::clarification}) {
        dialogs::ScriptedDialogs d;
        d.answer_yes_no(true);
        d.answer_yes_no(false);
        EXPECT_TRUE(ask("Replace existing A4 ?"));
        EXPECT_FALSE(ask("Quit without saving changes ?"));
        EXPECT_FALSE(ask("Unanswered ?"));  // closed without "Yes"
        EXPECT_EQ(d.questions(), (QStringList{"Replace existing A4 ?", "Quit without saving changes ?",
                                              "Unanswered ?"}));
        EXPECT_TRUE(d.messages().isEmpty());
    }
}

TEST(TextHelpers, Replicate) {
    EXPECT_EQ(Module1::replicate("ab", 3), "ababab");
    EXPECT_EQ(Module1::replicate("ab", 1), "ab");
    EXPECT_EQ(Module1::replicate("ab", 0), "");
    EXPECT_EQ(Module1::replicate("ab", -3), "");
    EXPECT_EQ(Module1::replicate("", 5), "");
    EXPECT_EQ(Module1::replicate("0", 4), "0000");
    // A count that would exhaust memory is cut to whole repeats.
    const QString big = Module1::replicate("abc", qint64(1) << 40);
    EXPECT_GT(big.size(), 1'000'000);
    EXPECT_LE(big.size(), qsizetype(1) << 24);
    EXPECT_EQ(big.size() % 3, 0);
    EXPECT_TRUE(big.endsWith("abc"));
}

TEST(ShownPart, LongTextsCutWithAnEllipsis) {
    const QChar ellipsis(0x2026);
    const QString emoji = QString::fromUtf8("😀");
    const auto a = [](qsizetype n) { return QString(n, QLatin1Char('a')); };
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {"", ""},
        {"Name\tCity", "Name\tCity"},
        {a(Module1::max_shown_length), a(Module1::max_shown_length)},
        {a(Module1::max_shown_length + 1), a(Module1::max_shown_length) + ellipsis},
        {a(1000000), a(Module1::max_shown_length) + ellipsis},
        // A character of two UTF-16 units across the cut is left out whole.
        {a(Module1::max_shown_length - 1) + emoji, a(Module1::max_shown_length - 1) + ellipsis},
        {a(Module1::max_shown_length - 2) + emoji + "b", a(Module1::max_shown_length - 2) + emoji + ellipsis},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Module1::shown_part(c.text), c.shown) << c.text.size();
        // The same line as its bytes, in UTF-8.
        EXPECT_EQ(Module1::shown_part(QByteArrayView(c.text.toUtf8())), c.shown) << c.text.size();
    }
}

// Of a long line's bytes only the part shown is decoded: a character cut at
// the end of that part, or bytes that are not UTF-8, never show as more than
// they are.
TEST(ShownPart, BytesOfALongLine) {
    const QChar ellipsis(0x2026);
    const qsizetype max = Module1::max_shown_length;
    const QByteArray tamil = "\xe0\xae\x85";  // one unit of three bytes
    const QByteArray emoji = "\xf0\x9f\x98\x80";  // two units of four bytes
    QString shown_tamil, shown_emoji;
    for (qsizetype i = 0; i < max; ++i) shown_tamil += QChar(0x0B85);
    for (qsizetype i = 0; i < max / 2; ++i) shown_emoji += QString::fromUtf8(emoji);
    EXPECT_EQ(Module1::shown_part(QByteArrayView(tamil.repeated(1000000))), shown_tamil + ellipsis);
    EXPECT_EQ(Module1::shown_part(QByteArrayView(emoji.repeated(1000000))), shown_emoji + ellipsis);
    const QString bad = Module1::shown_part(QByteArrayView(QByteArray("\xf4\x90\x80\x80").repeated(100000)));
    EXPECT_EQ(bad.size(), max + 1);
    EXPECT_EQ(bad.back(), ellipsis);
    EXPECT_EQ(Module1::shown_part(QByteArrayView(tamil + "\tCity")), QString::fromUtf8(tamil + "\tCity"));
}

struct AngleCase {
    double degrees;
    double sine;
    double cosine;
};

TEST(Angles, SineAndCosineInDegrees) {
    const AngleCase cases[] = {
        {30, 0.5, 0.866},   {60, 0.866, 0.5}, {45, 0.7071, 0.7071}, {90, 1, 0},
        {180, 0, -1},       {-30, -0.5, 0.866}, {1, 0.0175, 0.9998}, {0, 0, 1},
        {270, -1, 0},       {360, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_DOUBLE_EQ(Module1::sin_deg(c.degrees), c.sine);
        EXPECT_DOUBLE_EQ(Module1::cos_deg(c.degrees), c.cosine);
    }
    // The short constant leaves a remainder that the rounding removes: a
    // true zero, never a negative zero.
    EXPECT_FALSE(std::signbit(Module1::sin_deg(-180)));
    EXPECT_FALSE(std::signbit(Module1::cos_deg(90)));
}

TEST(TextHelpers, LineEnds) {
    EXPECT_EQ(Module1::linefeed("a\r\nb\rc\nd"), "a\nb\nc\nd");
    EXPECT_EQ(Module1::linefeed("a\r\n\r\nb"), "a\n\nb");
    EXPECT_EQ(Module1::linefeed("a\n\rb"), "a\n\nb");  // LF then CR: two line ends
    EXPECT_EQ(Module1::linefeed("plain"), "plain");
    EXPECT_EQ(Module1::split_line("x\r\ny\r\n"), (QStringList{"x", "y", ""}));
    EXPECT_EQ(Module1::split_line("a\r\rb"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(Module1::split_line("one"), QStringList{"one"});
    EXPECT_EQ(Module1::split_line(""), QStringList{""});
    // The lines of a set record, however they were written.
    const QStringList expected{"A4:type:sheet", "A4:pref_unit:mm"};
    for (const char* eol : {"\r", "\n", "\r\n"})
        EXPECT_EQ(Module1::split_line(QString("A4:type:sheet%1A4:pref_unit:mm").arg(eol)), expected);
}

TEST(Switches, TrueFalseReadsWhatOneZeroWrites) {
    EXPECT_TRUE(Module1::true_false(QString("1")));
    EXPECT_FALSE(Module1::true_false(QString("0")));
    EXPECT_FALSE(Module1::true_false(QString("")));
    EXPECT_FALSE(Module1::true_false(QString("True")));
    EXPECT_FALSE(Module1::true_false(QString("Yes")));
    EXPECT_FALSE(Module1::true_false(QString("10")));
    EXPECT_FALSE(Module1::true_false(QString("-1")));
    EXPECT_TRUE(Module1::true_false("1"));
    EXPECT_FALSE(Module1::true_false("0"));
    EXPECT_TRUE(Module1::true_false(QVariant(1)));
    EXPECT_FALSE(Module1::true_false(QVariant(2)));
    EXPECT_TRUE(Module1::true_false(QVariant(QString("1"))));
    EXPECT_FALSE(Module1::true_false(QVariant()));
    EXPECT_TRUE(Module1::true_false(QVariant(1.0)));
    EXPECT_TRUE(Module1::true_false(QVariant(true)));
    EXPECT_FALSE(Module1::true_false(QVariant(false)));
    EXPECT_EQ(Module1::one_zero(true), "1");
    EXPECT_EQ(Module1::one_zero(false), "0");
    for (bool b : {true, false})
        EXPECT_EQ(Module1::true_false(Module1::one_zero(b)), b);
}

TEST(TextHelpers, DecodeDesc) {
    const std::pair<const char*, const char*> cases[] = {
        {"a{x}b{y}c", "abc"},
        {"Job {name} 1", "Job  1"},
        {"no braces", "no braces"},
        {"{}", ""},
        {"", ""},
        {"a}b", "a}b"},
        {"{a{b}c}", "c}"},
        {"{x}", ""},
        {"a{b", "ab"},  // a "{" with no "}": the brace alone goes
        {"a{b}c{d", "acd"},
    };
    for (const auto& [text, result] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Module1::decode_desc(text), result);
    }
}

TEST(Numbers, LeastCommonMultiple) {
    struct Case {
        qint64 a, b, lcm;
    };
    const Case cases[] = {
        {4, 6, 12},  {6, 4, 12},  {3, 3, 3},   {5, 1, 5},   {1, 5, 5},   {0, 7, 0},
        {7, 0, 0},   {0, 0, 0},   {12, 18, 36}, {18, 12, 36}, {7, 13, 91},
        {0, -3, 0},  {-3, 0, 0},  {-4, 6, -12}, {4, -6, -12}, {-4, -6, -12},
        // Too large for 64 bits: 0 rather than a wrapped value.
        {(qint64(1) << 62) + 1, (qint64(1) << 62) - 1, 0},
        {qint64(1) << 40, qint64(1) << 41, qint64(1) << 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        EXPECT_EQ(Module1::lcm(c.a, c.b), c.lcm);
    }
}

// A temporary tree:
//   top/a.txt, top/.hidden, top/sub/b.txt, top/sub/deep/c.txt, top/empty/
class FolderTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        top_ = tmp_.filePath("top");
        QDir().mkpath(top_ + "/sub/deep");
        QDir().mkpath(top_ + "/empty");
        for (const char* f : {"a.txt", ".hidden", "sub/b.txt", "sub/deep/c.txt"})
            ASSERT_TRUE(testsupport::write_file(top_ + "/" + f, "x"));
    }
    QTemporaryDir tmp_;
    QString top_;
};

TEST_F(FolderTree, ListsFoldersBeforeTheirContents) {
    dialogs::ScriptedDialogs d;
    Module1::mf.clear();
    Module1::md.clear();
    Module1::get_folder_list(top_);
    const QString abs = QFileInfo(top_).absoluteFilePath();
    QStringList files = Module1::mf, folders = Module1::md;
    ASSERT_EQ(folders.size(), 4);
    EXPECT_EQ(folders[0], abs);
    EXPECT_LT(folders.indexOf(abs + "/sub"), folders.indexOf(abs + "/sub/deep"));
    files.sort();
    EXPECT_EQ(files, (QStringList{abs + "/.hidden", abs + "/a.txt", abs + "/sub/b.txt",
                                  abs + "/sub/deep/c.txt"}));
    folders.sort();
    EXPECT_EQ(folders, (QStringList{abs, abs + "/empty", abs + "/sub", abs + "/sub/deep"}));
    // The lists are not emptied by the listing itself.
    Module1::get_folder_list(top_ + "/sub");
    EXPECT_EQ(Module1::md.size(), 6);
    EXPECT_TRUE(d.messages().isEmpty());
}

// Names that begin with U+FEFF (a file and a folder) are listed as they
// stand, so each path opens its item.
TEST_F(FolderTree, NamesThatBeginWithU_FEFFKeepIt) {
    dialogs::ScriptedDialogs d;
    const QString mark(QChar(0xFEFF));
    ASSERT_TRUE(QDir().mkpath(top_ + "/" + mark + "folder"));
    ASSERT_TRUE(testsupport::write_file(top_ + "/" + mark + "folder/" + mark + "card.pdf", "x"));
    Module1::mf.clear();
    Module1::md.clear();
    Module1::get_folder_list(top_);
    const QString abs = QFileInfo(top_).absoluteFilePath();
    EXPECT_TRUE(Module1::md.contains(abs + "/" + mark + "folder"));
    EXPECT_TRUE(Module1::mf.contains(abs + "/" + mark + "folder/" + mark + "card.pdf"));
    for (const QString& path : Module1::mf + Module1::md) EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // And the deletion of the tree goes through them.
    EXPECT_TRUE(Module1::del_folder(top_));
    EXPECT_FALSE(QFileInfo::exists(top_));
    EXPECT_TRUE(d.messages().isEmpty());
}

TEST_F(FolderTree, DeletesEverythingAndTheFolderLast) {
    dialogs::ScriptedDialogs d;
    EXPECT_TRUE(Module1::del_folder(top_));
    EXPECT_FALSE(QFileInfo::exists(top_));
    EXPECT_TRUE(QFileInfo::exists(tmp_.path()));
    EXPECT_EQ(Module1::mf.size(), 4);  // the lists stay until the next call
    EXPECT_EQ(Module1::md.size(), 4);
    EXPECT_TRUE(d.messages().isEmpty());
}

TEST_F(FolderTree, NotAFolderIsReportedAndDeletesNothing) {
    dialogs::ScriptedDialogs d;
    const QString file = top_ + "/a.txt";
    EXPECT_FALSE(Module1::del_folder(file));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(Module1::del_folder(tmp_.filePath("missing")));
    EXPECT_EQ(d.messages(), (QStringList{"Not a Directory", "Not a Directory"}));
    EXPECT_TRUE(Module1::mf.isEmpty());
    EXPECT_TRUE(Module1::md.isEmpty());
}

TEST_F(FolderTree, LinksAreDeletedNotFollowed) {
    // Links to a folder and a file outside the tree: the links go, what
    // they point at stays whole.
    QTemporaryDir outside;
    ASSERT_TRUE(testsupport::write_file(outside.filePath("keep.txt"), "keep"));
    ASSERT_TRUE(QFile::link(outside.path(), top_ + "/sub/outside_dir"));
    ASSERT_TRUE(QFile::link(outside.filePath("keep.txt"), top_ + "/keep_link"));
    ASSERT_TRUE(QFile::link(tmp_.filePath("nowhere"), top_ + "/dangling"));
    dialogs::ScriptedDialogs d;
    EXPECT_TRUE(Module1::del_folder(top_));
    EXPECT_FALSE(QFileInfo::exists(top_));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath("keep.txt")));
    EXPECT_EQ(testsupport::read_file(outside.filePath("keep.txt")), "keep");
    EXPECT_TRUE(d.messages().isEmpty());

    // A link given as the folder itself is no folder of its own.
    QTemporaryDir other;
    const QString link = other.filePath("link");
    ASSERT_TRUE(QFile::link(outside.path(), link));
    EXPECT_FALSE(Module1::del_folder(link));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath("keep.txt")));
    EXPECT_EQ(d.messages(), QStringList{"Not a Directory"});
}

// Makes a file undeletable: as an ordinary user by a read-only parent
// folder; as root (who may delete anything there) by the immutable flag,
// where the file system allows it. Undone in the destructor.
class Lock {
public:
    explicit Lock(const QString& file) : file_(file)
    {
        if (geteuid() != 0) {
            parent_ = QFileInfo(file).absolutePath();
            locked_ = QFile::setPermissions(parent_, QFile::ReadOwner | QFile::ExeOwner);
            return;
        }
        locked_ = set_immutable(true);
    }
    ~Lock()
    {
        if (!locked_)
            return;
        if (!parent_.isEmpty())
            QFile::setPermissions(parent_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        else
            set_immutable(false);
    }
    bool locked() const { return locked_; }

private:
    bool set_immutable(bool on)
    {
        const int fd = ::open(QFile::encodeName(file_).constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }
    QString file_;
    QString parent_;
    bool locked_ = false;
};

TEST_F(FolderTree, StopsAtAFileThatCannotBeDeleted) {
    const QString locked_file = QFileInfo(top_ + "/sub/b.txt").absoluteFilePath();
    Lock lock(locked_file);
    if (!lock.locked())
        GTEST_SKIP() << "no way to make a file undeletable here (root without the immutable flag)";
    dialogs::ScriptedDialogs d;
    EXPECT_FALSE(Module1::del_folder(top_));
    EXPECT_EQ(d.messages(), QStringList{"Aborting process. Unable to delete b.txt"});
    EXPECT_TRUE(QFileInfo::exists(locked_file));
    // Files listed before it are gone, those after it and every folder stay.
    const qsizetype at = Module1::mf.indexOf(locked_file);
    ASSERT_GE(at, 0);
    for (qsizetype i = 0; i < Module1::mf.size(); ++i)
        EXPECT_EQ(QFileInfo::exists(Module1::mf[i]), i >= at) << Module1::mf[i].toStdString();
    for (const QString& folder : std::as_const(Module1::md))
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
}

// Another user who may write in the folder swaps, after the listing and
// before the deletion, a folder of the tree or the folder itself for a link
// to a folder of the user's own of the same shape, or moves that folder in
// under its name. Nothing of the user's goes: the swapped folder is not
// entered, and the deletion stops at the first file listed in it.
TEST_F(FolderTree, AFolderSwappedBeforeTheDeletionIsNotEntered) {
    const char* const shape[] = {"a.txt", ".hidden", "sub/b.txt", "sub/deep/c.txt"};
    struct Case {
        const char* swapped;  // "" the folder itself
        bool link;            // a link to the user's folder, or that folder moved in
    };
    const Case cases[] = {{"sub", true}, {"sub", false}, {"", true}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(*c.swapped ? c.swapped : "top") + (c.link ? " by a link" : " by a folder"));
        QDir(top_).removeRecursively();
        SetUp();
        QTemporaryDir users;
        const QString mine = users.filePath("mine");
        ASSERT_TRUE(QDir().mkpath(mine + "/sub/deep"));
        for (const char* f : shape)
            ASSERT_TRUE(testsupport::write_file(mine + "/" + f, "the user's"));
        const QString at = *c.swapped ? top_ + "/" + c.swapped : top_;
        const QString theirs = *c.swapped ? mine + "/" + c.swapped : mine;
        const QString moved = tmp_.filePath("moved away");
        QStringList listed;
        Module1::testing::set_before_delete([&](const QString& folder) {
            listed = Module1::mf;
            EXPECT_EQ(folder, QFileInfo(top_).absoluteFilePath());
            ASSERT_TRUE(QFile::rename(at, moved));
            ASSERT_TRUE(c.link ? QFile::link(theirs, at) : QFile::rename(theirs, at));
        });
        dialogs::ScriptedDialogs d;
        const bool deleted = Module1::del_folder(top_);
        Module1::testing::set_before_delete({});
        EXPECT_FALSE(deleted);
        for (const char* f : shape) {
            // Where the user's file is now.
            const bool moved_in = !c.link && (!*c.swapped || QString(f).startsWith("sub/"));
            const QString file = (moved_in ? top_ : mine) + "/" + f;
            EXPECT_EQ(testsupport::read_file(file), "the user's") << file.toStdString();
        }
        // The first file listed under the swapped folder is the one that
        // cannot go; those listed before it are gone.
        const QString under = QFileInfo(at).absoluteFilePath() + "/";
        qsizetype first = 0;
        while (first < listed.size() && !listed[first].startsWith(under)) ++first;
        ASSERT_LT(first, listed.size());
        EXPECT_EQ(d.messages(), QStringList{"Aborting process. Unable to delete " + QFileInfo(listed[first]).fileName()});
        for (qsizetype i = 0; i < first; ++i)
            EXPECT_FALSE(QFileInfo::exists(listed[i])) << listed[i].toStdString();
        EXPECT_EQ(Module1::mf, listed);
        EXPECT_EQ(Module1::md.size(), 4);
        QFile::remove(at);
        QDir(moved).removeRecursively();
    }
}

}  // namespace
