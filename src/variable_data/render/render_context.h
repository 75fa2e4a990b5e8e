#pragma once

// What the field renderers of a variable-data run read and write besides the
// field text language's run context: the run's own PDF object, the copy of
// the field table, the page size, the preferred unit of the run, the colour
// list and the spot colour spaces of the output document, and the field's own
// font. The production run fills one before it draws the first card; the
// renderers never read a window or write a global.

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "shared/colour_spec.h"
#include "variable_data/language/field_language.h"
#include "variable_data/run/run_context.h"

namespace pdf {
class PdfEngine;
class SharedImportFile;
}
namespace barcode {
class SymbolSource;
}

namespace vd::render {

// The spot colours of the colour list as colour spaces of one output
// document: names and DeviceN handles in parallel, in colour-list order.
// A handle belongs to the document it was made in: the run calls reset()
// when it starts a new output document (create_spot also makes them afresh
// when it sees another output file, or a page count that did not grow).
struct SpotColours {
    QStringList names;
    std::vector<std::int64_t> handles;
    bool made = false;              // made for the current document
    std::int64_t made_at_pages = 0; // page count of the document when they were made
    QString made_for;               // output file of that document ("" in memory)

    // Forgets the handles: the next create_spot makes them for a new document.
    void reset()
    {
        names.clear();
        handles.clear();
        made = false;
        made_at_pages = 0;
        made_for.clear();
    }
    // The handle of the first entry holding the name (letter case ignored);
    // -1 when there is none.
    std::int64_t find(QStringView name) const
    {
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0) return handles[static_cast<size_t>(i)];
        return -1;
    }
    bool contains(QStringView name) const
    {
        for (const QString& n : names)
            if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    }
};

// A modal message to the operator, shown on the user-interface thread; the
// calling thread waits until it is dismissed.
void show_message(const QString& text);

class RenderContext {
public:
    explicit RenderContext(vd::RunContext& run_context) : run(run_context), language(run_context) {}
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    vd::RunContext& run;               // cr, var_data, filedata, data_file, vars, random source, errors
    vd::language::FieldLanguage language;  // filling of field texts
    pdf::PdfEngine* pdf = nullptr;     // the run's own PDF object, with a page open
    // The run's barcode symbols (encoded ahead of the cards); none: every
    // barcode field encodes its own.
    barcode::SymbolSource* symbols = nullptr;

    std::vector<QStringList> m_var;    // the field table: twelve cells a row
    double pw = 0;                     // width of the page being drawn, points
    double ph = 0;                     // height of the page being drawn, points
    QString pref_unit = QStringLiteral("mm");  // the run's preferred unit
    QString spot_file;                 // path of the colour list ("spot.txt")
    SpotColours spots;

    // The field's own font, set by every text field for its lines and read by
    // "$df" and the text measure. Kept here, never in the application's
    // default font.
    QString default_font;
    std::int64_t default_type = 0;
    double default_size = 0;
    double fscale = 1;                 // factor on the size of the line being written
    QString new_line = QStringLiteral("|");

    // Called with every file a field finds by its name before it is read;
    // the run refuses there a file that one of its outputs would replace.
    std::function<void(const QString& file)> input_hook;
    // True for a file beside the template that the run itself has written
    // by this point of its order: it stands there for the field (and goes
    // to the input hook) whether or not it has reached the disk yet, so
    // that what a field finds never depends on when the run's files are
    // put in place.
    std::function<bool(const QString& file)> written_output;

    // The run's reading of a file a "PDF" row places a page of (the path as
    // file_beside_template gives it), where the run read it for the cards;
    // empty (or an empty reading): the field reads the file itself.
    std::function<pdf::SharedImportFile(const QString& file)> shared_import;

    // Called with every message a field shows the operator; empty: the
    // message is shown at once (show_message). A card drawn apart from the
    // run keeps its messages for the run to show when it places the card.
    std::function<void(const QString& text)> message_hook;
    void tell(const QString& text)
    {
        if (message_hook) message_hook(text);
        else show_message(text);
    }

    // Called once per pass of the renderers' loops (lines, words, segments,
    // characters, shadings); empty: no yield.
    std::function<void()> yield_hook;
    void yield() const
    {
        if (yield_hook) yield_hook();
    }

    // The record the renderers fill their texts from: the current record
    // when records are loaded, else the empty text. Every renderer decides
    // the same way (a data file chosen always loads its records).
    QString record() const { return run.filedata.isEmpty() ? QString() : run.var_data; }

    // The cell of the current row (column from 0); empty when missing.
    QString cell(int column) const
    {
        const auto r = run.cr;
        if (r < 0 || r >= static_cast<std::int64_t>(m_var.size())) return {};
        const QStringList& row = m_var[static_cast<size_t>(r)];
        return column >= 0 && column < row.size() ? row[column] : QString();
    }

    // One line to the run's error lines.
    void report(const QString& message) { run.report_error(message); }
    // One line, only the first time this key is reported in the run (a bad
    // setting that every card would repeat). A card drawn apart from the run
    // (defer_once set) cannot know what the run reported before it: its line
    // is kept with its key, and the run writes it only if it is the first.
    void report_once(const QString& key, const QString& message)
    {
        if (defer_once) {
            deferred_once.emplace_back(run.error_lines.size(), key);
            report(message);
            return;
        }
        if (!first_report(key)) return;
        report(message);
    }
    // True the first time a key is reported in the run (and it is noted).
    bool first_report(const QString& key)
    {
        if (reported_.contains(key)) return false;
        reported_.insert(key, true);
        return true;
    }
    bool defer_once = false;
    // The keys of the deferred lines, by their place in run.error_lines.
    std::vector<std::pair<qsizetype, QString>> deferred_once;

    // The parsed colour spec of a Color cell, parsed once per distinct text.
    std::shared_ptr<const vd::editor::ColourSpec> colour_spec(const QString& cell, bool allow_gradient)
    {
        auto& cache = allow_gradient ? spec_cache_ : plain_cache_;
        auto it = cache.constFind(cell);
        if (it != cache.constEnd()) return it.value();
        if (cache.size() >= kMaxCachedSpecs) cache.clear();
        auto spec = std::make_shared<const vd::editor::ColourSpec>(
            vd::editor::parse_colour_spec(cell, allow_gradient));
        cache.insert(cell, spec);
        return spec;
    }

    // Val(spoints(v)) and Val(points(v)) in the run's unit: the lengths of
    // the cells in points, signed and without the sign. Remembered per
    // value, as a card's cells come again on every card.
    double signed_points(double value);
    double unsigned_points(double value);

    // The line for a character that a font has no glyph for, as "Text Para"
    // reports one it replaces.
    static QString missing_glyph_message(char32_t code, const QString& font);
    // Forgets the characters the PDF object drew without a glyph so far;
    // report_missing_glyphs() then writes one line for each character of a
    // font that it draws so after, once (a row's repeats and shadows add
    // none).
    void forget_missing_glyphs();
    void report_missing_glyphs();

    // Whether a font family is installed (letter case ignored), asked of the
    // PDF object once per family. The family "" counts as installed.
    bool font_installed(const QString& family);
    // Writes one error line, the first time a family that is not installed
    // is asked for in this run: the PDF object draws with a substitute.
    void check_font(const QString& family);

private:
    static constexpr qsizetype kMaxCachedSpecs = 4096;
    double remembered_points(double value, bool keep_sign);
    struct PointsSlot {
        double value = 0, points = 0;
        bool used = false;
    };
    QString points_unit_;
    std::array<PointsSlot, 256> signed_points_{}, unsigned_points_{};
    QHash<QString, bool> font_known_;
    QString last_font_family_;
    bool last_font_known_ = true;
    QHash<QString, bool> reported_;
    QHash<QString, std::shared_ptr<const vd::editor::ColourSpec>> spec_cache_;
    QHash<QString, std::shared_ptr<const vd::editor::ColourSpec>> plain_cache_;
};

}  // namespace vd::render
