#pragma once

// Private state of pdf::PdfEngine, shared by its source files.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QString>
#include <QTemporaryFile>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "platform/pdf/font_engine.h"
#include "platform/pdf/form_appearance.h"
#include "platform/pdf/pdf_engine.h"
#include "platform/pdf/pdf_writer.h"
#include "platform/pdf/read_ahead.h"
#include "platform/pdf/render_guard.h"
#include "platform/pdf/work_pool.h"

namespace Poppler {
class Document;
}

namespace pdf {

Q_DECLARE_LOGGING_CATEGORY(lcPdf)

struct AppearanceTarget;  // form_appearance.h

// Parses the file at `path` into `q` as an import file is parsed: a file of
// moderate size (up to PdfEngine::kMaxParsedInMemory) is read whole and
// parsed from memory, a larger one read from the disk as needed. Throws
// what the library throws. The bytes read whole go to `whole` where given
// (the reading uses them in place: they must outlive q).
void process_pdf_file(QPDF& q, const QString& path, const char* password, QByteArray* whole = nullptr);

// ---- numbers and matrices ----------------------------------------------

// At most `decimals` decimals, no exponent, never "-0".
std::string fmt_num(double v, int decimals = 4);
// The same text as fmt_num, appended to `out` without a temporary string.
void append_num(std::string& out, double v, int decimals = 4);
inline bool finite_all(std::initializer_list<double> vs) {
    for (double v : vs)
        if (!std::isfinite(v)) return false;
    return true;
}

// PDF row-vector order: mul(A, B) applies A first, then B.
PdfMatrix mat_mul(const PdfMatrix& a, const PdfMatrix& b);
std::optional<PdfMatrix> mat_inverse(const PdfMatrix& m);
inline bool is_translation(const PdfMatrix& m) { return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1; }
inline bool is_identity(const PdfMatrix& m) { return is_translation(m) && m.x == 0 && m.y == 0; }
inline void mat_apply(const PdfMatrix& m, double u, double v, double& x, double& y) {
    x = m.a * u + m.c * v + m.x;
    y = m.b * u + m.d * v + m.y;
}
// v rounded as append_num rounds it to 4 decimals, in units of 1/10000.
int64_t fixed_units(double v);
// A number of units of 1/10000, written as append_num writes numbers.
void append_units(std::string& out, int64_t units);
std::string fmt_matrix(const PdfMatrix& m);  // "a b c d x y"
void append_matrix(std::string& out, const PdfMatrix& m);
// A number as qpdf writes the numbers of an annotation's matrix: printf's
// five decimals with no trailing zero (nor point), "-0" and whole numbers
// beyond the 32-bit range as they come.
void append_five_decimals(std::string& out, double v);

// ---- page dictionaries ---------------------------------------------------

std::optional<PdfRect> box_of_page(QPDFObjectHandle page, const char* key, bool inherit);
int64_t rotate_of_page(QPDFObjectHandle page);
// visible_box (pdf_engine.h) of a page dictionary, its boxes inherited.
std::optional<PdfRect> visible_box(QPDFObjectHandle page);

// ---- copying between documents -------------------------------------------

// Annotations (pdf_import.cpp). usable_annotation: a dictionary with a
// /Rect of four numbers, the only kind carried or drawn; keep_annotation:
// a usable one carried with a whole page (no popup, no link into the
// source); kept_annotations: those of a page. An annotation is carried
// without the keys by which it points back into its document (its page,
// field, popup, the annotation it replies to, its place in the structure).
bool usable_annotation(QPDFObjectHandle a);
std::vector<QPDFObjectHandle> usable_annotations(QPDFObjectHandle page);
bool keep_annotation(QPDFObjectHandle a);
std::vector<QPDFObjectHandle> kept_annotations(QPDFObjectHandle page);
bool points_out_of_annotation(const std::string& key);
struct ImportFile;
// The usable and the kept annotations of page p (from 1, one the file
// holds) of a parsed import file, read from the page once for the parse.
const std::vector<QPDFObjectHandle>& usable_annotations(ImportFile& f, int64_t p);
const std::vector<QPDFObjectHandle>& kept_annotations(ImportFile& f, int64_t p);

// A page (/Type /Page) or a page tree node (/Type /Pages).
bool is_page_node(QPDFObjectHandle o);
// The scalars copied into a document, by type and value: one object for
// each, however many copies hold it.
using ScalarCopies = std::unordered_map<std::string, QPDFObjectHandle>;
// A copy of a value of another document, its indirect parts copied by
// `copy_indirect`, its scalars those of `scalars` where given (see
// pdf_import.cpp).
QPDFObjectHandle copy_value(QPDFObjectHandle v, const std::function<QPDFObjectHandle(QPDFObjectHandle)>& copy_indirect,
                            int depth = 0, ScalarCopies* scalars = nullptr);
// The entries of a dictionary copied so, at that depth, in place; those
// null, or copied as null, taken out.
void copy_entries_in_place(std::map<std::string, QPDFObjectHandle>& entries,
                           const std::function<QPDFObjectHandle(QPDFObjectHandle)>& copy_indirect, int depth,
                           ScalarCopies* scalars);

// ---- the spool -----------------------------------------------------------

// A document's temporary file of stream data. Streams read their bytes back
// through a qpdf stream data provider at writing time.
class Spool : public QPDFObjectHandle::StreamDataProvider,
              public std::enable_shared_from_this<Spool> {
public:
    Spool();
    ~Spool() override;
    bool ok() const { return ok_; }
    // Empties the spool for another document (its file kept); false when
    // the file cannot be emptied.
    bool reset();
    // Appends the bytes and returns their place.
    bool append(const QByteArray& bytes, int64_t& offset);
    // Replaces the stream's data with these bytes (already encoded by filter).
    bool attach(QPDFObjectHandle stream, const QByteArray& encoded, QPDFObjectHandle filter,
                QPDFObjectHandle decode_parms);
    void provideStreamData(QPDFObjGen const& og, Pipeline* pipeline) override;
    QByteArray read(int64_t offset, int64_t length);
    // The encoded data of a stream attached here; nullopt for any other.
    std::optional<QByteArray> data_of(QPDFObjGen og);

private:
    QTemporaryFile file_;
    bool ok_ = false;
    int64_t end_ = 0;
    std::unordered_map<uint64_t, std::pair<int64_t, int64_t>> places_;
};

QByteArray flate(const QByteArray& data);
QPDFObjectHandle pdf_num(double v);
QPDFObjectHandle pdf_rect(double l, double b, double r, double t);
std::string pdf_name_escape(const QString& name);  // "/Name" with #xx escapes

// ---- graphics state ------------------------------------------------------

// The content of a page is written lazily: the engine keeps the state its
// callers ask for (GState) apart from the state the content written so far
// puts in force (WrittenState), and writes an operator only when something
// is painted that depends on a value the two do not share. A save below the
// page's own level writes its q only when something it must undo cannot be
// set back by another operator (a clip, a transform); translated text takes
// its offset into its text position instead of a cm. Every value is either
// one set in this stream or the one the stream started with (empty, or
// `set` false): a value a caller sets is written once even when it equals
// the default, and going back to the starting value after a save that
// wrote no q writes the default of a PDF content stream. All of it lives in
// one content stream (OpenPage), which starts with every value at its start.

struct ColorSide {
    int64_t space = -1;            // -1 DeviceCMYK, else a spot handle
    std::array<double, 4> cmyk{0, 0, 0, 1};
    std::vector<double> comps;     // components in the spot space
    bool set = false;              // false: the stream's starting colour
    bool operator==(const ColorSide& o) const {
        if (set != o.set) return false;
        if (!set) return true;
        return space == o.space && (space < 0 ? cmyk == o.cmyk : comps == o.comps);
    }
};

// What the ExtGStates in force set, among the entries the layer writes.
struct ExtParams {
    double fill_alpha = 1, stroke_alpha = 1;
    bool fill_overprint = false, stroke_overprint = false;
    int overprint_mode = 0;
    bool operator==(const ExtParams&) const = default;
    // The values after a gs of the dictionary CreateExtGState makes from g.
    void apply(const PdfExtGState& g);
};

struct GState {
    PdfMatrix ctm;                 // user space -> page space
    // The transforms asked for since the content's own transform was last
    // brought to ctm, in order: ctm is theirs applied to the written one.
    std::vector<PdfMatrix> pending;
    ColorSide fill, stroke;
    int64_t ext_space = -1;        // SetExtColorSpace selection
    int64_t colorspace_number = 1;
    std::optional<double> line_width;
    std::optional<std::string> dash;  // the operands of d
    int text_mode = 0;
    int64_t ext_gstate = -1;
    std::optional<ExtParams> ext;  // what the ExtGStates selected put in force
};

// The state the content written so far puts in force.
struct WrittenState {
    ColorSide fill, stroke;
    std::optional<double> line_width;
    std::optional<std::string> dash;
    std::optional<ExtParams> ext;
    std::optional<int> text_mode;
    int64_t face = -1;             // the font of the last Tf (none: -1), and its size
    double size = 0;
};

struct SavedState {
    GState gs;                     // the state asked for at the save
    bool q_written = false;        // its q is in the content
    WrittenState at_q;             // what the Q brings back
};

struct PathSeg {
    char op;                       // 'm' 'l' 'c' 'h' 'r'(re as 4 points via m/l)
    double p[6];                   // page coordinates
};

// ---- import files and templates -----------------------------------------

struct ImportFile {
    QString path;                  // canonical path
    QByteArray password;           // as passed to OpenImportFile (usually none)
    qint64 size = 0;
    QDateTime mtime;
    bool open = false;             // open for the caller
    bool unreadable = false;       // this identity failed to parse
    // Shared with other engines (ShareImportFile): kept parsed while open,
    // never dropped to make room for another file.
    bool pinned = false;
    // Adopted from another engine (AdoptImportFile): never parsed here;
    // its pages are the shared reading's.
    std::shared_ptr<const SharedImportData> shared;
    // Of an adopted file: the pages the sharing engine had not checked when
    // this engine came to them, checked on a reading of its own (true:
    // sound).
    std::unordered_map<int64_t, bool> own_verdicts;
    // This engine's reading as shared with others (ShareImportFile): one
    // for the file, its verdicts brought up to date as its pages are checked.
    std::shared_ptr<SharedImportData> shared_out;
    QByteArray bytes;              // the file read whole, which qpdf reads from (none: from the disk)
    std::unique_ptr<QPDF> qpdf;    // parsed (may be evicted and reopened)
    // Reads qpdf's objects ahead while other files are used; stopped before
    // each use of this one (parsed()), and before qpdf goes.
    std::unique_ptr<ReadAhead> ahead;
    uint64_t last_use = 0;
    int64_t last_template_page = 0;
    std::vector<QPDFObjectHandle> pages;
    uint64_t generation = 0;       // bumped at each reparse
    // The file's form asks readers to build its fields' appearances: what
    // does not ask gets them built (form_appearance.h), with the file's
    // fonts and fields as they are read.
    bool asks_appearances = false;
    std::unique_ptr<FormReading> form_reading;
    // Why a page cannot be carried into a written document ("" when it can),
    // per source page checked so far; the file's identity never changes, so
    // the verdicts outlive a reparse.
    std::map<int64_t, QString> page_faults;       // as a template
    std::map<int64_t, QString> whole_page_faults; // as a whole page
    std::unordered_map<uint64_t, QString> stream_faults;  // by object, once decoded
    // Content streams by object: whether each decodes, and whether the
    // content of a page of one stream parses (once for every page that
    // shows it).
    std::unordered_map<uint64_t, QString> content_faults, parse_faults;
    // Objects whose whole reach a page's check walked and found sound: the
    // check of a later page stops at them.
    std::unordered_set<uint64_t> sound;
    // The place of each kid among the /Kids of a field, by field (of this
    // parse), as the fields' copies have looked them up.
    std::unordered_map<uint64_t, std::unordered_map<uint64_t, int>> kid_places;
    // The field that lists each widget without a /Parent among its /Kids
    // (below the top of the form's list), read once when a widget without
    // one is copied.
    std::unordered_map<uint64_t, QPDFObjectHandle> listing_fields;
    bool listing_read = false;
    // The fields its form lists at the top, read once a line of fields is
    // found to lead back to one below.
    std::unordered_set<uint64_t> top_fields;
    bool top_fields_read = false;
    // The annotations of each page read so far (of this parse), each list
    // made once however many steps look at them (usable_annotations and
    // kept_annotations of a file and a page).
    struct PageAnnotations {
        std::vector<QPDFObjectHandle> usable, kept;
        bool have_usable = false, have_kept = false;
    };
    std::unordered_map<int64_t, PageAnnotations> annotations;

    // Forgets the parse and what was made from it (the handle stays).
    void drop_parsed() {
        ahead.reset();
        annotations.clear();
        kid_places.clear();
        listing_fields.clear();
        listing_read = false;
        top_fields.clear();
        top_fields_read = false;
        form_reading.reset();
        qpdf.reset();
        pages.clear();
        bytes.clear();
    }
};

// An import file as one engine read it, for the engines drawing cards for
// its documents (pdf_cards.cpp): made once, read on any thread; only the
// verdicts change after, set by the sharing engine as it checks its pages.
struct SharedImportData {
    uint64_t owner = 0;            // the serial of the engine that read it
    int64_t handle = -1;           // its handle there
    QString path;                  // canonical
    qint64 size = 0;
    QDateTime mtime;
    // The boxes and /Rotate of each page (index: page - 1), as indexes into
    // the distinct ones: the pages of a long file mostly share one.
    std::vector<PdfPageBoxes> boxes;
    std::vector<uint32_t> page_boxes;
    // Per page: 1 sound as a template, -1 unusable, 0 not checked there
    // (yet: a page checked later is set then, by the sharing engine).
    mutable std::vector<std::atomic<int8_t>> verdict;
};

struct Template {
    int64_t file = -1;
    int64_t page = 0;              // 1-based
    PdfRect box;
    int rotation = 0;
    bool flag = false;
    int64_t base = -1;             // the template this one was rotated from
};

// ---- cards ---------------------------------------------------------------

// A resource a card drew with, described so that the document the card
// goes to can name its own: made once per resource of the drawing engine's
// document, never changed, shared by every drawing that names it.
struct CardResource {
    enum class Kind { Font, ExtGState, Shading, Image, Form };
    Kind kind = Kind::Font;
    uint64_t serial = 0;         // unique in the process: the documents' key
    QString file;                // Font: face file; Image: picture file; Form: PDF file (canonical)
    int64_t number = 0;          // Font: face index; Image: picture index; Form: page
    PdfRect box;                 // Form: the page's box
    // Form: the file's identity as the drawing engine read it, and the
    // shared reading it was drawn from (none: a file of its own).
    qint64 size = -1;
    QDateTime mtime;
    std::shared_ptr<const SharedImportData> shared;
    PdfExtGState gstate;         // ExtGState
    std::string text;            // Shading: its dictionary; Image: its identity
};

// A resource's name in a card's content: where it stands and what it names.
struct CardName {
    uint32_t at = 0, length = 0;
    std::shared_ptr<const CardResource> resource;
};

// The content a card drew on one page.
struct CardSegment {
    std::string content;
    std::vector<CardName> names;
    std::vector<int64_t> spaces;                 // colour spaces named (handles of the document's list)
    std::vector<std::pair<int, double>> sizes;   // SetPageWidth (0) and SetPageHeight (1), in order
    bool drawn = false;
    bool ended = false;                          // the page was ended after it
};

// What a card starts from or ends in: the part of an open page that drawing
// reads (the state asked for, the state the content written puts in force,
// the saves and the pending path), and the font selected. The handles in it
// are no engine's: an ExtGState handle is an index into `gstates` and a
// written face an index into `faces`, so that another engine finds its own.
// What drawing on a page goes on from: its graphics state with the saved
// ones, the state its content has written, the pending path and current
// point, the text line and the page's size. An open page has it, and so
// does a card's start or end (CardPage).
struct PageDrawing {
    GState gs;
    WrittenState wr;
    std::vector<SavedState> stack;
    std::vector<PathSeg> path;
    bool have_point = false;
    double cur_x = 0, cur_y = 0;   // current point, page coordinates
    double start_x = 0, start_y = 0;
    bool in_text = false;
    // Inside BT: the start of the text line (the last Td), in 1/10000 pt.
    int64_t line_x = 0, line_y = 0;
    double width = 595.276, height = 841.89;
};

struct CardPage : PageDrawing {
    bool open = true;            // a page is open (a card may end its last page)
    std::vector<PdfExtGState> gstates;
    std::vector<std::pair<QString, int>> faces;  // (file, index)
    // The font selected (SetFont's arguments) and its face.
    bool font = false;
    QString family;
    int64_t style = 0;
    double size = 0;
    bool embed = true;
    int64_t code_page = 39;
    std::shared_ptr<const CardResource> face;
};

struct CardStateData {
    CardPage page;
    uint64_t document = 0;       // the document's serial
    // The document's colour spaces (key, components): a card names them by
    // the document's handles.
    std::shared_ptr<const std::vector<std::pair<std::string, int>>> spaces;
};

// The glyphs a card used of one face (FontEmbedder::glyph_use codes),
// each once, in order of their codes.
struct CardGlyphs {
    int64_t face = -1;  // the drawing engine's face
    std::shared_ptr<const CardResource> resource;
    std::vector<uint32_t> uses;
};

struct CardDrawingData {
    std::vector<CardSegment> segments;
    bool reads_start_font = true;
    // The glyphs used, by face in order of first use.
    std::vector<CardGlyphs> glyphs;
    CardPage end;
};

// A card being drawn: its segments so far and its glyphs used.
struct CardCanvas {
    std::vector<CardSegment> segments;
    std::vector<CardGlyphs> glyphs;
    std::shared_ptr<const std::vector<std::pair<std::string, int>>> spaces;
};

// ---- the document ------------------------------------------------------

struct PageInfo {
    // The page's dictionary. Once the page is written to the file it holds
    // the page's own indirect /Resources instead (null: none of its own):
    // a long run keeps one of these for every page it wrote.
    QPDFObjectHandle dict;
    int32_t src_file = -1;         // unmodified import: source file and page
    int32_t src_page = 0;
    // A page the layer drew, written to the file as it ended: the numbers
    // of its dictionary and content there (0: no content), and its
    // dictionary without /Contents (an entry of Document::shapes).
    uint32_t written_dict = 0;
    uint32_t written_contents = 0;
    int32_t shape = -1;
    bool modified = false;
    bool written() const { return written_dict != 0; }
    const QPDFObjectHandle& written_resources() const { return dict; }
};
static_assert(sizeof(PageInfo) <= 40, "a long run keeps a PageInfo for every page");

struct ColorSpaceDef {
    std::string key;
    QPDFObjectHandle obj;          // the array, indirect
    int ncomps = 1;
};

struct ShadingDef {
    int64_t resource = -1;         // index into shading resources
    PdfMatrix ctm;                 // system at creation
    int64_t page_serial = 0;
};

// The files of documents closed by CloseFileSoon: each brought to the disk
// on the pool, side by side with the others and the engine's next
// documents, and put in place in the order they were closed, by the thread
// that finds the first one ready; after one that fails none is put in place.
struct ClosingFiles {
    struct Entry {
        std::unique_ptr<DocWriter> writer;
        bool synced = false;  // its sync has ended
        bool ok = true;       // and succeeded
    };
    std::mutex mutex;
    std::condition_variable moved;      // files were put in place (or given up)
    std::deque<std::shared_ptr<Entry>> entries;  // closed and not yet put in place, in order
    bool placing = false;               // a thread puts files in place
    QString failed, error;              // the first file not put in place, and why
    bool logged = false;                // that failure was logged (by the engine's thread)
    // Puts the files ready at the front in place (the lock held, released
    // while it works).
    void place_ready(std::unique_lock<std::mutex>& lock);
};

struct Document {
    QString file;                  // "" = in memory
    // The file being written (documents with a file), destroyed after qpdf.
    std::unique_ptr<DocWriter> writer;
    std::unique_ptr<QPDF> qpdf;
    std::shared_ptr<Spool> spool;
    std::unique_ptr<FontEmbedder> fonts;
    std::deque<PageInfo> pages;    // a deque: a long run never moves (nor doubles) them all
    // The content size of the page written last: a page begun in a written
    // document reserves about that much (up to kContentReserveMax) instead
    // of growing its content a doubling at a time.
    size_t last_content = 0;
    static constexpr size_t kContentReserveMax = size_t(4) << 20;
    std::vector<ColorSpaceDef> spaces;
    std::vector<std::pair<PdfExtGState, QPDFObjectHandle>> gstates;
    std::vector<std::pair<std::string, QPDFObjectHandle>> shading_res;  // (dictionary text, object)
    std::unordered_map<std::string, int64_t> shading_index;      // resource key -> index
    // Shading handles of the open page (dropped when it ends); numbers are
    // never reused within a document, so a stale handle stays unknown.
    std::unordered_map<int64_t, ShadingDef> shadings;
    int64_t next_shading = 0;
    std::map<std::string, QPDFObjectHandle> resources_cache;
    // The resources drawn pages named of late, by kind (name, object
    // number), and the dictionary they got, the latest first: a run's pages
    // mostly name the same ones (or those of a front and a back in turn).
    struct RecentResources {
        std::vector<std::pair<std::string, int>> named[5];
        QPDFObjectHandle dict;
    };
    std::vector<RecentResources> recent_resources;
    std::map<std::string, QPDFObjectHandle> resource_parts;  // shared /Font, /XObject ... dictionaries
    std::map<std::pair<int64_t, int64_t>, QPDFObjectHandle> imported_pages;   // (file, page)
    std::map<std::pair<int64_t, int64_t>, QPDFObjectHandle> forms;            // (file, page)
    std::map<std::string, std::pair<int64_t, QPDFObjectHandle>> images;       // identity -> (n, xobj)
    std::unordered_set<uint64_t> spooled;  // copied objects already walked for the spool
    std::map<std::string, QPDFObjectHandle> boxes;  // shared box arrays of drawn pages
    // The last few boxes asked for, by their numbers: the pages of a run
    // ask for the same two or three, page after page.
    struct RecentBox {
        double l, b, r, t;
        QPDFObjectHandle box;
    };
    std::vector<RecentBox> recent_boxes;
    QPDFObjectHandle pages_root;  // the page tree's root (/Pages), once read
    QPDFObjectHandle page_type;   // the name /Page of its pages' /Type
    // The /BBox arrays of forms, direct and each shared by the forms of one box.
    std::map<std::string, QPDFObjectHandle> form_boxes;
    // Whether the form fields copied so far came from files that ask
    // readers to build their appearances, and from files that do not: an
    // output whose fields all came from files that ask asks too, and keeps
    // their stored appearances as they are.
    bool asked_fields = false, stored_fields = false;
    // The appearances built for widgets of files that ask, by (file, its
    // parse, widget): null where the stored one stands. And the widgets of
    // whole pages copied from such files with the appearance each gets if
    // the output does not ask (given them when it is written).
    std::map<std::tuple<int64_t, uint64_t, uint64_t>, QPDFObjectHandle> asked_appearances;
    // What those appearances made in the document, by what it holds: equal
    // ones are one object (AppearanceTarget::made).
    std::unordered_map<std::string, QPDFObjectHandle> built_appearances;
    std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> asked_widgets;
    // Those widgets whose appearance is not built yet (the copy, its source
    // widget, the file and its parse): built only where the output turns
    // out not to ask, or before that reading of the file is dropped.
    struct PendingWidget {
        QPDFObjectHandle copy, source;
        int64_t file;
        uint64_t generation;
    };
    std::vector<PendingWidget> pending_widgets;
    // The fields of the widgets of whole pages (copy_fields in
    // pdf_import.cpp): each field of a source is copied once for each copy
    // of its pages, with the kids that reach a copied widget, so that a
    // field whose widgets lie on several pages stays one field. The copy of
    // each field that has kids in the document, by (file, its parse, which
    // copy of its pages, the field): its kids, each with its place among
    // the source field's kids; its full name (field_names) and whether it
    // or a field above it holds a /DA and a /Q. And how often each source
    // page (file, parse, page) was copied whole so far.
    struct JoinedField {
        QPDFObjectHandle copy;
        std::vector<std::pair<int, QPDFObjectHandle>> kids;
        std::set<QPDFObjGen> listed;  // the kids' objects
        bool in_order = true;         // the copy's /Kids are in the source's order
        uint32_t name = 0;
        bool da = false, q = false;
    };
    std::map<std::tuple<int64_t, uint64_t, int64_t, uint64_t>, JoinedField> joined_fields;
    // The full names of the fields copied so far, each by number: the pair
    // (number of the name of the field above, its own partial name), 0 for
    // no name; and how many copied fields bear each. A field whose name
    // another field of the document bears already is renamed, its partial
    // name followed by "+1" (or the first number that makes it new).
    std::map<std::pair<uint32_t, std::string>, uint32_t> field_name_ids;
    std::vector<uint32_t> field_name_uses{0};
    // The appearances of copied annotations with the resources of the form
    // their file's form renamed (by the appearance and the renaming), each
    // made once.
    std::map<std::pair<uint64_t, std::string>, QPDFObjectHandle> renamed_appearances;
    ScalarCopies scalars;  // of the values copied from import files (localize)
    std::map<std::tuple<int64_t, uint64_t, int64_t>, int64_t> page_copies;
    // Optional content of the sources whose pages the document copied, for
    // each parse of a source (its file and generation) that has any: the
    // copies of its groups in the order of its /OCGs, and its default (/D)
    // and other configurations with their groups taken to those copies.
    struct OptionalContent {
        std::vector<QPDFObjectHandle> groups;
        QPDFObjectHandle config;
        std::vector<QPDFObjectHandle> configs;
    };
    std::vector<OptionalContent> optional_content;
    std::set<std::pair<int64_t, uint64_t>> optional_content_read;  // the parses looked at
    // The dictionaries of written pages without their /Contents and their
    // own indirect /Resources, each once (a long run or an imposition has one
    // or two), and their text up to the /Contents entry.
    std::vector<QPDFObjectHandle> shapes;
    // Each shape's text is cut where the page's own /Resources entry goes.
    struct ShapeText {
        std::string head, tail;
    };
    std::vector<ShapeText> shape_text;
    std::unordered_map<std::string, int32_t> shape_index;
    // The shape of the page written last, and that page's entries.
    int32_t last_shape = -1;
    bool last_shape_own_res = false;
    std::map<std::string, QPDFObjectHandle> last_shape_entries;
    // Cards: a drawing engine's descriptions of its resources, by (kind,
    // handle); a document's names for the resources of cards placed on it,
    // by the resource's serial; its colour spaces as cards see them.
    std::map<std::pair<int, int64_t>, std::shared_ptr<const CardResource>> described;
    struct PlacedName {
        std::string name;        // without an edited page's tag
        CardResource::Kind kind = CardResource::Kind::Font;
        QPDFObjectHandle object;
        int64_t face = -1;
        int64_t on_page = 0;     // the open page it was last named on (its serial)
        bool missing = false;    // a form this document cannot make
    };
    std::unordered_map<uint64_t, PlacedName> placed_names;
    std::shared_ptr<const std::vector<std::pair<std::string, int>>> card_spaces;
    // The card states last taken, the latest first: the next card mostly
    // starts from the same, or (under a sheet's header rows) from the one
    // before it.
    std::shared_ptr<const CardStateData> last_card_states[2];
};

struct OpenPage : PageDrawing {
    int64_t index = -1;            // 0-based page index
    std::string content;
    bool drawn = false;
    bool editing = false;          // opened by EditPage
    // Appended to the names of the resources this page adds, so that they
    // never replace a name the edited page's own content uses.
    std::string tag;
    // resources used: name -> object
    std::map<std::string, QPDFObjectHandle> fonts, xobjects, extg, spaces, shadings;
    // The page's media box is known to begin at (0, 0): a page this engine
    // appended, sized by width and height only. Sizing it then needs no
    // reading back of the box.
    bool media_at_origin = false;
};

struct PdfEngine::Impl {
    Impl();
    // Unique in the process: shared import files name their engine by it.
    uint64_t serial = 0;
    // settings
    uint32_t import_flags = 0, import_flags2 = 0;
    bool global_imp_files = false, use_transparency = true, save_new_image_format = false;
    int64_t gstate_flags = 0;
    int jpeg_quality = 0;
    int extract_flags = 0;

    // fonts (engine state, survives documents)
    std::unique_ptr<FontEngine> font_engine;
    FontEngine& fonts();
    int64_t face = -1;
    int64_t colorspace_no_page = 1;
    QString font_family;
    int64_t font_style = 0;
    double font_size = 0;
    bool font_embed = true;
    int64_t font_code_page = 39;
    // A card's drawing: the font its start selected is still in force, and
    // the drawing read it (measured, wrote or asked for it) meanwhile.
    bool start_font_live = false;
    bool start_font_read = false;
    void font_used() { start_font_read = start_font_read || start_font_live; }

    // import files
    std::vector<ImportFile> files;
    // Handles by canonical path (a run may open a file per card), the
    // handles parsed now (at most a few dozen), and the templates by
    // (file, page, rotation; -1 for the page's own).
    QHash<QString, std::vector<int64_t>> file_index;
    std::vector<int64_t> parsed_handles;
    // Files let go while a document is open whose readings are kept until
    // it is written or discarded, the objects their files number and the
    // bytes held for them in all (bounded): freeing a large reading while the
    // document is still being made makes what the job does after it slower
    // (the heap then serves every new object from the freed one's holes)
    // by more than the reading is worth until the job's end.
    std::vector<int64_t> parked_files;
    size_t parked_objects = 0, parked_bytes = 0;
    std::map<std::tuple<int64_t, int64_t, int>, int64_t> template_index;
    int64_t current_file = -1;
    uint64_t use_counter = 0;
    int64_t parse_count = 0;
    int64_t check_decodes = 0;   // streams decoded by page_fault
    int64_t check_parses = 0;    // contents page_fault gave qpdf's parser
    std::vector<Template> templates;

    std::unique_ptr<Document> doc;
    // The spool of the last document, emptied, for the next one: a job of
    // many outputs (a split) makes one spool file, not one per output.
    std::shared_ptr<Spool> spare_spool;
    std::unique_ptr<OpenPage> page;
    // The last page's object, emptied, for the next: a run opens a page a
    // card, and the object is too large for the allocator's quick lists.
    std::unique_ptr<OpenPage> spare_page;
    std::unique_ptr<OpenPage> new_page();
    void recycle_page();  // empties page into spare_page
    uint64_t document_serial = 0;      // the open document's, unique in the process
    std::unique_ptr<CardCanvas> canvas;  // a card being drawn (BeginCard .. EndCard)
    // The last card's canvas, emptied, for the next; and the room PlaceCard
    // looks a segment's names and faces up in.
    std::unique_ptr<CardCanvas> spare_canvas;
    std::vector<Document::PlacedName*> placing_names;
    std::vector<int64_t> placing_faces;
    std::shared_ptr<WorkPool> pool;  // compresses written pages; none: on this thread
    std::shared_ptr<ClosingFiles> closing;  // of CloseFileSoon
    // Waits until every file closed by CloseFileSoon is in place or given up
    // (running pool jobs meanwhile), and logs a failure once; false when one
    // failed.
    bool wait_closing();
    // The first file of CloseFileSoon that could not be put in place, once
    // its failure is known (empty: none); logs it once.
    QString closing_failed();
    int64_t page_serial = 0;

    // the page most recently named, for GetPageWidth with no page open
    std::optional<std::pair<double, double>> last_named_size;

    // rendering: the one-page copies of unmodified imported pages, by
    // (source file, source page, its parse generation)
    using PopplerKey = std::tuple<int64_t, int64_t, uint64_t>;
    // A one-page copy for Poppler, and why rendering it would cost more
    // than a render may take ("" when it may be rendered).
    struct PopplerCopy {
        std::shared_ptr<Poppler::Document> doc;
        QString costly;
        // The source page it shows, (file, page, generation), when it is an
        // unmodified page of an import file.
        std::optional<PopplerKey> source;
    };
    std::map<PopplerKey, PopplerCopy> poppler_cache;
    // Source pages whose render ran past the time limit: not tried again.
    std::set<PopplerKey> given_up;
    // The longest a page render may take.
    std::chrono::milliseconds render_limit{PdfEngine::kDefaultRenderTimeLimit};

    // ---- helpers (pdf_engine.cpp) ----
    void discard_document(const char* why);
    bool end_page();
    void finish_page_content();
    QPDFObjectHandle make_stream(const QByteArray& data, bool compress = true);
    QPDFObjectHandle page_resources(const OpenPage& p, QPDFObjectHandle existing);
    bool need_page(const char* op);
    void put(std::string_view s);
    void close_text();
    // Ends the text object and every save written on the open page, and
    // forgets the page's saves and path.
    void close_saves();
    void set_ctm_op(const PdfMatrix& m);
    // ---- the written state (pdf_draw.cpp) ----
    void save();
    bool restore();
    // Writes the q of the innermost save, if it has none yet.
    void write_pending_save();
    // Brings the content's transform to the one asked for.
    void write_pending_cm();
    // What a painting operator takes from the graphics state.
    enum Needs : unsigned { kFill = 1, kStroke = 2, kLine = 4, kExt = 8, kTextMode = 16 };
    // Writes the values the painting needs where the content's differ.
    void sync_state(unsigned needs);
    // Moves the text position to (x, y) of the content's user space with Td.
    void move_text(double x, double y);
    QPDFObjectHandle shared_box(double l, double b, double r, double t);
    // Writes an ended page the layer drew, with its resources, to the
    // document's file.
    void write_page(PageInfo& info, QPDFObjectHandle res);
    // The dictionary of a page; for a written page one made again from its
    // shape, its content read back from the file.
    QPDFObjectHandle page_dict(PageInfo& info);

    // ---- import (pdf_import.cpp) ----
    QPDF* parsed(int64_t h);
    // Whether an import file is on disk as it was opened (path, size and
    // modification time).
    bool unchanged(const ImportFile& f) const;
    // The page boxes of page p (1-based) of an adopted file; null outside it.
    const PdfPageBoxes* shared_page(const ImportFile& f, int64_t p) const;
    ImportFile* current();
    // The import files but h that are open and parsed read their objects
    // ahead (those that qualify), while h is used.
    void read_ahead_but(int64_t h);
    // Every reading ahead stopped: the import files are this thread's alone.
    void stop_reading_ahead();
    int64_t open_file(const QString& file);
    QPDFObjectHandle source_page(int64_t h, int64_t p);
    // Why page p of import file h cannot be carried into a written document,
    // whole (`whole`) or as a template: a content stream that cannot be
    // decoded, any other stream of the page that cannot be decoded, and for
    // a whole page content that does not parse. "" for a sound page.
    QString page_fault(int64_t h, int64_t p, bool whole);
    QString content_fault(ImportFile& f, const std::vector<QPDFObjectHandle>& contents, bool parse);
    QString stream_faults_of(ImportFile& f, int64_t p, QPDFObjectHandle page, const std::vector<QPDFObjectHandle>& contents);
    void spool_copied(QPDFObjectHandle o);
    // A copy in the document of object o of import file h (see pdf_import.cpp).
    QPDFObjectHandle copy_foreign(int64_t h, QPDFObjectHandle o);
    // A copy in the document of a value of import file h (copy_value).
    QPDFObjectHandle localize(int64_t h, QPDFObjectHandle v);
    // The copy of page p of import file h, without the annotations that go
    // with its copies (`carried`, its kept_annotations) when they hold a
    // widget.
    QPDFObjectHandle copy_page(int64_t h, int64_t p, const std::vector<QPDFObjectHandle>& carried);
    QPDFObjectHandle form_for(int64_t h, int64_t p, const PdfRect& box);
    // The appearance a widget of import file h (a file whose form asks
    // readers to build its fields' appearances) shows where readers are not
    // asked, made in the document once; null where its stored one stands.
    QPDFObjectHandle asked_appearance_of(int64_t h, QPDFObjectHandle widget);
    // The same made in any target (a rendering's copy), not kept.
    QPDFObjectHandle build_asked(int64_t h, QPDFObjectHandle widget, AppearanceTarget& target);
    // Builds the appearances pending for the widgets of import file h (of
    // every file where h < 0), for an output that may not ask.
    void build_pending_widgets(int64_t h = -1);
    // Forgets the parse of import file h, what is pending on it built first.
    void drop_parsed(int64_t h);
    // Import file h let go: its reading kept with the document (its
    // widgets' appearances left pending while the document may still ask
    // readers to build them) where there is room, else forgotten.
    void let_go_parsed(int64_t h);
    // The readings kept for the document forgotten, but those opened again.
    void drop_parked();
    // The form of a page a card placed, made in this document from this
    // engine's reading of its file; null (and *why) when there is none.
    QPDFObjectHandle card_form(PdfEngine& engine, const CardResource& r, QString* why);
    // Takes note of the optional content of import file h for the document,
    // once for each parse of it (see pdf_import.cpp).
    void note_optional_content(int64_t h);
    // The document's /OCProperties: the groups its copied pages use, with
    // their sources' states and orders merged; null when there are none.
    QPDFObjectHandle optional_content();
    // Puts the kids of the fields copied with whole pages in their sources'
    // order, once, before the document is written.
    void order_joined_fields();
    QPDFObjectHandle form_box(const PdfRect& box);

    // ---- drawing (pdf_draw.cpp) ----
    void path_add(char op, std::initializer_list<double> pts);
    bool paint(const char* op, bool keep_for_clip);
    void write_path();
    void add_ellipse_arc(double cx, double cy, double rx, double ry, double start, double sweep,
                         bool move_first);
    std::string color_ops(const ColorSide& c, bool stroke);
    // The same, appended to the page's content.
    void put_color(const ColorSide& c, bool stroke);
    std::string space_name(int64_t h);
    // The ExtGState of these values in the document (made once).
    int64_t make_ext_gstate(const PdfExtGState& g);

    // ---- cards (pdf_cards.cpp) ----
    // Writes a resource's name into the open page's content; on a card the
    // place is recorded with the resource it names (fonts, graphics states
    // and shadings are described from the document's lists, pictures and
    // placed pages by `with`).
    void put_name(const std::string& name, CardResource::Kind kind, int64_t id, const CardResource* with = nullptr);
    // The description of one of this engine's resources, made once.
    std::shared_ptr<const CardResource> described(CardResource::Kind kind, int64_t id, const CardResource* with);
    // The name of a face's font in the content, registered for the page.
    void put_font_name(int64_t face);
    // Records the glyphs of a run for the document (or for the card).
    void use_glyphs(int64_t face, const ShapedText& run);
    // Refuses an operation on the document while a card is being drawn.
    bool refuse_in_card(const char* op);
    // Ends the card's page: the segment is closed.
    void end_card_segment();
    int64_t shading_resource(const std::string& key, QPDFObjectHandle dict);
    // The picture of a file in the document, inserted the first time;
    // nullopt (and *err) when the file gives none.
    std::optional<std::pair<int64_t, QPDFObjectHandle>> image_object(const QString& file, int64_t index,
                                                                     const std::string& key, QString* err);

    // ---- text ----
    const std::string& font_name(int64_t face);
    std::vector<std::string> font_names;  // by face, for the open page's tag
    bool write_run(double x, double y, int64_t face, double size, const ShapedText& run,
                   double char_spacing, double word_spacing, const std::vector<bool>* is_space);
    std::vector<ActualTextSpan> span_scratch;  // write_run's, kept to spare allocations
    void decoration(double x, double y, double width, int64_t face, double size, int64_t style);
    // Notes the characters a run of the face draws with .notdef, for
    // TakeMissingGlyphs; a run of glyphs all with their own text has none.
    void note_missing(int64_t face, const QString& family, const ShapedText& run) {
        if (!run.all_own) note_missing_glyphs(face, family, run);
    }
    void note_missing_glyphs(int64_t face, const QString& family, const ShapedText& run);
    std::vector<PdfMissingGlyph> missing_glyphs;
    QSet<QString> missing_seen;    // font name and character of each of them
    std::vector<char32_t> missing_scratch;

    // ---- rendering ----
    // The copies look at the pictures of their page only by the deadline.
    PopplerCopy poppler_for_page(int64_t page, int& page_in_doc, const RenderDeadline& deadline);
    PopplerCopy poppler_for_in_page(int64_t h, int64_t p, const RenderDeadline& deadline);
    void keep_copy(const PopplerKey& key, const PopplerCopy& copy);
    // The picture of a copy's page, or null with the reason logged: a
    // page that would cost too much, or one that was given up before or
    // is given up now at the deadline.
    QImage render_copy(const PopplerCopy& copy, int index, int width, int height, const RenderDeadline& deadline,
                       const char* who, int64_t page);
};

}  // namespace pdf
