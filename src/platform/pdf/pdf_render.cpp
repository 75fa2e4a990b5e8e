// Rendering and text extraction through Poppler.

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <limits>
#include <mutex>
#include <poppler/qt6/poppler-qt6.h>

#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "platform/pdf/form_appearance.h"
#include "platform/pdf/grey_page.h"
#include "platform/pdf/pdf_engine_impl.h"

namespace pdf {

namespace {
void configure(Poppler::Document& doc) {
    doc.setRenderBackend(Poppler::Document::SplashBackend);
    doc.setRenderHint(Poppler::Document::Antialiasing, true);
    doc.setRenderHint(Poppler::Document::TextAntialiasing, true);
    doc.setRenderHint(Poppler::Document::TextHinting, false);
    doc.setRenderHint(Poppler::Document::TextSlightHinting, false);
    doc.setRenderHint(Poppler::Document::ThinLineSolid, false);
    doc.setRenderHint(Poppler::Document::ThinLineShape, false);
    doc.setRenderHint(Poppler::Document::OverprintPreview, false);
    doc.setPaperColor(Qt::white);
}

constexpr size_t kMaxPopplerDocs = 8;

// The annotations of `page` that a print of it shows, copied into `one`
// for a rendering: those carried with a whole page whose flags print them
// (a hidden one, or one not printed, is left out), each marked to be shown
// on screen too (Poppler renders as a viewer shows: a print-only one would
// be left out) and without what points back into its document (its field,
// so no form goes along). One on a layer the document hides stays hidden:
// its /OC goes along with the document's optional content.
// `built` gives the appearance a widget shows where readers are not asked
// to build it (null: its own), for a page of a form that asks.
using BuiltAppearance = std::function<QPDFObjectHandle(QPDFObjectHandle)>;

bool printed(int flags) { return (flags & an_print) && !(flags & an_hidden); }

QPDFObjectHandle printed_annotations(QPDF& one, QPDFObjectHandle page,
                                     const std::function<QPDFObjectHandle(QPDFObjectHandle)>& copy,
                                     const BuiltAppearance& built) {
    QPDFObjectHandle printed = QPDFObjectHandle::newArray();
    for (QPDFObjectHandle a : kept_annotations(page)) {
        const int flags = QPDFAnnotationObjectHelper(a).getFlags();
        if (!pdf::printed(flags)) continue;
        QPDFObjectHandle ap = built && a.getKey("/Subtype").isNameAndEquals("/Widget") ? built(a)
                                                                                       : QPDFObjectHandle::newNull();
        QPDFObjectHandle shown = QPDFObjectHandle::newDictionary();
        for (const std::string& k : a.getKeys())
            if (!points_out_of_annotation(k) && !(ap.isStream() && (k == "/AP" || k == "/AS")))
                shown.replaceKey(k, copy_value(a.getKey(k), copy));
        if (ap.isStream()) {
            QPDFObjectHandle apd = QPDFObjectHandle::newDictionary();
            apd.replaceKey("/N", ap);
            shown.replaceKey("/AP", apd);
        }
        shown.replaceKey("/F", QPDFObjectHandle::newInteger(flags & ~an_no_view));
        printed.appendItem(one.makeIndirectObject(shown));
    }
    return printed;
}

// The page dictionary `page` made the one page of `one`; returns it.
QPDFObjectHandle only_page(QPDF& one, QPDFObjectHandle page) {
    QPDFObjectHandle made = one.makeIndirectObject(page);
    QPDFObjectHandle pages = one.getRoot().getKey("/Pages");
    made.replaceKey("/Parent", pages);
    auto kids = QPDFObjectHandle::newArray();
    kids.appendItem(made);
    pages.replaceKey("/Kids", kids);
    pages.replaceKey("/Count", QPDFObjectHandle::newInteger(1));
    return made;
}

// Makes a copy of `page` (a page dictionary of another document) the one
// page of `one`: without its annotations (so without any form) unless
// `as_printed`, then with those a print of it shows (printed_annotations);
// with the attributes it inherits made its own. Returns the copy. Nothing
// is made in the page's own document. The optional content `oc` goes along
// (what the page's document hides is hidden in the copy too): unless given,
// that of the page's own document.
QPDFObjectHandle copy_page_into(QPDF& one, QPDFObjectHandle page, QPDFObjectHandle oc = QPDFObjectHandle(),
                                bool as_printed = false, const BuiltAppearance& built = {}) {
    auto copy = [&](QPDFObjectHandle o) { return one.copyForeignObject(o); };
    QPDFObjectHandle carrier = QPDFObjectHandle::newDictionary();
    for (const std::string& k : page.getKeys())
        if (k != "/Parent" && k != "/Annots") carrier.replaceKey(k, copy_value(page.getKey(k), copy));
    if (as_printed)
        if (QPDFObjectHandle annots = printed_annotations(one, page, copy, built); annots.getArrayNItems() > 0)
            carrier.replaceKey("/Annots", annots);
    QPDFPageObjectHelper helper(page);
    for (const char* inherited : {"/MediaBox", "/CropBox", "/Resources", "/Rotate"})
        if (!carrier.hasKey(inherited)) {
            QPDFObjectHandle value = helper.getAttribute(inherited, false);
            if (!value.isNull()) carrier.replaceKey(inherited, copy_value(value, copy));
        }
    QPDFObjectHandle copied = only_page(one, carrier);
    if (!oc.isInitialized()) {
        QPDF* owner = page.getOwningQPDF();
        oc = owner ? owner->getRoot().getKey("/OCProperties") : QPDFObjectHandle::newNull();
    }
    if (oc.isDictionary()) {
        // Last: a copy that fails leaves the page as it is, shown whole.
        try {
            one.getRoot().replaceKey("/OCProperties", copy_value(oc, copy));
        } catch (std::exception& e) {
            qCWarning(lcPdf) << "the optional content of a rendered page is left out:" << e.what();
        }
    }
    return copied;
}

// The one-page PDF `one` written in memory.
QByteArray write_copy(QPDF& one) {
    QPDFWriter w(one);
    w.setOutputMemory();
    // Streams go over as they are: nothing is decoded for a rendering, so a
    // stream that cannot be decoded costs only its own drawing.
    w.setStreamDataMode(qpdf_s_preserve);
    w.write();
    std::shared_ptr<Buffer> buf = w.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buf->getBuffer()), static_cast<qsizetype>(buf->getSize()));
}

// A one-page PDF opened by Poppler; nullptr (with the reason logged) when
// Poppler cannot read it.
std::shared_ptr<Poppler::Document> open_copy(const QByteArray& bytes, int64_t page) {
    std::unique_ptr<Poppler::Document> pd = Poppler::Document::loadFromData(bytes);
    if (!pd || pd->isLocked()) {
        qCWarning(lcPdf) << "Poppler cannot read the copy of page" << page;
        return nullptr;
    }
    configure(*pd);
    return std::shared_ptr<Poppler::Document>(std::move(pd));
}

std::shared_ptr<Poppler::Document> load_copy(QPDF& one, int64_t page) { return open_copy(write_copy(one), page); }

// The appearances that a copy `one` of a page of a form that asks shows for
// its widgets: what readers build, built into the copy (`build`), those of
// one look shared; finish() completes the fonts they embed.
class AskedInCopy {
public:
    using Build = std::function<QPDFObjectHandle(QPDFObjectHandle, AppearanceTarget&)>;
    AskedInCopy(QPDF& one, FontEngine& fonts, Build build)
        : one_(one),
          build_(std::move(build)),
          target_{one,
                  [&one](QPDFObjectHandle o) {
                      return copy_value(o, [&one](QPDFObjectHandle x) { return one.copyForeignObject(x); });
                  },
                  fonts,
                  [this, &fonts]() -> FontEmbedder& {
                      if (!embedded_) embedded_ = std::make_unique<FontEmbedder>(fonts);
                      return *embedded_;
                  },
                  &made_} {}
    BuiltAppearance built() {
        return [this](QPDFObjectHandle widget) { return build_(widget, target_); };
    }
    void finish() {
        if (embedded_) embedded_->finish(one_);
    }

private:
    QPDF& one_;
    Build build_;
    std::unique_ptr<FontEmbedder> embedded_;
    std::unordered_map<std::string, QPDFObjectHandle> made_;
    AppearanceTarget target_;
};

// Pages of fewer printed annotations than this are taken to be drawn
// without asking Poppler first.
constexpr int64_t kFewAnnotations = 1000;

// Whether Poppler refuses to draw a page that carries `count` annotations at
// all (it takes an array of very many as malformed and makes no page of
// it). Poppler itself is asked, on a page of as many plain annotations;
// as the answer only turns from no to yes as the count grows, the counts
// settled so far answer for those below and above them.
bool poppler_refuses_annotations(int64_t count) {
    static std::mutex m;
    static int64_t least_refused = std::numeric_limits<int64_t>::max(), most_taken = 0;
    {
        std::lock_guard<std::mutex> lock(m);
        if (count >= least_refused) return true;
        if (count <= most_taken) return false;
    }
    QPDF one;
    one.emptyPDF();
    one.setSuppressWarnings(true);
    QPDFObjectHandle annot = one.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /F 4 >>"));
    QPDFObjectHandle annots = QPDFObjectHandle::newArray();
    for (int64_t i = 0; i < count; ++i) annots.appendItem(annot);
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] /Resources << >> >>");
    page.replaceKey("/Annots", annots);
    only_page(one, page);
    std::unique_ptr<Poppler::Document> pd = Poppler::Document::loadFromData(write_copy(one));
    // A probe Poppler cannot read at all settles nothing.
    if (!pd || pd->isLocked() || pd->numPages() != 1) return false;
    const bool refused = !pd->page(0);
    std::lock_guard<std::mutex> lock(m);
    if (refused) least_refused = std::min(least_refused, count);
    else most_taken = std::max(most_taken, count);
    return refused;
}
}  // namespace

// The Poppler document that shows output page `page` (1-based): always a
// one-page PDF that the layer builds in memory from the page, without its
// annotations and without a form, never the page's source file (Poppler can
// loop on a source's form fields). The copy of an unmodified imported page
// is kept for the next rendering of that page.
PdfEngine::Impl::PopplerCopy PdfEngine::Impl::poppler_for_page(int64_t pg, int& index, const RenderDeadline& deadline) {
    if (!doc) {
        qCWarning(lcPdf) << "no document to render from";
        return {};
    }
    if (pg < 1 || pg > static_cast<int64_t>(doc->pages.size())) {
        qCWarning(lcPdf) << "no page" << pg << "in a document of" << doc->pages.size() << "pages";
        return {};
    }
    PageInfo& info = doc->pages[static_cast<size_t>(pg - 1)];
    QPDFObjectHandle page_dict = this->page_dict(info);
    if (auto v = visible_box(page_dict))
        last_named_size = std::make_pair(v->Right - v->Left, v->Top - v->Bottom);
    index = 0;
    const bool cacheable = !info.modified && info.src_file >= 0 &&
                           info.src_file < static_cast<int64_t>(files.size());
    PopplerKey key{};
    if (cacheable) {
        key = PopplerKey{info.src_file, info.src_page, files[static_cast<size_t>(info.src_file)].generation};
        auto it = poppler_cache.find(key);
        if (it != poppler_cache.end()) return it->second;
    }
    PopplerCopy made;
    if (cacheable) made.source = key;
    // A one-page PDF of this page.
    QPDF one;
    one.emptyPDF();
    one.setSuppressWarnings(true);
    QPDFObjectHandle copied = copy_page_into(one, page_dict, optional_content());
    // The document's fonts are embedded only when it is written: give this
    // copy its own subsets of every glyph used so far.
    QPDFObjectHandle res = copied.getKey("/Resources");
    QPDFObjectHandle font_dict = res.isDictionary() ? res.getKey("/Font") : QPDFObjectHandle();
    if (doc->fonts) {
        FontEmbedder tmp(fonts());
        if (font_dict.isDictionary()) {
            // Private copies: the document's own dictionaries stay untouched.
            res = res.shallowCopy();
            font_dict = font_dict.shallowCopy();
            res.replaceKey("/Font", font_dict);
            copied.replaceKey("/Resources", res);
            QPDFObjectHandle doc_res = page_dict.getKey("/Resources");
            QPDFObjectHandle doc_fonts =
                doc_res.isDictionary() ? doc_res.getKey("/Font") : QPDFObjectHandle();
            for (const std::string& key : font_dict.getKeys()) {
                if (key.rfind("/KF", 0) != 0) continue;
                const int64_t face = std::atoll(key.c_str() + 3);
                // Only this document's own fonts: an imported page may hold a
                // /KF name of another document, already embedded.
                QPDFObjectHandle own = doc_fonts.isDictionary() ? doc_fonts.getKey(key) : QPDFObjectHandle();
                if (!doc->fonts->uses(face) || !own.isIndirect() ||
                    own.getObjGen() != doc->fonts->font_ref(*doc->qpdf, face).getObjGen())
                    continue;
                doc->fonts->copy_face(tmp, face);
                font_dict.replaceKey(key, tmp.font_ref(one, face));
            }
        }
        // The document's fonts that the forms the page places name (the
        // appearances built for the fields of a form that asks).
        std::set<QPDFObjGen> walked;
        std::function<void(QPDFObjectHandle, int)> in_forms = [&](QPDFObjectHandle resources, int depth) {
            QPDFObjectHandle xo = resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle();
            if (!xo.isDictionary() || depth > 4) return;
            for (const std::string& k : xo.getKeys()) {
                QPDFObjectHandle form = xo.getKey(k);
                if (!form.isStream() || !walked.insert(form.getObjGen()).second) continue;
                QPDFObjectHandle res = form.getDict().getKey("/Resources");
                QPDFObjectHandle fonts = res.isDictionary() ? res.getKey("/Font") : QPDFObjectHandle();
                for (const std::string& key : fonts.isDictionary() ? fonts.getKeys() : std::set<std::string>{}) {
                    if (key.rfind("/KF", 0) != 0) continue;
                    const int64_t face = std::atoll(key.c_str() + 3);
                    QPDFObjectHandle there = fonts.getKey(key);
                    if (!doc->fonts->uses(face) || !there.isIndirect() ||
                        one.copyForeignObject(doc->fonts->font_ref(*doc->qpdf, face)).getObjGen() != there.getObjGen())
                        continue;
                    doc->fonts->copy_face(tmp, face);
                    fonts.replaceKey(key, tmp.font_ref(one, face));
                }
                in_forms(res, depth + 1);
            }
        };
        in_forms(res, 0);
        tmp.finish(one);
    }
    made.costly = costly_page(copied, deadline);
    made.doc = load_copy(one, pg);
    // The content of a written page was read back only for this rendering:
    // the document keeps no copy of it.
    if (info.written() && page_dict.getKey("/Contents").isStream())
        doc->qpdf->replaceObject(page_dict.getKey("/Contents").getObjGen(), QPDFObjectHandle::newNull());
    if (made.doc && cacheable) keep_copy(key, made);
    return made;
}

// The Poppler document that shows page p (1-based) of import file h: a
// one-page copy like those of output pages, so that rendering a file never
// depends on what Poppler makes of the file itself; the copy is kept for the
// next rendering (the viewer shows the same pages again and again).
PdfEngine::Impl::PopplerCopy PdfEngine::Impl::poppler_for_in_page(int64_t h, int64_t p, const RenderDeadline& deadline) {
    ImportFile& f = files[static_cast<size_t>(h)];
    // Import pages have keys of their own: negative page numbers.
    const PopplerKey key{h, -p, f.generation};
    auto it = poppler_cache.find(key);
    if (it != poppler_cache.end()) return it->second;
    QPDF one;
    one.emptyPDF();
    one.setSuppressWarnings(true);
    QPDFObjectHandle copied = copy_page_into(one, f.pages[static_cast<size_t>(p - 1)]);
    PopplerCopy made;
    made.source = PopplerKey{h, p, f.generation};
    made.costly = costly_page(copied, deadline);
    made.doc = load_copy(one, p);
    if (made.doc) keep_copy(key, made);
    return made;
}

void PdfEngine::Impl::keep_copy(const PopplerKey& key, const PopplerCopy& copy) {
    if (poppler_cache.size() >= kMaxPopplerDocs) poppler_cache.erase(poppler_cache.begin());
    poppler_cache.emplace(key, copy);
}

void PdfEngine::SetRenderTimeLimit(int64_t milliseconds) {
    d->render_limit = std::chrono::milliseconds(std::max<int64_t>(milliseconds, 0));
}

namespace {

// Poppler's question between the operators it draws: stop now? Its
// closure holds this record.
struct AbortCheck {
    const RenderDeadline* deadline;
    bool fired = false;
};

bool past_deadline(const QVariant& closure) {
    auto* check = static_cast<AbortCheck*>(closure.value<void*>());
    if (!check->deadline->passed()) return false;
    check->fired = true;
    return true;
}

// A page rendered into a picture of width × height pixels (its own size in
// points, rounded, when both are 0). *given_up is set when the render ran
// past the deadline (the picture is then null).
QImage render_page(Poppler::Document& pd, int index, int width, int height, const RenderDeadline& deadline,
                   bool* given_up) {
    std::unique_ptr<Poppler::Page> p = pd.page(index);
    if (!p) return {};
    const QSizeF size = p->pageSizeF();
    if (size.width() <= 0 || size.height() <= 0) return {};
    if (width == 0) {
        // One pixel a point; a page larger than the cap keeps its
        // proportions at the cap (a 200-inch page would need 830 MB).
        const double longer = std::max(size.width(), size.height());
        const double scale = longer > PdfEngine::kMaxDefaultRenderSide ? PdfEngine::kMaxDefaultRenderSide / longer : 1.0;
        width = std::max(1, static_cast<int>(std::lround(size.width() * scale)));
        height = std::max(1, static_cast<int>(std::lround(size.height() * scale)));
    }
    if (static_cast<int64_t>(width) * height > PdfEngine::kMaxRenderPixels) {
        qCWarning(lcPdf) << "RenderPagePicture: picture too large" << width << height;
        return {};
    }
    const double xres = 72.0 * width / size.width(), yres = 72.0 * height / size.height();
    AbortCheck check{&deadline};
    QImage img = p->renderToImage(xres, yres, 0, 0, width, height, Poppler::Page::Rotate0, nullptr, nullptr,
                                  past_deadline, QVariant::fromValue(static_cast<void*>(&check)));
    if (check.fired) {
        *given_up = true;
        return {};
    }
    if (img.isNull()) return {};
    if (img.width() != width || img.height() != height) {
        QImage exact(width, height, QImage::Format_RGB32);
        exact.fill(Qt::white);
        QPainter painter(&exact);
        painter.drawImage(0, 0, img);
        painter.end();
        img = exact;
    }
    return img.convertToFormat(QImage::Format_RGB32);
}

bool refused_size(int width, int height) {
    if (width < 0 || height < 0 || (width == 0) != (height == 0)) {
        qCWarning(lcPdf) << "RenderPagePicture: refused size" << width << height;
        return true;
    }
    return false;
}

}  // namespace

QImage PdfEngine::Impl::render_copy(const PopplerCopy& copy, int index, int width, int height,
                                    const RenderDeadline& deadline, const char* who, int64_t page) {
    if (!copy.doc) return {};  // the reason is logged
    if (copy.source && given_up.count(*copy.source)) {
        qCWarning(lcPdf) << who << "page" << page << "is not rendered: an earlier render of it ran past"
                         << render_limit.count() << "ms";
        return {};
    }
    if (!copy.costly.isEmpty()) {
        qCWarning(lcPdf).noquote() << who << "page" << page << "is not rendered: it draws" << copy.costly;
        return {};
    }
    std::unique_ptr<Poppler::Page> p = copy.doc->page(index);
    if (!p) {
        qCWarning(lcPdf) << who << "Poppler cannot open page" << page;
        return {};
    }
    bool late = false;
    QImage img = render_page(*copy.doc, index, width, height, deadline, &late);
    if (late) {
        qCWarning(lcPdf) << who << "page" << page << "is not rendered: its render ran past" << render_limit.count()
                         << "ms and was given up";
        if (copy.source) given_up.insert(*copy.source);
    }
    return img;
}

QImage PdfEngine::RenderPagePicture(int64_t page, int width, int height, int scaleMode,
                                    const PdfMatrix* m) {
    if (m) {
        qCWarning(lcPdf) << "RenderPagePicture: a matrix is not supported";
        return {};
    }
    if (refused_size(width, height)) return {};
    try {
        const RenderDeadline deadline(d->render_limit);
        int index = 0;
        const Impl::PopplerCopy copy = d->poppler_for_page(page, index, deadline);
        return d->render_copy(copy, index, width, height, deadline, "RenderPagePicture:", page);
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "RenderPagePicture:" << e.what();
        return {};
    }
}

QImage PdfEngine::RenderInPagePicture(int64_t page, int width, int height) {
    if (refused_size(width, height)) return {};
    try {
        ImportFile* f = d->current();
        if (!f || !d->parsed(d->current_file) || page < 1 || page > static_cast<int64_t>(f->pages.size())) {
            qCWarning(lcPdf) << "RenderInPagePicture: no page" << page;
            return {};
        }
        if (auto v = visible_box(f->pages[static_cast<size_t>(page - 1)]))
            d->last_named_size = std::make_pair(v->Right - v->Left, v->Top - v->Bottom);
        const RenderDeadline deadline(d->render_limit);
        const Impl::PopplerCopy copy = d->poppler_for_in_page(d->current_file, page, deadline);
        return d->render_copy(copy, 0, width, height, deadline, "RenderInPagePicture:", page);
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "RenderInPagePicture:" << e.what();
        return {};
    }
}

QByteArray PdfEngine::InPageCopy(int64_t page) {
    try {
        ImportFile* f = d->current();
        if (!f || !d->parsed(d->current_file) || page < 1 || page > static_cast<int64_t>(f->pages.size())) {
            qCWarning(lcPdf) << "InPageCopy: no page" << page;
            return {};
        }
        QPDF one;
        one.emptyPDF();
        one.setSuppressWarnings(true);
        // The fields of a form that asks show what readers build, as a
        // placed page shows them.
        AskedInCopy asked(one, d->fonts(), [&](QPDFObjectHandle widget, AppearanceTarget& target) {
            return d->build_asked(d->current_file, widget, target);
        });
        copy_page_into(one, f->pages[static_cast<size_t>(page - 1)], QPDFObjectHandle(), true,
                       f->asks_appearances ? asked.built() : BuiltAppearance());
        asked.finish();
        return write_copy(one);
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "InPageCopy:" << e.what();
        return {};
    }
}

bool PdfEngine::InPageUndrawn(int64_t page) {
    try {
        ImportFile* f = d->current();
        if (!f || !d->parsed(d->current_file) || page < 1 || page > static_cast<int64_t>(f->pages.size()))
            return false;
        int64_t count = 0;
        for (QPDFObjectHandle a : kept_annotations(*f, page))
            if (printed(QPDFAnnotationObjectHelper(a).getFlags())) ++count;
        return count >= kFewAnnotations && poppler_refuses_annotations(count);
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "InPageUndrawn:" << e.what();
        return false;
    }
}

namespace {

// A box at least a point wide and high.
bool sound_box(const std::optional<PdfRect>& r) {
    return r && r->Right - r->Left >= 1 && r->Top - r->Bottom >= 1 && std::abs(r->Left) < 1e6 &&
           std::abs(r->Right) < 1e6 && std::abs(r->Bottom) < 1e6 && std::abs(r->Top) < 1e6;
}

}  // namespace

bool PdfEngine::InPageGrey(int64_t page) {
    try {
        ImportFile* f = d->current();
        if (!f || !d->parsed(d->current_file) || page < 1 || page > static_cast<int64_t>(f->pages.size()))
            return false;
        QPDFObjectHandle pg = f->pages[static_cast<size_t>(page - 1)];
        QPDFPageObjectHelper helper(pg);
        // Boxes Poppler takes, content it reads as content, nothing too
        // costly to draw. However many annotations the page carries: where
        // Poppler draws no picture of a page of so many, every mark of it
        // still prints grey.
        const std::optional<PdfRect> media = box_of_page(pg, "/MediaBox", true);
        if (!sound_box(media) || pg.hasKey("/UserUnit")) return false;
        if (!helper.getAttribute("/CropBox", false).isNull()) {
            std::optional<PdfRect> c = box_of_page(pg, "/CropBox", true);
            if (c)
                c = PdfRect{std::max(c->Left, media->Left), std::max(c->Bottom, media->Bottom),
                            std::min(c->Right, media->Right), std::min(c->Top, media->Top)};
            if (!sound_box(c)) return false;
        }
        QPDFObjectHandle group = pg.getKey("/Group");
        if (group.isDictionary() && !group.getKey("/CS").isNull() &&
            !group.getKey("/CS").isNameAndEquals("/DeviceGray") && !group.getKey("/CS").isNameAndEquals("/DeviceRGB"))
            return false;
        QPDFObjectHandle contents = pg.getKey("/Contents");
        QPDFObjectHandle resources = helper.getAttribute("/Resources", false);
        // The content first: it settles most pages of colour before any
        // appearance is built; then each appearance as it is found (those
        // of many widgets are one).
        GreyMarks marks(contents, resources);
        if (!marks.grey()) return false;
        // A widget of a form that asks shows what is built for it, as in
        // the page's copy.
        QPDF one;
        one.emptyPDF();
        one.setSuppressWarnings(true);
        AskedInCopy asked(one, d->fonts(), [&](QPDFObjectHandle widget, AppearanceTarget& target) {
            return d->build_asked(d->current_file, widget, target);
        });
        const BuiltAppearance built = f->asks_appearances ? asked.built() : BuiltAppearance();
        // The annotations handed to the look at the pictures a render
        // would read: one for each normal appearance they store (the
        // widgets of a field mostly store one), as the look reads each
        // object once anyway.
        QPDFObjectHandle shown = QPDFObjectHandle::newArray();
        std::set<QPDFObjGen> stored;
        auto show = [&](QPDFObjectHandle a, QPDFObjectHandle normal) {
            if (!normal.isStream() && !normal.isDictionary()) return;
            if (normal.isIndirect() && !stored.insert(normal.getObjGen()).second) return;
            shown.appendItem(a);
        };
        for (QPDFObjectHandle a : kept_annotations(*f, page)) {
            if (!printed(QPDFAnnotationObjectHelper(a).getFlags())) continue;
            // A link may have a border drawn.
            QPDFObjectHandle subtype = a.getKey("/Subtype");
            if (subtype.isNameAndEquals("/Link")) return false;
            QPDFObjectHandle ap = a.getKey("/AP");
            QPDFObjectHandle normal = ap.isDictionary() ? ap.getKey("/N") : QPDFObjectHandle::newNull();
            show(a, normal);
            if (built && subtype.isNameAndEquals("/Widget"))
                if (QPDFObjectHandle made = built(a); made.isStream()) {
                    if (!marks.appearance(made)) return false;
                    continue;
                }
            if (normal.isDictionary()) {
                // The state shown: one the annotation names and holds.
                QPDFObjectHandle state = a.getKey("/AS");
                normal = state.isName() ? normal.getKey(state.getName()) : QPDFObjectHandle::newNull();
            }
            // Without a stream to draw, Poppler may build one of its own.
            if (!normal.isStream() || !marks.appearance(normal)) return false;
        }
        QPDFObjectHandle as_copied = QPDFObjectHandle::newDictionary();
        as_copied.replaceKey("/Contents", contents);
        as_copied.replaceKey("/Resources", resources);
        as_copied.replaceKey("/Annots", shown);
        return costly_page(as_copied, RenderDeadline(std::chrono::milliseconds(kDefaultRenderTimeLimit))).isEmpty();
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "InPageGrey:" << e.what();
        return false;
    }
}

QImage PdfEngine::RenderPageCopy(const QByteArray& copy, int width, int height, int64_t time_limit) {
    if (refused_size(width, height)) return {};
    try {
        const RenderDeadline deadline(std::chrono::milliseconds(std::max<int64_t>(time_limit, 0)));
        // The copy's page is looked at as a page of a document is before
        // Poppler sees it.
        QPDF one;
        one.setSuppressWarnings(true);
        one.processMemoryFile("page copy", copy.constData(), static_cast<size_t>(copy.size()));
        const std::vector<QPDFObjectHandle> pages = one.getAllPages();
        if (pages.size() != 1) {
            qCWarning(lcPdf) << "RenderPageCopy: the copy holds no one page";
            return {};
        }
        if (const QString costly = costly_page(pages.front(), deadline); !costly.isEmpty()) {
            qCWarning(lcPdf).noquote() << "RenderPageCopy: the page is not rendered: it draws" << costly;
            return {};
        }
        std::shared_ptr<Poppler::Document> pd = open_copy(copy, 1);
        if (!pd) return {};  // the reason is logged
        bool late = false;
        QImage img = render_page(*pd, 0, width, height, deadline, &late);
        if (late)
            qCWarning(lcPdf) << "RenderPageCopy: the page is not rendered: its render ran past" << time_limit
                             << "ms and was given up";
        return img;
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "RenderPageCopy:" << e.what();
        return {};
    }
}

bool PdfEngine::ExtractText(int64_t page, int flags, const PdfRect& r, QString& text) {
    d->extract_flags = flags;
    text.clear();
    if (!finite_all({r.Left, r.Bottom, r.Right, r.Top})) {
        qCWarning(lcPdf) << "ExtractText: refused rectangle";
        return false;
    }
    try {
        // Text is read without drawing a picture: a costly one is no matter.
        const RenderDeadline deadline(d->render_limit);
        int index = 0;
        const std::shared_ptr<Poppler::Document> pd = d->poppler_for_page(page, index, deadline).doc;
        if (!pd) return false;  // the reason is logged
        std::unique_ptr<Poppler::Page> p = pd->page(index);
        if (!p) {
            qCWarning(lcPdf) << "ExtractText: Poppler cannot open page" << page;
            return false;
        }
        const double dh = p->pageSizeF().height();
        const double l = std::min(r.Left, r.Right), rr = std::max(r.Left, r.Right);
        const double b = std::min(r.Bottom, r.Top), t = std::max(r.Bottom, r.Top);
        QString out;
        const Poppler::TextBox* prev = nullptr;
        for (const auto& box : p->textList()) {
            const QString s = box->text();
            QString word;
            for (int i = 0; i < s.size(); ++i) {
                const QRectF c = box->charBoundingBox(i);
                const double cx = c.center().x(), cy = dh - c.center().y();
                if (cx >= l && cx <= rr && cy >= b && cy <= t) word += s[i];
            }
            if (word.isEmpty()) continue;
            // Words of one line are chained by Poppler.
            if (prev) out += prev->nextWord() == box.get() ? QStringLiteral(" ") : QStringLiteral("\n");
            out += word;
            prev = box.get();
        }
        text = out;
        return true;
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "ExtractText:" << e.what();
        return false;
    }
}

}  // namespace pdf
