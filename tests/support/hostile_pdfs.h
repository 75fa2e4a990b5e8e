#pragma once

// Damaged and hostile PDF files for the tests, made on the spot: broken and
// missing cross-reference tables, truncations, streams that cannot be
// decoded, loops in the page tree and between objects, page objects stored
// directly, null objects, encryption, form fields that make Poppler loop,
// and seeded byte mutations of sound files. Every file is made the same way
// on every run.

#include <QByteArray>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// A PDF written object by object, with a cross-reference table that can be
// made wrong on purpose.
class RawPdf {
public:
    // Sets object n (its text between "n 0 obj" and "endobj").
    void set(int n, const std::string& body) { objects_[n] = body; }
    // A stream object's text: the dictionary entries, /Length added.
    static std::string stream(const std::string& dict, const std::string& data);

    enum class Xref {
        Good,        // offsets right
        Shifted,     // every offset 7 bytes off
        Missing,     // no table, no trailer offset
        BadStart,    // startxref points into nothing
        SelfPrev,    // a trailer whose /Prev points at its own table
    };
    // The file; the trailer's /Root is object 1, `trailer_extra` adds entries.
    QByteArray bytes(Xref xref = Xref::Good, const std::string& trailer_extra = {}) const;

private:
    std::map<int, std::string> objects_;
};

// One page of media box 200 x 200 whose content (object 4) is `content`,
// with `resources` as its resource dictionary text. Objects 1 to 4.
RawPdf one_page_pdf(const std::string& content, const std::string& resources = "<< >>");

// A valid file of 2.3 KB: one page with a form field widget whose unnamed
// parent fields each list their child twice, `depth` levels deep. Poppler
// builds 2^depth fields when it opens the form (a hang at depth 20).
QByteArray shared_unnamed_fields_pdf(int depth = 20);

// A page whose only content stream claims /FlateDecode but holds no
// compressed data.
QByteArray undecodable_content_pdf();
// A sound page that draws a picture whose stream cannot be decoded.
QByteArray undecodable_image_pdf();

// Two pages: the first draws blue and red rectangles with the file's page
// tree node as its /Resources; the content of the second claims
// /FlateDecode but holds no compressed data.
QByteArray page_tree_resources_pdf();

// One page whose content draws blue and red rectangles and whose form
// field widget has a /Rect of `items` numbers instead of four (a damaged
// file of 900 KB holds 779,249).
QByteArray huge_annotation_rect_pdf(int items);

struct HostilePdf {
    std::string name;
    QByteArray bytes;
};
// The whole corpus, sound seeds first (their names begin "seed_").
std::vector<HostilePdf> hostile_pdfs();

}  // namespace testsupport
