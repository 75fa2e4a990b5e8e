#pragma once

// The run context of a variable-data production run: everything the field
// text language reads and writes while the production thread draws the
// cards. The run fills it from the settings snapshot and the data in memory
// before it starts and keeps its run state in it; the language never looks at
// a window or at a global that the GUI thread writes.
//
// Header only: the production run, which lives in this folder's library,
// links the language, and the language needs nothing but this class.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace vd {

// A small name-to-text dictionary whose names compare ignoring letter case
// (variables and constants). Lookups do not allocate.
class NameMap {
public:
    // Sets the value of a name; a name already present (letter case ignored)
    // keeps its first spelling and takes the new value.
    void set(const QString& name, const QString& value)
    {
        if (QString* v = find_mutable(name)) {
            *v = value;
            return;
        }
        entries_.emplace_back(name, value);
    }

    // The value of a name, or nullptr when the name is not present.
    const QString* find(QStringView name) const
    {
        for (const auto& e : entries_) {
            if (e.first.size() == name.size() && name.compare(e.first, Qt::CaseInsensitive) == 0)
                return &e.second;
        }
        return nullptr;
    }

    bool contains(QStringView name) const { return find(name) != nullptr; }
    void clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    const std::vector<std::pair<QString, QString>>& entries() const { return entries_; }

private:
    QString* find_mutable(QStringView name)
    {
        for (auto& e : entries_) {
            if (e.first.size() == name.size() && name.compare(e.first, Qt::CaseInsensitive) == 0)
                return &e.second;
        }
        return nullptr;
    }

    std::vector<std::pair<QString, QString>> entries_;
};

class RunContext {
public:
    // ---- Data in memory ------------------------------------------------
    QStringList filedata;  // the records of the data file, fields separated by TAB
    QStringList head;      // the field names; entry i names field i + 1
    QString var_data;      // the current record (one element of filedata)
    QString data_file;     // path of the chosen data file; empty when none

    // ---- Dictionaries --------------------------------------------------
    NameMap vars;      // "Variable" rows of the current pass; renewed by the run
    NameMap konstant;  // the constants list of the data tab

    // ---- Field markers (the data tab's current values) -----------------
    QString v_start = QStringLiteral("[");
    QString v_end = QStringLiteral("]");

    // ---- Run state -----------------------------------------------------
    std::int64_t page_no = 0;            // current value of the numbering
    std::int64_t counter = 0;            // the free counter
    std::int64_t saved_page_number = 0;  // kept by "$save"
    std::int64_t sheet_no = 0;           // sheets begun so far
    std::int64_t cv = 0;                 // number of the card being produced, from 1
    std::int64_t cr = 0;                 // index of the field row being drawn
    std::int64_t shr = 0;                // row of the card's place, from 1, from the bottom
    std::int64_t shc = 0;                // column of the card's place, from 1, from the left
    QString stack_number;                // "$stack": the stack number of card cv, set by the run for every card
    QStringList u_array;                 // values returned by random calls with the flag "u"
    QString pdf_out;                     // path of the output PDF
    QString template_file;               // path of the template PDF (first entry of the input list)

    // ---- Numbering and layout snapshot ---------------------------------
    QString m_digits = QStringLiteral("1");  // "Min. Digits", or "R"/"r" for Roman numerals
    QString m_skip = QStringLiteral("1");    // "Skip": the step of the numbering
    QString m_prefix_text;                   // "Prefix Text"
    QString m_suffix_text;                   // "Suffix Text"
    bool m_of_pages = false;                 // "of pages"
    QString m_pg_qty = QStringLiteral("1");  // the quantity (total of the "of" form)
    QString m_start = QStringLiteral("TL");  // start corner: "TL", "TR", "BL" or "BR"
    QString m_cols = QStringLiteral("1");    // cards across a sheet
    QString m_rows = QStringLiteral("1");    // cards up a sheet

    // ---- Random source -------------------------------------------------
    // The random functions and "spell" draw from randomizer when it is set
    // (the application's one source, or a seeded engine in tests), otherwise
    // from an engine of this context.
    std::mt19937_64* randomizer = nullptr;
    std::mt19937_64& rng() { return randomizer ? *randomizer : own_randomizer_; }

    // ---- Error sink ----------------------------------------------------
    // Lines the run writes to "error.txt", one per problem, in the run's
    // error-line form "Card <cv> Line <cr + 1> : <message>".
    QStringList error_lines;
    void report_error(const QString& message)
    {
        error_lines.append(QStringLiteral("Card ") + QString::number(cv) + QStringLiteral(" Line ") +
                           QString::number(cr + 1) + QStringLiteral(" : ") + message);
    }

private:
    std::mt19937_64 own_randomizer_{std::random_device{}()};
};

}  // namespace vd
