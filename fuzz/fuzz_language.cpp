// Fuzzes the field text language: the filling of references, the function
// calls and the If condition, on arbitrary texts, records and values.
//
// Input: up to four pieces separated by newlines: the field text, the value
// of the variables "v" and "a", one more data record, the value of the
// constant "k". A first byte 0x01 switches to the markers "<<" and ">>",
// 0x02 to the same marker "%" at both ends. In a second pass over the field
// text every other control character c followed by a character d opens a
// call of the function numbered c + d in the function table, so that single
// mutations make well-formed calls.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <random>

#include "variable_data/language/field_language.h"
#include "variable_data/run/run_context.h"

namespace {

const char* const kNames[] = {
    "date",      "right",          "upper",          "lower",     "title",           "chr",
    "chr_hex",   "asc_hex",        "hex",            "trim",      "ltrim",           "rtrim",
    "single_space", "reverse_text", "no_space",      "in_words",  "in_words_upper",  "in_words_lower",
    "in_digits", "in_digits_upper", "in_digits_lower", "mid",     "left",            "field",
    "replace",   "if",             "spell",          "sum",       "mul",             "div",
    "mod",       "abs",            "min",            "max",       "randomr",         "randomn",
    "randoma",   "format",         "total",          "count",     "count_val",       "count_all",
};

QString with_calls(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 && c != u'\t' && i + 1 < text.size()) {
            const std::size_t n = std::size_t(c) + text[i + 1].unicode();
            out += QStringLiteral("@@") + QString::fromLatin1(kNames[n % std::size(kNames)]) + u'{';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::mt19937_64 rng(1);
    static vd::RunContext ctx;

    QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    ctx.v_start = QStringLiteral("[");
    ctx.v_end = QStringLiteral("]");
    if (input.startsWith(QChar(1))) {
        ctx.v_start = QStringLiteral("<<");
        ctx.v_end = QStringLiteral(">>");
        input.remove(0, 1);
    } else if (input.startsWith(QChar(2))) {
        ctx.v_start = QStringLiteral("%");
        ctx.v_end = QStringLiteral("%");
        input.remove(0, 1);
    }
    const QStringList pieces = input.split(u'\n');
    const QString text = pieces.value(0);
    const QString value = pieces.value(1);
    const QString extra_record = pieces.value(2);
    const QString constant = pieces.value(3);

    ctx.randomizer = &rng;
    rng.seed(size);
    ctx.head = {QStringLiteral("Name"), QStringLiteral("City"), QStringLiteral("Amount"), QStringLiteral("a")};
    ctx.filedata = {QStringLiteral("Smith\tLeeds\t10\tx"), QStringLiteral("Jones\tYork\t2.5\t[v]"),
                    QStringLiteral("\t\t-7\t@@upper{y}"), extra_record};
    ctx.var_data = extra_record;
    ctx.vars.clear();
    ctx.vars.set(QStringLiteral("v"), value);
    ctx.vars.set(QStringLiteral("a"), value);
    ctx.konstant.clear();
    ctx.konstant.set(QStringLiteral("k"), constant);
    ctx.page_no = 0;
    ctx.counter = 0;
    ctx.saved_page_number = 0;
    ctx.sheet_no = 1;
    ctx.cv = 1;
    ctx.cr = 0;
    ctx.shr = 1;
    ctx.shc = 1;
    ctx.m_digits = size % 3 == 0 ? QStringLiteral("R") : QStringLiteral("3");
    ctx.m_of_pages = size % 2 == 0;
    ctx.stack_number = QStringLiteral("A1");
    ctx.u_array.clear();
    ctx.error_lines.clear();

    vd::language::FieldLanguage lang(ctx);
    const QString filled = lang.get_text(text, extra_record);
    const QString called = lang.call_function(text);
    // A text without an end marker or without "@@" comes back unchanged.
    if (!text.contains(ctx.v_end) && filled != text)
        __builtin_trap();
    if (!text.contains(QStringLiteral("@@")) && called != text)
        __builtin_trap();
    (void)lang.call_function(filled);
    (void)lang.get_filter(text);
    (void)lang.fill(value, extra_record);

    const QString composed = with_calls(text);
    (void)lang.call_function(composed);
    (void)lang.get_filter(composed);
    (void)lang.fill(composed, extra_record);
    return 0;
}
