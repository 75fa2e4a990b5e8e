#pragma once

// Damaged and hostile PDF files for the tests, made on the spot: broken and
// missing cross-reference tables, truncations, streams that cannot be
// decoded, loops in the page tree and between objects, page objects stored
// directly, null objects, encryption, form fields that make Poppler loop,
// and seeded byte mutations of sound files (among them pages of the shapes
// copies must keep: shape_pdfs.h). Every file is made the same way on every
// run.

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

// The data compressed for /FlateDecode (zlib, level 6).
std::string deflate(const std::string& data);

// A valid file of 2.3 KB: one page with a form field widget whose unnamed
// parent fields each list their child twice, `depth` levels deep. Poppler
// builds 2^depth fields when it opens the form (a hang at depth 20).
QByteArray shared_unnamed_fields_pdf(int depth = 20);

// A page whose only content stream claims /FlateDecode but holds no
// compressed data.
QByteArray undecodable_content_pdf();
// A sound page that draws a picture whose stream cannot be decoded.
QByteArray undecodable_image_pdf();

// `pages` pages of 200 x 200 drawing rectangles, of which page `bad` (from
// 1) cannot be placed: with Undecodable its content claims /FlateDecode but
// holds no compressed data (the page cannot be imported); with NoHeight its
// media box is 200 wide and 0 high (a page of a size, no template of which
// can be drawn).
enum class BadPage { Undecodable, NoHeight };
QByteArray bad_page_pdf(int pages, int bad, BadPage how);

// One A4 page drawing a picture declared 100000 x 100000 pixels whose data
// is an 11-byte compressed stream: the renderer would read 10^10 pixels.
// `how`: "xobject" (an image of the page's resources), "form" (the image
// inside a form the page draws), "inline" (an image inline in the
// content) or "annotation" (the image in the appearance of a printable
// annotation, on a page whose content is a grey rectangle). With `sound_page_first` the page is page 2, after an A4 page of
// a grey rectangle.
QByteArray huge_picture_pdf(const std::string& how = "xobject", bool sound_page_first = false);

// One A4 page of a grey rectangle carrying 200 printable annotations that
// mostly share one grey appearance. `how`: "grey", all of them; "own", the
// last one's own appearance draws the picture of huge_picture_pdf; "state",
// the last one's appearance has two states, the one it is in grey and the
// other drawing that picture; "shared-states", every one has that
// appearance of two states.
QByteArray shared_appearances_pdf(const std::string& how);

// Pages without a usable size: `shape` 1, three pages whose second has no
// box at all; 2, two pages with neither boxes nor resources; 3, a damaged
// file of a few bytes whose objects are recovered without any page box.
QByteArray no_usable_size_pdf(int shape);

// The shape of a damaged file whose page tree lists two sound pages among
// things that are no pages (an object the file lacks, a null object, a
// number and a text), with a /Count of 100.
QByteArray damaged_page_tree_pdf();
// Two pages: the first draws blue and red rectangles with the file's page
// tree node as its /Resources; the content of the second claims
// /FlateDecode but holds no compressed data.
QByteArray page_tree_resources_pdf();

// One page whose content draws blue and red rectangles and whose form
// field widget has a /Rect of `items` numbers instead of four (a damaged
// file of 900 KB holds 779,249).
QByteArray huge_annotation_rect_pdf(int items);

// A form that asks readers to build its fields' appearances, its fonts,
// fields and values damaged in every way the appearances read them.
QByteArray asked_form_damaged_pdf();

// A form that asks readers to build its fields' appearances: on each page
// `fields` text fields "f1", "f2" ... (on page p "f1-p" ...) showing
// "Value 1", "Value 2" ..., each in a Helvetica of its own (/TU1, /TU2 ...),
// all of whose ToUnicode is one map (a few kilobytes compressed) that maps
// each of the 256 codes to a million characters.
QByteArray huge_to_unicode_form_pdf(int fields, int pages = 1);
// A form that asks readers to build its fields' appearances: `fields`
// multiline fields of automatic size, each holding 10,000 private-use
// characters (6,000 different ones) that no font holds.
QByteArray asked_form_unheld_characters_pdf(int fields);
// A form that asks readers to build its fields' appearances, of a few
// kilobytes, whose fields (a text field whose value its font cannot show,
// a check box that is on and a password field "pin" of value
// "bomb-Secret"; with `password_only` the password field alone) store one
// appearance that decodes to 30 MB of operators that paint nothing, then
// four asterisks.
QByteArray asked_form_stored_appearance_bomb_pdf(bool password_only = false);
// A form of one page (600 x 800 points) and one text field "many" of value
// "Value" whose `widgets` widgets, 40 x 12 points each, stand in rows of 14
// (a row every 12 points from the bottom, 66 rows a page's height, then
// over them again), all storing one appearance; with `asks` the form asks
// readers to build its fields' appearances.
QByteArray one_field_many_widgets_pdf(int widgets, bool asks);
// The same written as such forms come, its objects in object streams of a
// hundred and its cross-reference table a stream; with `damage`, one object
// stream's data (the third's) no longer decodes ("data"), or its /Length
// falls short of its data ("length"), or it names another generation than
// the table gives it ("header").
QByteArray one_field_many_widgets_in_streams_pdf(int widgets, bool asks, const char* damage = "");

// A file larger than the PDF layer reads whole: one 200 x 200 page drawing
// a blue square (its content 64 KB long), whose content stream comes last,
// after an unused stream of `padding` bytes. *content_at is where the
// content's object begins: the file cut there once it was opened has lost
// what its page shows.
QByteArray content_last_pdf(qint64 padding, qint64* content_at);

struct HostilePdf {
    std::string name;
    QByteArray bytes;
};
// The whole corpus, sound seeds first (their names begin "seed_").
std::vector<HostilePdf> hostile_pdfs();

}  // namespace testsupport
