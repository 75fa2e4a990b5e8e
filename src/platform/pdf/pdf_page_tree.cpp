// Page trees read straight from a file's objects: whether a tree is sound,
// and the boxes of every page in one walk down it.

#include <QFile>
#include <algorithm>
#include <thread>
#include <unordered_set>

#include "platform/files/resolved_file.h"
#include "platform/pdf/pdf_engine_impl.h"
#include "platform/pdf/shared_file.h"

namespace pdf {

namespace {

uint64_t node_key(const QPDFObjGen& og) { return (uint64_t(uint32_t(og.getObj())) << 32) | uint32_t(og.getGen()); }

// The root of q's page tree: the catalog's /Pages, followed up to the root
// when it names a node below it, as qpdf does. Null when there is none with
// kids.
QPDFObjectHandle tree_root(QPDF& q) {
    QPDFObjectHandle root = q.getRoot().getKey("/Pages");
    std::unordered_set<uint64_t> climbed;
    while (root.isDictionary() && root.hasKey("/Parent") && climbed.insert(node_key(root.getObjGen())).second)
        root = root.getKey("/Parent");
    if (!root.isDictionary() || !root.hasKey("/Kids")) return QPDFObjectHandle();
    return root;
}

int kid_count(QPDFObjectHandle node) {
    QPDFObjectHandle kids = node.getKey("/Kids");
    return kids.isArray() ? kids.getArrayNItems() : 0;
}

// What a walk met: the nodes with kids it entered, and the pages.
struct Walk {
    std::unordered_set<uint64_t> entered;
    size_t pages = 0;
};

// Walks the branches under kids [first, last) of the root, calling
// page(leaf) for every page they list, in page order. A node with /Kids lists
// its kids (a /Kids that is no array lists none); any other node is a page,
// as qpdf counts them. False when what it meets is not sound (see
// pdf_engine.h): a node with kids entered twice (a loop, or a branch listed
// in two places) or a page that is no dictionary. Every node with kids is
// entered once, so the walk costs no more than the kids arrays hold.
template <class Page>
bool walk_kids(QPDFObjectHandle root, int first, int last, Walk& w, Page&& page) {
    struct Level {
        QPDFObjectHandle kids;
        int next, end;
    };
    std::vector<Level> path{{root.getKey("/Kids"), first, last}};
    while (!path.empty()) {
        Level& level = path.back();
        if (!level.kids.isArray() || level.next >= level.end) {
            path.pop_back();
            continue;
        }
        QPDFObjectHandle kid = level.kids.getArrayItem(level.next++);
        if (kid.isDictionary() && kid.hasKey("/Kids")) {
            if (kid.isIndirect() && !w.entered.insert(node_key(kid.getObjGen())).second) return false;
            path.push_back({kid.getKey("/Kids"), 0, kid_count(kid)});
            continue;
        }
        if (!kid.isDictionary()) return false;
        page(kid);
        ++w.pages;
    }
    return true;
}

// The whole tree of q, in one walk.
template <class Page>
bool walk_page_tree(QPDF& q, Page&& page) {
    QPDFObjectHandle root = tree_root(q);
    if (!root.isInitialized()) return false;
    Walk w;
    w.entered.insert(node_key(root.getObjGen()));
    return walk_kids(root, 0, kid_count(root), w, page) && w.pages > 0;
}

// The root's kids each thread of a long file's walk takes at the least.
constexpr int kKidsPerThread = 1000;
constexpr int kMaxThreads = 4;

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

namespace {

// One share of a walk: kids [first, last) of the root, read in a parse of
// the file of its own.
struct Share {
    int first = 0, last = 0;
    bool sound = false;
    Walk walk;
    std::vector<PdfPageBoxes> pages;
    std::optional<PdfRect> last_visible;  // of the share's last page
};

void read_share(QPDFObjectHandle root, Share& share) {
    static const char* const keys[] = {"/ArtBox", "/BleedBox", "/CropBox", "/TrimBox", "/MediaBox"};
    QPDFObjectHandle last;
    // A branch that leads back to the root is a loop in every share.
    share.walk.entered.insert(node_key(root.getObjGen()));
    share.sound = walk_kids(root, share.first, share.last, share.walk, [&](QPDFObjectHandle page) {
        PdfPageBoxes b;
        for (int box = 0; box < 5; ++box)
            b.box[static_cast<size_t>(box)] = box_of_page(page, keys[box], box == 2 || box == 4);
        b.rotate = rotate_of_page(page);
        share.pages.push_back(b);
        last = page;
    });
    if (last.isInitialized()) share.last_visible = visible_box(last);
}

}  // namespace

std::optional<std::vector<PdfPageBoxes>> PdfEngine::ReadPageBoxes(const QString& file) {
    const files::ResolvedFile resolved = files::resolve(file);
    if (!resolved.regular) {
        qCWarning(lcPdf) << "ReadPageBoxes: no such file" << file;
        return std::nullopt;
    }
    const QString& path = resolved.path;
    // The file is opened (and, unless it is large, read) once: every parse
    // below reads that one opening, so all of them see the same file.
    const SharedFile source(path);
    if (!source.is_open()) {
        qCWarning(lcPdf) << "ReadPageBoxes: cannot read" << file << ":" << source.error().c_str();
        return std::nullopt;
    }
    std::vector<Share> shares;
    try {
        QPDF q;
        source.parse(q);
        // A damaged file that had to be recovered is not recovered again on
        // other threads.
        const bool recovered = !q.getWarnings().empty();
        testing::after_first_parse(path);
        QPDFObjectHandle root = tree_root(q);
        if (!root.isInitialized()) {
            qCWarning(lcPdf) << "ReadPageBoxes:" << file << "has no page tree";
            return std::nullopt;
        }
        // Reading the pages' objects is the cost: the branches of a long file
        // are shared out among threads, each with a parse of its own.
        const int kids = kid_count(root);
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        const int threads = recovered ? 1 : std::clamp(kids / kKidsPerThread, 1, std::min(kMaxThreads, cores));
        shares.resize(static_cast<size_t>(threads));
        for (int t = 0; t < threads; ++t) {
            shares[static_cast<size_t>(t)].first = static_cast<int>(int64_t(kids) * t / threads);
            shares[static_cast<size_t>(t)].last = static_cast<int>(int64_t(kids) * (t + 1) / threads);
        }
        const QPDFObjGen root_og = root.getObjGen();
        std::vector<std::string> failures(shares.size());
        std::vector<std::thread> helpers;
        // Every helper is joined on the way out, however this block is left.
        struct Joiner {
            std::vector<std::thread>& threads;
            ~Joiner() {
                for (std::thread& h : threads)
                    if (h.joinable()) h.join();
            }
        } joiner{helpers};
        for (size_t t = 1; t < shares.size(); ++t) {
            helpers.emplace_back([&, t] {
                try {
                    QPDF own;
                    source.parse(own);
                    QPDFObjectHandle own_root = tree_root(own);
                    if (own_root.isInitialized() && own_root.getObjGen() == root_og && kid_count(own_root) == kids)
                        read_share(own_root, shares[t]);
                    else
                        failures[t] = "the file's page tree differs between its parses";
                } catch (std::exception& e) {
                    failures[t] = e.what();
                }
            });
        }
        read_share(root, shares.front());
        for (std::thread& h : helpers) h.join();
        for (const std::string& why : failures)
            if (!why.empty()) throw std::runtime_error(why);
        // A file written over in place while it was read may have given
        // parts of two versions.
        if (!source.unchanged()) throw std::runtime_error("the file changed while it was read");
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "ReadPageBoxes: cannot read" << file << ":" << e.what();
        return std::nullopt;
    }
    // Sound when every share is and no branch is listed in two of them.
    size_t entered = 0, pages = 0;
    std::unordered_set<uint64_t> all;
    for (const Share& s : shares) {
        if (!s.sound) {
            qCWarning(lcPdf) << "ReadPageBoxes: the page tree of" << file << "is damaged";
            return std::nullopt;
        }
        entered += s.walk.entered.size() - 1;  // the root, entered by each
        all.insert(s.walk.entered.begin(), s.walk.entered.end());
        pages += s.pages.size();
    }
    if (all.size() != entered + 1 || pages == 0) {
        qCWarning(lcPdf) << "ReadPageBoxes: the page tree of" << file << "is damaged";
        return std::nullopt;
    }
    std::vector<PdfPageBoxes> out;
    out.reserve(pages);
    for (Share& s : shares) out.insert(out.end(), s.pages.begin(), s.pages.end());
    // The last page named, as GetInBBox leaves it for GetPageWidth.
    for (auto it = shares.rbegin(); it != shares.rend(); ++it) {
        if (it->pages.empty()) continue;
        if (const auto& v = it->last_visible) d->last_named_size = std::make_pair(v->Right - v->Left, v->Top - v->Bottom);
        break;
    }
    return out;
}

}  // namespace pdf
