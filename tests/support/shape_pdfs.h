#pragma once

// Pages of the shapes real files give their objects, which a copy of a page
// (whole, or placed as a form) must keep as the file has them: each a page
// of 200 x 200 points that draws enough (coloured squares, text) for a
// render to show what a copy lost. Made on the spot, the same on every run.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

enum class Shape {
    // Strings, reals and booleans stored as objects of their own: the
    // /Registry and /Ordering of a Type 0 font's /CIDSystemInfo (print
    // drivers write them so), the /Coords and /Extend of a shading, the
    // values of a marked-content property list (/P0: /Name (Identity),
    // /Other (Adobe), /Num 790, /Real 0.5, /Flag true) and a link's /URI
    // (http://example.com/kelvory).
    IndirectScalars,
    // A text field "Name" whose /DA and appearance use /Helv of the form's
    // /DR; the appearance's data is ASCIIHex-encoded.
    FormField,
    // A blue square, and a red square beside it under an optional-content
    // group that the catalogue's default configuration hides.
    HiddenLayer,
    // Content whose /Filter is an array holding an indirect /FlateDecode.
    IndirectFilter,
    // Content with PNG predictors whose /DecodeParms hold an indirect
    // /Columns.
    IndirectColumns,
    // Content in three streams: a save and a colour in the first, a
    // square drawn in them in the second, the restore (back to black) and
    // another square in the third.
    ContentsArray,
    // An inline image.
    InlineImage,
    // Text in a Type 3 font.
    Type3Font,
    // Resources, media box and a /Rotate of 90 inherited from a node of the
    // page tree.
    Inherited,
    // Indirect objects everywhere: the /MediaBox, the /Rotate (180), the
    // /Resources and each of its entries, an image's indexed colour space
    // (its lookup string too) and /Decode, a separation's tint function
    // and its /C1, an ExtGState and its fill alpha.
    IndirectEverywhere,
    // A printable Square annotation (red) whose /OC names a group the
    // default configuration hides, and a smaller one (green) on a group it
    // shows, beside a blue square of the content.
    AnnotOnHiddenLayer,
    // A text field "Secret" (white on red) on a hidden group; a Square
    // (magenta) whose /OC is a membership dictionary /VE [/Not <a shown
    // group>], so hidden; a Square (green) under /VE [/Not <the hidden
    // group>], so shown; and content with a green square under the shown
    // group.
    FieldOnHiddenLayer,
    // A comb-style text field "Code" = 1234 (/Ff comb, /MaxLen 4) whose
    // stored appearance (green boxes, red digits) is the only way it is
    // meant to look.
    CombField,
    // The two shapes of a form that asks readers to build its fields'
    // appearances: a file holding one of them has /NeedAppearances true
    // (for every field of it). A text field "Stale" = "New value" whose
    // stored appearance still reads "Old value"; a text field "Missing" =
    // "Generated" with no appearance at all. A check box "Check" whose
    // value is /Yes while its appearance state is still /Off (a grey box;
    // the /Yes appearance is a green one).
    StaleAppearance,
    MissingAppearance,
    StaleCheckBox,
    // Content that leaves its graphics state changed, beside a printable
    // Square annotation (red) at the top left: a transform that turns the
    // page upside down set outside any save (the content's blue square is
    // drawn flipped), a clip around the blue square, and a save left open
    // with a transform that doubles the size.
    ContentLeavesTransform,
    ContentLeavesClip,
    ContentLeavesSave,
    // Content that ends inside an operand it never finishes, after a blue
    // square, beside a printable Square annotation (red) and a text field
    // "Unfinished" (its stored appearance a green box): a string "(open
    // string", a hex string "<4142", an array "[(a) 1 (b)", the dictionary
    // of an inline image "BI /W 2 /H 2 /CS /G" (no ID). The tools that copy
    // whole pages refuse them; readers show the content up to there.
    ContentEndsInString,
    ContentEndsInHexString,
    ContentEndsInArray,
    ContentEndsInInlineImageDictionary,
    // A blue square beside a printable Square annotation (red) whose
    // appearance is a stream with a /BBox but neither /Type nor /Subtype:
    // readers draw it as the form it is.
    UntypedAppearance,
};

inline constexpr Shape kAllShapes[] = {
    Shape::IndirectScalars, Shape::FormField,  Shape::HiddenLayer, Shape::IndirectFilter,
    Shape::IndirectColumns, Shape::ContentsArray, Shape::InlineImage, Shape::Type3Font,
    Shape::Inherited,       Shape::IndirectEverywhere,
    Shape::AnnotOnHiddenLayer, Shape::FieldOnHiddenLayer, Shape::CombField,
    Shape::ContentLeavesTransform, Shape::ContentLeavesClip, Shape::ContentLeavesSave,
};

inline constexpr Shape kUnfinishedContentShapes[] = {Shape::ContentEndsInString, Shape::ContentEndsInHexString,
                                                    Shape::ContentEndsInArray,
                                                    Shape::ContentEndsInInlineImageDictionary};

// The shapes that make their file ask for its appearances: in a file of
// their own (the flag is the whole form's).
inline constexpr Shape kAskedAppearanceShapes[] = {Shape::StaleAppearance, Shape::MissingAppearance,
                                                   Shape::StaleCheckBox};

const char* shape_name(Shape shape);

// A file of one page of each shape, in this order. `type0_text`: a PDF
// whose first page draws text in a Type 0 font (the tests' support has no
// font embedding: the PDF layer makes it); the IndirectScalars page draws
// that text too, in that font with its /CIDSystemInfo strings made
// indirect. Without one the page has no text.
QByteArray shapes_pdf(const std::vector<Shape>& shapes, const QByteArray& type0_text = {});

// Optional content: page i (0-based) of `pages` draws a blue square and,
// under group i ("Layer i"), a red square beside it. The default
// configuration hides the groups in `hidden`; with `base_off` its base
// state is OFF and the others are listed ON. /Order lists the groups under
// a label "Layers", and /RBGroups holds them all in one set.
QByteArray layers_pdf(int pages, const std::set<int>& hidden, bool base_off = false);

// Crop boxes that reach outside the media box of 200 x 200 points: with
// PartlyOut /CropBox [50 50 250 250] (readers show 150 x 150 from (50, 50)),
// with LargerAsymmetric /CropBox [-100 -100 250 250] (they show the media
// box). Each page draws squares, a bar and a line that cross the edges of
// what is shown, and a mark of its own number. With `twin`, the same pages
// with what readers show as their media box and no crop box: pages that
// render as the cropped ones do and that every tool placed right before.
enum class CropShape { PartlyOut, LargerAsymmetric };
const char* crop_shape_name(CropShape shape);
QByteArray crop_pdf(CropShape shape, int pages, bool twin = false);

// Three pages of 200 x 200 drawing a blue square; page 2 also draws what
// cannot be decoded: an image whose Flate data is garbage, named /Im, /P or
// /Parent among the page's pictures, or a pattern named /P whose form holds
// such data (a name the check of what a page carries once passed over).
enum class BrokenResource { ImageNamedIm, ImageNamedP, ImageNamedParent, PatternNamedP };
const char* broken_resource_name(BrokenResource shape);
QByteArray broken_resource_pdf(BrokenResource shape);

// Pages of black text "A<n>" (n from 1), each with one green annotation of
// a kind: a printable square; a printable form field; a square printed
// not, printed but not shown on screen, hidden (and printable); printable
// on a layer the file hides, hidden by a membership of a shown layer's
// "not", on a layer the file shows; or none.
enum class ColourAnnotation {
    None,
    Printed,
    Field,
    NotPrinted,
    PrintedNotViewed,
    Hidden,
    OnHiddenLayer,
    HiddenByMembership,
    OnShownLayer,
};
QByteArray colour_annotations_pdf(const std::vector<ColourAnnotation>& pages);

// Pages of 200 x 200, each of black text "K<n>" (n from 1) under many
// small annotations: `grey` printed ones sharing one grey appearance, then
// `unprinted` green ones (by turns hidden and not printed), then `colour`
// printed green ones, drawn last.
struct CrowdedPage {
    int grey = 0, unprinted = 0, colour = 0;
};
QByteArray crowded_pages_pdf(const std::vector<CrowdedPage>& pages);

// Pages of 200 x 200, each of black text "P<n>" (n from 1) followed by
// `content`, under `count` Square annotations of the flags given that
// share one appearance (a form of box 0 0 3 3 drawing `appearance` over
// `appearance_resources`), laid on a grid of 3-point cells, all on one
// spot, or each over the whole page. In the resources given (the page's
// extra entries, or the appearance's), MASK names a form drawing `mask`
// (for a soft mask's group), FORM a form drawing `form`, IMAGE a 4 x 1
// picture of greys. After them, one more printed annotation of its own
// appearance drawing `last`, when given.
struct PaintedPage {
    std::string content, resources;
    std::string appearance, appearance_resources;
    int count = 0, flags = 4;
    enum class Lay { Grid, OneSpot, WholePage } lay = Lay::Grid;
    std::string mask, form, last;
};
QByteArray painted_pages_pdf(const std::vector<PaintedPage>& pages);

// The file with its form's /NeedAppearances left out: what readers show
// when they draw the appearances it stores.
QByteArray without_asking(const QByteArray& file);

// ---- Forms that ask readers to build their fields' appearances ----------

// The fonts a generated field's /DA names or its stored appearance draws
// with.
enum class FieldFont {
    Helvetica,  // /Helv: Helvetica in WinAnsi, not embedded
    // /F1: DejaVu Sans embedded whole, Identity-H (codes are glyph ids),
    // with a ToUnicode map of the glyphs the file's appearances draw with
    // it, each to the character the face's own map gives it (so an Arabic
    // glyph maps to its presentation form)
    Cid,
    CidBare,    // /F2: the same font without a ToUnicode map
    Type3,      // /F3: a Type 3 font of three drawn glyphs for 日, 本 and 語 (codes 1 to 3), with a ToUnicode map
    Missing,    // /F9: a name no resource of the form holds (a stored appearance draws in Helvetica)
    CidStars,   // /F4: DejaVu Sans as /F1, with a ToUnicode map that maps every glyph to "*"
    // /F5: DejaVu Sans embedded whole as a simple TrueType font: WinAnsi,
    // its upper codes the Hebrew letters, the Arabic letters and the
    // Arabic-Indic digits by their glyph names (no ToUnicode map)
    Simple,
};

struct FormField {
    enum class Kind { Text, Combo, List, Check, Radio };
    Kind kind = Kind::Text;
    std::string name = "field";
    QString value;  // /V: a text, the option chosen (its export value), a button's state
    FieldFont font = FieldFont::Helvetica;  // the /DA's font
    double size = 12;                       // its size (0: fitted)
    std::string colour = "0 g";             // and the rest of the /DA
    int flags = 0;                          // /Ff
    int quadding = -1;                      // /Q, unless -1
    int max_len = 0;                        // /MaxLen, unless 0
    std::string extra;                      // more entries of the widget (/MK, /BS)
    QStringList options;                    // /Opt: "shown", or "export|shown"
    double height = 24;                     // of the widget (180 wide)
    // The stored appearance, unless !stored: `shown` (the value unless
    // given) drawn in `shown_font` at (2, 7), between /Tx BMC and EMC unless
    // !marked, through `nested` form XObjects each drawing the next; a list
    // box's options one under the other. A button stores an on state /Yes
    // (a green box) and /Off (a grey one), both empty streams where
    // `empty_states`, streams without /Type, /Subtype or /BBox where
    // `unboxed_states` (no form XObject: readers draw nothing of them),
    // and /AS its value.
    bool stored = true;
    std::optional<QString> shown;
    // Besides `shown`, what the stored appearance paints the value with
    // (Helvetica, 9 points, black, to the right of what it shows): a
    // tiling pattern whose cell draws it (in place, or moved there by the
    // pattern's /Matrix), a luminosity soft mask whose group draws it, a
    // picture of it.
    enum class Painted { Nothing, Pattern, MovedPattern, SoftMask, Picture };
    Painted painted = Painted::Nothing;
    FieldFont shown_font = FieldFont::Helvetica;
    bool marked = true;
    // One field across the pages of a file of several: a field dictionary
    // (its name, type, flags, value, /MaxLen and /Opt) whose /Kids are a
    // widget on every page, each with the rest.
    bool across_pages = false;
    // A field across the pages `depth` levels deep: its name, type, flags
    // and value on the top of a line of fields each the one kid of the one
    // above, all but the top named "x", the last of them the field whose
    // /Kids are the widgets.
    int depth = 0;
    int nested = 0;
    bool empty_states = false;
    bool unboxed_states = false;
};

// Pages 300 points wide with the fields one under the other, each
// labelled with its name and boxed in the page's content (a later page's
// fields named after those of the first, " 2" and so on added, but for a
// field across the pages); its form
// asks readers to build the fields' appearances when `asks`.
QByteArray form_pdf(const std::vector<FormField>& fields, bool asks, int pages = 1);

}  // namespace testsupport
