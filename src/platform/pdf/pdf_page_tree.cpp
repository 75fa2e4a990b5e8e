// Page trees read straight from a file's objects: whether a tree is sound,
// and the boxes of every page in one walk down it.

#include <QFile>
#include <QFileInfo>
#include <unordered_set>

#include "platform/pdf/pdf_engine_impl.h"

namespace pdf {

namespace {

uint64_t node_key(const QPDFObjGen& og) { return (uint64_t(uint32_t(og.getObj())) << 32) | uint32_t(og.getGen()); }

// Walks the page tree of q from its root, calling page(leaf) for every page
// it lists, in page order. A node with /Kids lists its kids (a /Kids that is
// no array lists none); any other node is a page, as qpdf counts them. A
// catalog whose /Pages names a node below the root is followed up to the
// root, as qpdf does. False when the tree is not sound (see pdf_engine.h):
// a node with kids met twice (a loop, or a branch listed in two places) or
// a page that is no dictionary. Every node with kids is entered once, so the
// walk costs no more than the kids arrays hold.
template <class Page>
bool walk_page_tree(QPDF& q, Page&& page) {
    QPDFObjectHandle root = q.getRoot().getKey("/Pages");
    std::unordered_set<uint64_t> climbed;
    while (root.isDictionary() && root.hasKey("/Parent") && climbed.insert(node_key(root.getObjGen())).second)
        root = root.getKey("/Parent");
    if (!root.isDictionary() || !root.hasKey("/Kids")) return false;
    std::unordered_set<uint64_t> entered;
    // Each entry: a node with kids and the next of its kids to look at.
    std::vector<std::pair<QPDFObjectHandle, int>> path;
    auto enter = [&](QPDFObjectHandle node) {
        if (node.isIndirect() && !entered.insert(node_key(node.getObjGen())).second) return false;
        path.emplace_back(node.getKey("/Kids"), 0);
        return true;
    };
    if (!enter(root)) return false;
    size_t pages = 0;
    while (!path.empty()) {
        auto& [kids, next] = path.back();
        if (!kids.isArray() || next >= kids.getArrayNItems()) {
            path.pop_back();
            continue;
        }
        QPDFObjectHandle kid = kids.getArrayItem(next++);
        if (kid.isDictionary() && kid.hasKey("/Kids")) {
            if (!enter(kid)) return false;
            continue;
        }
        if (!kid.isDictionary()) return false;
        page(kid);
        ++pages;
    }
    return pages > 0;
}

}  // namespace

bool PdfEngine::InPageTreeSound() {
    ImportFile* f = d->current();
    if (!f) return false;
    QPDF* q = d->parsed(d->current_file);
    if (!q) return false;
    try {
        size_t pages = 0;
        return walk_page_tree(*q, [&](QPDFObjectHandle) { ++pages; }) && pages == f->pages.size();
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "InPageTreeSound:" << f->path << ":" << e.what();
        return false;
    }
}

std::optional<std::vector<PdfPageBoxes>> PdfEngine::ReadPageBoxes(const QString& file) {
    static const char* const keys[] = {"/ArtBox", "/BleedBox", "/CropBox", "/TrimBox", "/MediaBox"};
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        qCWarning(lcPdf) << "ReadPageBoxes: no such file" << file;
        return std::nullopt;
    }
    std::vector<PdfPageBoxes> pages;
    QPDFObjectHandle last;
    try {
        // Read as an import file is read, without a password.
        QPDF q;
        q.setSuppressWarnings(true);
        q.processFile(QFile::encodeName(QFileInfo(file).canonicalFilePath()).constData(), nullptr);
        const bool sound = walk_page_tree(q, [&](QPDFObjectHandle page) {
            PdfPageBoxes b;
            for (int box = 0; box < 5; ++box) b.box[static_cast<size_t>(box)] = box_of_page(page, keys[box], box == 2 || box == 4);
            b.rotate = rotate_of_page(page);
            pages.push_back(b);
            last = page;
        });
        if (!sound) {
            qCWarning(lcPdf) << "ReadPageBoxes: the page tree of" << file << "is damaged";
            return std::nullopt;
        }
        // The last page named, as GetInBBox leaves it for GetPageWidth.
        if (auto v = visible_box(last)) d->last_named_size = std::make_pair(v->Right - v->Left, v->Top - v->Bottom);
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "ReadPageBoxes: cannot read" << file << ":" << e.what();
        return std::nullopt;
    }
    return pages;
}

}  // namespace pdf
