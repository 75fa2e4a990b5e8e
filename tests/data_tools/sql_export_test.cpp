// The MySQL export's engine against the test server: the data file byte for
// byte, names and values that would break its lines, and failures of the
// server and of the disk that leave no half file.

#include "data_tools/sql_export.h"

#include "data_tools_fixture.h"
#include "sql_fixture.h"

namespace {

using data_tools::Result;
using data_tools::append_field;
using data_tools::export_table;

TEST(SqlExportField, TabsAndLineBreaksStayInTheirField) {
    // A TAB becomes a space and a line break one bar, with CR LF counted as a single break:
    // "x\r\ny" gives "x|y", and "x\ry\nz" gives "x|y|z". The NUL case states its length, since a
    // plain literal would end at the NUL.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"plain", "plain"},
        {"a\tb", "a b"},
        {"x\r\ny", "x|y"},
        {"x\ry\nz", "x|y|z"},
        {"\n\r", "||"},       // LF then CR: two breaks
        {"\r\n\r\n", "||"},
        {"\t", " "},
        {"", ""},
        {QByteArray("n\0l", 3), QByteArray("n\0l", 3)},
        {"தமிழ்\t🙂", "தமிழ் 🙂"},
    };
    for (const auto& [in, out] : cases) {
        QByteArray line = "pre";
        append_field(line, in);
        EXPECT_EQ(line, "pre" + out) << in.toStdString();
    }
}

TEST(SqlExportNames, FileNameAndMessages) {
    EXPECT_EQ(data_tools::export_file_name("we`ird"), "we`ird.txt");
    EXPECT_EQ(data_tools::export_file_name("s/l"), "s_l.txt");
    EXPECT_EQ(data_tools::export_created("/tmp/x/out.txt"), "Tab Separated Vaule file named out.txt created.");
    EXPECT_EQ(data_tools::database_error("gone"), "Error in Database connection : gone");
}

class SqlExport : public dgtest::Folder {
protected:
    void SetUp() override {
        REQUIRE_SQL_DATABASES();
        // When it cannot connect, connected() notes a failure but still returns the client, so the
        // test body runs on.
        client = sqltest::connected();
    }
    // Reads the column names first, as export_table() takes them from its caller. If that fails,
    // the failure is noted and the export goes on with an empty list, so an empty optional is not
    // dereferenced.
    Result run(const QString& table, const QString& file) {
        const auto columns = client->FieldSchema(table);
        EXPECT_TRUE(columns) << client->ErrorMessage().toStdString();
        return export_table(*client, table, columns.value_or(QStringList{}), path(file));
    }
    std::unique_ptr<mysql::MySQLCommunityServer> client;
};

TEST_F(SqlExport, TwoRowsAndATableWithoutRows) {
    Result r = run("clients", "clients.txt");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.records, 2);
    EXPECT_EQ(r.message, "Tab Separated Vaule file named clients.txt created.");
    EXPECT_EQ(get("clients.txt"), "id\tname\tcity\n1\tAnbu\tChennai\n2\tMala\tMadurai");
    r = run("empty3", "e.txt");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(get("e.txt"), "a\tb\tc");  // the heading alone, no line end
    EXPECT_EQ(items(), (QStringList{"clients.txt", "e.txt"}));
}

TEST_F(SqlExport, BackquotedNameAndValuesThatWouldBreakLines) {
    const Result r = run("we`ird", "w.txt");
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // The column names are folded like the values. NULL comes out as an empty field, hence the two
    // TABs after "x|y|z|w"; the last row begins and ends with a TAB because its first and last
    // values are empty strings.
    EXPECT_EQ(get("w.txt"), QStringLiteral("col one\ttwo|lines\tn\tt\n"
                                           "a b\tx|y|z|w\t\tதமிழ் 🙂\n"
                                           "\tend\t7\t")
                                .toUtf8());
    // The connection goes on: the next table exports too.
    EXPECT_TRUE(run("clients", "c.txt").ok);
}

TEST_F(SqlExport, ATableGoneMeanwhileLeavesTheOldFileAndSaysWhy) {
    ASSERT_TRUE(sqltest::databases().main.run({"CREATE TABLE doomed (a INT)"}).isEmpty());
    // The columns are read while the table still exists, so the error comes from the export
    // itself; run() would already fail at FieldSchema().
    const auto columns = client->FieldSchema("doomed");
    ASSERT_TRUE(columns);
    ASSERT_TRUE(sqltest::databases().main.run({"DROP TABLE doomed"}).isEmpty());
    put("doomed.txt", "kept");
    const Result r = export_table(*client, "doomed", *columns, path("doomed.txt"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith("Error in Database connection : ")) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains("doesn't exist"));
    EXPECT_TRUE(r.message.endsWith("\rdoomed.txt was not created."));
    EXPECT_EQ(get("doomed.txt"), "kept");
    EXPECT_EQ(items(), QStringList{"doomed.txt"});
}

class SqlExportBig : public SqlExport {
protected:
    void SetUp() override {
        SqlExport::SetUp();
        // A return inside the base SetUp() ends only that function, so a skip or fatal failure
        // there has to be checked before the server is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // 20,000 rows of a kilobyte, made on the server.
        ASSERT_TRUE(sqltest::databases()
                        .main.run({"DROP TABLE IF EXISTS big", "CREATE TABLE big (n INT, t TEXT)",
                                   "INSERT INTO big SELECT seq, REPEAT('x', 1000) FROM seq_1_to_20000"})
                        .isEmpty());
    }
    // GoogleTest calls this after a skipped SetUp() too, so the server is asked for first. The
    // databases outlive the test, and a table left here would show up in later listings.
    void TearDown() override {
        if (testsupport::test_mysql_available()) sqltest::databases().main.run({"DROP TABLE IF EXISTS big"});
    }
};

TEST_F(SqlExportBig, AFullDiskIsReportedAndLeavesNoHalfFile) {
    put("big.txt", "old");
    {
        // About 20 MB of rows against 2 MiB: the limit is reached roughly a tenth of the way
        // through.
        dgtest::FileSizeLimit limit(2 << 20);
        const Result r = run("big", "big.txt");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "Unable to write big.txt");
    }
    EXPECT_EQ(get("big.txt"), "old");
    EXPECT_EQ(items(), QStringList{"big.txt"});
    // This query can only be answered if no rows of the broken-off export still wait on the
    // connection.
    EXPECT_TRUE(client->TableSchema());  // the connection is still good
    const Result missing = run("clients", "no/such/folder.txt");
    EXPECT_EQ(missing.message, "Unable to create folder.txt");
}

TEST_F(SqlExportBig, AConnectionLostMidwayLeavesNoHalfFile) {
    const QStringList columns = client->FieldSchema("big").value_or(QStringList{});
    bool killed = false;
    const QString user = sqltest::databases().main.user;
    // Handed to export_table() as its callback; the flag lets only the first call act.
    auto kill_user = [&] {
        if (killed) return;
        killed = true;
        // The server ends every connection of the test user.
        testsupport::run_as_root({QStringLiteral("KILL USER %1").arg(testsupport::sql_literal(user.toUtf8()))});
    };
    const Result r = export_table(*client, "big", columns, path("big.txt"), kill_user);
    // Without this check, an export that failed before the callback ran would pass as well.
    EXPECT_TRUE(killed);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith("Error in Database connection : ")) << r.message.toStdString();
    EXPECT_TRUE(items().isEmpty());
}

}  // namespace
