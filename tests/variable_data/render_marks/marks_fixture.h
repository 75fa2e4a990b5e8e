#pragma once

// A run context with one output page open, the field rows of a test, and
// the rendered page read back in points (y up).

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "platform/pdf/pdf_engine.h"
#include "support/qstring_print.h"
#include "support/symbol_readers.h"
#include "support/test_support.h"
#include "variable_data/render/render_context.h"
#include "variable_data/run/run_context.h"

namespace marks_test {

class MarksFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    vd::RunContext run;
    vd::render::RenderContext ctx{run};
    pdf::PdfEngine pdf;
    QString out;
    double dpi = 144;
    QImage img;

    // A page of w x h points with the preferred unit given.
    void open_page(double w = 595.28, double h = 841.89, const QString& unit = "pt") {
        QDir(dir.path()).mkpath("job");
        run.template_file = dir.filePath("job/template.pdf");
        run.cv = 1;
        run.cr = 0;
        ctx.pdf = &pdf;
        ctx.pw = w;
        ctx.ph = h;
        ctx.pref_unit = unit;
        out = dir.filePath("out.pdf");
        ASSERT_TRUE(pdf.CreateNewPDF(out));
        pdf.Append();
        pdf.SetPageWidth(w);
        pdf.SetPageHeight(h);
        pdf.SetColorSpace(1);
    }
    void SetUp() override { open_page(); }

    // The folder of the run's first template.
    QString job_dir() const { return dir.filePath("job"); }

    // Sets the field table to the rows (each padded to twelve cells); the
    // current row is `current`.
    void rows(std::vector<QStringList> r, int current = 0) {
        for (auto& row : r)
            while (row.size() < 12) row << QString();
        ctx.m_var = std::move(r);
        run.cr = current;
    }
    void row(const QStringList& cells) { rows({cells}); }

    // Ends the document and renders page 1.
    void finish(int page = 1) {
        ASSERT_TRUE(pdf.CloseFile());
        ASSERT_TRUE(testsupport::qpdf_check(out));
        img = testsupport::render_page(out, page, dpi);
        ASSERT_FALSE(img.isNull());
    }

    // The pixel at page point (x, y), y up.
    QRgb at(double x, double y) const {
        const double k = dpi / 72.0;
        return img.pixel(qBound(0, int(x * k), img.width() - 1),
                         qBound(0, int(img.height() - y * k), img.height() - 1));
    }
    bool dark(double x, double y) const { return qGray(at(x, y)) < 80; }
    bool white(double x, double y) const {
        const QRgb c = at(x, y);
        return qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235;
    }
    bool cyan(double x, double y) const {
        const QRgb c = at(x, y);
        return qRed(c) < 60 && qGreen(c) > 130 && qBlue(c) > 200;
    }
    // Paints the whole page cyan (to see white marks).
    void cyan_page() {
        pdf.SetFillColor(1, 0, 0, 0);
        pdf.Rectangle(0, 0, ctx.pw, ctx.ph, 3);
    }

    // The bounding box in points of the pixels for which pred holds.
    struct Box {
        double left = 1e9, bottom = 1e9, right = -1e9, top = -1e9;
        bool empty() const { return left > right; }
    };
    template <class Pred>
    Box box_of(Pred pred) const {
        Box b;
        const double k = dpi / 72.0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (pred(img.pixel(x, y))) {
                    b.left = std::min(b.left, x / k);
                    b.right = std::max(b.right, (x + 1) / k);
                    b.top = std::max(b.top, (img.height() - y) / k);
                    b.bottom = std::min(b.bottom, (img.height() - y - 1) / k);
                }
        return b;
    }
    Box dark_box() const {
        return box_of([](QRgb c) { return qGray(c) < 128; });
    }
    bool blank() const {
        return box_of([](QRgb c) { return qGray(c) < 250; }).empty();
    }

    // What zbarimg reads in the rendered page ("" for nothing).
    QString zbar() const { return testsupport::zbar_decode(img, dir.filePath("page.png")); }
    QString dmtx() const { return testsupport::dmtx_decode(img, dir.filePath("page.png")); }
};

// Counts of XObjects by subtype over every page of a PDF file (distinct
// objects), with the raw bytes of the image streams.
struct XObjects {
    int images = 0, forms = 0;
    std::vector<std::string> image_filters;
    std::vector<std::string> image_raw;
    std::vector<std::string> image_spaces;
    bool smask = false;
};
inline XObjects xobjects(const QString& file) {
    XObjects x;
    QPDF q;
    q.processFile(file.toLocal8Bit().constData());
    std::set<QPDFObjGen> seen;
    for (auto& page : QPDFPageDocumentHelper(q).getAllPages()) {
        QPDFObjectHandle res = page.getAttribute("/Resources", false);
        if (!res.isDictionary() || !res.hasKey("/XObject")) continue;
        QPDFObjectHandle xo = res.getKey("/XObject");
        for (auto& key : xo.getKeys()) {
            QPDFObjectHandle o = xo.getKey(key);
            if (!seen.insert(o.getObjGen()).second) continue;
            QPDFObjectHandle dict = o.getDict();
            const std::string sub = dict.getKey("/Subtype").getName();
            if (sub == "/Form") ++x.forms;
            if (sub == "/Image") {
                ++x.images;
                QPDFObjectHandle f = dict.getKey("/Filter");
                x.image_filters.push_back(f.isName() ? f.getName() : std::string());
                QPDFObjectHandle cs = dict.getKey("/ColorSpace");
                x.image_spaces.push_back(cs.isName() ? cs.getName() : std::string("array"));
                if (dict.hasKey("/SMask")) x.smask = true;
                auto raw = o.getRawStreamData();
                x.image_raw.emplace_back(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
            }
        }
    }
    return x;
}

}  // namespace marks_test
