// The vCard engine without widgets: the card, the values of the rows, the
// template line, and the runs that write vCard files and vCard text lines,
// checked byte for byte.

#include "data_tools/vcard_engine.h"

#include "data_tools/line_reader.h"
#include "data_tools_fixture.h"
#include "platform/files/held_folder.h"
#include "support/child_job.h"
#include "support/other_user.h"
#include "support/own_entries.h"

#include <QDir>
#include <QRegularExpression>

#include <optional>
#include <string>

namespace {

using namespace data_tools::cards;
using data_tools::LineReader;
using data_tools::Result;

enum { FIRST, SECOND, ORG, TITLE, CELL, HOME, WORK, ADD1, ADD2, ADD3, CITY, PIN, COUNTRY, EMAIL, URL };

Values values(std::initializer_list<std::pair<int, const char*>> set) {
    Values v;
    for (const auto& [row, text] : set) v[row] = text;
    return v;
}

QByteArray card_bytes(const Values& v, const char* between) {
    const auto items = card_items(v);
    if (!items) return "(no card)";
    QByteArray out;
    for (size_t i = 0; i < items->size(); ++i) {
        if (i) out += between;
        out += (*items)[i];
    }
    return out;
}

// A table binding rows to field numbers (the rest fixed texts).
Table bound(std::initializer_list<std::pair<int, const char*>> ids,
            std::initializer_list<std::pair<int, const char*>> fixed = {}) {
    Table t;
    for (const auto& [row, id] : ids) t[row] = {QString::fromLatin1(id), QStringLiteral("col")};
    for (const auto& [row, text] : fixed) t[row] = {QString(), QString::fromUtf8(text)};
    return t;
}

TEST(VcardCard, ThePartsExampleAsCardAndAsTextLine) {
    const Values v = values({{FIRST, "Anbu"}, {SECOND, "Selvan"}, {CELL, "98400 12345"}, {ADD1, "12 Anna Salai"},
                             {CITY, "Chennai"}, {PIN, "600002"}, {COUNTRY, "India"}});
    EXPECT_EQ(card_bytes(v, "\n"),
              "BEGIN:VCARD\nVERSION:3.0\nN:Anbu;Selvan\nTEL;TYPE=CELL,VOICE:98400 12345\n"
              "ADR;TYPE=WORK:;;12 Anna Salai;Chennai-600002\n;India\nEND:VCARD");
    EXPECT_EQ(card_bytes(v, "|"),
              "BEGIN:VCARD|VERSION:3.0|N:Anbu;Selvan|TEL;TYPE=CELL,VOICE:98400 12345|"
              "ADR;TYPE=WORK:;;12 Anna Salai;Chennai-600002|;India|END:VCARD");
}

TEST(VcardCard, EveryItemInItsOrder) {
    Values v;
    const char* texts[] = {"F", "S", "O", "T", "C", "H", "W", "A1", "A2", "A3", "CI", "P", "CO", "E", "U"};
    for (int i = 0; i < row_count; ++i) v[i] = texts[i];
    EXPECT_EQ(card_bytes(v, "\n"),
              "BEGIN:VCARD\nVERSION:3.0\nN:F;S\nORG:O\nTITLE:T\nTEL;TYPE=CELL,VOICE:C\n"
              "TEL;TYPE=HOME,VOICE:H\nTEL;TYPE=WORK,VOICE:W\nADR;TYPE=WORK:;;A1;A2;A3;CI-P\n;CO\n"
              "EMAIL:E\nURL:U\nEND:VCARD");
}

TEST(VcardCard, NamesAddressesAndBlanks) {
    struct Case {
        const char* what;
        Values v;
        const char* card;  // items joined by "|"
    } cases[] = {
        {"first only", values({{FIRST, "Ravi"}}), "BEGIN:VCARD|VERSION:3.0|N:Ravi|ADR;TYPE=WORK:;;|END:VCARD"},
        {"second only, no ; before it", values({{SECOND, "Kumar"}}),
         "BEGIN:VCARD|VERSION:3.0|N:Kumar|ADR;TYPE=WORK:;;|END:VCARD"},
        {"no name", values({{ORG, "Acme"}}), "(no card)"},
        {"one empty, one blank", values({{FIRST, "  "}, {ORG, "Acme"}}), "(no card)"},
        {"a no-break space is blank too", values({{FIRST, "\xc2\xa0"}}), "(no card)"},
        {"both blank: joined, not empty", values({{FIRST, " "}, {SECOND, " "}}),
         "BEGIN:VCARD|VERSION:3.0|N: ; |ADR;TYPE=WORK:;;|END:VCARD"},
        {"ADD 1 and CITY", values({{FIRST, "R"}, {ADD1, "1 Main St"}, {CITY, "Madurai"}}),
         "BEGIN:VCARD|VERSION:3.0|N:R|ADR;TYPE=WORK:;;1 Main St;Madurai|END:VCARD"},
        {"PIN alone", values({{FIRST, "R"}, {PIN, "625001"}}),
         "BEGIN:VCARD|VERSION:3.0|N:R|ADR;TYPE=WORK:;;-625001|END:VCARD"},
        {"ORG of blanks is set", values({{FIRST, "R"}, {ORG, "  "}}),
         "BEGIN:VCARD|VERSION:3.0|N:R|ORG:  |ADR;TYPE=WORK:;;|END:VCARD"},
        {"values unchanged", values({{FIRST, "a;b,c|d"}, {EMAIL, "x@y"}}),
         "BEGIN:VCARD|VERSION:3.0|N:a;b,c|d|ADR;TYPE=WORK:;;|EMAIL:x@y|END:VCARD"},
    };
    for (const Case& c : cases) EXPECT_EQ(card_bytes(c.v, "|"), QByteArray(c.card)) << c.what;
}

TEST(VcardValue, FixedTextsFieldsAndFieldsTheRecordLacks) {
    const QList<QByteArray> rec{"zero", "one", "two"};
    struct Case {
        const char* id;
        const char* description;
        QList<QByteArray> atext;
        QByteArray value;
    } cases[] = {
        {"", "SALES", rec, "SALES"},
        {"", "SALES", {}, "SALES"},   // fixed texts need no data file
        {"", "", rec, ""},
        {"0", "NAME", rec, "zero"},
        {"2", "x", rec, "two"},
        {"3", "x", rec, ""},          // past the record's end
        {"-1", "", rec, ""},          // ADD with no field chosen
        {"1", "x", {}, ""},           // no data file
        {"1.9", "x", rec, "one"},     // cut toward zero
        {" 2", "x", rec, "two"},
        {"abc", "x", rec, "zero"},    // no number reads as 0
        {"99999999999999999999", "x", rec, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get_value({QString::fromUtf8(c.id), QString::fromUtf8(c.description)}, c.atext), c.value)
            << c.id;
    EXPECT_EQ(get_value({QString(), QStringLiteral("சென்னை")}, rec), QStringLiteral("சென்னை").toUtf8());
}

TEST(VcardTemplate, LineOfFifteenItems) {
    Table t;
    EXPECT_EQ(template_line(t), "|,|,|,|,|,|,|,|,|,|,|,|,|,|,|");
    t[0] = {QStringLiteral("0"), QStringLiteral("NAME")};
    t[2] = {QString(), QStringLiteral("SALES")};
    EXPECT_EQ(template_line(t), "0|NAME,|,|SALES,|,|,|,|,|,|,|,|,|,|,|,|");
    EXPECT_EQ(row_a_template_cannot_keep(t), -1);
    // Round trip.
    const std::vector<Binding> back = parse_template(template_line(t));
    ASSERT_EQ(back.size(), size_t(row_count));
    for (int i = 0; i < row_count; ++i) EXPECT_EQ(back[i], t[i]) << i;
}

TEST(VcardTemplate, ItemsAsTheyAreRead) {
    const auto items = parse_template("7,|fixed,1|A|dropped,,2|");
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0], (Binding{"7", ""}));         // no "|": all Field ID
    EXPECT_EQ(items[1], (Binding{"", "fixed"}));
    EXPECT_EQ(items[2], (Binding{"1", "A"}));        // after a second "|": dropped
    EXPECT_EQ(items[3], (Binding{"", ""}));
    EXPECT_EQ(items[4], (Binding{"2", ""}));
    EXPECT_TRUE(parse_template("").empty());
    // Items past the fifteenth have no row.
    QByteArray many;
    for (int i = 0; i < 20; ++i) many += (i ? "," : "") + QByteArray::number(i) + "|c";
    EXPECT_EQ(parse_template(many).size(), size_t(row_count));
}

TEST(VcardTemplate, CellsWithCommaOrBarCannotBeKept) {
    Table t;
    t[3] = {QString(), QStringLiteral("Sales, North")};
    EXPECT_EQ(row_a_template_cannot_keep(t), 3);
    EXPECT_EQ(template_refusal(3),
              "Template not saved: TITLE holds \",\" or \"|\", which a template cannot keep.");
    t[3] = {};
    t[9] = {QStringLiteral("1|"), QString()};
    EXPECT_EQ(row_a_template_cannot_keep(t), 9);
}

// ---- Runs ---------------------------------------------------------------------------

class VcardRun : public dgtest::Folder {
protected:
    // Runs on the data file, opened afresh unless it is open or reopen is
    // false (then the stream is used as it stands); into the test's folder
    // or the one given.
    Result run(const QString& name, bool single, Form form, const Table& t, const QString& data = {},
               bool reopen = true, const QString& into = {}) {
        Job job;
        job.folder = into.isEmpty() ? dir_.path() : into;
        job.name = name;
        job.single_file = single;
        job.form = form;
        if (!data.isEmpty() && reopen && !reader.is_open()) EXPECT_TRUE(open_data(reader, path(data)));
        return write_cards(job, t, data.isEmpty() ? nullptr : &reader, &atext);
    }
    LineReader reader;
    QList<QByteArray> atext;
};

const Table names_and_city = bound({{FIRST, "0"}, {SECOND, "1"}, {CITY, "2"}});

TEST_F(VcardRun, OneFileOfCardsAndOfTextLines) {
    put("data.txt", "Anbu\tSelvan\tChennai\nMala\t\tMadurai\n");
    Result r = run("address", true, Form::Card, names_and_city, "data.txt");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "VCARD Generated");
    EXPECT_EQ(r.records, 2);
    EXPECT_EQ(get("address.txt"),
              "BEGIN:VCARD\nVERSION:3.0\nN:Anbu;Selvan\nADR;TYPE=WORK:;;Chennai\nEND:VCARD\n\n"
              "BEGIN:VCARD\nVERSION:3.0\nN:Mala\nADR;TYPE=WORK:;;Madurai\nEND:VCARD");
    EXPECT_EQ(atext, (QList<QByteArray>{"Mala", "", "Madurai"}));  // the last record

    put("three.txt", "A\t\tX\nB\t\tY\nC\t\tZ");
    reader.close();
    r = run("lines", true, Form::TextLine, names_and_city, "three.txt");
    EXPECT_EQ(get("lines.txt"),
              "BEGIN:VCARD|VERSION:3.0|N:A|ADR;TYPE=WORK:;;X|END:VCARD\n"
              "BEGIN:VCARD|VERSION:3.0|N:B|ADR;TYPE=WORK:;;Y|END:VCARD\n"
              "BEGIN:VCARD|VERSION:3.0|N:C|ADR;TYPE=WORK:;;Z|END:VCARD");
    EXPECT_EQ(items(), (QStringList{"address.txt", "data.txt", "lines.txt", "three.txt"}));  // no leftovers
}

TEST_F(VcardRun, NamelessRecordsKeepTheirNumbersAndSeparators) {
    put("data.txt", "\t\tNowhere\nRavi\t\tSalem\n");
    run("card", false, Form::Card, names_and_city, "data.txt");
    EXPECT_EQ(get("card_001.txt"), "");  // made before the record was known to give no card
    EXPECT_EQ(get("card_002.txt"), "BEGIN:VCARD\nVERSION:3.0\nN:Ravi\nADR;TYPE=WORK:;;Salem\nEND:VCARD");
    reader.close();
    run("one", true, Form::Card, names_and_city, "data.txt");
    EXPECT_EQ(get("one.txt"), "\n\nBEGIN:VCARD\nVERSION:3.0\nN:Ravi\nADR;TYPE=WORK:;;Salem\nEND:VCARD");
    reader.close();
    run("t", true, Form::TextLine, names_and_city, "data.txt");
    EXPECT_EQ(get("t.txt"), "\nBEGIN:VCARD|VERSION:3.0|N:Ravi|ADR;TYPE=WORK:;;Salem|END:VCARD");
}

TEST_F(VcardRun, AFilePerCardFrom001To1000) {
    QByteArray data;
    for (int i = 1; i <= 1000; ++i) data += "N" + QByteArray::number(i) + "\n";
    put("data.txt", data);
    const Result r = run("address", false, Form::TextLine, bound({{FIRST, "0"}}), "data.txt");
    EXPECT_EQ(r.records, 1000);
    EXPECT_EQ(r.files, 1000);
    EXPECT_EQ(get("address_001.txt"), "BEGIN:VCARD|VERSION:3.0|N:N1|ADR;TYPE=WORK:;;|END:VCARD");
    EXPECT_EQ(get("address_999.txt"), "BEGIN:VCARD|VERSION:3.0|N:N999|ADR;TYPE=WORK:;;|END:VCARD");
    EXPECT_EQ(get("address_1000.txt"), "BEGIN:VCARD|VERSION:3.0|N:N1000|ADR;TYPE=WORK:;;|END:VCARD");
    EXPECT_EQ(items().size(), 1001);
}

TEST_F(VcardRun, WithoutADataFileOneCardOfTheFixedTexts) {
    const Table t = bound({{SECOND, "4"}}, {{FIRST, "Sample"}, {ORG, "Kelvory Press"}});
    Result r = run("address", false, Form::Card, t);
    EXPECT_EQ(r.message, "VCARD Generated");
    EXPECT_EQ(get("address_001.txt"),
              "BEGIN:VCARD\nVERSION:3.0\nN:Sample\nORG:Kelvory Press\nADR;TYPE=WORK:;;\nEND:VCARD");
    atext = {"left", "over"};
    r = run("none", true, Form::Card, Table{});  // nothing named: the file stays empty
    EXPECT_EQ(r.message, "VCARD Generated");
    EXPECT_EQ(get("none.txt"), "");
    EXPECT_TRUE(atext.isEmpty());  // nothing of an earlier run
}

TEST_F(VcardRun, NoRecordLeftWritesNothingAndSaysSo) {
    put("empty.txt", "");
    Result r = run("address", true, Form::Card, names_and_city, "empty.txt");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, no_records_message());
    EXPECT_FALSE(exists("address.txt"));

    put("data.txt", "Anbu\tS\tC\n");
    reader.close();
    r = run("first", true, Form::Card, names_and_city, "data.txt");
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(reader.is_open());  // read to its end and closed
    r = run("second", false, Form::TextLine, names_and_city, "data.txt", false);  // the stream read
    EXPECT_EQ(r.message, no_records_message());
    EXPECT_EQ(items(), (QStringList{"data.txt", "empty.txt", "first.txt"}));
}

TEST_F(VcardRun, AnOutputNamedLikeTheDataFileIsRefused) {
    struct Case {
        const char* data;
        const char* name;
        bool single;
        bool refused;
    } cases[] = {
        {"address.txt", "address", true, true},
        {"address_002.txt", "address", false, true},
        {"address_1234.txt", "address", false, true},
        {"address_02.txt", "address", false, false},  // a name the run never writes
        {"address_0000.txt", "address", false, false},
        {"address.txt", "address", false, false},
    };
    for (const Case& c : cases) {
        dir_.remove();
        ASSERT_TRUE(QDir().mkpath(dir_.path()));
        put(c.data, "Anbu\tS\tC\n");
        reader.close();
        const Result r = run(c.name, c.single, Form::Card, names_and_city, c.data);
        EXPECT_EQ(r.message == data_tools::output_among_inputs_message(), c.refused) << c.data;
        EXPECT_EQ(get(c.data), "Anbu\tS\tC\n") << c.data;
    }
}

TEST_F(VcardRun, ATypedExtensionStaysInTheNames) {
    put("data.txt", "A\nB\n");
    run("cards.vcf", false, Form::Card, bound({{FIRST, "0"}}), "data.txt");
    EXPECT_EQ(items(), (QStringList{"cards.vcf_001.txt", "cards.vcf_002.txt", "data.txt"}));
    reader.close();
    put("cards.vcf.txt", "old");
    run("cards.vcf", true, Form::Card, bound({{FIRST, "0"}}), "data.txt");
    EXPECT_TRUE(get("cards.vcf.txt").startsWith("BEGIN:VCARD"));  // replaced without a question
    EXPECT_FALSE(exists("cards.vcf"));
}

TEST_F(VcardRun, BytesOfTheDataFilePassUnchanged) {
    // UTF-8 Tamil, a Latin-1 byte and a CR LF line end.
    put("data.txt", "\xe0\xae\x85\xe0\xae\xa9\xe0\xaf\x8d\xe0\xae\xaa\xe0\xaf\x81\tJos\xe9\r\nB\t\r\n");
    run("address", true, Form::TextLine, bound({{FIRST, "0"}, {SECOND, "1"}}), "data.txt");
    EXPECT_EQ(get("address.txt"),
              "BEGIN:VCARD|VERSION:3.0|N:\xe0\xae\x85\xe0\xae\xa9\xe0\xaf\x8d\xe0\xae\xaa\xe0\xaf\x81;Jos\xe9|"
              "ADR;TYPE=WORK:;;|END:VCARD\nBEGIN:VCARD|VERSION:3.0|N:B|ADR;TYPE=WORK:;;|END:VCARD");
}

// A line holding NUL bytes is no text (a UTF-16 file without its mark, or
// no text file at all): the data file is refused as unreadable where it
// stands, and no card of it is written.
TEST_F(VcardRun, ALineOfNulBytesRefusesTheDataFile) {
    static const char data[] = "Anbu\tChennai\nM\0a\0l\0a\0\tX\nRavi\tMadurai\n";
    put("data.txt", QByteArray(data, sizeof data - 1));
    Result r = run("address", true, Form::Card, names_and_city, "data.txt");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Unable to read data.txt\rThe file is not text.");
    EXPECT_EQ(items(), QStringList{"data.txt"});
    // A file per card: no card of the run is put in place, not even those
    // of the lines before it.
    r = run("card", false, Form::Card, names_and_city, "data.txt");
    EXPECT_EQ(r.message, "Unable to read data.txt\rThe file is not text.");
    EXPECT_EQ(items(), QStringList{"data.txt"});
}

TEST_F(VcardRun, AFailedWriteIsReportedAndLeavesNoHalfFile) {
    QByteArray data;
    for (int i = 0; i < 40000; ++i) data += "Somebody with a long name\tand a second name\tin a city\n";
    put("data.txt", data);
    put("address.txt", "old cards");
    {
        dgtest::FileSizeLimit limit(3 << 20);
        const Result r = run("address", true, Form::Card, names_and_city, "data.txt");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "Unable to write address.txt");
    }
    EXPECT_EQ(get("address.txt"), "old cards");
    EXPECT_EQ(items(), (QStringList{"address.txt", "data.txt"}));
    // A folder where the file goes.
    QDir().mkpath(path("dir.txt"));
    reader.close();
    const Result blocked = run("dir", true, Form::Card, names_and_city, "data.txt");
    EXPECT_EQ(blocked.message, "Unable to create dir.txt");
}

// ---- Runs killed, and other users -----------------------------------------------------

// The cards of a series "address_001.txt" ... in a folder: "old" or "new"
// where every one is of that run, "mixed" otherwise.
QString series_in(const QString& folder, int cards) {
    int old = 0, made = 0;
    for (int i = 1; i <= cards; ++i) {
        const QByteArray card =
            testsupport::read_file(folder + QStringLiteral("/address_%1.txt").arg(i, 3, 10, QLatin1Char('0')));
        if (card.contains("N:Old")) ++old;
        else if (card.contains("N:New")) ++made;
    }
    return old == cards ? "old" : made == cards ? "new" : "mixed";
}

QStringList hidden_in(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .filter(QRegularExpression("^\\."));
}

QByteArray people(const char* stem, int n) {
    QByteArray out;
    for (int i = 1; i <= n; ++i) out += QByteArray(stem) + QByteArray::number(i) + "\tX\tCity\n";
    return out;
}

// A run of a file per card killed as its cards take their names (before the
// first, after some, once all have theirs and the old ones are still
// there) leaves a mix of two series; the next run in that folder, before it
// writes anything (here one refused for its data file), puts the names back
// to one whole series, the new one, and leaves nothing hidden. Where a new
// card that was still to take its name is lost meanwhile, the old series
// comes back whole instead. In the user's own folder, and in one others
// may write in (the run's hidden files there named bound to them).
TEST_F(VcardRun, ARunKilledAsItsCardsTakeTheirNamesIsEndedByTheNextRun) {
    constexpr int cards = 30;
    put("old.txt", people("Old", cards));
    put("new.txt", people("New", cards));
    static const char nul[] = "A\0B\tC\n";
    put("bad.txt", QByteArray(nul, sizeof nul - 1));
    struct Case {
        const char* what;
        const char* step;
        int at;
        bool lose_new;
        const char* after;
    } cases[] = {
        {"before the first card takes its name", "place", 1, false, "new"},
        {"after the first", "place", 2, false, "new"},
        {"half way", "place", 16, false, "new"},
        {"before the last", "place", cards, false, "new"},
        {"all named, the old ones still there", "placed", 1, false, "new"},
        {"half way, a new card lost meanwhile", "place", 16, true, "old"},
    };
    for (const bool others_write : {false, true}) {
        if (others_write && ::geteuid() != 0) continue;  // a folder of the user's own only
        SCOPED_TRACE(others_write ? "in a folder others may write in" : "in the user's own folder");
        std::optional<testsupport::SharedFolder> shared;
        if (others_write) shared.emplace(0777);
        const QString folder = others_write ? shared->path() : dir_.path();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            reader.close();
            ASSERT_TRUE(run("address", false, Form::Card, names_and_city, "old.txt", true, folder).ok);
            ASSERT_EQ(series_in(folder, cards), "old");
            {
                testsupport::ChildJob job([&](const std::function<void()>& stop) {
                    int seen = 0;
                    files::testing::set_step_watch([&](const char* step) {
                        if (std::string(step) == c.step && ++seen == c.at) stop();
                    });
                    reader.close();
                    return run("address", false, Form::Card, names_and_city, "new.txt", true, folder).ok;
                });
                ASSERT_TRUE(job.wait_stopped());
                job.kill();
            }
            if (c.at > 1 || std::string(c.step) == "placed") {
                EXPECT_EQ(series_in(folder, cards), std::string(c.step) == "placed" ? "new" : "mixed");
            }
            EXPECT_FALSE(hidden_in(folder).isEmpty());
            if (c.lose_new) {
                for (const QString& h : hidden_in(folder)) {
                    if (testsupport::read_file(folder + u'/' + h).contains("N:New")) {
                        ASSERT_TRUE(QFile::remove(folder + u'/' + h));
                        break;
                    }
                }
            }
            reader.close();
            const Result refused = run("other", false, Form::Card, names_and_city, "bad.txt", true, folder);
            EXPECT_FALSE(refused.ok);
            EXPECT_TRUE(refused.message.startsWith("Unable to read bad.txt")) << refused.message.toStdString();
            EXPECT_EQ(series_in(folder, cards), c.after);
            EXPECT_EQ(hidden_in(folder), QStringList{});
        }
    }
}

// In a folder another user may write in, the cards' folder (the user's
// own) exchanged by that user with the user's folder, or with a link to a
// folder of the user's elsewhere, between two cards or as they take their
// names: every card lands in the cards' folder, wherever it is, and nothing
// of the user's elsewhere gains or loses anything.
TEST_F(VcardRun, CardsGoIntoTheirFolderWhateverAnotherUserMovesThere) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    constexpr int cards = 12;
    put("new.txt", people("New", cards));
    for (const char* step : {"write", "place"}) {
        for (const bool to_link : {false, true}) {
            SCOPED_TRACE(std::string(step) + (to_link ? ", a link out" : ", the user's folder"));
            const testsupport::SharedFolder shared(0777);
            const QString into = shared.file("cards"), important = shared.file("Important");
            ASSERT_TRUE(QDir().mkpath(into));
            testsupport::lay_users_folder(important, 20);
            const QStringList users = testsupport::entry_state(important);
            QTemporaryDir outside;
            const QString elsewhere = outside.filePath("mine");
            ASSERT_TRUE(QDir().mkpath(elsewhere));
            ASSERT_TRUE(testsupport::write_file(elsewhere + "/address_004.txt", "the user's own"));
            const QStringList theirs = testsupport::entry_state(elsewhere);
            const QString link = shared.file("link");
            int seen = 0;
            bool moved = false;
            files::testing::set_step_watch([&](const char* at) {
                if (std::string(at) != step || ++seen != 3) return;
                moved = testsupport::as_other_user([&] {
                    if (to_link) return QFile::link(elsewhere, link) && testsupport::exchange_names(link, into);
                    return testsupport::exchange_names(important, into);
                });
            });
            reader.close();
            const Result r = run("address", false, Form::Card, names_and_city, "new.txt", true, into);
            files::testing::set_step_watch({});
            EXPECT_TRUE(moved);
            EXPECT_TRUE(r.ok) << r.message.toStdString();
            // The cards' folder now stands where the other user put it.
            const QString cards_folder = to_link ? link : important;
            EXPECT_EQ(series_in(cards_folder, cards), "new");
            EXPECT_EQ(testsupport::entry_state(to_link ? elsewhere : into, "mine"),
                      to_link ? QStringList(theirs) : QStringList(users).replaceInStrings(QRegularExpression("^Important"), "mine"));
            EXPECT_EQ(hidden_in(cards_folder), QStringList{});
        }
    }
}

// Runs killed while they write their cards in a folder others may write
// in leave their hidden new files there; the next run that completes
// clears every one of them (their names bound to them), however many
// kills came before it, and leaves every entry of the user's as it was.
TEST_F(VcardRun, WhatKilledRunsLeaveInAFolderOthersMayWriteInGoesWithTheNextRun) {
    if (::geteuid() != 0) GTEST_SKIP() << "a folder of another user's rights needs root";
    const testsupport::TempHome home;  // the key's state folder
    for (const mode_t mode : {mode_t(0777), mode_t(02775)}) {
        SCOPED_TRACE(mode);
        const testsupport::SharedFolder shared(mode);
        put("new.txt", people("New", 40));
        const testsupport::OwnEntries own(shared.file("address_001.txt"));
        QStringList left;
        for (int kill = 0; kill < 5; ++kill) {
            testsupport::ChildJob job([&](const std::function<void()>& stop) {
                int seen = 0;
                files::testing::set_step_watch([&](const char* step) {
                    if (std::string(step) == "write" && ++seen == 10 + kill) stop();
                });
                reader.close();
                return run("address", false, Form::Card, names_and_city, "new.txt", true, shared.path()).ok;
            });
            ASSERT_TRUE(job.wait_stopped());
            job.kill();
            // Each run cleared what the kills before it left: only the last
            // one's files stay, not a pile of them all.
            left = hidden_in(shared.path());
            for (const QString& n : own.names()) left.removeAll(n);
            EXPECT_EQ(left.size(), 10 + kill - 1) << kill;
        }
        reader.close();
        ASSERT_TRUE(run("address", false, Form::Card, names_and_city, "new.txt", true, shared.path()).ok);
        left = hidden_in(shared.path());
        for (const QString& n : own.names()) left.removeAll(n);
        EXPECT_EQ(left, QStringList{});
        EXPECT_EQ(series_in(shared.path(), 40), "new");
        EXPECT_EQ(own.state(), own.laid());
    }
}

}  // namespace
