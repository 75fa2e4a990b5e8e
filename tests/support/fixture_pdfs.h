#pragma once

// Fixture PDFs for the tool tests, written with qpdf: pages that carry a
// label as text (so the order of pages can be read back by text extraction)
// over a pattern of colour blocks that tells every turn and mirror apart,
// with any media box, crop box and /Rotate; and broken files of the kinds
// an operator meets. Also the page boxes of a written file, read back.

#include <QImage>
#include <array>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct Box {
    double left = 0, bottom = 0, right = 200, top = 300;
    double width() const { return right - left; }
    double height() const { return top - bottom; }
    bool operator==(const Box&) const = default;
};

struct FixturePage {
    QString label;              // drawn in the middle of the visible box ("" for none)
    Box media;                  // 200 x 300 unless given
    std::optional<Box> crop;
    std::optional<Box> art, trim, bleed;  // left out when unset
    std::optional<int> rotate;  // /Rotate, left out when unset
    bool pattern = true;        // the colour blocks (a plain page without)
    // A solid fill of the whole visible box in this RGB colour instead of
    // the pattern (0..1 each), for pages placed over others.
    std::optional<std::array<double, 3>> fill;
    // Content drawn after the fill or pattern and the label, in the page's
    // own operators. It may use the picture /Im1 (`image`) and the spot
    // colour space /CS1, a Separation colour whose alternate is a pure red
    // in DeviceCMYK (`spot`).
    std::string content;
    struct Image {
        int width = 2, height = 2;
        int components = 3;        // 1 grey, 3 RGB
        std::string samples;       // width x height x components bytes
    };
    std::optional<Image> image;
    bool spot = false;
};

// The content of the orientation pattern over a box: a pale background
// with a red block lower left, a blue one upper right and a green one top
// left.
std::string pattern_content(double left, double bottom, double right, double top);

// Writes a PDF of these pages; false when it cannot be written.
bool make_fixture_pdf(const QString& path, const std::vector<FixturePage>& pages);

// n pages of w x h points, labelled prefix + "1" ... prefix + n.
std::vector<FixturePage> numbered_pages(const QString& prefix, int n, double w = 200, double h = 300);
bool make_numbered_pdf(const QString& path, const QString& prefix, int n, double w = 200, double h = 300);

enum class Broken {
    Truncated,     // the first part of a real PDF only
    NotPdf,        // a text file named .pdf
    UserPassword,  // encrypted, opens only with a password
    NoPages,       // a valid PDF whose page tree is empty
    LoopingTree,   // a page tree whose node lists itself as a kid
    DamagedTree,   // a page tree listing two pages among things that are no pages
};
bool make_broken_pdf(const QString& path, Broken kind);
// Every kind, for tables of cases.
inline constexpr Broken kBrokenKinds[] = {Broken::Truncated, Broken::NotPdf,      Broken::UserPassword,
                                         Broken::NoPages,   Broken::LoopingTree, Broken::DamagedTree};

// The boxes and /Rotate of a page (1-based) of a file, as qpdf reads them
// (inherited values included; no crop box when the page has none).
struct PageBoxes {
    Box media;
    std::optional<Box> crop;
    int rotate = 0;
};
PageBoxes page_boxes(const QString& file, int page);

// The text of every page, its lines joined by " " and trimmed; the labels
// of numbered pages in their output order.
QStringList page_labels(const QString& file);

// How many pixels of two pictures differ by more than tolerance in any
// channel; -1 for pictures of different sizes.
long differing_pixels(const QImage& a, const QImage& b, int tolerance = 0);

}  // namespace testsupport
