#pragma once

// Single-copy jobs for the tests: the imposition tests' input pages (each
// shows "P<n>" at its centre and an arrow in its upper-left corner, so a
// render tells which page fills a cell and how it is turned), a host that
// records what the writer shows, and the cells of an output read back from
// Poppler's words.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

#include "imposition/impose_fixture.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "single_copy/sc_job.h"
#include "single_copy/sc_writer.h"
#include "support/qstring_print.h"
#include "support/test_support.h"

namespace sctest {

using imptest::arrow_corner;
using imptest::form_count;
using imptest::kA6H;
using imptest::kA6W;
using imptest::kMm;
using imptest::make_input;
using imptest::PageSpec;
using imptest::Render;
using testsupport::page_size;
using testsupport::Word;
using testsupport::words;

inline std::vector<PageSpec> a6_pages(int n) { return imptest::a6_pages(n); }

// What a job shows on the window, and the scales "Fit to" finds.
struct ScRecordingHost : imptest::RecordingHostT<singlecopy::ScHost> {
    QStringList scales;
    void fitted_scale(const QString& text) override { scales << text; }
};

class ScTest : public imptest::JobFolderTest {
protected:
    void SetUp() override
    {
        JobFolderTest::SetUp();
        job.default_font = QStringLiteral("DejaVu Sans");
    }

    // Makes an input of the pages and runs the writer on it.
    bool run_writer(const QString& name, const std::vector<PageSpec>& pages)
    {
        const QString in = path(name);
        EXPECT_TRUE(make_input(in, pages));
        return run_on(in);
    }
    bool run_on(const QString& in)
    {
        st.pdf_in = in;
        pdf::PdfEngine engine;
        singlecopy::ScWriter w(job, st, host, engine);
        return w.write_pdf();
    }
    // The driver over the files.
    qint64 run_job(const QStringList& inputs)
    {
        Module1::files = inputs;
        pdf::PdfEngine engine;
        return singlecopy::do_action(job, st, host, engine);
    }

    // The lower-left corner of cell (col, row) of a side, rows counted as
    // the walk fills them.
    QPointF cell_origin(qint64 col, qint64 row, bool back) const
    {
        const double x = (back ? st.plmb : st.plm) + (col - 1) * (st.cw + st.ogx);
        const double y = job.top_down ? st.pbm + (st.orow - row) * (st.ch + st.ogy) : st.pbm + (row - 1) * (st.ch + st.ogy);
        return {x, y};
    }
    // The page number shown in each cell of an output page, in cell order
    // (row 1 first, each row from column 1), 0 for an empty cell: the side
    // as the output shows it, to compare with the side list.
    QString shown_side(const QString& out, int page) const
    {
        const auto ws = words(out, page);
        const QSizeF size = page_size(out, page);
        const double dx = (size.width() - st.osx) / 2;  // a plate centres the sheet
        QStringList cells;
        for (qint64 row = 1; row <= st.orow; ++row)
            for (qint64 col = 1; col <= st.ocol; ++col) {
                const bool back = job.duplex && page % 2 == 0;
                const QPointF o = cell_origin(col, row, back);
                QString shown = QStringLiteral("0");
                for (const Word& w : ws) {
                    const QPointF c = w.centre() - QPointF(dx, 0);
                    if (w.text.startsWith(QLatin1Char('P')) && c.x() > o.x() && c.x() < o.x() + st.cw &&
                        c.y() > o.y() && c.y() < o.y() + st.ch)
                        shown = w.text.mid(1);
                }
                cells << shown;
            }
        return cells.join(QLatin1Char(' '));
    }

    singlecopy::ScJob job;
    singlecopy::ScLayout st;
    ScRecordingHost host;
};

}  // namespace sctest
