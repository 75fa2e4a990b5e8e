#pragma once

// The PDF layer: documents and pages, page import and templates, drawing,
// colour spaces, shadings, text, pictures, rendering and text extraction.
//
// Conventions:
// - Handles are int64_t: >= 0 valid, negative = failure.
// - Units are PDF points, angles degrees (positive counter-clockwise). User
//   space has y up; every coordinate is taken in the transform in force.
// - Every failure is logged (category "kelvory.pdf"); nothing throws.
// - NaN or infinite arguments, and drawing with no page open, are refused:
//   nothing is written and failure is returned. Colour fractions, packed
//   components and alphas are clamped.
// - An engine is used by one thread at a time; engines share nothing mutable.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pdf/pdf_records.h"

namespace pdf {

class WorkPool;

// Filled rectangles formatted once, on any thread, and drawn by FillRects
// as often as needed, in the units of its matrix (a barcode's modules):
// "x y w h re f" each. Each rectangle is its own fill because viewers
// (Poppler, as Acrobat) fit a filled path to the pixel grid only when it is
// one rectangle: so the rectangles render exactly as if drawn one by one.
class RectPath {
public:
    // A rectangle from (x, y); a negative width or height extends the
    // other way. Rectangles with a NaN or infinite value are left out.
    void add(double x, double y, double w, double h);
    bool empty() const { return text_.empty(); }
    const std::string& text() const { return text_; }
    void reserve(size_t bytes) { text_.reserve(bytes); }

private:
    std::string text_;
};

struct CardStateData;
struct CardDrawingData;
struct SharedImportData;

// An import file as the engine that read it shares it with other engines
// (ShareImportFile): what they may read of it, its pages' boxes and
// rotation, and where the sharing engine holds its reading. An engine that
// adopts it (AdoptImportFile) draws cards from it without reading the file,
// and the sharing engine places those cards from its own reading: every
// engine of a production run draws from one reading of its template.
class SharedImportFile {
public:
    bool empty() const { return !d; }

private:
    friend class PdfEngine;
    std::shared_ptr<const SharedImportData> d;
};

// The part of a page that readers show, from its crop and media boxes: the
// crop box inside the media box when the crop box is at least 1 point wide
// (a crop box that reaches outside the media box shows only what the two
// share; one wholly outside it, which shows nothing, stays as stored), else
// the media box; none when the page has neither. Every size and placement
// of a page is taken from it.
std::optional<PdfRect> visible_box(const std::optional<PdfRect>& crop, const std::optional<PdfRect>& media);

// A page of a PDF file: its canonical path and its page number (from 1).
struct PdfPageRef {
    QString file;
    int64_t page = 0;
    bool operator==(const PdfPageRef&) const = default;
};

// The state a card's drawing starts from: the open page's graphics state
// with its saved states and pending path, the page's size, the text state
// written and the font selected. Taken from the engine of the document the
// card goes to (GetCardState); two equal states give the same drawing.
class CardState {
public:
    bool empty() const { return !d; }
    bool operator==(const CardState& other) const;
    // This state with the font another one selects.
    CardState with_font_of(const CardState& other) const;
    // This state with no font selected.
    CardState without_font() const;
    // Whether this state is `other`, or `other` but for the font `other`
    // selects (this one selecting none).
    enum class Match { Same, WithoutFont, Other };
    Match match(const CardState& other) const;

private:
    friend class PdfEngine;
    std::shared_ptr<const CardStateData> d;
};

// What a card drew on an engine of its own (BeginCard .. EndCard), ready to
// be placed on the open page of another engine's document (PlaceCard): the
// content, the resources it names (fonts with the glyphs used, graphics
// states, shadings, pictures, placed pages, colour spaces) and the state it
// ends in. A card that begins pages (Append inside the drawing) comes in
// segments, one per page; every segment but the last ended its page.
class CardDrawing {
public:
    bool empty() const { return !d; }
    int segments() const;
    // The page sizes segment i set, in order: (0 width / 1 height, points).
    std::vector<std::pair<int, double>> segment_sizes(int i) const;
    // True when the drawing ended its page after segment i (EndPage).
    bool segment_ended(int i) const;
    // False when the drawing selected a font before it read the one its
    // start selected (measuring, writing or asking for it): it is then the
    // same from any start that differs from its own in the font alone.
    bool reads_start_font() const;

private:
    friend class PdfEngine;
    std::shared_ptr<const CardDrawingData> d;
};

struct TextLineData;

// A line of text laid out for drawing as one line (LayOutText,
// LayOutPieces): the bidirectional algorithm over it, runs of one level,
// one script and one piece, each shaped with the line as its context, from
// left to right; and its clusters (a letter with its marks, a syllable, a
// ligature: what a reader sees as one character) from left to right, each
// with the glyphs the shaped line gives it.
class TextLine {
public:
    bool empty() const;
    bool right_to_left() const;     // its paragraph's direction
    double width() const;           // points, at the sizes it was laid out at
    size_t runs() const;
    size_t piece(size_t run) const;  // the piece a run's text belongs to
    double run_x(size_t run) const;  // points from the line's left end
    size_t clusters() const;
    // A cluster's advance in thousandths of an em (of its run's face).
    double cluster_advance(size_t cluster) const;
    // The clusters in the order a reader reads them (that of their text in
    // the line as written), for types that stack or scatter characters.
    std::vector<size_t> reading_order() const;

private:
    friend class PdfEngine;
    std::shared_ptr<const TextLineData> d;
};

// A piece of a line in a font, style and size of its own (a segment of
// inline codes).
struct PdfTextPiece {
    QString text;
    QString font;
    int64_t style = 0;
    double size = 0;
};

class PdfEngine {
public:
    PdfEngine();
    ~PdfEngine();
    PdfEngine(const PdfEngine&) = delete;
    PdfEngine& operator=(const PdfEngine&) = delete;

    // ---- Documents and pages -------------------------------------------
    // Starts a document; with a file it is written as it is made (see
    // pdf_writer.h) and put in place at CloseFile, empty: a document in
    // memory. Discards a document left open. Fails when the output's folder
    // is missing or not writable, a folder stands at the file's name, or the
    // new file beside it cannot be made.
    bool CreateNewPDF(const QString& file = {});
    // Ends the open page and writes the document (or discards one in memory),
    // after the documents closed by CloseFileSoon before it are in place.
    bool CloseFile();
    // The same, but with a work pool the file's last steps (its sync to the
    // disk and its rename over the target) are left to the pool while this
    // engine goes on with the next document: the files closed so are put in
    // place in the order they were closed, each once those before it are,
    // and none after one that could not be. False when this document could
    // not be written, or a file closed so before it could not be put in
    // place (FileNotPlaced).
    bool CloseFileSoon();
    // Waits until every file closed by CloseFileSoon is in place; false when
    // one could not be (FileNotPlaced). CloseFile, FreePDF and the engine's
    // end wait too.
    bool FilesPlaced();
    // The first file closed by CloseFileSoon that could not be put in place,
    // once that is known (its target path; empty: none). The files closed
    // after it were removed, their targets left as they were.
    QString FileNotPlaced();
    // Discards an unclosed document and closes every import file, once the
    // files closed by CloseFileSoon are in place (a failure among them is
    // forgotten: the next ones are put in place again); keeps the settings,
    // fonts and template handles.
    bool FreePDF();
    // Ends the open page, adds an A4 page and opens it. Page number or -1.
    int64_t Append();
    bool EndPage();
    // Ends the open page and opens output page n (1-based) for drawing.
    bool EditPage(int64_t n);
    // Removes page n; the pages left, or -1 for a missing page.
    int64_t DeletePage(int64_t n);
    int64_t GetPageCount();
    bool SetPageWidth(double value);
    bool SetPageHeight(double value);
    double GetPageWidth();
    double GetPageHeight();
    // Box numbers: 0 art, 1 bleed, 2 crop, 3 trim, 4 media.
    bool SetBBox(int box, double left, double bottom, double right, double top);

    // ---- Import files and page import ----------------------------------
    // A page copied (whole, or placed as a template) keeps its objects as
    // the file has them. Its file's optional content goes along: the output
    // lists the groups its copied pages reach, each in the state its file
    // gives it by default, so what a file hides stays hidden (in renderings
    // too); the groups of several files are listed side by side. A template
    // draws its page's print-visible annotations under their optional
    // content, each in the page's own space whatever state its content
    // leaves. Of a file whose form asks readers to build its fields'
    // appearances (/NeedAppearances), a template draws the appearances
    // readers build (form_appearance.h says which and how); a whole page
    // keeps its stored ones, and an output asks readers to build its fields
    // only when all of them came from files that ask; otherwise the fields
    // of such files get the appearances a template draws.
    // An import file of up to this many bytes is read whole when it is
    // parsed and parsed from that copy: what it holds then is what its pages
    // show, whatever becomes of the file. A larger one is read as needed.
    static constexpr int64_t kMaxParsedInMemory = 16 << 20;
    int64_t OpenImportFile(const QString& file, int pwdType = 0, const QString& pwd = {});
    bool ReOpenImportFile(int64_t h);
    bool CloseImportFile();
    bool CloseImportFileEx(int64_t h);
    int64_t GetInPageCount();
    // Appends a copy of page p of the current import file; new page number or -1.
    int64_t ImportPDFPage(int64_t p, double sx = 1, double sy = 1);
    // Appends every page of the current import file; pages added.
    int64_t ImportPDFFile(int64_t dest, double sx = 1, double sy = 1);

    // ---- Import files shared between engines ---------------------------
    // Import file h as this engine read it, for engines that draw cards
    // placed on this engine's documents: its identity, the boxes and
    // /Rotate of every page, and which of its pages ImportPage found sound
    // or unusable here. A file is shared once: sharing it again gives the
    // same, whose verdicts follow the pages this engine checks after. Kept,
    // the file stays parsed while it is open here (it is never dropped for
    // others), so the cards drawn from it show it as it was read; not kept,
    // it may be dropped like any other and is read again, of the same file
    // only, when a card drawn from it is placed. Empty for a handle that is
    // not open.
    SharedImportFile ShareImportFile(int64_t h, bool keep = true);
    // An import handle of this engine for a file another engine shared,
    // made the current import file, its file read by nothing here:
    // GetInPageCount, GetInBBox, GetInOrientation and ImportPage answer from
    // the shared reading (a page found unusable there gives no template; a
    // page the sharing engine has not checked is checked on a reading of
    // this engine's own), and OpenImportFile of the file, unchanged on
    // disk, returns this handle. A file this engine shared gives its own
    // handle. Its templates are placed on cards only (PlaceTemplateEx
    // refuses them on a document's page): the sharing engine makes their
    // forms when it places the card. The same shared file gives the same
    // handle; -1 for an empty one.
    int64_t AdoptImportFile(const SharedImportFile& file);

    // ---- Boxes and rotation of import pages ----------------------------
    // Unrotated, default user space, normalised; nullopt when the page lacks
    // the box. Page 0 = the page last made a template from this file.
    std::optional<PdfRect> GetInBBox(int64_t p, int box);
    // The raw /Rotate (inherited), 0 when absent.
    int64_t GetInOrientation(int64_t p);

    // ---- Page trees ----------------------------------------------------
    // A file's page tree is sound when it lists at least one page, no node
    // of it is met twice on the way down, and every page it lists is a page
    // dictionary (not a null, a missing object, a number or a text). The
    // PDF tools read no file whose tree is not: its pages cannot be counted
    // or carried as they stand.
    // True when the current import file's page tree is sound (and lists the
    // GetInPageCount pages).
    bool InPageTreeSound();
    // The boxes and /Rotate of every page of the file, in page order, read in
    // one walk down its page tree (the media and crop boxes and /Rotate
    // inherited as GetInBBox and GetInOrientation inherit them), without
    // opening it as an import file or making qpdf's list of its pages.
    // Nothing when the file is no readable PDF or its page tree is not sound.
    std::optional<std::vector<PdfPageBoxes>> ReadPageBoxes(const QString& file);

    // ---- Templates -----------------------------------------------------
    int64_t ImportPage(int64_t p);
    // Same page with absolute display rotation `angle` (normalised).
    int64_t RotateTemplate(int64_t t, int64_t angle, bool flag);
    bool PlaceTemplateEx(int64_t t, double x, double y, double w, double h);
    double GetTemplWidth(int64_t t);
    double GetTemplHeight(int64_t t);

    // ---- Graphics state and coordinates --------------------------------
    bool SaveGraphicState();
    bool RestoreGraphicState();
    bool TranslateCoords(double ox, double oy);
    bool RotateCoords(double a, double ox = 0, double oy = 0);
    bool SetMatrix(const PdfMatrix& m);
    bool SetLineWidth(double w);
    bool SetLineDashPattern(const QString& dash, int64_t phase);

    // ---- Paths (fill modes: 3 fill even-odd, 4 stroke, 5 both, 10 build) --
    bool MoveTo(double x, double y);
    bool LineTo(double x, double y);
    bool Bezier_1_3(double x1, double y1, double x3, double y3);
    bool Bezier_2_3(double x2, double y2, double x3, double y3);
    bool Bezier_1_2_3(double x1, double y1, double x2, double y2, double x3, double y3);
    bool DrawArcEx(double cx, double cy, double w, double h, double start, double end);
    bool Rectangle(double x, double y, double w, double h, int mode);
    bool RoundRect(double x, double y, double w, double h, double r, int mode);
    bool DrawCircle(double cx, double cy, double r, int mode);
    bool DrawChord(double cx, double cy, double w, double h, double start, double end, int mode);
    bool StrokePath();
    // Fills the rectangles in the system m applied to the current one, in
    // the fill colour, under one transform in a saved state of its own. A
    // pending path stays pending.
    bool FillRects(const PdfMatrix& m, const RectPath& rects);
    // clipMode 0 nonzero, 1 even-odd; fillMode 10 none, 3 fill, 5 fill+stroke.
    bool ClipPath(int clipMode, int fillMode);

    // ---- Colour and colour spaces --------------------------------------
    bool SetFillColor(double c, double m, double y, double k);
    bool SetFillColor(const std::array<double, 4>& cmyk);
    bool SetStrokeColor(double c, double m, double y, double k);
    bool SetStrokeColor(const std::array<double, 4>& cmyk);
    bool SetColorSpace(int64_t n);
    int64_t GetColorSpace();
    static uint32_t CMYK(int c, int m, int y, int k);
    int64_t CreateDeviceNColorSpace(const QStringList& colorants, const QString& psFunc,
                                    int64_t alt, int64_t handle);
    int64_t CreateSeparationCS(const QString& name, int64_t alt, int64_t handle, uint32_t cmyk);
    bool AddDeviceNSeparations(int64_t devN, const QStringList& names,
                               const std::vector<int64_t>& seps);
    int64_t SetExtColorSpace(int64_t h);
    bool SetFillColorEx(const uint8_t* v, int n);
    bool SetStrokeColorEx(const uint8_t* v, int n);

    // ---- Extended graphics state ---------------------------------------
    int64_t CreateExtGState(const PdfExtGState& gs);
    bool SetExtGState(int64_t h);

    // ---- Shadings ------------------------------------------------------
    int64_t CreateAxialShading(double sX, double sY, double eX, double eY, double sCenter,
                               uint32_t sColor, uint32_t eColor, bool ext1, bool ext2);
    int64_t CreateRadialShading(double sX, double sY, double r1, double eX, double eY, double r2,
                                double sCenter, uint32_t sColor, uint32_t eColor, bool ext1,
                                bool ext2);
    bool ApplyShading(int64_t h);

    // ---- Text and fonts ------------------------------------------------
    QList<PdfSysFont> GetSysFontInfos();
    // True when GetSysFontInfos lists a face of this family (letter case
    // ignored), asking only for that family.
    bool HasSysFontFamily(const QString& family);
    int64_t SetFont(const QString& name, int64_t style, double size, bool embed = true,
                    int64_t codePage = 39);
    double GetTextWidth(const QString& t);
    double GetAscent();
    double GetDescent();
    bool WriteText(double x, double y, const QString& t);
    // The direction of a paragraph of that text: that of its first strong
    // character, left to right without one.
    static Direction ParagraphDirection(const QString& text);
    // The text laid out as one line in the current font and size, as
    // WriteText lays it out, in the direction given (a wrapped line takes
    // its paragraph's).
    TextLine LayOutText(const QString& t, Direction direction = Direction::FirstStrong);
    // A line of pieces, each in its font, style and size: one line, its
    // pieces' runs in the order a reader reads them.
    TextLine LayOutPieces(const std::vector<PdfTextPiece>& pieces, Direction direction = Direction::FirstStrong);
    // Writes run r of a laid line in its piece's face and size, the line's
    // left end at (x, y): as WriteText writes a text, at x + run_x(r).
    bool WriteTextRun(double x, double y, const TextLine& line, size_t run);
    // Writes a cluster of a laid line, its glyphs as the line shaped them,
    // at (x, y) in the current font size (its face the line's), as
    // WriteText writes a character; its width at that size.
    bool WriteTextCluster(double x, double y, const TextLine& line, size_t cluster);
    double GetClusterWidth(const TextLine& line, size_t cluster);
    bool SetTextDrawMode(int m);
    // The first character the text draws with .notdef, as the font engine's
    // test_glyphs() finds it (a character counts as missing only where its
    // cluster draws .notdef).
    int64_t TestGlyphs(int64_t font, const QString& t);
    bool WriteFTextEx(double x, double y, double width, double height, int align,
                      const QString& text);
    // The characters WriteText and WriteFTextEx drew without a glyph of
    // their font since the last call, each character of a font once, in the
    // order first drawn; at most kMaxMissingGlyphs are kept between calls.
    static constexpr size_t kMaxMissingGlyphs = 4096;
    std::vector<PdfMissingGlyph> TakeMissingGlyphs();

    // ---- Pictures ------------------------------------------------------
    int64_t InsertImageEx(double x, double y, double w, double h, const QString& file,
                          int64_t index);

    // ---- Cards: drawing made on another engine ---------------------------
    // A production run draws each card on an engine of its own (one per
    // thread) and places the drawings on its document's pages in card
    // order. The document's engine gives the state a card starts from; the
    // drawing engine draws it on a page of its own that takes that state,
    // with every drawing operation as on a document's page (Append and
    // EndPage begin and end the card's further pages, SetPageWidth and
    // SetPageHeight size them); the document's engine then places it,
    // naming every resource as its own and embedding the glyphs used, and
    // its open page takes the state the card ended in. Placing a card gives
    // the same page, byte for byte, whichever engine drew it and whatever
    // it drew before.
    //
    // The state a card on the open page starts from; empty with no page.
    CardState GetCardState();
    // Begins drawing a card from that state (a drawing engine; it keeps a
    // document in memory of its own for the resources). Refused while a
    // card is being drawn.
    bool BeginCard(const CardState& start);
    // The drawing since BeginCard; the engine's page is gone afterwards.
    CardDrawing EndCard();
    // True while a card is being drawn.
    bool DrawingCard() const;
    // Places segment i of a card on the open page: the first on the page the
    // card's state was taken from, each later one on a page the caller
    // appended and sized (segment_sizes). After the last segment the page
    // has the card's end state and the engine the font the card ended with.
    // A page the card placed (PlaceTemplateEx) that this engine cannot read
    // as the card's engine read it (unusable, missing, changed on disk) is
    // left out of the segment and listed in *missing; the rest is placed.
    // False, with nothing placed, when the segment cannot be placed at all
    // (a font or picture of the card that cannot be read here).
    bool PlaceCard(const CardDrawing& card, int segment, std::vector<PdfPageRef>* missing = nullptr);

    // ---- Rendering and text extraction ---------------------------------
    // Exactly width x height pixels of the page as a viewer shows it; with no
    // size, one pixel per point of the displayed box, a larger page scaled
    // down to at most kMaxDefaultRenderSide pixels on its longer side.
    static constexpr int kMaxDefaultRenderSide = 4000;
    QImage RenderPagePicture(int64_t page, int width = 0, int height = 0, int scaleMode = 2,
                             const PdfMatrix* m = nullptr);
    // Page p of the current import file rendered as RenderPagePicture renders
    // it once imported, without a document or a copy of the page: the
    // viewers show pages of a long file this way.
    QImage RenderInPagePicture(int64_t page, int width = 0, int height = 0);
    // What a render may cost. A picture asked for is at most
    // kMaxRenderPixels (four bytes each); a page that draws a picture
    // declaring more pixels than Poppler may read in one go is refused
    // before it is drawn; a render that runs past the time limit
    // (kDefaultRenderTimeLimit ms unless set) is given up, and that source
    // page is not tried again. Each gives a null picture and logs why.
    static constexpr int64_t kMaxRenderPixels = 200'000'000;
    static constexpr int64_t kDefaultRenderTimeLimit = 10'000;
    void SetRenderTimeLimit(int64_t milliseconds);
    // Page p of the current import file as a one-page PDF (in memory) that
    // shows it as it prints: the page RenderInPagePicture renders, with the
    // annotations a print shows (printable ones that are not hidden, by
    // their flags or their layer); empty when it cannot be made.
    QByteArray InPageCopy(int64_t page);
    // The page of such a copy rendered as RenderInPagePicture renders it,
    // under the same bounds (a render past `time_limit` ms is given up). It
    // needs no engine and may run on any thread, so that one engine's parse
    // of a file serves renderings on several threads.
    static QImage RenderPageCopy(const QByteArray& copy, int width = 0, int height = 0,
                                 int64_t time_limit = kDefaultRenderTimeLimit);
    // Whether page p of the current import file is one that Poppler does
    // not draw at all as its InPageCopy shows it (it carries more printed
    // annotations than Poppler makes a page of), so that RenderPageCopy of
    // that copy gives no picture: told without making the copy. False when
    // the page would be drawn or it cannot be told.
    bool InPageUndrawn(int64_t page);
    // Whether page p of the current import file prints in exact greys
    // alone, as its content and the appearances of the annotations a print
    // shows can be seen to paint (grey_page.h): then the picture
    // RenderPageCopy gives of its InPageCopy is grey at any tolerance, and
    // the page prints grey also where Poppler makes no picture of a page of
    // so many annotations. Told without making the copy; false when it
    // cannot be shown, the page left to a render.
    bool InPageGrey(int64_t page);
    bool ExtractText(int64_t page, int flags, const PdfRect& r, QString& text);

    // ---- Settings (recorded; they do not change the output) -------------
    bool SetImportFlags(uint32_t flags);
    bool SetImportFlags2(uint32_t flags);
    bool SetUseGlobalImpFiles(bool value);
    bool SetGStateFlags(int64_t flags, bool value);
    bool SetUseTransparency(bool value);
    bool SetSaveNewImageFormat(bool value);
    bool SetJPEGQuality(int value);

    // Threads that compress the pages of a document with a file as they
    // end; none (the default): the engine's own thread does. The output is
    // the same byte for byte either way. Takes effect at CreateNewPDF.
    void SetWorkPool(std::shared_ptr<WorkPool> pool);

    // ---- Getters of recorded values (tests) -----------------------------
    uint32_t GetImportFlags() const;
    uint32_t GetImportFlags2() const;
    bool GetUseGlobalImpFiles() const;
    // The flag bits set true by SetGStateFlags (initially 0).
    int64_t GetGStateFlags() const;
    bool GetUseTransparency() const;
    bool GetSaveNewImageFormat() const;
    int GetJPEGQuality() const;
    double GetLineWidth() const;
    int GetTextDrawMode() const;
    double GetFontSize() const;
    bool GetFontEmbed() const;
    int64_t GetFontCodePage() const;
    // The flag last passed to RotateTemplate for t (false for none).
    bool GetTemplateFlag(int64_t t) const;
    int GetExtractTextFlags() const;
    // How often this engine has parsed an import file (a file is parsed
    // once while it stays open, and again after it was closed; one closed
    // while a document is open is kept read until that document is written
    // or dropped, within a bound on the objects so kept).
    int64_t GetParseCount() const;
    // How often every engine of the process has parsed an import file.
    static int64_t GetProcessParseCount();
    // How often this engine has decoded a stream of an import file to check
    // a page before importing it (each stream once for its file).
    int64_t GetCheckDecodeCount() const;
    // How often that check has had qpdf's parser read a page's content
    // (content plainly made of what parses is not given to it).
    int64_t GetCheckParseCount() const;
    // The output file of the open document ("" in memory or none).
    QString GetOutputFile() const;
    // True while a document is open / a page is open for drawing.
    bool HasDocument() const;
    bool HasOpenPage() const;

    struct Impl;

private:
    // CloseFile's work; soon: CloseFileSoon's.
    bool close_document(bool soon);
    std::unique_ptr<Impl> d;
};

}  // namespace pdf
