// The earlier function forms: the pass loop, their two function tables and
// the functions whose results differ from the current language's.

#include "earlier/function_forms.h"

#include <QLatin1StringView>

#include <cmath>
#include <optional>
#include <span>

#include "variable_data/language/field_language.h"
#include "variable_data/language/numbers.h"

namespace earlier {

namespace {

using namespace Qt::Literals::StringLiterals;
using vd::language::leading_number;
using vd::language::number_text;

// How a function of a table computes its result: as the current language's
// function of the same name, or by the earlier rule of its own.
enum class Rule { Shared, ChrHex, If, Sum, Mul };

struct Function {
    QLatin1StringView name;
    Rule rule = Rule::Shared;
};

// The brace form, in the order in which a pass tries the functions.
constexpr Function kBraceFunctions[] = {
    {"date"_L1},         {"chr"_L1},           {"chr_hex"_L1, Rule::ChrHex}, {"asc_hex"_L1},
    {"hex"_L1},          {"in_words"_L1},      {"trim"_L1},                  {"ltrim"_L1},
    {"rtrim"_L1},        {"single_space"_L1},  {"reverse_text"_L1},          {"no_space"_L1},
    {"in_words_upper"_L1}, {"in_words_lower"_L1}, {"in_digits"_L1},          {"in_digits_upper"_L1},
    {"in_digits_lower"_L1}, {"mid"_L1},        {"left"_L1},                  {"right"_L1},
    {"field"_L1},        {"upper"_L1},         {"lower"_L1},                 {"title"_L1},
    {"replace"_L1},      {"if"_L1, Rule::If},  {"spell"_L1},                 {"sum"_L1, Rule::Sum},
    {"mul"_L1, Rule::Mul}, {"mod"_L1},         {"min"_L1},                   {"max"_L1},
};
static_assert(std::size(kBraceFunctions) == 32);

// The parenthesis form.
constexpr Function kParenFunctions[] = {
    {"chr"_L1},          {"chr_hex"_L1, Rule::ChrHex}, {"asc_hex"_L1},        {"hex"_L1},
    {"in_words"_L1},     {"trim"_L1},          {"ltrim"_L1},                 {"rtrim"_L1},
    {"single_space"_L1}, {"no_space"_L1},      {"in_words_upper"_L1},        {"in_words_lower"_L1},
    {"in_digits"_L1},    {"in_digits_upper"_L1}, {"in_digits_lower"_L1},     {"mid"_L1},
    {"field"_L1},        {"upper"_L1},         {"lower"_L1},                 {"title"_L1},
    {"replace"_L1},      {"if"_L1, Rule::If},
};
static_assert(std::size(kParenFunctions) == 22);

struct Form {
    QChar open;
    QChar close;
    std::span<const Function> functions;
};

QStringView part(QStringView arguments, qsizetype number)
{
    qsizetype start = 0;
    for (qsizetype i = 1; i < number; ++i) {
        const qsizetype tilde = arguments.indexOf(u'~', start);
        if (tilde < 0) return {};
        start = tilde + 1;
    }
    const qsizetype end = arguments.indexOf(u'~', start);
    return end < 0 ? arguments.mid(start) : arguments.mid(start, end - start);
}

// "@@if": x when the condition holds, else y. The condition is an equality
// when it holds "=", an order of texts when it holds ">"; holding both, the
// equality decides. Neither: no value.
std::optional<QString> earlier_if(QStringView arguments)
{
    const QStringView condition = part(arguments, 1);
    const qsizetype eq = condition.indexOf(u'=');
    const qsizetype gt = condition.indexOf(u'>');
    if (eq < 0 && gt < 0) return std::nullopt;
    const bool equality = eq >= 0;
    const qsizetype at = equality ? eq : gt;
    const QChar op = equality ? u'=' : u'>';
    const QStringView left = condition.left(at).trimmed();
    const qsizetype next = condition.indexOf(op, at + 1);
    const QStringView right =
        (next < 0 ? condition.mid(at + 1) : condition.mid(at + 1, next - at - 1)).trimmed();
    const int order = vd::language::text_order(left, right);
    const bool holds = equality ? order == 0 : order > 0;
    return (holds ? part(arguments, 2) : part(arguments, 3)).toString();
}

// "@@sum" and "@@mul": the parts but the last added (multiplied) together;
// the last part is the digit count, which, above 0, rounds the value to a
// whole number written with at least that many digits.
QString earlier_total(vd::RunContext& ctx, QStringView arguments, bool product)
{
    const QList<QStringView> parts = arguments.split(u'~');
    double value = product ? 1 : 0;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        if (product)
            value *= leading_number(parts[i]);
        else
            value += leading_number(parts[i]);
    }
    const double count = leading_number(parts.back());
    if (!(count > 0) || !std::isfinite(value)) return number_text(value);
    std::int64_t digits = vd::language::whole_part(count);
    if (digits > vd::language::kMaxGeneratedLength) {
        ctx.report_error(QStringLiteral("@@%1 asks for more than %2 digits")
                             .arg(product ? "mul"_L1 : "sum"_L1)
                             .arg(vd::language::kMaxGeneratedLength));
        digits = vd::language::kMaxGeneratedLength;
    }
    const double rounded = std::round(value);  // halves away from zero
    QString text = number_text(std::fabs(rounded));
    if (text.size() < digits) text.prepend(QString(qsizetype(digits - text.size()), u'0'));
    if (rounded < 0) text.prepend(u'-');
    return text;
}

bool hex_digits(QStringView text)
{
    if (text.isEmpty() || text.size() > 4) return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f'))) return false;
    }
    return true;
}

std::optional<QString> evaluate(vd::RunContext& ctx, vd::language::FieldLanguage& language, const Function& f,
                                QStringView arguments)
{
    switch (f.rule) {
    case Rule::ChrHex:
        if (!hex_digits(arguments)) return std::nullopt;
        break;
    case Rule::If:
        return earlier_if(arguments);
    case Rule::Sum:
        return earlier_total(ctx, arguments, false);
    case Rule::Mul:
        return earlier_total(ctx, arguments, true);
    case Rule::Shared:
        break;
    }
    return language.call_one(QString(f.name), arguments);
}

QString evaluate_passes(vd::RunContext& ctx, const QString& input, const Form& form)
{
    QString text = input;
    vd::language::FieldLanguage language(ctx);
    qint64 work = 0;
    for (int pass = 0; pass < kMaxFunctionPasses; ++pass) {
        if (!text.contains("@@"_L1)) return text;
        bool applied = false;
        for (const Function& f : form.functions) {
            const QString opening = QStringLiteral("@@") + f.name + form.open;
            qsizetype from = 0;
            for (;;) {
                const qsizetype at = text.indexOf(opening, from, Qt::CaseInsensitive);
                if (at < 0) break;
                const qsizetype begin = at + opening.size();
                const qsizetype close = text.indexOf(form.close, begin);
                // No closing bracket here means none for any later call.
                if (close < 0) break;
                const std::optional<QString> value =
                    evaluate(ctx, language, f, QStringView(text).mid(begin, close - begin));
                if (!value) {
                    from = at + 2;  // this call stays; a later one may be evaluated
                    continue;
                }
                text.replace(at, close + 1 - at, *value);
                applied = true;
                break;
            }
            work += text.size();
        }
        if (!applied) return text;
        if (text.size() > vd::language::kMaxTextLength || work > vd::language::kMaxScanWork) break;
    }
    ctx.report_error(QStringLiteral("Function calls do not come to an end; the text is used as it stands"));
    return text;
}

}  // namespace

QString call_function2(vd::RunContext& context, const QString& text)
{
    return evaluate_passes(context, text, Form{u'{', u'}', kBraceFunctions});
}

QString call_function1(vd::RunContext& context, const QString& text)
{
    return evaluate_passes(context, text, Form{u'(', u')', kParenFunctions});
}

}  // namespace earlier
