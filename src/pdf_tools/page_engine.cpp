#include "pdf_tools/page_engine.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <functional>

#include "platform/files/file_names.h"
#include "platform/files/old_output.h"
#include "platform/files/safe_file.h"
#include "platform/image/picture_header.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/helpers.h"
#include "shared/page_list.h"
#include "shared/units.h"

namespace pdf_tools::pages {

namespace {

const QString kInvalid = QStringLiteral("Invalid page numbers.");
// The most engines that judge the pages of one input at once.
constexpr int kMaxJudges = 4;
const QString kInsufficient = QStringLiteral("Insufficient number of pages.");

bool is_code(const QString& code, const char* c) { return code.compare(QLatin1String(c), Qt::CaseInsensitive) == 0; }

double number(const QString& text) { return Module1::read_number(text); }

// The entries of a page list expanded for n pages; none for an empty text.
QStringList list_entries(const QString& text, int64_t n) {
    const QString expanded = Module1::get_page_list(text, n);
    return expanded.isEmpty() ? QStringList() : expanded.split(u',');
}

// Each listed page with the other side of its sheet, the odd page first;
// an entry already in the order is not taken again (texts compared).
QStringList with_backs(const QStringList& entries) {
    QStringList order;
    QSet<QString> taken;
    auto add = [&](const QString& t) {
        order << t;
        taken.insert(t);
    };
    for (const QString& e : entries) {
        if (taken.contains(e)) continue;
        const double v = number(e);
        if (whole_number(v) % 2 != 0) {
            add(e);
            const QString next = Module1::number_text(v + 1);
            if (!taken.contains(next)) add(next);
        } else {
            const QString before = Module1::number_text(v - 1);
            if (!taken.contains(before)) add(before);
            add(e);
        }
    }
    return order;
}

PageOrder refused(const QString& why) {
    PageOrder r;
    r.refusal = why;
    return r;
}

// The order of page values, checked against 1 and n; the pages are their
// whole parts.
PageOrder checked(const std::vector<double>& values, int64_t n) {
    PageOrder r;
    if (values.empty()) return refused(kInvalid);
    r.pages.reserve(values.size());
    for (double v : values) {
        if (!(v >= 1) || v > static_cast<double>(n)) return refused(kInvalid);
        r.pages.push_back(whole_number(v));
    }
    return r;
}

std::vector<double> values_of(const QStringList& entries) {
    std::vector<double> v;
    v.reserve(static_cast<size_t>(entries.size()));
    for (const QString& e : entries) v.push_back(number(e));
    return v;
}

}  // namespace

// ---- Page orders -----------------------------------------------------------------------

PageOrder page_order(const QString& code, int64_t n, const SelectOptions& o) {
    std::vector<double> order;
    if (is_code(code, "s")) {
        const QStringList entries = list_entries(o.ex_pages, n);
        order = values_of(o.back ? with_backs(entries) : entries);
    } else if (is_code(code, "e") || is_code(code, "o")) {
        for (int64_t p = is_code(code, "e") ? 2 : 1; p <= n; p += 2) order.push_back(static_cast<double>(p));
    } else if (is_code(code, "r")) {
        for (int64_t p = n; p >= 1; --p) order.push_back(static_cast<double>(p));
    } else if (is_code(code, "i")) {
        if (o.last_page) {
            for (int64_t k = 1; k < n; ++k) {
                order.push_back(static_cast<double>(k));
                order.push_back(static_cast<double>(n));
            }
        } else {
            // S sections of equal length, interleaved page by page.
            const double S = number(o.inter_pages);
            const int64_t s = whole_number(S);
            if (s != 0 && n % s != 0) return refused(kInsufficient);
            if (S != 0) {
                const int64_t q = whole_number(static_cast<double>(n) / S);
                for (int64_t m = 1; m <= q; ++m) {
                    order.push_back(static_cast<double>(m));
                    for (int64_t b = 2; static_cast<double>(b) <= S; ++b)
                        order.push_back(static_cast<double>(m + q * (b - 1)));
                }
            }
        }
    } else if (is_code(code, "d")) {
        // The listed pages are deleted from the largest down, repeats kept:
        // a number listed twice takes the page that moved into its place.
        const std::vector<double> listed = values_of(list_entries(o.ex_pages, n));
        std::vector<int64_t> doomed;
        for (double v : listed) {
            if (!(v >= 1) || v > static_cast<double>(n)) return refused(kInvalid);
            doomed.push_back(whole_number(v));
        }
        std::sort(doomed.begin(), doomed.end(), std::greater<>());
        std::vector<int64_t> kept;
        kept.reserve(static_cast<size_t>(n));
        for (int64_t p = 1; p <= n; ++p) kept.push_back(p);
        for (int64_t d : doomed)
            if (d <= static_cast<int64_t>(kept.size())) kept.erase(kept.begin() + (d - 1));
        if (kept.empty()) return refused(kInvalid);
        PageOrder r;
        r.pages = std::move(kept);
        return r;
    } else if (is_code(code, "c")) {
        if (n % 2 != 0) return refused(kInsufficient);
        const int64_t half = n / 2;
        const int64_t s = whole_number(number(o.inter_pages));
        if (s != 1 && s != 2) return refused(QStringLiteral("Sectons should be 1 or 2"));
        // One page (or pair) from the front, then one from the back, in turn.
        for (int64_t f = 1, b = n - s + 1; f <= half; f += s, b -= s) {
            for (int64_t i = 0; i < s; ++i) order.push_back(static_cast<double>(f + i));
            if (f + s - 1 < b)
                for (int64_t i = 0; i < s; ++i) order.push_back(static_cast<double>(b + i));
        }
    } else {
        return refused(kInvalid);
    }
    return checked(order, n);
}

QString output_suffix(const QString& code) {
    if (is_code(code, "s")) return QStringLiteral("_Selected.pdf");
    if (is_code(code, "e")) return QStringLiteral("_Even.pdf");
    if (is_code(code, "o")) return QStringLiteral("_Odd.pdf");
    if (is_code(code, "r")) return QStringLiteral("_Reverse.pdf");
    if (is_code(code, "i")) return QStringLiteral("_Interleave.pdf");
    if (is_code(code, "d")) return QStringLiteral("_Deleted.pdf");
    if (is_code(code, "c")) return QStringLiteral("_Calendar.pdf");
    return QString();
}

QString working_caption(const QString& code) {
    if (is_code(code, "s")) return QStringLiteral("Extracting Selected pages");
    if (is_code(code, "e")) return QStringLiteral("Extracting Even pages");
    if (is_code(code, "o")) return QStringLiteral("Extracting Odd pages");
    if (is_code(code, "r")) return QStringLiteral("Reversing Page order");
    if (is_code(code, "i")) return QStringLiteral("Interleaving pages");
    if (is_code(code, "d")) return QStringLiteral("Deleting Selected pages");
    if (is_code(code, "c")) return QStringLiteral("Re-ordering pages in calendar format");
    return QString();
}

JobOutcome select_pages(pdf::PdfEngine& pdf, const QString& input, const QString& code,
                        const SelectOptions& o, const QStringList& spare, const JobHooks& h) {
    JobOutcome out;
    h.set_caption(QStringLiteral("Reading PDF"));
    if (input.isEmpty() || output_suffix(code).isEmpty()) return out;
    ImportSet in(pdf);
    JobOutcome unread;  // the window names an unreadable input itself
    if (!in.add(input, unread)) return out;
    const int64_t n = in.pages(0);
    h.set_caption(working_caption(code));
    const PageOrder order = page_order(code, n, o);
    if (!order.ok()) {
        out.messages << order.refusal;
        return out;
    }
    const QString target = output_beside(input, output_suffix(code));
    if (!outputs_may_be_written({target}, spare + QStringList{input}, out)) return out;
    h.start_progress(static_cast<int64_t>(order.pages.size()) - 1);
    if (!write_pages(pdf, in, 0, target, order.pages, h, out)) return out;
    out.ok = true;
    return out;
}

// ---- Split plans ------------------------------------------------------------------------

SplitForm split_form(const QString& spec) {
    if (spec.startsWith(u'P', Qt::CaseInsensitive)) return SplitForm::Orientation;
    if (spec.startsWith(u's', Qt::CaseInsensitive)) return SplitForm::Sections;
    if (spec.contains(u',')) return SplitForm::RangeList;
    return SplitForm::PageCount;
}

namespace {

// The files of a range list, each item "first-last" (a single page is
// "7-7"). An item is refused when it names a page below 1 or above n, runs
// backwards, or could not be a plain file name (it becomes one).
bool range_files(const QStringList& items, int64_t n, std::vector<SplitFile>& files) {
    for (const QString& item : items) {
        const double first = number(item.section(u'-', 0, 0));
        const double last = item.contains(u'-') ? number(item.section(u'-', 1, 1)) : 0;
        const double count = static_cast<double>(n);
        if (first > last || first > count || last > count || !(first >= 1) || item.contains(u'/') ||
            item.contains(QLatin1String("..")))
            return false;
        SplitFile f;
        f.label = item;
        f.first_step = whole_number(first);
        f.last_step = whole_number(last);
        for (int64_t p = f.first_step; p <= f.last_step; ++p) f.pages.push_back(p);
        files.push_back(std::move(f));
    }
    return true;
}

}  // namespace

SplitPlan split_plan(const QString& spec, int64_t n, const std::vector<PageSize>& shapes) {
    SplitPlan plan;
    plan.form = split_form(spec);
    switch (plan.form) {
    case SplitForm::PageCount: {
        const int64_t each = whole_number(number(spec));
        if (each < 1) {
            plan.refusal = QStringLiteral("Please specify number of pages in each file");
            return plan;
        }
        QStringList items;
        for (int64_t a = 1; a <= n;) {
            const int64_t b = each > n - a ? n : a + each - 1;
            items << QString::number(a) + u'-' + QString::number(b);
            a = b + 1;
        }
        range_files(items, n, plan.files);
        break;
    }
    case SplitForm::RangeList:
        if (!range_files(spec.split(u','), n, plan.files)) {
            plan.files.clear();
            plan.refusal = kInvalid;
        }
        break;
    case SplitForm::Sections: {
        // Section k takes every N-th page from page k.
        const int64_t each = whole_number(number(spec.mid(1)));
        if (each < 1 || n % each > 0) {
            plan.refusal = kInsufficient;
            return plan;
        }
        for (int64_t k = 1; k <= each; ++k) {
            SplitFile f;
            f.label = QString::number(k);
            for (int64_t p = k; p <= n; p += each) f.pages.push_back(p);
            f.last_step = static_cast<int64_t>(f.pages.size()) - 1;
            plan.files.push_back(std::move(f));
        }
        break;
    }
    case SplitForm::Orientation: {
        // A square page is portrait.
        SplitFile portrait, landscape;
        portrait.label = QStringLiteral("Portrait");
        landscape.label = QStringLiteral("Landscape");
        for (int64_t p = 1; p <= n && p <= static_cast<int64_t>(shapes.size()); ++p) {
            const PageSize& s = shapes[static_cast<size_t>(p - 1)];
            (s.height >= s.width ? portrait : landscape).pages.push_back(p);
        }
        plan.files.push_back(std::move(portrait));
        plan.files.push_back(std::move(landscape));
        break;
    }
    }
    return plan;
}

QString split_folder(const QString& input) {
    return QFileInfo(input).dir().filePath(QStringLiteral("Pages from ") + files::NameWithoutExtension(input));
}

namespace {

// A file of the orientation form: every page upright on a page of its shown
// size, drawn from a template turned as the page is shown.
bool write_upright(pdf::PdfEngine& pdf, ImportSet& in, const QString& target, const std::vector<int64_t>& pages,
                   const std::vector<PageSize>& shapes, const JobHooks& h, JobOutcome& out) {
    OutputDocument doc(pdf);
    if (!doc.begin(target, out)) return false;
    in.make_current(0);
    for (int64_t p : pages) {
        const PageSize& s = shapes[static_cast<size_t>(p - 1)];
        int64_t t = pdf.ImportPage(p);
        if (t < 0) {
            out.messages << unable_to_read(in.path(0));
            return false;
        }
        pdf.Append();
        pdf.SetPageWidth(s.width);
        pdf.SetPageHeight(s.height);
        // A turn written negatively (-90) is the same turn counted the
        // other way (270).
        const int64_t turn = ((pdf.GetInOrientation(p) % 360) + 360) % 360;
        if (turn > 0) t = pdf.RotateTemplate(t, turn, false);
        if (!pdf.PlaceTemplateEx(t, 0, 0, s.width, s.height)) {
            out.messages << unable_to_read(in.path(0));
            return false;
        }
        h.pause();
    }
    return doc.finish(out);
}

// Whether a path lies inside the folder (or is the folder).
bool inside(const QString& path, const QString& folder) {
    const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return p == f || p.startsWith(f + u'/');
}

}  // namespace

JobOutcome split_pages(pdf::PdfEngine& pdf, const QString& input, const QString& spec, const QStringList& spare,
                       const JobHooks& h) {
    JobOutcome out;
    h.set_caption(QStringLiteral("Reading PDF"));
    if (input.isEmpty()) return out;
    ImportSet in(pdf);
    JobOutcome unread;
    if (!in.add(input, unread)) return out;
    const int64_t n = in.pages(0);
    std::vector<PageSize> shapes;
    if (split_form(spec) == SplitForm::Orientation)
        for (int64_t p = 1; p <= n; ++p) shapes.push_back(import_page_size(pdf, p));
    const SplitPlan plan = split_plan(spec, n, shapes);
    if (!plan.ok()) {
        out.messages << plan.refusal;
        return out;
    }
    const QString folder = split_folder(input);
    const QString shown = QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath());
    for (const QString& f : spare + QStringList{input}) {
        if (inside(f, folder)) {
            out.messages << QStringLiteral("The output ") + files::FileName(folder) +
                                QStringLiteral(" would replace an input file.");
            return out;
        }
    }
    // The files go into a new folder beside the input, which takes the
    // split's name once all of them are written. The half-made folders
    // that earlier splits which were killed left beside it go first; an old
    // folder they had moved aside stays hidden until this split, let
    // replace the output, has put its own in place.
    // What stands at the name is looked at once: that entry is the one
    // asked about, and the only one the split replaces.
    files::StagedFolder work(folder);
    const bool exists = work.replacing();
    if (exists) {
        if (!h.ask(QStringLiteral("Over write ") + shown + QStringLiteral(" ?"))) return out;
        // The old folder goes only once the new one has its name: what
        // would stop its deletion stops the split now, before anything is
        // written.
        if (const files::DeletionBlock block = work.deletion_block()) {
            out.messages << Module1::unable_to_delete(block.path) << QStringLiteral("Unable to delete ") + shown;
            return out;
        }
    }
    if (!work.make()) {
        out.messages << QStringLiteral("Unable to write ") + files::FileName(folder);
        return out;
    }
    // The files reach the disk before the folder takes its name, each as
    // it is written or, for many, all together (files::SyncedFolder).
    files::SyncedFolder synced(work.path(), static_cast<qsizetype>(plan.files.size()));
    const QString base = files::NameWithoutExtension(input);
    const bool ranges = plan.form == SplitForm::PageCount || plan.form == SplitForm::RangeList;
    QStringList written;
    for (const SplitFile& f : plan.files) {
        const QString name = base + u'_' + f.label + QStringLiteral(".pdf");
        const QString target = QDir(work.path()).filePath(name);
        h.set_caption(ranges ? QStringLiteral("Splitting pages ") + f.label : QStringLiteral("Splitting pages"));
        JobOutcome step;
        bool ok;
        if (plan.form == SplitForm::Orientation) {
            ok = write_upright(pdf, in, target, f.pages, shapes, h, step);
        } else {
            h.start_progress(f.last_step);
            ok = write_pages(pdf, in, 0, target, f.pages, h, step, f.first_step);
        }
        out.messages << step.messages;
        if (!ok) return out;
        written << name;
        h.pause();
    }
    in.close_all();
    if (!synced.sync()) {
        out.messages << QStringLiteral("Unable to write ") + files::FileName(folder);
        return out;
    }
    // The old folder is deleted only once the new one has its name: a job
    // stopped at any point leaves one of them whole.
    files::FolderReplacement placed;
    if (exists) placed = synced.replace(folder, [&h](const files::FoundEntry& old) { return h.delete_folder(old); });
    else placed.placed = synced.move_to(folder);
    if (!placed.placed) {
        out.messages << QStringLiteral("Unable to write ") + files::FileName(folder);
        return out;
    }
    if (!placed.left.isEmpty())
        out.messages << QStringLiteral("Unable to delete ") + QDir::toNativeSeparators(placed.left);
    for (const QString& name : written) out.outputs << QDir(folder).filePath(name);
    out.ok = true;
    return out;
}

// ---- Separating black-and-white and colour pages ---------------------------------------

bool black_and_white(const QImage& picture) { return !picture.isNull() && image::isGray(picture, 4); }

namespace {

// Whether each page of the input carries colour, every page rendered once
// (a page that renders to no picture counts as colour). The engine given
// (its input current, parsed once for the whole job) makes a one-page copy
// of each page in turn, and a few worker threads render the
// copies (rendering is the slow part and needs no engine); at most a few
// copies wait at a time. This thread shows the count of pages judged and
// lets other work run meanwhile. False when a page could not be read.
bool judge_pages(pdf::PdfEngine& pdf, int64_t n, std::vector<bool>& coloured, const JobHooks& h) {
    const int64_t workers =
        std::clamp<int64_t>(n / 32, 1, std::clamp(QThread::idealThreadCount(), 1, kMaxJudges));
    const size_t most_waiting = static_cast<size_t>(2 * workers);
    std::vector<char> colour(static_cast<size_t>(n), 1);
    std::mutex m;
    std::condition_variable changed;
    std::deque<std::pair<int64_t, QByteArray>> waiting;
    bool made_all = false;
    int64_t judged = 0;
    std::vector<std::thread> threads;
    for (int64_t w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            std::unique_lock<std::mutex> lock(m);
            for (;;) {
                changed.wait(lock, [&] { return made_all || !waiting.empty(); });
                if (waiting.empty()) return;
                auto [p, copy] = std::move(waiting.front());
                waiting.pop_front();
                changed.notify_all();
                lock.unlock();
                const bool colourful = !black_and_white(pdf::PdfEngine::RenderPageCopy(copy));
                lock.lock();
                colour[static_cast<size_t>(p - 1)] = colourful;
                ++judged;
                changed.notify_all();
            }
        });
    }
    bool failed = false;
    int64_t shown = -1, next = 1;
    for (;;) {
        int64_t done = 0;
        bool room = false;
        {
            std::unique_lock<std::mutex> lock(m);
            auto can_make = [&] { return next <= n && waiting.size() < most_waiting; };
            changed.wait_for(lock, std::chrono::milliseconds(5), [&] { return judged != shown || can_make(); });
            done = judged;
            room = can_make();
        }
        if (done != shown) h.step(shown = done);
        if (done == n) break;
        // A page known without a render is not rendered: one that paints
        // exact greys alone is black and white (also where Poppler would
        // draw no picture of it: it carries more annotations than Poppler
        // takes on a page, yet every mark of it prints grey); any other
        // page Poppler would draw no picture of is colour.
        const int foreseen = !room ? -1 : pdf.InPageGrey(next) ? 0 : pdf.InPageUndrawn(next) ? 1 : -1;
        if (foreseen >= 0) {
            std::lock_guard<std::mutex> lock(m);
            colour[static_cast<size_t>(next++ - 1)] = static_cast<char>(foreseen);
            ++judged;
        } else if (room) {
            QByteArray copy = pdf.InPageCopy(next);
            if (copy.isEmpty()) {
                failed = true;
                break;
            }
            std::lock_guard<std::mutex> lock(m);
            waiting.emplace_back(next++, std::move(copy));
            changed.notify_all();
        }
        h.pause();
    }
    {
        std::lock_guard<std::mutex> lock(m);
        made_all = true;
        if (failed) waiting.clear();
    }
    changed.notify_all();
    for (std::thread& t : threads) t.join();
    h.step(judged);
    coloured.assign(colour.begin(), colour.end());
    return !failed;
}

}  // namespace

Separation separation_plan(const std::vector<bool>& colour, bool back) {
    Separation s;
    const int64_t n = static_cast<int64_t>(colour.size());
    for (int64_t j = 1; j <= n; j += 2) {
        const bool has_b = j + 1 <= n;
        const bool ca = colour[static_cast<size_t>(j - 1)];
        const bool cb = has_b && colour[static_cast<size_t>(j)];
        if (back) {
            // A sheet goes whole: to the black output only when both sides are.
            std::vector<int64_t>& to = ca || cb ? s.colour : s.black;
            to.push_back(j);
            if (has_b) to.push_back(j + 1);
        } else {
            (ca ? s.colour : s.black).push_back(j);
            if (has_b) (cb ? s.colour : s.black).push_back(j + 1);
        }
    }
    return s;
}

JobOutcome separate(pdf::PdfEngine& pdf, const QString& input, bool back, const QStringList& spare,
                    const JobHooks& h) {
    JobOutcome out;
    if (input.isEmpty()) return out;
    const QString name = files::FileName(input);
    h.set_caption(QStringLiteral("Reading ") + name);
    ImportSet in(pdf);
    JobOutcome unread;
    if (!in.add(input, unread)) return out;
    const int64_t n = in.pages(0);
    const QString black = output_beside(input, QStringLiteral("_Black.pdf"));
    const QString colour = output_beside(input, QStringLiteral("_Color.pdf"));
    if (!outputs_may_be_written({black, colour}, spare + QStringList{input}, out)) return out;

    h.set_caption(QStringLiteral("Separating Black pages in ") + name);
    h.start_progress(n);
    std::vector<bool> coloured;
    in.make_current(0);
    if (!judge_pages(pdf, n, coloured, h)) {
        out.messages << unable_to_read(input);
        return out;
    }
    const Separation plan = separation_plan(coloured, back);
    h.start_progress(static_cast<int64_t>(plan.black.size()) - 1);
    if (!write_pages(pdf, in, 0, black, plan.black, h, out)) return out;
    h.set_caption(QStringLiteral("Separating Color pages in ") + name);
    h.start_progress(static_cast<int64_t>(plan.colour.size()) - 1);
    if (!write_pages(pdf, in, 0, colour, plan.colour, h, out)) return out;
    out.ok = true;
    return out;
}

}  // namespace pdf_tools::pages
