// Card placement for quarter turns of a sheet position and for template
// pages that carry a /Rotate of their own.

#include "run_fixture.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

using namespace runtest;
using vd::run::JobStatus;

namespace {

// Sets /Rotate on every page of a PDF, in place.
bool set_rotation(const QString& file, int angle)
{
    try {
        const std::string path = file.toStdString();
        const std::string tmp = path + ".rot";
        {
            QPDF q;
            q.processFile(path.c_str());
            for (auto& page : QPDFPageDocumentHelper(q).getAllPages())
                page.getObjectHandle().replaceKey("/Rotate", QPDFObjectHandle::newInteger(angle));
            QPDFWriter w(q, tmp.c_str());
            w.write();
        }
        return QFile::remove(file) && QFile::rename(QString::fromStdString(tmp), file);
    } catch (...) {
        return false;
    }
}

}  // namespace

struct TurnCase {
    std::int64_t angle;
    bool word_right;  // the template's lower-left word ends up at the right of the cell
    bool word_top;    // ... at the top of the cell
    double place_w, place_h;  // mm
};

inline void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.angle; }

class QuarterTurn : public RunTest, public ::testing::WithParamInterface<TurnCase> {};

// A 50 x 30 mm card turned by a quarter turn stands upright in a 30 x 50 mm
// place whose lower-left corner is the card origin (margins 10 and 20); a
// half turn keeps its 50 x 30 mm place.
TEST_P(QuarterTurn, KeepsTheCardInItsTurnedPlace)
{
    const TurnCase& c = GetParam();
    make_card();
    s.m_layout = true;
    s.m_sheetx = QStringLiteral("200");
    s.m_sheety = QStringLiteral("150");
    s.m_marginl = QStringLiteral("10");
    s.m_marginb = QStringLiteral("20");
    s.m_cardx = QStringLiteral("50");
    s.m_cardy = QStringLiteral("30");
    s.m_cols = QStringLiteral("1");
    s.m_rows = QStringLiteral("1");
    s.m_start = QStringLiteral("BL");
    s.m_orient = {c.angle};
    s.m_pg_qty = QStringLiteral("1");
    s.m_var = {text_row(QStringLiteral("MARK"), QStringLiteral("20"), QStringLiteral("15"))};
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString file = out(QStringLiteral("card_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    bool tpl = false, mark = false;
    for (const Word& w : words(file, 1)) {
        const QRectF mm(w.box.left() / kMm, w.box.top() / kMm, w.box.width() / kMm, w.box.height() / kMm);
        // Inside the turned place, with a little slack for the glyph boxes.
        EXPECT_GE(mm.left(), 10 - 0.5) << w.text.toStdString();
        EXPECT_LE(mm.right(), 10 + c.place_w + 0.5) << w.text.toStdString();
        EXPECT_GE(std::min(mm.top(), mm.bottom()), 20 - 0.5) << w.text.toStdString();
        EXPECT_LE(std::max(mm.top(), mm.bottom()), 20 + c.place_h + 0.5) << w.text.toStdString();
        if (w.text == QLatin1String("TPL1")) {
            tpl = true;
            const double cx = mm.center().x(), cy = mm.center().y();
            EXPECT_EQ(cx > 10 + c.place_w / 2, c.word_right) << cx;
            EXPECT_EQ(cy > 20 + c.place_h / 2, c.word_top) << cy;
        }
        if (w.text == QLatin1String("MARK")) mark = true;
    }
    EXPECT_TRUE(tpl);
    EXPECT_TRUE(mark);
}

INSTANTIATE_TEST_SUITE_P(Angles, QuarterTurn,
                         ::testing::Values(TurnCase{90, true, false, 30, 50}, TurnCase{270, false, true, 30, 50},
                                           TurnCase{180, true, true, 50, 30}));

// A template page turned by /Rotate 90 or 270 gives a card of its upright
// size: without the card layout the output page is that size.
TEST_F(RunTest, ARotatedTemplatePageSwapsTheCardSize)
{
    for (const int angle : {90, 270, 180}) {
        make_card(50, 30);
        ASSERT_TRUE(set_rotation(tpl, angle));
        s.m_pg_qty = QStringLiteral("1");
        ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
        const QSizeF size = page_size(out(QStringLiteral("card_variable.pdf")), 1);
        const bool quarter = angle != 180;
        EXPECT_NEAR(size.width() / kMm, quarter ? 30 : 50, 0.1) << angle;
        EXPECT_NEAR(size.height() / kMm, quarter ? 50 : 30, 0.1) << angle;
    }
}
