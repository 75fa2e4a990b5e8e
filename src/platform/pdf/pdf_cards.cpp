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

namespace {

std::atomic<uint64_t> g_card_resources{0};

using Kind = CardResource::Kind;

bool same_side(const ColorSide& a, const ColorSide& b) {
    return a.space == b.space && a.cmyk == b.cmyk && a.comps == b.comps && a.written == b.written;
}

bool same_matrix(const PdfMatrix& a, const PdfMatrix& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.x == b.x && a.y == b.y;
}

bool same_gs(const GState& a, const GState& b) {
    return same_matrix(a.ctm, b.ctm) && same_side(a.fill, b.fill) && same_side(a.stroke, b.stroke) &&
           a.ext_space == b.ext_space && a.colorspace_number == b.colorspace_number &&
           a.line_width == b.line_width && a.text_mode == b.text_mode && a.ext_gstate == b.ext_gstate;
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

bool same_page(const CardPage& a, const CardPage& b) {
    if (a.open != b.open) return false;
    if (!same_gs(a.gs, b.gs) || a.stack.size() != b.stack.size() || !same_path(a.path, b.path)) return false;
    for (size_t i = 0; i < a.stack.size(); ++i)
        if (!same_gs(a.stack[i], b.stack[i])) return false;
    return a.have_point == b.have_point && a.cur_x == b.cur_x && a.cur_y == b.cur_y && a.start_x == b.start_x &&
           a.start_y == b.start_y && a.in_text == b.in_text && a.text_font_written == b.text_font_written &&
           a.written_text_mode == b.written_text_mode && a.written_size == b.written_size && a.width == b.width &&
           a.height == b.height && a.font == b.font && a.family == b.family && a.style == b.style &&
           a.size == b.size && a.embed == b.embed && a.code_page == b.code_page && same_face(a.face, b.face);
}

// The record of every ExtGState handle a page's states hold.
void note_gstates(const Document& doc, CardPage& p) {
    auto note = [&](int64_t h) {
        if (h < 0 || h >= static_cast<int64_t>(doc.gstates.size())) return;
        for (const auto& e : p.gstates)
            if (e.first == h) return;
        p.gstates.emplace_back(h, doc.gstates[static_cast<size_t>(h)].first);
    };
    note(p.gs.ext_gstate);
    for (const GState& g : p.stack) note(g.ext_gstate);
}

// The same states in another document's handles, the records made there
// when it lacks them.
void adopt_gstates(PdfEngine::Impl& d, CardPage& p) {
    auto map = [&](int64_t& h) {
        if (h < 0) return;
        for (const auto& e : p.gstates)
            if (e.first == h) {
                h = d.ext_gstate(e.second);
                return;
            }
        h = -1;
    };
    map(p.gs.ext_gstate);
    for (GState& g : p.stack) map(g.ext_gstate);
    p.gstates.clear();
}

// The page's part of an open page (the font is taken apart).
CardPage page_part(const OpenPage& o) {
    CardPage p;
    p.gs = o.gs;
    p.stack = o.stack;
    p.path = o.path;
    // The current point means nothing once the path is painted.
    p.have_point = o.have_point;
    if (o.have_point) {
        p.cur_x = o.cur_x;
        p.cur_y = o.cur_y;
        p.start_x = o.start_x;
        p.start_y = o.start_y;
    }
    p.in_text = o.in_text;
    p.text_font_written = o.text_font_written;
    p.written_text_mode = o.written_text_mode;
    p.written_size = o.text_font_written ? o.written_size : 0;  // read only while the font is written
    p.width = o.width;
    p.height = o.height;
    return p;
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

void take_page_part(OpenPage& o, const CardPage& p) {
    o.gs = p.gs;
    o.stack = p.stack;
    o.path = p.path;
    o.have_point = p.have_point;
    o.cur_x = p.cur_x;
    o.cur_y = p.cur_y;
    o.start_x = p.start_x;
    o.start_y = p.start_y;
    o.in_text = p.in_text;
    o.written_text_mode = p.written_text_mode;
    o.width = p.width;
    o.height = p.height;
}

}  // namespace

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
        canvas->runs.emplace_back(described(Kind::Font, face, nullptr), std::make_shared<const ShapedText>(run));
        return;
    }
    if (!doc->fonts) doc->fonts = std::make_unique<FontEmbedder>(fonts());
    doc->fonts->use(face, run);
}

void PdfEngine::Impl::end_card_segment() {
    close_text();
    for (size_t i = 0; i < page->stack.size(); ++i) put("Q\n");
    page->stack.clear();
    page->path.clear();
    CardSegment& seg = canvas->segments.back();
    seg.content = std::move(page->content);
    seg.drawn = page->drawn;
    seg.ended = true;
    page.reset();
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
        CardPage p = s.page;
        adopt_gstates(*d, p);
        if (p.font) {
            if (SetFont(p.family, p.style, p.size, p.embed, p.code_page) < 0) d->face = -1;
        } else {
            d->face = -1;
            d->font_family.clear();
            d->font_style = 0;
            d->font_size = 0;
        }
        d->page = std::make_unique<OpenPage>();
        take_page_part(*d->page, p);
        // A font written on the page is the one selected (as every card
        // begins after a saved state, Tf is written again otherwise).
        d->page->text_font_written = p.text_font_written && d->face >= 0;
        d->page->written_face = d->page->text_font_written ? d->face : -1;
        d->page->written_size = p.written_size;
        ++d->page_serial;
        d->canvas = std::make_unique<CardCanvas>();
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
        data->end = page_part(*d->page);
        note_gstates(*d->doc, data->end);
        CardSegment& seg = d->canvas->segments.back();
        seg.content = std::move(d->page->content);
        seg.drawn = d->page->drawn;
        d->page.reset();
        d->doc->shadings.clear();
    } else {
        data->end.open = false;
    }
    if (take_font(*d, data->end)) data->end.face = d->described(Kind::Font, d->face, nullptr);
    data->segments = std::move(d->canvas->segments);
    data->runs = std::move(d->canvas->runs);
    d->canvas.reset();
    out.d = std::move(data);
    return out;
}

// ---- the document's engine ---------------------------------------------------

CardState PdfEngine::GetCardState() {
    CardState out;
    if (!d->page || !d->doc || d->canvas) return out;
    auto data = std::make_shared<CardStateData>();
    data->page = page_part(*d->page);
    note_gstates(*d->doc, data->page);
    if (take_font(*d, data->page)) {
        // Only its file and index are read: a description of no document.
        auto face = std::make_shared<CardResource>();
        face->file = d->fonts().file_path(d->face);
        face->number = d->fonts().face_index(d->face);
        data->page.face = std::move(face);
    }
    if (!d->page->text_font_written || d->page->written_face != d->face) data->page.text_font_written = false;
    data->document = d->document_serial;
    auto& spaces = d->doc->card_spaces;
    if (!spaces || spaces->size() != d->doc->spaces.size()) {
        auto list = std::make_shared<std::vector<std::pair<std::string, int>>>();
        for (const ColorSpaceDef& def : d->doc->spaces) list->emplace_back(def.key, def.ncomps);
        spaces = std::move(list);
    }
    data->spaces = spaces;
    out.d = std::move(data);
    return out;
}

bool CardState::operator==(const CardState& other) const {
    if (d == other.d) return true;
    if (!d || !other.d) return false;
    const CardStateData& a = *d;
    const CardStateData& b = *other.d;
    const size_t na = a.spaces ? a.spaces->size() : 0, nb = b.spaces ? b.spaces->size() : 0;
    return a.document == b.document && na == nb && same_page(a.page, b.page);
}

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
    if (!same_face(p.face, d->page.face)) p.text_font_written = false;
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
        const int64_t h = d.ext_gstate(r.gstate);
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
        // The file as this engine holds it; opening it leaves the current
        // import file as it was.
        const int64_t current = d.current_file;
        int64_t h = -1;
        for (int64_t i : d.file_index.value(r.file))
            if (d.files[static_cast<size_t>(i)].qpdf || !d.files[static_cast<size_t>(i)].unreadable) h = i;
        if (h < 0) h = engine.OpenImportFile(r.file);
        d.current_file = current;
        QPDFObjectHandle form = h < 0 ? QPDFObjectHandle() : d.form_for(h, r.number, r.box);
        if (!form.isStream()) throw std::runtime_error("a card's placed page cannot be read: " + r.file.toStdString());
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
    if (map->find(name) == map->end()) map->emplace(name, n.object);
}

}  // namespace

bool PdfEngine::PlaceCard(const CardDrawing& card, int segment) {
    if (!d->need_page("PlaceCard") || d->refuse_in_card("PlaceCard")) return false;
    if (!card.d || segment < 0 || segment >= card.segments()) {
        qCWarning(lcPdf) << "PlaceCard: no segment" << segment << "in the card";
        return false;
    }
    const CardDrawingData& c = *card.d;
    const CardSegment& seg = c.segments[static_cast<size_t>(segment)];
    try {
        OpenPage& page = *d->page;
        std::string& out = page.content;
        out.reserve(out.size() + seg.content.size() + 16 * seg.names.size());
        size_t at = 0;
        for (const CardName& n : seg.names) {
            out.append(seg.content, at, n.at - at);
            Document::PlacedName& placed = placed_name(*this, *d, *n.resource);
            const size_t name_at = out.size();
            out += placed.name;
            out += page.tag;
            // Named on this page already: its resource is there.
            if (placed.on_page != d->page_serial) {
                register_name(page, placed, out.substr(name_at));
                placed.on_page = d->page_serial;
            }
            at = n.at + n.length;
        }
        out.append(seg.content, at, std::string::npos);
        page.drawn = page.drawn || seg.drawn;
        for (int64_t h : seg.spaces) {
            if (h < 0 || h >= static_cast<int64_t>(d->doc->spaces.size())) continue;
            page.spaces[d->space_name(h)] = d->doc->spaces[static_cast<size_t>(h)].obj;
        }
        if (segment == 0 && !c.runs.empty()) {
            if (!d->doc->fonts) d->doc->fonts = std::make_unique<FontEmbedder>(d->fonts());
            for (const auto& [face, run] : c.runs)
                d->doc->fonts->use(placed_name(*this, *d, *face).face, *run);
        }
        if (segment + 1 < card.segments() || !c.end.open) {
            // The card ended the page: its saved states and text are closed.
            page.stack.clear();
            page.path.clear();
            page.in_text = false;
            page.text_font_written = false;
        } else {
            CardPage end = c.end;
            adopt_gstates(*d, end);
            take_page_part(page, end);
            page.text_font_written = false;
            page.written_face = -1;
            if (end.text_font_written && end.face) {
                page.text_font_written = true;
                page.written_face = placed_name(*this, *d, *end.face).face;
                page.written_size = end.written_size;
            }
        }
        if (segment + 1 == card.segments()) {
            if (c.end.font && c.end.face) {
                d->face = placed_name(*this, *d, *c.end.face).face;
                d->font_family = c.end.family;
                d->font_style = c.end.style;
                d->font_size = c.end.size;
                d->font_embed = c.end.embed;
                d->font_code_page = c.end.code_page;
            }
        }
        return true;
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "PlaceCard:" << e.what();
        return false;
    }
}

}  // namespace pdf
