#pragma once

// The field text language of the variable-data tool: the filling of a field
// text from the current record (references between the field markers:
// variables, built-in tokens, constants and data fields), the function calls
// written "@@" name "{" arguments "}", and the If condition of a field row.
//
// Everything runs on the production thread against one RunContext; nothing
// here touches a window or a global that another thread writes.

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <optional>

#include "variable_data/run/run_context.h"

namespace vd::language {

// Bounds on work that the texts themselves could otherwise make endless.
// Reaching one ends the evaluation with the text as it stands and writes one
// line to the run's error lines.
inline constexpr int kMaxSubstitutions = 10000;        // references replaced in one get_text
inline constexpr int kMaxFunctionPasses = 10000;       // calls evaluated in one call_function
inline constexpr qsizetype kMaxTextLength = 1000000;   // characters of a text being evaluated
inline constexpr qint64 kMaxScanWork = 100000000;      // characters moved by the replacements of one evaluation
inline constexpr qsizetype kMaxGeneratedLength = 10000;  // characters one count may ask for
inline constexpr std::int64_t kMaxSpellSwaps = 100000;
inline constexpr int kMaxUniqueAttempts = 100000;      // draws of one call with the flag "u"

class FieldLanguage {
public:
    explicit FieldLanguage(RunContext& context) : ctx_(context) {}

    // The text with every reference between the field markers replaced by
    // its value, looked up in this order: variables, built-in tokens,
    // constants, fields of `record`. `third` is not read.
    QString get_text(const QString& text, const QString& record, const QString& third = QString());

    // The text with its function calls evaluated, innermost first.
    QString call_function(const QString& text);

    // One function of the function table, named without "@@" and "{"
    // (letter case ignored), on its argument text: its value, or nullopt when
    // the name is not in the table or the call has no value.
    std::optional<QString> call_one(QStringView name, QStringView arguments);

    // Whether a field row with this If condition is drawn for the current
    // record.
    bool get_filter(const QString& condition);

    // What the production run and the renderers do with a field text: fill
    // it, then evaluate its calls when it holds "@@".
    QString fill(const QString& text, const QString& record);

    RunContext& context() { return ctx_; }

private:
    using Args = QVarLengthArray<QStringView, 8>;

    QString lookup(QStringView name, const QString& record);
    bool builtin_token(QStringView name, const QString& record, QString& value);
    QString current_number(std::int64_t n) const;
    QString end_number() const;
    QString all_fields(QStringView name, const QString& record) const;

    // Evaluates one call; false when the call has no value and the
    // evaluation must stop with the text as it is.
    bool evaluate(int function, QStringView arguments, QString& value);
    const Args& split(QStringView arguments);

    QString fn_spell(const Args& a);
    QString fn_random_range(const Args& a);
    QString fn_random_text(const Args& a, bool letters);
    QString fn_total(const Args& a) const;
    QString fn_count(const Args& a, bool by_value) const;
    QString fn_count_all(const Args& a) const;
    int field_number(QStringView name) const;

    std::int64_t range_draw(std::int64_t low, std::int64_t high);
    double fraction_draw();

    RunContext& ctx_;
    Args args_;
};

// The piece `number` (from 1) of a record divided at TAB; an empty view when
// the record has fewer pieces.
QStringView record_field(QStringView record, qsizetype number);

// The order of texts used by every comparison of the language: character by
// character, letter case ignored.
inline int text_order(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive); }

}  // namespace vd::language
