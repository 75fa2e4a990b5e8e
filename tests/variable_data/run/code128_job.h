#pragma once

// A job whose Code 128 rows hold accented texts, for the current run and the
// earlier one alike: a row filled from the record, a row of fixed text and a
// header row of the sheet, one card to a sheet; the last record is Tamil,
// which Code 128 cannot hold. Each symbol is read back from the rendered
// sheet by its bars (extended characters included) and by its
// human-readable line as pdftotext reads it.

#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "run_fixture.h"
#include "support/symbol_readers.h"
#include "support/test_support.h"

namespace code128job {

using runtest::kMm;

// The card (mm): 80 x 50, 10 from the left and bottom of a 100 x 90 sheet.
constexpr double kCardW = 80, kCardH = 50, kMargin = 10, kSheetW = 100, kSheetH = 90;

inline const QStringList& names()
{
    static const QStringList n{QString::fromUtf8("Thérèse"), QString::fromUtf8("ßü 1"),
                               QString::fromUtf8("Ångström ÀÉÎÕÜ"), QString::fromUtf8("முருகன்")};
    return n;
}
inline QString fixed_text() { return QString::fromUtf8("Noël"); }
inline QString header_text() { return QString::fromUtf8("Café Crème"); }

// The error line of the Tamil record's row: the first row of the fourth card.
inline QString refusal_line()
{
    return QStringLiteral("Card 4 Line 1 : Error 204: Invalid character in input data (ISO/IEC 8859-1 only)");
}

// A Code 128 row 70 mm wide and 8 high at (x, y), its text 8 points high
// 1 mm under the bars.
inline QStringList code128_row(const QString& type, const QString& text, double x, double y)
{
    return {type, QString::number(x), QString::number(y), QStringLiteral("LB"), QStringLiteral("0"),
            QStringLiteral("70"), QStringLiteral("8"), text, QStringLiteral("DejaVu Sans*Normal"),
            QStringLiteral("8,0,1"), QStringLiteral("None,0 0 0 1,.25,100,100,0"), QString()};
}

// The job's settings beside a template of one 80 x 50 mm page.
inline void set_up(vd::run::RunSettings& s, const QString& folder)
{
    s.head = {QStringLiteral("name")};
    s.filedata = names();
    s.data_file = folder + QStringLiteral("/list.txt");
    s.m_pg_qty = QString::number(names().size());
    s.m_pg_no = QStringLiteral("1");
    s.m_layout = true;
    s.m_sheetx = s.m_printx = QString::number(kSheetW);
    s.m_sheety = s.m_printy = QString::number(kSheetH);
    s.m_cardx = QString::number(kCardW);
    s.m_cardy = QString::number(kCardH);
    s.m_marginl = s.m_marginb = QString::number(kMargin);
    s.m_gutterx = s.m_guttery = QStringLiteral("0");
    s.m_cols = s.m_rows = QStringLiteral("1");
    s.m_orient = {0};
    s.m_var = {code128_row(QStringLiteral("Code 128"), QStringLiteral("[name]"), 5, 30),
               code128_row(QStringLiteral("Code 128"), fixed_text(), 5, 10),
               code128_row(QStringLiteral("h_Code 128"), header_text(), 10, 70)};
}

// The Code 128 whose bars stand from y to y + 8 mm on the sheet, read by its
// bars (rows of pixels between them only).
inline QString symbol_at(const QImage& sheet, double dpi, double y)
{
    const double k = dpi / 25.4;
    const QRect bars(int(5 * k), int((kSheetH - y - 7) * k), int((kSheetW - 10) * k), int(6 * k));
    return testsupport::code128_read(sheet.copy(bars));
}

// The lines pdftotext reads on a page.
inline QStringList text_lines(const QString& file, int page)
{
    const QString n = QString::number(page);
    const auto run = testsupport::run_program(QStringLiteral("pdftotext"),
                                              {"-f", n, "-l", n, "-enc", "UTF-8", file, "-"});
    QStringList lines;
    for (const QString& l : QString::fromUtf8(run.out).split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty()) lines << l.trimmed();
    return lines;
}

// Every sheet of the file holds and prints its texts as written: the row of
// the record, the fixed row and the header row; the Tamil record's row
// draws nothing.
inline void expect_written(const QString& file)
{
    ASSERT_EQ(testsupport::page_count(file), int(names().size()));
    constexpr double dpi = 600;
    for (int sheet = 1; sheet <= int(names().size()); ++sheet) {
        const QString& name = names()[sheet - 1];
        SCOPED_TRACE(name.toStdString());
        const bool held = sheet < int(names().size());
        const QImage img = testsupport::render_page(file, sheet, dpi);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(symbol_at(img, dpi, kMargin + 30), held ? name : QString());
        EXPECT_EQ(symbol_at(img, dpi, kMargin + 10), fixed_text());
        EXPECT_EQ(symbol_at(img, dpi, 70), header_text());
        QStringList want{fixed_text(), header_text()};
        if (held) want << name;
        QStringList got = text_lines(file, sheet);
        got.removeAll(QStringLiteral("TPL1"));
        want.sort();
        got.sort();
        EXPECT_EQ(got, want);
    }
}

}  // namespace code128job
