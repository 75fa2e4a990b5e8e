// Cards: drawing made on one engine and placed on another's document.
//
// A drawing engine draws a card on a page of its own (a "canvas") that
// starts in the state of the document's page. Everything it writes is the
// content the document's page would have had, except for the names of the
// resources, which belong to the drawing engine's own document: each name's
// place is recorded with a description of the resource (a face's file, a
// graphics state's record, a shading's dictionary, a picture's file, a
// placed page's file and box). The document's engine copies the content
// and writes its own names in their places, making each resource the first
// time a card names it, and records the glyphs the card used in its fonts.
// The colour spaces are the document's: a card names them by the document's
// handles, which the drawing engine mirrors.

#include <QFileInfo>
#include <algorithm>
#include <atomic>

#include "platform/pdf/pdf_engine_impl.h"

namespace pdf {

// A card takes every field of these that drawing reads: a field added to
// them must be added to CardPage, page_part, take_page_part,
// same_page_but_font and same_page_part too, or cards drawn on different
// engines would no longer agree.
static_assert(sizeof(GState) == 336 && sizeof(WrittenState) == 256 && sizeof(SavedState) == 600,
              "the state of a page changed: carry the new fields in the state a card starts from");

namespace {

std::atomic<uint64_t> g_card_resources{0};
std::atomic<uint64_t> g_engines{0};

using Kind = CardResource::Kind;

bool same_matrix(const PdfMatrix& a, const PdfMatrix& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.x == b.x && a.y == b.y;
}

// The states but for their handles (an ExtGState's, a written face's),
// which may be of two engines.
bool same_gs_but_handle(const GState& a, const GState& b) {
    return same_matrix(a.ctm, b.ctm) &&
           std::equal(a.pending.begin(), a.pending.end(), b.pending.begin(), b.pending.end(), same_matrix) &&
           a.fill == b.fill && a.stroke == b.stroke && a.ext_space == b.ext_space &&
           a.colorspace_number == b.colorspace_number && a.line_width == b.line_width && a.dash == b.dash &&
           a.text_mode == b.text_mode && a.ext == b.ext;
}

bool same_written_but_face(const WrittenState& a, const WrittenState& b) {
    return a.fill == b.fill && a.stroke == b.stroke && a.line_width == b.line_width && a.dash == b.dash &&
           a.ext == b.ext && a.text_mode == b.text_mode;
}

bool same_gs(const GState& a, const GState& b) { return same_gs_but_handle(a, b) && a.ext_gstate == b.ext_gstate; }

bool same_written_face(const WrittenState& a, const WrittenState& b, int64_t b_face) {
    return a.face == b_face && (a.face < 0 || a.size == b.size);
}

bool same_written(const WrittenState& a, const WrittenState& b) {
    return same_written_but_face(a, b) && same_written_face(a, b, b.face);
}

bool same_saved(const SavedState& a, const SavedState& b) {
    return a.q_written == b.q_written && same_gs(a.gs, b.gs) && (!a.q_written || same_written(a.at_q, b.at_q));
}

bool same_path(const std::vector<PathSeg>& a, const std::vector<PathSeg>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PathSeg& x, const PathSeg& y) {
        return x.op == y.op && std::equal(std::begin(x.p), std::end(x.p), std::begin(y.p));
    });
}

bool same_face(const std::shared_ptr<const CardResource>& a, const std::shared_ptr<const CardResource>& b) {
    if (!a || !b) return !a && !b;
    return a == b || (a->file == b->file && a->number == b->number);
}

bool same_page_but_font(const CardPage& a, const CardPage& b) {
    if (a.open != b.open || a.gstates != b.gstates || a.faces != b.faces) return false;
    if (!same_gs(a.gs, b.gs) || !same_written(a.wr, b.wr) || !same_path(a.path, b.path)) return false;
    if (!std::equal(a.stack.begin(), a.stack.end(), b.stack.begin(), b.stack.end(), same_saved)) return false;
    return a.have_point == b.have_point && a.cur_x == b.cur_x && a.cur_y == b.cur_y && a.start_x == b.start_x &&
           a.start_y == b.start_y && a.in_text == b.in_text && (!a.in_text || (a.line_x == b.line_x && a.line_y == b.line_y)) &&
           a.width == b.width && a.height == b.height;
}

bool same_font_asked(const CardPage& a, const CardPage& b) {
    return a.font == b.font && a.family == b.family && a.style == b.style && a.size == b.size && a.embed == b.embed &&
           a.code_page == b.code_page;
}

bool same_font(const CardPage& a, const CardPage& b) { return same_font_asked(a, b) && same_face(a.face, b.face); }

// Every handle of a page's states, of one engine or the other: ExtGState
// handles and written faces as the engine knows them, or as indexes into the
// records and identities a card state carries.
template <class Gstate, class Face>
void each_handle(PageDrawing& p, Gstate&& gstate, Face&& face) {
    gstate(p.gs.ext_gstate);
    face(p.wr.face);
    for (SavedState& s : p.stack) {
        gstate(s.gs.ext_gstate);
        face(s.at_q.face);
    }
}

// A page's states with this engine's handles made engine-free.
void note_handles(const PdfEngine::Impl& d, CardPage& p) {
    // The few handles a page names are looked up in place; more go to a list.
    constexpr size_t kFew = 16;
    struct Seen {
        int64_t few[kFew];
        size_t count = 0;
        std::vector<int64_t> more;
        int64_t index(int64_t h) {
            for (size_t i = 0; i < count; ++i)
                if (few[i] == h) return static_cast<int64_t>(i);
            for (size_t i = 0; i < more.size(); ++i)
                if (more[i] == h) return static_cast<int64_t>(kFew + i);
            if (count < kFew) {
                few[count] = h;
                return static_cast<int64_t>(count++);
            }
            more.push_back(h);
            return static_cast<int64_t>(kFew + more.size() - 1);
        }
    } gstate_handles, faces;
    each_handle(
        p,
        [&](int64_t& h) {
            if (h < 0 || h >= static_cast<int64_t>(d.doc->gstates.size())) {
                h = -1;
                return;
            }
            const int64_t i = gstate_handles.index(h);
            if (i == static_cast<int64_t>(p.gstates.size())) p.gstates.push_back(d.doc->gstates[static_cast<size_t>(h)].first);
            h = i;
        },
        [&](int64_t& f) {
            if (f < 0) return;
            const int64_t i = faces.index(f);
            if (i == static_cast<int64_t>(p.faces.size()))
                p.faces.emplace_back(d.font_engine->file_path(f), d.font_engine->face_index(f));
            f = i;
        });
}

// The states of a card page copied to p, in another engine's handles: the
// graphics states made in its document and the faces opened in its fonts
// when they lack them.
void adopt_handles(PdfEngine::Impl& d, PageDrawing& p, const CardPage& from) {
    std::vector<int64_t> gstates(from.gstates.size(), -2), faces(from.faces.size(), -2);
    each_handle(
        p,
        [&](int64_t& h) {
            if (h < 0 || h >= static_cast<int64_t>(gstates.size())) {
                h = -1;
                return;
            }
            int64_t& mine = gstates[static_cast<size_t>(h)];
            if (mine == -2) mine = d.make_ext_gstate(from.gstates[static_cast<size_t>(h)]);
            h = mine;
        },
        [&](int64_t& f) {
            if (f < 0 || f >= static_cast<int64_t>(faces.size())) {
                f = -1;
                return;
            }
            int64_t& mine = faces[static_cast<size_t>(f)];
            if (mine == -2) {
                const auto& [file, index] = from.faces[static_cast<size_t>(f)];
                mine = d.fonts().open_face(file, index);
            }
            f = mine;
        });
}

// The page's part of an open page (the font is taken apart), its handles
// made engine-free: made in p, a fresh CardPage, or returned.
void page_part_in(const PdfEngine::Impl& d, const OpenPage& o, CardPage& p) {
    static_cast<PageDrawing&>(p) = o;
    // The current point means nothing once the path is painted, the text
    // line outside a text object: left out, equal states compare equal.
    if (!o.have_point) p.cur_x = p.cur_y = p.start_x = p.start_y = 0;
    if (!o.in_text) p.line_x = p.line_y = 0;
    note_handles(d, p);
}

CardPage page_part(const PdfEngine::Impl& d, const OpenPage& o) {
    CardPage p;
    page_part_in(d, o, p);
    return p;
}

// Whether `kept` is page_part(d, o) but for the font, compared in place:
// o's handles are given the indexes note_handles gives them, in its order,
// and their records and identities compared with kept's.
bool same_page_part(const PdfEngine::Impl& d, const CardPage& kept, const OpenPage& o) {
    // The few handles a page names; more than this are compared by a page part made.
    constexpr size_t kMost = 16;
    if (kept.gstates.size() > kMost || kept.faces.size() > kMost) return same_page_but_font(kept, page_part(d, o));
    if (!kept.open || kept.stack.size() != o.stack.size()) return false;
    int64_t gstate_handles[kMost], faces[kMost];
    size_t gstate_count = 0, face_count = 0;
    bool fits = true;
    const auto index = [&fits](int64_t* seen, size_t& count, int64_t h) {
        for (size_t i = 0; i < count; ++i)
            if (seen[i] == h) return static_cast<int64_t>(i);
        if (count == kMost) {
            fits = false;
            return int64_t{-1};
        }
        seen[count] = h;
        return static_cast<int64_t>(count++);
    };
    const auto gstate = [&](int64_t h) {
        if (h < 0 || h >= static_cast<int64_t>(d.doc->gstates.size())) return int64_t{-1};
        const size_t before = gstate_count;
        const int64_t i = index(gstate_handles, gstate_count, h);
        // A record first named here is the kept page's next one.
        if (gstate_count > before &&
            (before >= kept.gstates.size() || !(kept.gstates[before] == d.doc->gstates[static_cast<size_t>(h)].first)))
            fits = false;
        return i;
    };
    const auto face = [&](int64_t f) {
        if (f < 0) return f;
        const size_t before = face_count;
        const int64_t i = index(faces, face_count, f);
        if (face_count > before &&
            (before >= kept.faces.size() || kept.faces[before].first != d.font_engine->file_path(f) ||
             kept.faces[before].second != d.font_engine->face_index(f)))
            fits = false;
        return i;
    };
    if (!same_gs_but_handle(kept.gs, o.gs) || kept.gs.ext_gstate != gstate(o.gs.ext_gstate) || !fits) return false;
    if (!same_written_but_face(kept.wr, o.wr) || !same_written_face(kept.wr, o.wr, face(o.wr.face)) || !fits)
        return false;
    for (size_t i = 0; i < o.stack.size(); ++i) {
        const SavedState &a = kept.stack[i], &b = o.stack[i];
        if (a.q_written != b.q_written || !same_gs_but_handle(a.gs, b.gs) || a.gs.ext_gstate != gstate(b.gs.ext_gstate))
            return false;
        // A face not written back is named all the same.
        const int64_t at_q = face(b.at_q.face);
        if (!fits || (a.q_written && (!same_written_but_face(a.at_q, b.at_q) || !same_written_face(a.at_q, b.at_q, at_q))))
            return false;
    }
    if (gstate_count != kept.gstates.size() || face_count != kept.faces.size() || !same_path(kept.path, o.path))
        return false;
    const bool point = o.have_point;
    return kept.have_point == point && kept.cur_x == (point ? o.cur_x : 0) && kept.cur_y == (point ? o.cur_y : 0) &&
           kept.start_x == (point ? o.start_x : 0) && kept.start_y == (point ? o.start_y : 0) &&
           kept.in_text == o.in_text && (!o.in_text || (kept.line_x == o.line_x && kept.line_y == o.line_y)) &&
           kept.width == o.width && kept.height == o.height;
}

// Whether a card page asked for the font the engine selects (as take_font
// takes it).
bool same_font_selected(const PdfEngine::Impl& d, const CardPage& p) {
    if (d.face < 0) {
        static const CardPage none;
        return same_font_asked(p, none);
    }
    return p.font && p.family == d.font_family && p.style == d.font_style && p.size == d.font_size &&
           p.embed == d.font_embed && p.code_page == d.font_code_page;
}

// The font selected (SetFont's arguments); false when there is none.
bool take_font(const PdfEngine::Impl& d, CardPage& p) {
    if (d.face < 0) return false;
    p.font = true;
    p.family = d.font_family;
    p.style = d.font_style;
    p.size = d.font_size;
    p.embed = d.font_embed;
    p.code_page = d.font_code_page;
    return true;
}

// An open page takes a card state's page (its handles this engine's own).
// Copied in place: the page's stack of saved states and its path keep their
// room (a card saves a state or two, mostly from a start that saved none).
void take_page_part(PdfEngine::Impl& d, OpenPage& o, const CardPage& p) {
    static_cast<PageDrawing&>(o) = static_cast<const PageDrawing&>(p);
    adopt_handles(d, o, p);
}

}  // namespace

PdfEngine::Impl::Impl() : serial(++g_engines) {}

// ---- import files shared between engines ---------------------------------------

namespace {

bool same_box(const std::optional<PdfRect>& a, const std::optional<PdfRect>& b) {
    if (!a || !b) return !a && !b;
    return a->Left == b->Left && a->Bottom == b->Bottom && a->Right == b->Right && a->Top == b->Top;
}

bool same_boxes(const PdfPageBoxes& a, const PdfPageBoxes& b) {
    return a.rotate == b.rotate && std::equal(a.box.begin(), a.box.end(), b.box.begin(), same_box);
}

}  // namespace

SharedImportFile PdfEngine::ShareImportFile(int64_t h, bool keep) {
    SharedImportFile out;
    if (h < 0 || h >= static_cast<int64_t>(d->files.size())) {
        qCWarning(lcPdf) << "ShareImportFile: unknown handle" << h;
        return out;
    }
    ImportFile& f = d->files[static_cast<size_t>(h)];
    if (!f.open || f.shared) {
        qCWarning(lcPdf) << "ShareImportFile: the file is not open here:" << f.path;
        return out;
    }
    // Cards drawn from it are placed from this reading: it stays (or, not
    // kept, it is read again of the same file where it was dropped).
    if (keep) f.pinned = true;
    if (f.shared_out) {
        out.d = f.shared_out;
        return out;
    }
    try {
        if (!d->parsed(h)) return out;
        static const char* const keys[] = {"/ArtBox", "/BleedBox", "/CropBox", "/TrimBox", "/MediaBox"};
        auto data = std::make_shared<SharedImportData>();
        data->owner = d->serial;
        data->handle = h;
        data->path = f.path;
        data->size = f.size;
        data->mtime = f.mtime;
        data->page_boxes.reserve(f.pages.size());
        for (const QPDFObjectHandle& page : f.pages) {
            PdfPageBoxes b;
            for (size_t i = 0; i < 5; ++i) b.box[i] = box_of_page(page, keys[i], i == 2 || i == 4);
            b.rotate = rotate_of_page(page);
            // Pages mostly repeat the page before, or one of a few.
            size_t at = data->boxes.size();
            if (!data->page_boxes.empty() && same_boxes(data->boxes[data->page_boxes.back()], b)) {
                at = data->page_boxes.back();
            } else {
                for (size_t i = 0; i < data->boxes.size() && i < 16; ++i)
                    if (same_boxes(data->boxes[i], b)) {
                        at = i;
                        break;
                    }
            }
            if (at == data->boxes.size()) data->boxes.push_back(b);
            data->page_boxes.push_back(static_cast<uint32_t>(at));
        }
        data->verdict = std::vector<std::atomic<int8_t>>(f.pages.size());
        for (const auto& [page, fault] : f.page_faults)
            if (page >= 1 && page <= static_cast<int64_t>(f.pages.size()))
                data->verdict[static_cast<size_t>(page - 1)].store(fault.isEmpty() ? 1 : -1, std::memory_order_relaxed);
        f.shared_out = data;
        out.d = std::move(data);
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "ShareImportFile:" << e.what();
    }
    return out;
}

int64_t PdfEngine::AdoptImportFile(const SharedImportFile& file) {
    if (!file.d) {
        qCWarning(lcPdf) << "AdoptImportFile: no file";
        return -1;
    }
    const SharedImportData& s = *file.d;
    // This engine's own reading: its handle.
    if (s.owner == d->serial) {
        if (!ReOpenImportFile(s.handle)) return -1;
        return s.handle;
    }
    std::vector<int64_t>& same_path = d->file_index[s.path];
    for (int64_t i : same_path) {
        ImportFile& f = d->files[static_cast<size_t>(i)];
        if (f.shared == file.d) {
            f.open = true;
            d->current_file = i;
            return i;
        }
    }
    ImportFile f;
    f.path = s.path;
    f.size = s.size;
    f.mtime = s.mtime;
    f.open = true;
    f.shared = file.d;
    d->files.push_back(std::move(f));
    const int64_t h = static_cast<int64_t>(d->files.size()) - 1;
    // Ahead of any reading of the file here: OpenImportFile finds it first.
    same_path.insert(same_path.begin(), h);
    d->current_file = h;
    return h;
}

QPDFObjectHandle PdfEngine::Impl::card_form(PdfEngine& engine, const CardResource& r, QString* why) {
    // The file as this engine holds it: the very reading a card was drawn
    // from, or a reading here of the file the card's engine read (the same
    // identity). Opening it leaves the current import file as it was.
    int64_t h = -1;
    if (r.shared && r.shared->owner == serial) {
        h = r.shared->handle;
    } else {
        const qint64 size = r.shared ? r.shared->size : r.size;
        const QDateTime mtime = r.shared ? r.shared->mtime : r.mtime;
        for (int64_t i : file_index.value(r.file)) {
            const ImportFile& f = files[static_cast<size_t>(i)];
            if (!f.shared && !f.unreadable && f.size == size && f.mtime == mtime) h = i;
        }
        if (h < 0) {
            const int64_t current = current_file;
            h = engine.OpenImportFile(r.file);
            current_file = current;
            if (h < 0) {
                *why = QStringLiteral("the file cannot be read");
                return QPDFObjectHandle();
            }
            const ImportFile& f = files[static_cast<size_t>(h)];
            if (f.size != size || f.mtime != mtime) {
                *why = QStringLiteral("the file changed since the card was drawn");
                return QPDFObjectHandle();
            }
        }
    }
    if (h < 0 || h >= static_cast<int64_t>(files.size())) {
        *why = QStringLiteral("the file is not open");
        return QPDFObjectHandle();
    }
    // A reading dropped since is made again only of the same file.
    if (!files[static_cast<size_t>(h)].qpdf && !unchanged(files[static_cast<size_t>(h)])) {
        *why = QStringLiteral("the file changed since the card was drawn");
        return QPDFObjectHandle();
    }
    const QString fault = page_fault(h, r.number, false);
    if (!fault.isEmpty()) {
        *why = fault;
        return QPDFObjectHandle();
    }
    QPDFObjectHandle form = form_for(h, r.number, r.box);
    if (!form.isStream()) *why = QStringLiteral("the page cannot be read");
    return form;
}

// ---- the drawing engine ------------------------------------------------------

bool PdfEngine::Impl::refuse_in_card(const char* op) {
    if (!canvas) return false;
    qCWarning(lcPdf) << op << ": refused while a card is being drawn";
    return true;
}

std::shared_ptr<const CardResource> PdfEngine::Impl::described(Kind kind, int64_t id, const CardResource* with) {
    auto& slot = doc->described[{static_cast<int>(kind), id}];
    if (slot) return slot;
    auto r = std::make_shared<CardResource>(with ? *with : CardResource{});
    r->kind = kind;
    r->serial = ++g_card_resources;
    switch (kind) {
    case Kind::Font:
        r->file = fonts().file_path(id);
        r->number = fonts().face_index(id);
        break;
    case Kind::ExtGState:
        r->gstate = doc->gstates[static_cast<size_t>(id)].first;
        break;
    case Kind::Shading:
        r->text = doc->shading_res[static_cast<size_t>(id)].first;
        break;
    case Kind::Image:
    case Kind::Form:
        break;
    }
    slot = std::move(r);
    return slot;
}

void PdfEngine::Impl::put_name(const std::string& name, Kind kind, int64_t id, const CardResource* with) {
    if (canvas) {
        CardSegment& seg = canvas->segments.back();
        // Room for the few names a card mostly has, made once.
        if (seg.names.empty()) seg.names.reserve(8);
        seg.names.push_back(CardName{static_cast<uint32_t>(page->content.size()), static_cast<uint32_t>(name.size()),
                                     described(kind, id, with)});
    }
    put(name);
}

void PdfEngine::Impl::put_font_name(int64_t face) {
    const std::string& name = font_name(face);
    if (!canvas && page->fonts.find(name) == page->fonts.end())
        page->fonts.emplace(name, doc->fonts->font_ref(*doc->qpdf, face));
    put_name(name, Kind::Font, face);
}

void PdfEngine::Impl::use_glyphs(int64_t face, const ShapedText& run) {
    if (canvas) {
        // Only the glyphs go with the card, each once: the document's
        // subset records them when the card is placed.
        auto it = std::find_if(canvas->glyphs.begin(), canvas->glyphs.end(),
                               [face](const CardGlyphs& g) { return g.face == face; });
        if (it == canvas->glyphs.end()) {
            if (canvas->glyphs.empty()) canvas->glyphs.reserve(4);
            canvas->glyphs.push_back(CardGlyphs{face, described(Kind::Font, face, nullptr), {}});
            it = std::prev(canvas->glyphs.end());
            // Room for a card's lines in the face, made once.
            it->uses.reserve(std::max<size_t>(64, run.glyphs.size()));
        }
        for (const ShapedGlyph& g : run.glyphs) it->uses.push_back(FontEmbedder::glyph_use(g));
        return;
    }
    if (!doc->fonts) doc->fonts = std::make_unique<FontEmbedder>(fonts());
    doc->fonts->use(face, run);
}

void PdfEngine::Impl::end_card_segment() {
    close_saves();
    CardSegment& seg = canvas->segments.back();
    seg.content.assign(page->content);
    seg.drawn = page->drawn;
    seg.ended = true;
    recycle_page();
    doc->shadings.clear();
}

bool PdfEngine::DrawingCard() const { return d->canvas != nullptr; }

bool PdfEngine::BeginCard(const CardState& start) {
    if (d->canvas) {
        qCWarning(lcPdf) << "BeginCard: a card is being drawn already";
        return false;
    }
    if (!start.d) {
        qCWarning(lcPdf) << "BeginCard: no state to start from";
        return false;
    }
    try {
        if (!d->doc && !CreateNewPDF()) return false;
        if (d->page) {
            qCWarning(lcPdf) << "BeginCard: the engine has a page of its own open";
            return false;
        }
        const CardStateData& s = *start.d;
        // The document's colour spaces under the same handles.
        if (d->doc->card_spaces != s.spaces) {
            d->doc->spaces.clear();
            if (s.spaces)
                for (const auto& [key, comps] : *s.spaces) d->doc->spaces.push_back(ColorSpaceDef{key, QPDFObjectHandle(), comps});
            d->doc->card_spaces = s.spaces;
        }
        const CardPage& p = s.page;
        if (p.font) {
            if (SetFont(p.family, p.style, p.size, p.embed, p.code_page) < 0) d->face = -1;
        } else {
            d->face = -1;
            d->font_family.clear();
            d->font_style = 0;
            d->font_size = 0;
        }
        d->start_font_live = true;
        d->start_font_read = false;
        d->page = d->new_page();
        take_page_part(*d, *d->page, p);
        ++d->page_serial;
        d->canvas = d->spare_canvas ? std::move(d->spare_canvas) : std::make_unique<CardCanvas>();
        d->canvas->segments.emplace_back();
        d->canvas->spaces = s.spaces;
        return true;
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "BeginCard:" << e.what();
        d->page.reset();
        d->canvas.reset();
        return false;
    }
}

CardDrawing PdfEngine::EndCard() {
    CardDrawing out;
    if (!d->canvas) {
        qCWarning(lcPdf) << "EndCard: no card is being drawn";
        return out;
    }
    auto data = std::make_shared<CardDrawingData>();
    if (d->page) {
        page_part_in(*d, *d->page, data->end);
        CardSegment& seg = d->canvas->segments.back();
        // Copied: the page's buffer keeps its room for the next card.
        seg.content.assign(d->page->content);
        seg.drawn = d->page->drawn;
        d->recycle_page();
        d->doc->shadings.clear();
    } else {
        data->end.open = false;
    }
    if (take_font(*d, data->end)) data->end.face = d->described(Kind::Font, d->face, nullptr);
    // A drawing that selected a font of its own before reading any is the
    // same from any start that differs only in the font selected.
    data->reads_start_font = d->start_font_read || d->start_font_live;
    d->start_font_live = false;
    data->segments = std::move(d->canvas->segments);
    data->glyphs = std::move(d->canvas->glyphs);
    for (CardGlyphs& g : data->glyphs) {
        std::sort(g.uses.begin(), g.uses.end());
        g.uses.erase(std::unique(g.uses.begin(), g.uses.end()), g.uses.end());
    }
    d->canvas->segments.clear();
    d->canvas->glyphs.clear();
    d->canvas->spaces.reset();
    d->spare_canvas = std::move(d->canvas);
    out.d = std::move(data);
    return out;
}

// ---- the document's engine ---------------------------------------------------

CardState PdfEngine::GetCardState() {
    CardState out;
    if (!d->page || !d->doc || d->canvas) return out;
    const bool font = d->face >= 0;
    QString face_file;
    int64_t face_number = 0;
    if (font) {
        face_file = d->fonts().file_path(d->face);
        face_number = d->fonts().face_index(d->face);
    }
    auto& spaces = d->doc->card_spaces;
    if (!spaces || spaces->size() != d->doc->spaces.size()) {
        auto list = std::make_shared<std::vector<std::pair<std::string, int>>>();
        for (const ColorSpaceDef& def : d->doc->spaces) list->emplace_back(def.key, def.ncomps);
        spaces = std::move(list);
    }
    // The same state as the card before's is that one: no copy to keep, and
    // comparing the two is comparing pointers. Compared with the page in
    // place, before anything is made.
    std::shared_ptr<const CardStateData>* kept = d->doc->last_card_states;
    for (size_t i = 0; i < 2; ++i) {
        const std::shared_ptr<const CardStateData>& last = kept[i];
        if (last && last->document == d->document_serial && last->spaces == spaces && same_font_selected(*d, last->page) &&
            (font ? last->page.face && last->page.face->file == face_file && last->page.face->number == face_number
                  : !last->page.face) &&
            same_page_part(*d, last->page, *d->page)) {
            out.d = last;
            if (i > 0) std::swap(kept[0], kept[1]);
            return out;
        }
    }
    auto data = std::make_shared<CardStateData>();
    data->page = page_part(*d, *d->page);
    take_font(*d, data->page);
    if (font) {
        // Only its file and index are read: a description of no document.
        auto face = std::make_shared<CardResource>();
        face->file = std::move(face_file);
        face->number = face_number;
        data->page.face = std::move(face);
    }
    data->document = d->document_serial;
    data->spaces = spaces;
    out.d = std::move(data);
    kept[1] = std::move(kept[0]);
    kept[0] = out.d;
    return out;
}

bool CardState::operator==(const CardState& other) const { return match(other) == Match::Same; }

CardState::Match CardState::match(const CardState& other) const {
    if (d == other.d) return Match::Same;
    if (!d || !other.d) return Match::Other;
    const CardStateData& a = *d;
    const CardStateData& b = *other.d;
    // A document's colour spaces only grow: within one, the same count is
    // the same spaces. States of two documents (the files of a split run)
    // are the same when their spaces are, a drawing being made of the page
    // and the spaces alone.
    const size_t na = a.spaces ? a.spaces->size() : 0, nb = b.spaces ? b.spaces->size() : 0;
    if (na != nb) return Match::Other;
    if (a.document != b.document && na > 0 && a.spaces != b.spaces && *a.spaces != *b.spaces) return Match::Other;
    if (!same_page_but_font(a.page, b.page)) return Match::Other;
    if (same_font(a.page, b.page)) return Match::Same;
    return a.page.font ? Match::Other : Match::WithoutFont;
}

CardState CardState::without_font() const {
    if (!d || !d->page.font) return *this;
    auto data = std::make_shared<CardStateData>(*d);
    CardPage& p = data->page;
    p.font = false;
    p.family.clear();
    p.style = 0;
    p.size = 0;
    p.embed = true;
    p.code_page = 39;
    p.face.reset();
    CardState out;
    out.d = std::move(data);
    return out;
}

bool CardDrawing::reads_start_font() const { return !d || d->reads_start_font; }

CardState CardState::with_font_of(const CardState& other) const {
    if (!d || !other.d) return *this;
    auto data = std::make_shared<CardStateData>(*d);
    CardPage& p = data->page;
    const CardPage& o = other.d->page;
    p.font = o.font;
    p.family = o.family;
    p.style = o.style;
    p.size = o.size;
    p.embed = o.embed;
    p.code_page = o.code_page;
    p.face = o.face;
    CardState out;
    out.d = std::move(data);
    return out;
}

int CardDrawing::segments() const { return d ? static_cast<int>(d->segments.size()) : 0; }

std::vector<std::pair<int, double>> CardDrawing::segment_sizes(int i) const {
    if (!d || i < 0 || i >= segments()) return {};
    return d->segments[static_cast<size_t>(i)].sizes;
}

bool CardDrawing::segment_ended(int i) const {
    return d && i >= 0 && i < segments() && d->segments[static_cast<size_t>(i)].ended;
}

namespace {

// The document's name (and object) for a resource a card named, made the
// first time a card names it.
Document::PlacedName& placed_name(PdfEngine& engine, PdfEngine::Impl& d, const CardResource& r) {
    auto it = d.doc->placed_names.find(r.serial);
    if (it != d.doc->placed_names.end()) return it->second;
    Document::PlacedName n;
    n.kind = r.kind;
    switch (r.kind) {
    case Kind::Font: {
        n.face = d.fonts().open_face(r.file, static_cast<int>(r.number));
        if (n.face < 0) throw std::runtime_error("a card's font cannot be opened: " + r.file.toStdString());
        if (!d.doc->fonts) d.doc->fonts = std::make_unique<FontEmbedder>(d.fonts());
        n.name = "/KF" + std::to_string(n.face);
        n.object = d.doc->fonts->font_ref(*d.doc->qpdf, n.face);
        break;
    }
    case Kind::ExtGState: {
        const int64_t h = d.make_ext_gstate(r.gstate);
        n.name = "/KG" + std::to_string(h);
        n.object = d.doc->gstates[static_cast<size_t>(h)].second;
        break;
    }
    case Kind::Shading: {
        const int64_t h = d.shading_resource(r.text, QPDFObjectHandle::parse(r.text));
        n.name = "/KS" + std::to_string(h);
        n.object = d.doc->shading_res[static_cast<size_t>(h)].second;
        break;
    }
    case Kind::Image: {
        QString err;
        const auto image = d.image_object(r.file, r.number, r.text, &err);
        if (!image) throw std::runtime_error("a card's picture cannot be read: " + r.file.toStdString());
        n.name = "/KI" + std::to_string(image->first);
        n.object = image->second;
        break;
    }
    case Kind::Form: {
        // A page that cannot be placed here is left out of every card that
        // names it (PlaceCard lists it), tried once for the document.
        QString why;
        QPDFObjectHandle form;
        try {
            form = d.card_form(engine, r, &why);
        } catch (std::exception& e) {
            why = QString::fromStdString(e.what());
        }
        if (!form.isStream()) {
            qCWarning(lcPdf) << "PlaceCard: page" << r.number << "of" << r.file << "is left out:" << why;
            n.missing = true;
            break;
        }
        n.name = "/KX" + std::to_string(form.getObjectID());
        n.object = form;
        break;
    }
    }
    return d.doc->placed_names.emplace(r.serial, std::move(n)).first->second;
}

void register_name(OpenPage& page, const Document::PlacedName& n, const std::string& name) {
    std::map<std::string, QPDFObjectHandle>* map = nullptr;
    switch (n.kind) {
    case Kind::Font: map = &page.fonts; break;
    case Kind::ExtGState: map = &page.extg; break;
    case Kind::Shading: map = &page.shadings; break;
    case Kind::Image:
    case Kind::Form: map = &page.xobjects; break;
    }
    map->try_emplace(name, n.object);
}

}  // namespace

bool PdfEngine::PlaceCard(const CardDrawing& card, int segment, std::vector<PdfPageRef>* missing) {
    if (!d->need_page("PlaceCard") || d->refuse_in_card("PlaceCard")) return false;
    if (!card.d || segment < 0 || segment >= card.segments()) {
        qCWarning(lcPdf) << "PlaceCard: no segment" << segment << "in the card";
        return false;
    }
    const CardDrawingData& c = *card.d;
    const CardSegment& seg = c.segments[static_cast<size_t>(segment)];
    const bool last = segment + 1 == card.segments();
    try {
        // Every resource the segment names first: a card that cannot be
        // placed leaves the page as it was.
        std::vector<Document::PlacedName*>& named = d->placing_names;
        named.clear();
        for (const CardName& n : seg.names) named.push_back(&placed_name(*this, *d, *n.resource));
        std::vector<int64_t>& glyph_faces = d->placing_faces;
        glyph_faces.clear();
        if (segment == 0)
            for (const CardGlyphs& g : c.glyphs) glyph_faces.push_back(placed_name(*this, *d, *g.resource).face);
        int64_t end_face = -1;
        if (last && c.end.font && c.end.face) end_face = placed_name(*this, *d, *c.end.face).face;

        OpenPage& page = *d->page;
        std::string& out = page.content;
        out.reserve(out.size() + seg.content.size() + 16 * seg.names.size());
        size_t at = 0;
        for (size_t i = 0; i < seg.names.size(); ++i) {
            const CardName& n = seg.names[i];
            out.append(seg.content, at, n.at - at);
            at = n.at + n.length;
            Document::PlacedName& placed = *named[i];
            if (placed.missing) {
                // A page left out: its name and its Do go, the state around them stays.
                static constexpr std::string_view kDo = " Do";
                if (seg.content.compare(at, kDo.size(), kDo) == 0) at += kDo.size();
                const CardResource& r = *n.resource;
                const PdfPageRef ref{r.file, r.number};
                if (missing && std::find(missing->begin(), missing->end(), ref) == missing->end()) missing->push_back(ref);
                continue;
            }
            const size_t name_at = out.size();
            out += placed.name;
            out += page.tag;
            // Named on this page already: its resource is there.
            if (placed.on_page != d->page_serial) {
                register_name(page, placed, out.substr(name_at));
                placed.on_page = d->page_serial;
            }
        }
        out.append(seg.content, at, std::string::npos);
        page.drawn = page.drawn || seg.drawn;
        for (int64_t h : seg.spaces) {
            if (h < 0 || h >= static_cast<int64_t>(d->doc->spaces.size())) continue;
            page.spaces[d->space_name(h)] = d->doc->spaces[static_cast<size_t>(h)].obj;
        }
        if (!glyph_faces.empty()) {
            if (!d->doc->fonts) d->doc->fonts = std::make_unique<FontEmbedder>(d->fonts());
            for (size_t i = 0; i < c.glyphs.size(); ++i) d->doc->fonts->use(glyph_faces[i], c.glyphs[i].uses);
        }
        if (!last || !c.end.open) {
            // The card ended the page: its saved states and text are closed.
            page.stack.clear();
            page.path.clear();
            page.in_text = false;
        } else {
            take_page_part(*d, page, c.end);
        }
        if (end_face >= 0) {
            d->face = end_face;
            d->font_family = c.end.family;
            d->font_style = c.end.style;
            d->font_size = c.end.size;
            d->font_embed = c.end.embed;
            d->font_code_page = c.end.code_page;
        }
        return true;
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "PlaceCard:" << e.what();
        return false;
    }
}

}  // namespace pdf
