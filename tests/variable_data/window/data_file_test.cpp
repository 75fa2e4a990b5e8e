#include "window_fixture.h"

#include "shared/encodings.h"
#include "support/file_changes.h"
#include "support/pipes.h"
#include "variable_data/job/data_reader.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class DataFileTest : public WindowTest {
protected:
    // Chooses the file through the data button's reading.
    void read(const QString& bytes_name, const QByteArray& bytes, bool heading) {
        const QString file = path(bytes_name);
        ASSERT_TRUE(testsupport::write_file(file, bytes));
        dialogs->answer_file(file);
        dialogs->answer_yes_no(heading);
        window->data_button_Action();
    }
    QStringList field_name_rows() const {
        QStringList rows;
        for (int i = 0; i < window->field_names()->count(); ++i)
            rows << window->field_names()->itemText(i);
        return rows;
    }
};

TEST_F(DataFileTest, TabFileWithHeading) {
    read("d.txt", "Name\tCity\nAnn\tParis\nBob\tRome\n", true);
    EXPECT_EQ(window->filedata, QStringList({"Ann\tParis", "Bob\tRome"}));
    EXPECT_EQ(window->head, QStringList({"Name", "City"}));
    EXPECT_EQ(window->datacount, 2);
    EXPECT_EQ(field_name_rows(), QStringList({"Select Field", "Name", "City"}));
    EXPECT_EQ(window->field_names()->currentIndex(), 0);
    EXPECT_TRUE(window->field_names()->isEnabled());
    EXPECT_EQ(window->data_button()->text(), QStringLiteral("Clear Data File"));
    EXPECT_EQ(window->datafile_name()->text(), QStringLiteral("d.txt"));
    EXPECT_EQ(window->view_rows()->text(), QStringLiteral("1-2"));
    EXPECT_EQ(dialogs->questions(), QStringList({"Name\tCity\rIs this a heading ?"}));
    // use_as_template is ticked at open: the quantity follows the records.
    EXPECT_EQ(window->pg_qty()->text(), QStringLiteral("2"));
}

TEST_F(DataFileTest, TabFileWithoutHeading) {
    read("d.txt", "Name\tCity\nAnn\tParis\nBob\tRome", false);
    EXPECT_EQ(window->filedata, QStringList({"Name\tCity", "Ann\tParis", "Bob\tRome"}));
    EXPECT_EQ(window->head, QStringList({"1", "2"}));
    EXPECT_EQ(window->datacount, 3);
}

TEST_F(DataFileTest, HeadingNamesTrimmedMarkersAndEmptyLines) {
    read("d.txt", "  Name \t City\t\nDear [Title]\tx\n\nlast\n", true);
    EXPECT_EQ(window->head, QStringList({"Name", "City", ""}));
    EXPECT_EQ(window->filedata, QStringList({"Dear ((Title))\tx", "", "last"}));
}

TEST_F(DataFileTest, Separators) {
    const struct {
        const char* sep;
        QByteArray line;
        QStringList fields;
    } cases[] = {
        {",", "\"Smith, John\",42,\"x\"", {"Smith, John", "42", "x"}},
        {",", "a,,b", {"a", "", "b"}},
        {",", "a,b,", {"a", "b"}},
        {";", "a;\"b\";c", {"a", "\"b\"", "c"}},
        {"", "a\tb", {"a", "b"}},
    };
    for (const auto& c : cases) {
        window->data_button_Action();  // clear what the last case read
        window->data_button()->setText("Select Data File");
        window->field_sep()->setText(QString::fromLatin1(c.sep));
        dialogs->clear();
        read("s.txt", c.line + "\n", false);
        ASSERT_EQ(window->filedata.size(), 1) << c.sep;
        EXPECT_EQ(window->filedata.at(0).split(QLatin1Char('\t')), c.fields) << c.line.constData();
    }
}

TEST_F(DataFileTest, CsvWithEmptyTextSeparatorUsesApostrophes) {
    window->field_sep()->setText(",");
    window->text_sep()->setText(QString());
    read("c.txt", "'a,b',c\n\"x,y\",z\n", false);
    EXPECT_EQ(window->filedata, QStringList({"a,b\tc", "\"x\ty\"\tz"}));
}

TEST_F(DataFileTest, EncodingsReadTheSameRecords) {
    const QString text = QString::fromUtf8("Name\tStadt\nJosé\tZürich – “Süd”\nÅsa\t€ 5\n");
    const QStringList expected = {QString::fromUtf8("José\tZürich – “Süd”"), QString::fromUtf8("Åsa\t€ 5")};
    const struct {
        const char* row;
        QByteArray bytes;
    } cases[] = {
        {"UTF8", text.toUtf8()},
        {"UTF8", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF16", testsupport::utf16(text, false)},
        {"UTF16", testsupport::utf16(text, true)},
        {"WindowsLatin1", encodings::encode(text, encodings::Encoding::WindowsLatin1)},
        {"MacRoman", encodings::encode(text, encodings::Encoding::MacRoman)},
    };
    const QString file = path("enc.txt");
    for (const auto& c : cases) {
        ASSERT_TRUE(testsupport::write_file(file, c.bytes));
        window->data_file = file;
        dialogs->answer_yes_no(true);
        // The encoding popup reads the chosen file again in the new encoding.
        {
            const QSignalBlocker block(window->in_file_encoding());
            window->in_file_encoding()->setCurrentText(QString::fromLatin1(c.row));
        }
        window->in_file_encoding_Change();
        EXPECT_EQ(window->filedata, expected) << c.row;
        EXPECT_EQ(window->head, QStringList({"Name", "Stadt"})) << c.row;
    }
}

// The byte-order mark is no part of the text: a heading of a "CSV UTF-8"
// file is the heading of the same file without it, and a first field in
// quotes loses them as it does without the mark.
TEST_F(DataFileTest, ByteOrderMarkAndTheHeadingQuestion) {
    const QByteArray bom("\xEF\xBB\xBF");
    read("b.txt", bom + "Name\tCity\nAnn\tParis\n", true);
    EXPECT_EQ(window->head.at(0), QStringLiteral("Name"));

    window->data_button_Action();  // clear
    window->field_sep()->setText(",");
    read("b2.txt", bom + "\"Ann\",Paris\n", false);
    ASSERT_EQ(window->filedata.size(), 1);
    EXPECT_EQ(window->filedata.at(0), QStringLiteral("Ann\tParis"));
}

// A "CSV UTF-8" file reads as the same file without its mark, in both
// readings and whatever the answer to the heading question; a file of the
// mark alone holds no record, as an empty file.
TEST_F(DataFileTest, AMarkedFileReadsAsTheSameFileUnmarked) {
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray text = "\"Name\",City\nAnn,Paris\nAnn,Rome\n";
    for (const char* group : {"1", "2", "0*1"}) {
        for (const bool heading : {true, false}) {
            SCOPED_TRACE(std::string("group ") + group + (heading ? ", heading" : ", no heading"));
            QStringList filedata[2], head[2];
            for (const int marked : {0, 1}) {
                window->data_button_Action();  // clear
                window->field_sep()->setText(",");
                window->text_sep()->setText("\"");
                window->group()->setText(group);
                dialogs->clear();
                read("m.txt", marked ? bom + text : text, heading);
                filedata[marked] = window->filedata;
                head[marked] = window->head;
            }
            EXPECT_FALSE(filedata[0].isEmpty());
            EXPECT_EQ(filedata[1], filedata[0]);
            EXPECT_EQ(head[1], head[0]);
            if (heading && group == std::string("1")) EXPECT_EQ(head[0], QStringList({"Name", "City"}));
        }
    }
    for (const char* group : {"1", "0*1"}) {
        window->data_button_Action();
        window->group()->setText(group);
        dialogs->clear();
        read("m.txt", bom, false);
        EXPECT_TRUE(window->filedata.isEmpty()) << group;
        EXPECT_EQ(window->datacount, 0) << group;
    }
}

// A data file that is a pipe is read as it comes: its first line asked
// about, and read again as a record when it is no heading.
TEST_F(DataFileTest, APipeIsReadAsItComes) {
    for (testsupport::FedPipe::Kind kind : {testsupport::FedPipe::Kind::Named, testsupport::FedPipe::Kind::Anonymous}) {
        for (const char* group : {"1", "0*1"}) {
            for (const bool heading : {true, false}) {
                SCOPED_TRACE(std::string(testsupport::name_of(kind)) + ", group " + group +
                             (heading ? ", heading" : ", no heading"));
                window->data_button_Action();  // clear
                window->group()->setText(group);
                dialogs->clear();
                testsupport::FedPipe pipe(kind, home.path(),
                                          QList<QByteArray>{"\xEF\xBB\xBF" "Name\tCity\n", "Ann\tParis\nBob\tRome"});
                dialogs->answer_file(pipe.path());
                dialogs->answer_yes_no(heading);
                window->data_button_Action();
                // Grouped by the first field, each line is a run of its own.
                EXPECT_EQ(dialogs->messages(),
                          std::string(group) == "1" ? QStringList() : QStringList{"Maximum Lines : 1"});
                const QStringList records = heading ? QStringList{"Ann\tParis", "Bob\tRome"}
                                                    : QStringList{"Name\tCity", "Ann\tParis", "Bob\tRome"};
                EXPECT_EQ(window->filedata, records);
                EXPECT_EQ(window->data_file, pipe.path());
            }
        }
    }
}

TEST_F(DataFileTest, LinesPerRecordThroughTheEncodingPopup) {
    const QString file = path("g.txt");
    write_text(file, "h1\th2\na1\ta2\nb1\tb2\nc1\n\nd1\te1\nf1\n");
    window->data_file = file;
    window->group()->setText("2");
    dialogs->answer_yes_no(true);
    window->in_file_encoding()->setCurrentText("ASCII");  // a new choice reads the file
    EXPECT_EQ(window->filedata, QStringList({"a1\ta2\tb1\tb2", "c1\t", "d1\te1\tf1"}));
    EXPECT_EQ(window->head, QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(window->view_rows()->text(), QStringLiteral("1-3"));
}

TEST_F(DataFileTest, GroupNumberBelowOneEndsWithAMessage) {
    const QString file = path("g.txt");
    write_text(file, "a\nb\n");
    for (const char* g : {"0", "", "abc", "-2"}) {
        dialogs->clear();
        window->data_file = file;
        window->group()->setText(QString::fromLatin1(g));
        dialogs->answer_yes_no(false);
        window->in_file_encoding_Change();
        EXPECT_EQ(dialogs->messages(), QStringList({"Invalid group info"})) << g;
        EXPECT_TRUE(window->filedata.isEmpty()) << g;
        // "1-0", then emptied by View, which finds no record.
        EXPECT_EQ(window->view_rows()->text(), QString()) << g;
    }
}

TEST_F(DataFileTest, CancelledDialog) {
    window->data_button_Action();
    EXPECT_TRUE(window->filedata.isEmpty());
    EXPECT_TRUE(window->data_file.isEmpty());
    EXPECT_FALSE(window->field_names()->isEnabled());
    EXPECT_EQ(window->data_button()->text(), QStringLiteral("Select Data File"));
    EXPECT_TRUE(dialogs->questions().isEmpty());
}

TEST_F(DataFileTest, EmptyFileAndHeadingOnly) {
    read("e.txt", "", false);
    EXPECT_EQ(dialogs->questions(), QStringList({"\rIs this a heading ?"}));
    EXPECT_TRUE(window->filedata.isEmpty());
    EXPECT_EQ(window->data_button()->text(), QStringLiteral("Clear Data File"));

    window->data_button_Action();  // clear
    window->datacount = 9;
    read("h.txt", "Name\tCity\n", true);
    EXPECT_TRUE(window->filedata.isEmpty());
    EXPECT_EQ(window->head, QStringList({"Name", "City"}));
    EXPECT_EQ(window->datacount, 9);
}

// A file that cannot be opened, and one opened that the system refuses to
// read, are reported with the system's error number and its words.
TEST_F(DataFileTest, UnreadableFileIsReported) {
    QDir().mkpath(path("folder.txt"));
    const struct {
        QString file;
        QString message;
    } cases[] = {
        {path("missing.txt"), "Unable to open missing.txt\rI/O Error Code : 2\rNo such file or directory"},
        {path("folder.txt"), "Unable to open folder.txt\rI/O Error Code : 21\rIs a directory"},
        {"/proc/self/mem", "Unable to read mem\rI/O Error Code : 5\rInput/output error"},
    };
    for (const auto& c : cases) {
        dialogs->clear();
        window->data_file = c.file;
        window->data_button_Action();
        EXPECT_EQ(dialogs->messages(), QStringList{c.message});
        EXPECT_TRUE(window->filedata.isEmpty());
        EXPECT_TRUE(window->data_file.isEmpty());
        EXPECT_EQ(window->data_button()->text(), QStringLiteral("Select Data File"));
    }
}

TEST_F(DataFileTest, ClearDataFile) {
    read("d.txt", "a\tb\n", false);
    window->group()->setText("2");
    window->field_sep()->setText(",");
    window->data_button_Action();
    EXPECT_EQ(window->data_button()->text(), QStringLiteral("Select Data File"));
    EXPECT_EQ(window->datafile_name()->text(), QStringLiteral("None"));
    EXPECT_TRUE(window->data_file.isEmpty());
    EXPECT_TRUE(window->filedata.isEmpty());
    EXPECT_EQ(window->datacount, 0);
    EXPECT_EQ(window->group()->text(), QStringLiteral("1"));
    EXPECT_EQ(window->field_sep()->text(), QString());
    EXPECT_FALSE(window->text_sep()->isEnabled());
    EXPECT_EQ(field_name_rows(), QStringList({"Select Fields"}));
    EXPECT_FALSE(window->field_names()->isEnabled());
}

TEST_F(DataFileTest, FieldSeparatorCommaSetsTheQuote) {
    window->field_sep()->setText(",");
    EXPECT_EQ(window->text_sep()->text(), QStringLiteral("\""));
    EXPECT_TRUE(window->text_sep()->isEnabled());
    window->field_sep()->setText(";");
    EXPECT_EQ(window->text_sep()->text(), QString());
    EXPECT_FALSE(window->text_sep()->isEnabled());
}

namespace {

constexpr qint64 mb = 1024 * 1024;

// A line of n TABs: n + 1 empty fields in n bytes, the most fields a file
// can hold for its size.
QByteArray tabs(qsizetype n) { return QByteArray(n, '\t'); }

QString names_made(qsizetype made) {
    return "Only the first " + QString::number(made) + " field names are made: more would take more than 128 MB.";
}
QString popup_holds(qsizetype names) {
    return "The field list shows the first 10000 of " + QString::number(names) + " field names.";
}

}  // namespace

// A line of ten million TABs without a heading: a number name and a listed
// field for each of its fields took about 1 GB. The names stop at their
// memory and say so; the record stays whole.
TEST_F(DataFileTest, ALineOfMillionsOfFieldsMakesNamesWithinTheirMemory) {
    const qsizetype n = 10000000;
    testsupport::reset_peak_memory();
    const qint64 before = testsupport::peak_memory();
    read("tabs.txt", "a\tb\n" + tabs(n) + "\n", false);
    const qint64 peak = testsupport::peak_memory() - before;
    std::fprintf(stderr, "plain read of a line of %lld TABs: peak %.1f MB above the start\n", (long long)n,
                 peak / double(mb));
    EXPECT_LT(peak, 250 * mb);
    ASSERT_EQ(window->filedata.size(), 2);
    EXPECT_EQ(window->filedata.at(1), QString::fromLatin1(tabs(n)));
    const qsizetype made = window->head.size();
    EXPECT_GT(made, 1000000);
    EXPECT_LT(made, n);
    EXPECT_EQ(window->head.first(), QStringLiteral("1"));
    EXPECT_EQ(window->head.last(), QString::number(made));
    EXPECT_EQ(dialogs->messages(), QStringList({names_made(made), popup_holds(made)}));
    // The shared list of the last record's fields holds the first of them.
    EXPECT_GT(Module1::d.size(), 1000000);
    EXPECT_LT(Module1::d.size(), n);
}

// Such a line as a heading (its fields held twice took over 900 MB): the
// names are its first fields, and say so.
TEST_F(DataFileTest, AHeadingOfMillionsOfFieldsNamesItsFirstFields) {
    const qsizetype n = 12000000;
    testsupport::reset_peak_memory();
    const qint64 before = testsupport::peak_memory();
    read("heading.txt", tabs(n) + "Last\nAnn\tParis\n", true);
    const qint64 peak = testsupport::peak_memory() - before;
    std::fprintf(stderr, "plain read of a heading of %lld TABs: peak %.1f MB above the start\n", (long long)n,
                 peak / double(mb));
    EXPECT_LT(peak, 250 * mb);
    EXPECT_EQ(window->filedata, QStringList({"Ann\tParis"}));
    const qsizetype made = window->head.size();
    EXPECT_GT(made, 1000000);
    EXPECT_LT(made, n);
    EXPECT_EQ(window->head.first(), QString());
    EXPECT_EQ(dialogs->messages(), QStringList({names_made(made), popup_holds(made)}));
}

// The heading question shows the start of a first line of a megabyte, cut
// with an ellipsis; the heading is still the whole line.
TEST_F(DataFileTest, TheHeadingQuestionShowsTheStartOfALongFirstLine) {
    QByteArray first;
    int fields = 0;
    while (first.size() < 1000000) {
        if (fields > 0) first += '\t';
        first += "Field" + QByteArray::number(++fields);
    }
    read("long_first.txt", first + "\nAnn\tParis\n", true);
    const QString line = QString::fromLatin1(first);
    EXPECT_EQ(dialogs->questions(), QStringList({line.left(500) + QChar(0x2026) + "\rIs this a heading ?"}));
    ASSERT_EQ(window->head.size(), fields);
    EXPECT_EQ(window->head.last(), "Field" + QString::number(fields));
    EXPECT_EQ(window->filedata, QStringList({"Ann\tParis"}));
}

// A file that holds its byte-order mark and nothing else holds no record,
// read plain or grouped, in the encoding that mark says: it reads as an
// empty file does.
TEST_F(DataFileTest, AByteOrderMarkAloneIsNoRecord) {
    const struct {
        const char* encoding;
        QByteArray bytes;
    } marks[] = {
        {"UTF8", QByteArray("\xEF\xBB\xBF")},
        {"UTF16", QByteArray("\xFF\xFE")},
        {"UTF16", QByteArray("\xFE\xFF")},
    };
    for (const auto& m : marks) {
        for (const char* group : {"1", "2", "0*1"}) {
            SCOPED_TRACE(std::string(m.encoding) + ", group " + group + ", " + m.bytes.toHex().toStdString());
            if (window->data_button()->text() != QStringLiteral("Select Data File"))
                window->data_button_Action();  // clear
            dialogs->clear();
            window->datacount = 9;
            {
                const QSignalBlocker block(window->in_file_encoding());
                window->in_file_encoding()->setCurrentText(QString::fromLatin1(m.encoding));
            }
            window->group()->setText(QString::fromLatin1(group));
            read("mark.txt", m.bytes, false);
            EXPECT_EQ(dialogs->questions(), QStringList({"\rIs this a heading ?"}));
            EXPECT_TRUE(dialogs->messages().isEmpty());
            EXPECT_TRUE(window->filedata.isEmpty());
            EXPECT_EQ(window->datacount, 9);
            EXPECT_EQ(window->data_button()->text(), QStringLiteral("Clear Data File"));
        }
    }
}

// A UTF-16 file whose bytes are no UTF-16 text, and a file that another
// program changes while the window reads it, are refused with the window's
// read message and the cause, and no record of them is kept.
TEST_F(DataFileTest, BrokenUtf16AndAFileChangedWhileReadAreRefused) {
    const QString text = QStringLiteral("Name\tCity\r\nAnn\tParis\r\nBob\tRome\r\n");
    QString lone = text, reversed = text;
    lone.insert(12, QChar(0xD800));
    reversed.insert(12, QStringLiteral("\xDE00\xD83D"));
    // Three blocks of records, so that the file changes between blocks.
    QString many = QStringLiteral("Name\tCity\n");
    while (many.size() < 3 * vdjob::LineSource::block_size) many += QStringLiteral("Someone\tSomewhere\n");
    struct Case {
        std::string what;
        const char* encoding;
        QByteArray bytes;
        std::optional<testsupport::FileChange> change = std::nullopt;
    };
    std::vector<Case> cases = {
        {"a lone first half of a pair", "UTF16", testsupport::utf16(lone, false)},
        {"a pair the wrong way round", "UTF16", testsupport::utf16(reversed, true)},
        {"an odd last byte", "UTF16", testsupport::utf16(text, false) + 'A'},
        {"a first half last", "UTF16", testsupport::utf16(text + QChar(0xD83D), false)},
        {"a lone first half in a file without a mark", "UTF16", testsupport::utf16(lone, false, false)},
    };
    for (testsupport::FileChange change : testsupport::every_file_change()) {
        cases.push_back({std::string("UTF-8 ") + testsupport::name_of(change), "UTF8", many.toUtf8(), change});
        cases.push_back({std::string("UTF-16 ") + testsupport::name_of(change), "UTF16",
                         testsupport::utf16(many, false), change});
    }
    for (const Case& c : cases) {
        for (const char* group : {"1", "0*1"}) {
            SCOPED_TRACE(c.what + ", group " + group);
            dialogs->clear();
            window->data_file.clear();
            window->filedata = QStringList({"earlier"});
            {
                const QSignalBlocker block(window->in_file_encoding());
                window->in_file_encoding()->setCurrentText(QString::fromLatin1(c.encoding));
            }
            window->group()->setText(QString::fromLatin1(group));
            const QString file = path("broken.txt");
            ASSERT_TRUE(testsupport::write_file(file, c.bytes));
            std::optional<testsupport::ChangeWhileRead> changing;
            if (c.change) changing.emplace(file, *c.change);
            dialogs->answer_file(file);
            dialogs->answer_yes_no(true);
            window->data_button_Action();
            ASSERT_EQ(dialogs->messages().size(), 1);
            EXPECT_EQ(dialogs->messages().at(0),
                      QStringLiteral("Unable to read broken.txt\r") +
                          (c.change ? "The file changed while it was read." : "The file is not UTF-16 text."));
            EXPECT_TRUE(window->filedata.isEmpty());
            EXPECT_TRUE(window->data_file.isEmpty());
            EXPECT_EQ(window->datafile_name()->text(), QStringLiteral("None"));
            if (changing) EXPECT_TRUE(changing->made());
        }
    }
}

// ---- Grouped reading ------------------------------------------------------------------

class GroupedTest : public DataFileTest {
protected:
    void read_cities(const char* rule, bool heading) {
        window->group()->setText(QString::fromLatin1(rule));
        read("cities.txt", "Name\tCity\nAnn\tParis\nBob\tparis\nCid\tRome\n", heading);
    }
};

TEST_F(GroupedTest, ByCity) {
    const struct {
        const char* rule;
        QStringList records;
        QString lines;
        qsizetype names;
    } cases[] = {
        {"0*City", {"Ann\tParis\tBob\tparis", "Cid\tRome"}, "2", 4},
        {"2*2", {"Ann\tParis\tBob\tparis", "Cid\tRome"}, "2", 4},
        {"1*City", {"Ann\tParis", "Bob\tparis", "Cid\tRome"}, "1", 2},
        {"5*city", {"Ann\tParis\tBob\tparis", "Cid\tRome"}, "2", 10},
    };
    for (const auto& c : cases) {
        window->data_file.clear();
        window->data_button()->setText("Select Data File");
        dialogs->clear();
        read_cities(c.rule, true);
        EXPECT_EQ(window->filedata, c.records) << c.rule;
        EXPECT_EQ(dialogs->messages(), QStringList({"Maximum Lines : " + c.lines})) << c.rule;
        EXPECT_EQ(window->head.size(), c.names) << c.rule;
        EXPECT_EQ(window->datacount, c.records.size()) << c.rule;
    }
    read_cities("0*City", true);
}

TEST_F(GroupedTest, NamesCarryTheLinePosition) {
    read_cities("0*City", true);
    EXPECT_EQ(window->head, QStringList({"Name(1)", "City(1)", "Name(2)", "City(2)"}));
    EXPECT_EQ(window->view_rows()->text(), QStringLiteral("1-2"));
    QStringList rows;
    for (int i = 0; i < window->field_names()->count(); ++i) rows << window->field_names()->itemText(i);
    EXPECT_EQ(rows, QStringList({"Select Field", "Name(1)", "City(1)", "Name(2)", "City(2)"}));
}

TEST_F(GroupedTest, UnknownFieldName) {
    for (bool heading : {true, false}) {
        window->data_file.clear();
        dialogs->clear();
        read_cities(heading ? "2*Town" : "2*City", heading);
        EXPECT_EQ(dialogs->messages(), QStringList({"Invalid field name"}));
        EXPECT_TRUE(window->filedata.isEmpty());
        EXPECT_TRUE(window->head.isEmpty());
        EXPECT_EQ(window->data_button()->text(), QStringLiteral("Select Data File"));
        EXPECT_EQ(window->datafile_name()->text(), QStringLiteral("cities.txt"));
    }
    // The next click reads the same file again without a dialog.
    dialogs->clear();
    window->group()->setText("2*City");
    dialogs->answer_yes_no(true);
    window->data_button_Action();
    EXPECT_EQ(window->filedata.size(), 2);
    for (const auto& s : dialogs->shown()) EXPECT_NE(s.kind, dialogs::Shown::OpenFile);
}

TEST_F(GroupedTest, LineLimitWithoutHeading) {
    QByteArray seven;
    for (int i = 1; i <= 7; ++i) seven += QStringLiteral("a%1\tb%1\n").arg(i).toUtf8();
    window->group()->setText("3");
    read("seven.txt", seven, false);
    ASSERT_EQ(window->filedata.size(), 3);
    EXPECT_EQ(window->filedata.at(2), QStringLiteral("a7\tb7"));
    EXPECT_EQ(dialogs->messages(), QStringList({"Maximum Lines : 3"}));
    EXPECT_EQ(window->head, QStringList({"Fld1(1)", "Fld2(1)", "Fld1(2)", "Fld2(2)", "Fld1(3)",
                                         "Fld2(3)"}));
}

TEST_F(GroupedTest, WholeFileAsOneRunEnds) {
    window->group()->setText("0");
    read("all.txt", "a\nb\nc\n", false);
    EXPECT_EQ(window->filedata, QStringList({"a\tb\tc"}));
    EXPECT_EQ(dialogs->messages(), QStringList({"Maximum Lines : 3"}));
}

TEST_F(GroupedTest, InvalidGroupInfo) {
    for (const char* rule : {"*3", "3*", "3**"}) {
        dialogs->clear();
        window->group()->setText(QString::fromLatin1(rule));
        window->data_button_Action();
        EXPECT_EQ(dialogs->messages(), QStringList({"Invalid group info"})) << rule;
        EXPECT_TRUE(dialogs->questions().isEmpty()) << rule;
    }
}

TEST_F(GroupedTest, LineLimitBeyondAnyJob) {
    // Filling a run of a billion lines with empty ones would exhaust memory.
    window->group()->setText("1000000000");
    read("two.txt", "a\nb\n", false);
    EXPECT_EQ(dialogs->messages(), QStringList({"Invalid group info"}));
    EXPECT_TRUE(window->filedata.isEmpty());
    EXPECT_EQ(window->data_button()->text(), QStringLiteral("Select Data File"));
    window->group()->setText("10000");
    dialogs->answer_yes_no(false);
    window->data_button_Action();
    ASSERT_EQ(window->filedata.size(), 1);
    EXPECT_EQ(window->filedata.at(0).count(QLatin1Char('\t')), 9999);
}

TEST_F(GroupedTest, EmptyFile) {
    window->group()->setText("3");
    read("empty.txt", "", false);
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(window->field_names()->count(), 1);
    EXPECT_EQ(window->data_button()->text(), QStringLiteral("Clear Data File"));
}

TEST_F(GroupedTest, OneGroupForTheWholeFileNamesEveryField) {
    // The only run ends with the file; the names still follow the fields of
    // its lines.
    window->group()->setText("0*1");
    read("one_group.txt", "A\t1\nA\t2\n", false);
    EXPECT_EQ(window->filedata, QStringList({"A\t1\tA\t2"}));
    EXPECT_EQ(window->head, QStringList({"Fld1(1)", "Fld2(1)", "Fld1(2)", "Fld2(2)"}));
}

// A heading of 4,000 fields, a data line of 1 MB and 10,000 line positions
// asked for 40 million names: the names made stay in proportion to the
// file, the popup holds 10,000 of them, and both say so.
TEST_F(GroupedTest, AHugeHeadingWithManyPositionsStaysInProportionToTheFile) {
    QByteArray heading, line;
    for (int f = 1; f <= 4000; ++f) {
        heading += (f > 1 ? "\t" : "") + QByteArray("Field") + QByteArray::number(f);
        line += (f > 1 ? "\t" : "") + QByteArray(250, char('a' + f % 26));
    }
    ASSERT_GE(line.size(), 1000000);
    window->group()->setText("10000");
    testsupport::reset_peak_memory();
    const qint64 before = testsupport::peak_memory();
    read("wide.txt", heading + "\n" + line + "\n", true);
    const qint64 peak = testsupport::peak_memory();
    std::fprintf(stderr, "grouped read: peak resident memory %.1f MB (from %.1f MB)\n", peak / 1048576.0,
                 before / 1048576.0);
    EXPECT_LT(peak, 400LL * 1024 * 1024);
    ASSERT_EQ(window->filedata.size(), 1);
    // The record: the data line and 9,999 empty lines, 13,999 fields.
    EXPECT_EQ(window->head.size(), 13999);
    EXPECT_EQ(window->head.first(), QStringLiteral("Field1(1)"));
    EXPECT_EQ(window->head.last(), QStringLiteral("Field1999(4)"));
    EXPECT_EQ(window->field_names()->count(), 10001);
    EXPECT_EQ(dialogs->messages(),
              QStringList({"Maximum Lines : 10000",
                           "Only the first 13999 field names are made: the widest record has 13999 fields.",
                           "The field list shows the first 10000 of 13999 field names."}));
}

// A heading field of 1.5 MB with 10,000 line positions: 10,000 names, each a
// copy of the field, would take 30 GB. They hold its first characters, the
// read stays within a few hundred MB, and the message says so.
TEST_F(GroupedTest, AHeadingFieldOfMegabytesMakesNamesOfItsFirstCharacters) {
    const QByteArray field(1500000, 'H');
    window->group()->setText("10000");
    testsupport::reset_peak_memory();
    const qint64 before = testsupport::peak_memory();
    // A data line of 10,001 fields: with the 9,999 empty lines that fill its
    // record, the widest record has a field for every name.
    QByteArray line = "k1";
    for (int f = 0; f < 10000; ++f) line += "\tv";
    read("long_heading.txt", "Key\t" + field + "\n" + line + "\n", true);
    const qint64 peak = testsupport::peak_memory();
    std::fprintf(stderr, "grouped read: peak resident memory %.1f MB (from %.1f MB)\n", peak / 1048576.0,
                 before / 1048576.0);
    EXPECT_LT(peak - before, 300LL * 1024 * 1024);
    ASSERT_EQ(window->filedata.size(), 1);
    ASSERT_EQ(window->head.size(), 20000);
    const QString cut(256, QLatin1Char('H'));
    EXPECT_EQ(window->head.at(0), QStringLiteral("Key(1)"));
    EXPECT_EQ(window->head.at(1), cut + "(1)");
    EXPECT_EQ(window->head.last(), cut + "(10000)");
    EXPECT_EQ(dialogs->messages(),
              QStringList({"Maximum Lines : 10000",
                           "Field names hold the first 256 characters of longer heading fields: whole, they "
                           "would take more than 128 MB.",
                           "The field list shows the first 10000 of 20000 field names."}));
}

// A heading and a data line of ten million TABs each, grouped by a key
// named in the heading: the heading's fields, the names and the shared list
// of the line that ended the first run each took a list of every field,
// about 1 GB. The names are the heading's first fields, within their memory.
TEST_F(GroupedTest, AHeadingAndALineOfMillionsOfFieldsStayWithinTheirMemory) {
    const qsizetype n = 10000000;
    window->group()->setText("0*Key");
    testsupport::reset_peak_memory();
    const qint64 before = testsupport::peak_memory();
    read("wide_key.txt", "Key" + tabs(n) + "\nk1\tv\nk2" + tabs(n) + "\n", true);
    const qint64 peak = testsupport::peak_memory() - before;
    std::fprintf(stderr, "grouped read of a heading and a line of %lld TABs: peak %.1f MB above the start\n",
                 (long long)n, peak / double(mb));
    EXPECT_LT(peak, 400 * mb);
    ASSERT_EQ(window->filedata.size(), 2);
    EXPECT_EQ(window->filedata.at(0), QStringLiteral("k1\tv"));
    EXPECT_EQ(window->filedata.at(1), "k2" + QString::fromLatin1(tabs(n)));
    const qsizetype made = window->head.size();
    EXPECT_GT(made, 1000000);
    EXPECT_LT(made, n);
    EXPECT_EQ(window->head.at(0), QStringLiteral("Key(1)"));
    EXPECT_EQ(window->head.last(), QStringLiteral("(1)"));
    EXPECT_EQ(dialogs->messages(), QStringList({"Maximum Lines : 1", names_made(made), popup_holds(made)}));
    EXPECT_LT(Module1::d.size(), n);
}
