#pragma once

// Fixture PDFs built with qpdf, and helpers that read output back.

#include <QImage>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "platform/pdf/pdf_engine.h"
#include "platform/pdf/pdf_records.h"
#include "support/fixture_pdfs.h"

namespace pdftest {

struct SrcPage {
    pdf::PdfRect media{0, 0, 200, 300};
    std::optional<pdf::PdfRect> crop, art, bleed, trim;
    std::optional<int> rotate;
    std::string content;          // empty: the orientation pattern of the visible box
};

// Writes a PDF of these pages. With inherit_media the media box of the
// first page goes on the page tree's root instead of the pages.
bool make_pdf(const QString& path, const std::vector<SrcPage>& pages, bool inherit_media = false);

// The orientation pattern: colour blocks that tell every turn and mirror apart.
std::string pattern(const pdf::PdfRect& box);

// Encrypted with a user password (unreadable without it) or with an owner
// password only (readable).
bool make_encrypted(const QString& path, bool user_password);

// Opens a written PDF with qpdf (throws on failure).
std::unique_ptr<QPDF> open(const QString& path);

// Number of indirect objects of the file whose dictionary has /key == /value
// (e.g. "/Subtype", "/Form").
int count_objects(const QString& path, const std::string& key, const std::string& value);

// Pixel difference count between two pictures (size mismatch = -1).
using testsupport::differing_pixels;

// The colour at (x, y) in points of a 72-dpi rendering, y measured up from the bottom.
QRgb pixel_at(const QImage& img, double x_pt, double y_pt);

// A page's decoded content streams.
std::string page_content(QPDF& q, int page);

// Places page 1 of the engine's current import file, at its own size with
// its lower left at (x, y), on a new page of w x h points of the open
// document; false when it cannot.
bool place_first_page(pdf::PdfEngine& e, double w, double h, double x = 0, double y = 0);

// Writes a one-page form of one text field whose `widgets` widgets are
// objects of many shapes: reals and negative numbers, strings with escapes
// and bytes above 127, names written with #xx, a direct null and a
// reference to a null object (both absent once written), booleans, nested
// dictionaries and arrays; every 5th widget names a dictionary of its own,
// every 7th an appearance stream of its own (the others share one), every
// 11th an array of its own that names the field back.
bool make_widget_form(const QString& path, int widgets);

}  // namespace pdftest
