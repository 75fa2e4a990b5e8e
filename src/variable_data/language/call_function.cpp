// Function calls in field texts: "@@" name "{" arguments "}", evaluated
// innermost first, and the functions of the function table.

#include <QHash>
#include <QLatin1StringView>

#include <charconv>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "shared/words.h"
#include "variable_data/language/field_language.h"
#include "variable_data/language/numbers.h"

namespace vd::language {

namespace {

using namespace Qt::Literals::StringLiterals;

// Each value is the position of its name in kFunctions: find_function() returns that position and
// evaluate() switches on it. A new function goes into both lists at the same place.
enum Function {
    kDate,
    kRight,
    kUpper,
    kLower,
    kTitle,
    kChr,
    kChrHex,
    kAscHex,
    kHex,
    kTrim,
    kLtrim,
    kRtrim,
    kSingleSpace,
    kReverseText,
    kNoSpace,
    kInWords,
    kInWordsUpper,
    kInWordsLower,
    kInDigits,
    kInDigitsUpper,
    kInDigitsLower,
    kMid,
    kLeft,
    kField,
    kReplace,
    kIf,
    kSpell,
    kSum,
    kMul,
    kDiv,
    kMod,
    kAbs,
    kMin,
    kMax,
    kRandomr,
    kRandomn,
    kRandoma,
    kFormat,
    kTotal,
    kCount,
    kCountVal,
    kCountAll,
};

// The function table, in the order in which a call's name is compared.
constexpr QLatin1StringView kFunctions[] = {
    "date"_L1,         "right"_L1,          "upper"_L1,          "lower"_L1,
    "title"_L1,        "chr"_L1,            "chr_hex"_L1,        "asc_hex"_L1,
    "hex"_L1,          "trim"_L1,           "ltrim"_L1,          "rtrim"_L1,
    "single_space"_L1, "reverse_text"_L1,   "no_space"_L1,       "in_words"_L1,
    "in_words_upper"_L1, "in_words_lower"_L1, "in_digits"_L1,    "in_digits_upper"_L1,
    "in_digits_lower"_L1, "mid"_L1,         "left"_L1,           "field"_L1,
    "replace"_L1,      "if"_L1,             "spell"_L1,          "sum"_L1,
    "mul"_L1,          "div"_L1,            "mod"_L1,            "abs"_L1,
    "min"_L1,          "max"_L1,            "randomr"_L1,        "randomn"_L1,
    "randoma"_L1,      "format"_L1,         "total"_L1,          "count"_L1,
    "count_val"_L1,    "count_all"_L1,
};
// Catches an entry added to one list only, as long as kCountAll stays the last value. It compares
// counts, so two names in swapped order would still compile and call each other's code.
static_assert(std::size(kFunctions) == kCountAll + 1);

// The whole name must match, letter case ignored, so "in_words" is not taken for "in_words_upper".
// Nothing is trimmed, and an unknown name gives -1.
int find_function(QStringView name)
{
    for (int i = 0; i < int(std::size(kFunctions)); ++i) {
        if (kFunctions[i].size() == name.size() && name.compare(kFunctions[i], Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A missing argument reads as an empty text, so the functions need not test how many arguments
// they were given.
inline QStringView arg(const QVarLengthArray<QStringView, 8>& a, qsizetype i)
{
    return i < a.size() ? a[i] : QStringView();
}

// ---- Characters -------------------------------------------------------

// The UTF-16 offset of the character with index `index` (from 0), counting a
// surrogate pair as one character; clamped to the text.
qsizetype unit_offset(QStringView s, std::int64_t index)
{
    // @@right relies on this: asking for more characters than the text has leads to a negative
    // index, and so to the whole text.
    if (index <= 0)
        return 0;
    qsizetype i = 0;
    std::int64_t k = 0;
    const qsizetype n = s.size();
    while (i < n && k < index) {
        // A pair moves two units for one character: in "A", a pair and "B", index 2 is offset 3.
        // Half a pair on its own counts as one character.
        if (s[i].isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate())
            i += 2;
        else
            ++i;
        ++k;
    }
    return i;
}

// Must count exactly as unit_offset() does, since @@right subtracts from this count and hands the
// result to it.
std::int64_t character_count(QStringView s)
{
    std::int64_t k = 0;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++k) {
        if (s[i].isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate())
            i += 2;
        else
            ++i;
    }
    return k;
}

// The code of the first character; -1 for an empty text.
std::int64_t first_code(QStringView s)
{
    // Zero cannot mark the empty text, because it is the code of U+0000.
    if (s.isEmpty())
        return -1;
    if (s[0].isHighSurrogate() && s.size() > 1 && s[1].isLowSurrogate())
        return QChar::surrogateToUcs4(s[0], s[1]);
    return s[0].unicode();
}

QString character(std::int64_t code)
{
    // Zero, the surrogate range and codes above U+10FFFF are no characters to write, so they give
    // an empty text; code 65 gives "A".
    if (code < 1 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return QString();
    const char32_t c = char32_t(code);
    return QString::fromUcs4(&c, 1);
}

int hex_digit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Raises the first letter of each word and leaves the other letters as they are: "mcDONALD o'neil"
// becomes "McDONALD O'neil".
QString title_case(QStringView s)
{
    QString out = s.toString();
    bool word_start = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c.isLetter()) {
            if (word_start)
                out[i] = c.toUpper();
            word_start = false;
        } else if (c.isNumber() || c.isMark() || c == u'\'' || c == QChar(0x2019)) {
            // Digits, combining marks and both apostrophes belong to the word they stand in, so
            // "3rd" stays as it is and "don't" gets no capital T.
            word_start = false;
        } else {
            word_start = true;
        }
    }
    return out;
}

// Returns a view into the caller's text, which must outlive it. Every kind of white space goes,
// TAB and line ends included, unlike in the two space functions below.
QStringView left_trimmed(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    return s.mid(i);
}

QStringView right_trimmed(QStringView s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace())
        --n;
    return s.left(n);
}

QString single_space(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Compares with the last character written, so a run of any length shrinks to its first
        // space; a run at the start also leaves one. TABs are not touched.
        if (s[i] == u' ' && !out.isEmpty() && out.back() == u' ')
            continue;
        out += s[i];
    }
    return out;
}

QString without_blanks(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        // Only U+0020 is dropped; TABs, line ends and no-break spaces stay.
        if (c != u' ')
            out += c;
    }
    return out;
}

// Pieces count from 1, and a number past the last piece gives an empty text. For "a,b,c" with ","
// and 2, the loop moves start to offset 2, the next separator is at 3, and the result is "b".
QString nth_piece(QStringView text, QStringView separator, std::int64_t number)
{
    if (number < 1)
        return QString();
    // An empty separator would be found at every position without moving forward, so the whole
    // text counts as the only piece.
    if (separator.isEmpty())
        return number == 1 ? text.toString() : QString();
    qsizetype start = 0;
    for (std::int64_t piece = 1; piece < number; ++piece) {
        const qsizetype at = text.indexOf(separator, start);
        if (at < 0)
            return QString();
        start = at + separator.size();
    }
    const qsizetype end = text.indexOf(separator, start);
    return (end < 0 ? text.mid(start) : text.mid(start, end - start)).toString();
}

// ---- Comparisons ------------------------------------------------------

// The operator of a condition: the first of `order` that occurs anywhere in
// it; its sides, trimmed: the text before its first occurrence, and the text
// after it up to its next occurrence or the end.
struct Comparison {
    // Position of the operator in the order list, or -1 when none occurs. The two sides are views
    // into the condition, so its text must live as long as this.
    int op = -1;
    QStringView left;
    QStringView right;
};

template <std::size_t N>
Comparison split_condition(QStringView condition, const QLatin1StringView (&order)[N])
{
    Comparison c;
    for (std::size_t i = 0; i < N; ++i) {
        // The place in the list decides, not the place in the condition: "a=b<>c" splits at "<>"
        // with "a=b" on the left. Two-character operators must therefore stand before the single
        // characters they contain, or "a>=b" would split at "=".
        const qsizetype at = condition.indexOf(order[i]);
        if (at < 0)
            continue;
        c.op = int(i);
        c.left = condition.left(at).trimmed();
        const qsizetype rest = at + order[i].size();
        // A second occurrence of the same operator ends the right side, so "a=b=c" compares "a"
        // with "b".
        const qsizetype next = condition.indexOf(order[i], rest);
        c.right = (next < 0 ? condition.mid(rest) : condition.mid(rest, next - rest)).trimmed();
        return c;
    }
    return c;
}

// The switch in @@if goes by these positions, and the switch in get_filter() by those of the next
// list. The two lists order their operators differently, so a case number means nothing outside
// its own list.
constexpr QLatin1StringView kIfOperators[] = {"=>"_L1, ">="_L1, "=<"_L1, "<="_L1,
                                              "<>"_L1, "="_L1,  ">"_L1,  "<"_L1};
constexpr QLatin1StringView kFilterOperators[] = {"<="_L1, "=<"_L1, ">="_L1, "=>"_L1,
                                                  "<>"_L1, "="_L1,  ">"_L1,  "<"_L1};

// ---- Number format ----------------------------------------------------

// The digits of |value| in plain decimal notation, without exponent.
QString plain_magnitude(double value)
{
    QString t = number_text(std::fabs(value));
    if (t.contains(u'e')) {
        // Room for any finite double in fixed notation: the largest has 309 digits before the
        // point, and the smallest need fewer than 350 characters in all.
        char buf[400];
        const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
        t = QString::fromLatin1(buf, res.ptr - buf);
    }
    return t;
}

// Adds one unit in the last place of a text of decimal digits.
void increment_digits(QString& digits)
{
    // Carries from the right: "129" becomes "130".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == u'9') {
            digits[i] = u'0';
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            return;
        }
    }
    // Reached only when every digit was a 9: "999" has become "000" and turns into "1000", one
    // digit longer.
    digits.prepend(u'1');
}

}  // namespace

// ---- The evaluation loop ----------------------------------------------

QString FieldLanguage::call_function(const QString& input)
{
    // Each pass replaces one call by its value. "@@upper{@@left{abc~2}}" first becomes
    // "@@upper{ab}", because the first "}" closes the inner call, and then "AB".
    QString text = input;
    qsizetype from = 0;
    int passes = 0;
    qint64 work = 0;
    for (;;) {
        // The first "}" of the text; the text before `from` holds none.
        const qsizetype close = text.indexOf(u'}', from);
        // The normal end: without a "}" no complete call is left.
        if (close < 0)
            return text;
        // The nearest "@@" before it opens the innermost call.
        qsizetype at = -1;
        for (qsizetype p = close - 2; p >= 0; --p) {
            if (text[p] == u'@' && text[p + 1] == u'@') {
                at = p;
                break;
            }
        }
        // A "}" with no "@@" before it ends the evaluation, and calls behind it stay as written.
        // An unknown function name further down does the same.
        if (at < 0)
            return text;
        const qsizetype name_start = at + 2;
        qsizetype brace = -1;
        // The first "{" ends the name; further ones belong to the arguments.
        for (qsizetype q = name_start; q < close; ++q) {
            if (text[q] == u'{') {
                brace = q;
                break;
            }
        }
        if (brace < 0)
            return text;  // the name runs through the "}" and matches nothing
        const int function = find_function(QStringView(text).mid(name_start, brace - name_start));
        if (function < 0)
            return text;
        // Adds up the length of text from each call to the end, a measure of what the searching
        // and replacing costs over all passes.
        work += text.size() - at;
        // A value is scanned again and may itself hold calls, so nothing else guarantees an end.
        // The number of passes, the length of the text and the total work are each limited, and
        // the text reached so far is returned.
        if (++passes > kMaxFunctionPasses || text.size() > kMaxTextLength || work > kMaxScanWork) {
            ctx_.report_error(
                QStringLiteral("Function calls do not come to an end; the text is used as it stands"));
            return text;
        }
        QString value;
        // The arguments are a view into text, so text may change only after evaluate() has
        // returned; the result is built in a separate string.
        if (!evaluate(function, QStringView(text).mid(brace + 1, close - brace - 1), value))
            return text;
        // Replaces everything from the "@@" up to and including the "}".
        text.replace(at, close + 1 - at, value);
        // The search resumes at the start of the value, not behind it, since the value may contain
        // a "}". Before this point there is none, because the one just handled was the first.
        from = at;
    }
}

// Runs a single function on arguments taken as they stand, without looking for calls inside them.
// An unknown name and a failed evaluation both give nullopt.
std::optional<QString> FieldLanguage::call_one(QStringView name, QStringView arguments)
{
    const int function = find_function(name);
    QString value;
    if (function < 0 || !evaluate(function, arguments, value))
        return std::nullopt;
    return value;
}

// The result is the member args_, overwritten by the next split, and its entries are views into
// the given text. There is always at least one entry, even for an empty text, so a[0] exists for
// the callers; "a~~b" gives "a", an empty entry and "b".
const FieldLanguage::Args& FieldLanguage::split(QStringView arguments)
{
    args_.clear();
    qsizetype start = 0;
    for (;;) {
        const qsizetype tilde = arguments.indexOf(u'~', start);
        if (tilde < 0) {
            args_.append(arguments.mid(start));
            return args_;
        }
        args_.append(arguments.mid(start, tilde - start));
        start = tilde + 1;
    }
}

// Works in two stages: the first switch hands functions of one argument the whole text, and the
// second works on the pieces between "~". False means that the call is to stay as written, which
// happens only for @@if without an operator.
bool FieldLanguage::evaluate(int function, QStringView whole, QString& value)
{
    switch (function) {
    case kDate:
        value = Module1::current_date_string();
        return true;
    case kUpper:
        value = whole.toString().toUpper();
        return true;
    case kLower:
        value = whole.toString().toLower();
        return true;
    case kTitle:
        value = title_case(whole);
        return true;
    case kChr:
        value = character(leading_whole(whole));
        return true;
    case kChrHex: {
        value.clear();
        // Takes one to four hexadecimal digits; another length or a wrong character leaves the
        // value empty. "41" gives 4 * 16 + 1 = 65, which is "A".
        if (whole.size() < 1 || whole.size() > 4)
            return true;
        std::int64_t code = 0;
        for (QChar c : whole) {
            const int d = hex_digit(c);
            if (d < 0)
                return true;
            code = code * 16 + d;
        }
        value = character(code);
        return true;
    }
    case kAscHex: {
        const std::int64_t code = first_code(whole);
        value = code < 0 ? QString() : QString::number(code);
        return true;
    }
    case kHex: {
        const std::int64_t code = first_code(whole);
        // Padded to at least four digits, so "A" gives "0041"; a code above U+FFFF keeps its five
        // or six.
        value = code < 0 ? QString() : QString::number(code, 16).toUpper().rightJustified(4, u'0');
        return true;
    }
    case kTrim:
        value = whole.trimmed().toString();
        return true;
    case kLtrim:
        value = left_trimmed(whole).toString();
        return true;
    case kRtrim:
        value = right_trimmed(whole).toString();
        return true;
    case kSingleSpace:
        value = single_space(whole);
        return true;
    case kReverseText:
        value = Module1::reverse_text(whole.toString());
        return true;
    case kNoSpace:
        value = without_blanks(whole);
        return true;
    case kInWords:
        value = Module1::in_words(whole.toString(), u"Title"_s);
        return true;
    case kInWordsUpper:
        value = Module1::in_words(whole.toString(), u"Upper"_s);
        return true;
    case kInWordsLower:
        value = Module1::in_words(whole.toString(), u"Lower"_s);
        return true;
    case kInDigits:
        value = Module1::in_digits(whole.toString(), u"Title"_s);
        return true;
    case kInDigitsUpper:
        value = Module1::in_digits(whole.toString(), u"Upper"_s);
        return true;
    case kInDigitsLower:
        value = Module1::in_digits(whole.toString(), u"Lower"_s);
        return true;
    case kAbs:
        value = number_text(std::fabs(leading_number(whole)));
        return true;
    default:
        break;
    }

    // Split only now, so a "~" in the text of the functions above is an ordinary character.
    const Args& a = split(whole);
    switch (function) {
    case kRight: {
        const QStringView text = arg(a, 0);
        const std::int64_t count = leading_whole(arg(a, 1));
        if (count <= 0) {
            value.clear();
            return true;
        }
        const std::int64_t length = character_count(text);
        // For "abcde" and 2 the offset is that of character 5 - 2 = 3, which leaves "de".
        value = text.mid(unit_offset(text, length - count)).toString();
        return true;
    }
    case kLeft: {
        const QStringView text = arg(a, 0);
        const std::int64_t count = leading_whole(arg(a, 1));
        value = count <= 0 ? QString() : text.left(unit_offset(text, count)).toString();
        return true;
    }
    case kMid: {
        const QStringView text = arg(a, 0);
        std::int64_t start = leading_whole(arg(a, 1));
        const std::int64_t length = leading_whole(arg(a, 2));
        value.clear();
        if (length <= 0)
            return true;
        // A start below 1 becomes 1 without shortening the length: "abcdef", 0 and 2 give "ab".
        if (start < 1)
            start = 1;
        const qsizetype begin = unit_offset(text, start - 1);
        const QStringView rest = text.mid(begin);
        // The length is measured from the start of rest, so start and length are never added and a
        // huge length cannot overflow. "abcdef", 3 and 2 leave "cdef" and then "cd".
        value = rest.left(unit_offset(rest, length)).toString();
        return true;
    }
    case kField:
        value = nth_piece(arg(a, 0), arg(a, 1), leading_whole(arg(a, 2)));
        return true;
    case kReplace: {
        const QStringView text = arg(a, 0);
        const QStringView find = arg(a, 1);
        const QStringView with = arg(a, 2);
        value = text.toString();
        // With fewer than three arguments the text comes back unchanged. To delete the matches,
        // the third argument must be present but empty, with its "~" written.
        if (a.size() < 3 || find.isEmpty())
            return true;
        // The length is checked before the result is built. count() includes overlapping matches,
        // which replace() does not, so for a longer replacement the estimate is never below the
        // real length.
        const qsizetype hits = text.count(find, Qt::CaseInsensitive);
        if (text.size() + hits * (with.size() - find.size()) > kMaxTextLength) {
            ctx_.report_error(QStringLiteral("The result of @@replace is too long; the text is not replaced"));
            return true;
        }
        value.replace(find.toString(), with.toString(), Qt::CaseInsensitive);
        return true;
    }
    case kIf: {
        const Comparison c = split_condition(arg(a, 0), kIfOperators);
        if (c.op < 0) {
            ctx_.report_error(QStringLiteral("@@if has no comparison operator in its condition: ") +
                              arg(a, 0).toString());
            // The call stays in the text, and call_function() stops at it.
            return false;
        }
        const int order = text_order(c.left, c.right);
        bool holds = false;
        switch (c.op) {
        case 0:  // "=>"
        case 1:  // ">="
            holds = order >= 0;
            break;
        case 2:  // "=<"
        case 3:  // "<="
            holds = order <= 0;
            break;
        case 4:  // "<>"
            holds = order != 0;
            break;
        case 5:  // "="
            holds = order == 0;
            break;
        case 6:  // ">"
            holds = order > 0;
            break;
        case 7:  // "<"
            holds = order < 0;
            break;
        }
        // In call_function() the calls inside both choices have been evaluated already, as they
        // are innermost, so a random draw in the choice not taken has still happened. A missing
        // third argument gives an empty text.
        value = (holds ? arg(a, 1) : arg(a, 2)).toString();
        return true;
    }
    case kSpell:
        value = fn_spell(a);
        return true;
    case kSum: {
        double total = 0;
        for (QStringView s : a)
            total += leading_number(s);
        value = number_text(total);
        return true;
    }
    case kMul: {
        double product = 1;
        for (QStringView s : a)
            product *= leading_number(s);
        value = number_text(product);
        return true;
    }
    case kDiv: {
        // The first argument is divided by each of the others in turn: 12, 3 and 2 give 2. This is
        // floating-point division, so a zero divisor does not stop the program.
        double quotient = leading_number(a[0]);
        for (qsizetype i = 1; i < a.size(); ++i)
            quotient /= leading_number(a[i]);
        value = number_text(quotient);
        return true;
    }
    case kMod: {
        const std::int64_t x = leading_whole(arg(a, 0));
        const std::int64_t y = leading_whole(arg(a, 1));
        // A remainder by 0 is undefined, and the smallest 64-bit number by -1 overflows; the
        // remainder by -1 is 0 in any case. Otherwise the sign follows x, so -7 and 3 give -1.
        value = QString::number((y == 0 || y == -1) ? 0 : x % y);
        return true;
    }
    case kMin:
    case kMax: {
        qsizetype choice = 0;
        double best = leading_number(a[0]);
        for (qsizetype i = 1; i < a.size(); ++i) {
            const double v = leading_number(a[i]);
            // Strict comparisons, so of equal numbers the first one stays the choice.
            if (function == kMin ? best > v : v > best) {
                best = v;
                choice = i;
            }
        }
        // Returns the argument as it was written, not the number reformatted: the minimum of "007"
        // and "12" is "007".
        value = a[choice].toString();
        return true;
    }
    case kRandomr:
        value = fn_random_range(a);
        return true;
    case kRandomn:
        value = fn_random_text(a, false);
        return true;
    case kRandoma:
        value = fn_random_text(a, true);
        return true;
    case kFormat: {
        const double number = leading_number(arg(a, 0));
        std::int64_t whole_digits = leading_whole(arg(a, 1));
        std::int64_t decimals = leading_whole(arg(a, 2));
        const QStringView mode = arg(a, 3);
        const bool rounded = mode == u"r"_s || mode == u"R"_s;
        // Infinities and NaN have no digits to lay out.
        if (!std::isfinite(number)) {
            value = number_text(number);
            return true;
        }
        if (whole_digits > kMaxGeneratedLength || decimals > kMaxGeneratedLength) {
            ctx_.report_error(QStringLiteral("@@format asks for more than %1 digits").arg(kMaxGeneratedLength));
            // Both numbers become string lengths below, so they are cut to the limit first. A
            // negative number of whole digits needs no care, as it asks for no padding.
            whole_digits = std::min<std::int64_t>(whole_digits, kMaxGeneratedLength);
            decimals = std::min<std::int64_t>(decimals, kMaxGeneratedLength);
        }
        if (decimals < 0)
            decimals = 0;
        // The digits are handled without their sign, which goes in front at the end; padding
        // therefore lands between sign and number, and -5 with three whole digits gives "-005".
        const QString plain = plain_magnitude(number);
        const qsizetype point = plain.indexOf(u'.');
        QString int_part = point < 0 ? plain : plain.left(point);
        QString frac_part = point < 0 ? QString() : plain.mid(point + 1);
        if (rounded && frac_part.size() > decimals) {
            // Half away from zero on the written decimals.
            const bool up = frac_part[qsizetype(decimals)].unicode() >= u'5';
            frac_part.truncate(qsizetype(decimals));
            // The first dropped digit decides. For "2.675" and two decimals it is the 5, so "267"
            // is raised to "268" and gives "2.68".
            if (up) {
                QString digits = int_part + frac_part;
                increment_digits(digits);
                // The decimals keep their number, and a carry lengthens only the whole part:
                // "9.995" to two decimals turns "999" into "1000", split into "10" and "00".
                int_part = digits.left(digits.size() - frac_part.size());
                frac_part = digits.right(frac_part.size());
            }
        }
        // Without the rounding mode, surplus decimals are simply cut off.
        if (frac_part.size() > decimals)
            frac_part.truncate(qsizetype(decimals));
        if (frac_part.size() < decimals)
            frac_part += QString(qsizetype(decimals) - frac_part.size(), u'0');
        if (int_part.size() < whole_digits)
            int_part.prepend(QString(qsizetype(whole_digits) - int_part.size(), u'0'));
        value.clear();
        if (number < 0)
            value += u'-';
        value += int_part;
        // With no decimals asked for, the point is left out as well.
        if (decimals > 0) {
            value += u'.';
            value += frac_part;
        }
        return true;
    }
    case kTotal:
        value = fn_total(a);
        return true;
    case kCount:
        value = fn_count(a, false);
        return true;
    case kCountVal:
        value = fn_count(a, true);
        return true;
    case kCountAll:
        value = fn_count_all(a);
        return true;
    default:
        value.clear();
        return true;
    }
}

// ---- Random functions -------------------------------------------------

std::int64_t FieldLanguage::range_draw(std::int64_t low, std::int64_t high)
{
    // The distribution requires low <= high; both ends can be drawn.
    if (low > high)
        std::swap(low, high);
    return std::uniform_int_distribution<std::int64_t>(low, high)(ctx_.rng());
}

double FieldLanguage::fraction_draw()
{
    // From 0.0 up to but not including 1.0.
    return std::uniform_real_distribution<double>(0.0, 1.0)(ctx_.rng());
}

QString FieldLanguage::fn_spell(const Args& a)
{
    std::int64_t times = leading_whole(arg(a, 1));
    // A missing or zero count means one swap; a negative count runs no loop and leaves the
    // characters in place.
    if (times == 0)
        times = 1;
    // Held as whole code points, so a swap cannot tear a surrogate pair apart.
    QList<uint> chars = arg(a, 0).toUcs4();
    if (times > kMaxSpellSwaps) {
        ctx_.report_error(QStringLiteral("@@spell asks for more than %1 swaps").arg(kMaxSpellSwaps));
        times = kMaxSpellSwaps;
    }
    const std::int64_t n = chars.size();
    // A swap needs two neighbours, so a shorter text comes back as it is.
    if (n >= 2) {
        for (std::int64_t t = 0; t < times; ++t) {
            std::int64_t k = range_draw(1, n);
            // Position n has no right neighbour and is folded onto n - 1, so the last pair is
            // drawn twice as often as each other pair: with four characters 1/4, 1/4 and 1/2.
            // Later swaps can undo earlier ones.
            if (k == n)
                k = n - 1;
            std::swap(chars[qsizetype(k - 1)], chars[qsizetype(k)]);
        }
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size());
}

namespace {

bool is_unique_flag(QStringView flag) { return flag.size() == 1 && (flag[0] == u'u' || flag[0] == u'U'); }

// How many entries of the list are values that a range draw from low to
// high writes (the canonical decimal text of a number in the range).
std::int64_t used_in_range(const QStringList& used, std::int64_t low, std::int64_t high)
{
    std::int64_t n = 0;
    for (const QString& s : used) {
        bool ok = false;
        const qlonglong v = s.toLongLong(&ok);
        // Turning the number back into text drops entries such as "007", which @@randomn may have
        // put into the same list but a range draw never writes.
        if (ok && v >= low && v <= high && QString::number(v) == s)
            ++n;
    }
    return n;
}

// How many entries of the list have the length and alphabet of a random
// text of `count` characters.
std::int64_t used_of_form(const QStringList& used, std::int64_t count, bool letters)
{
    std::int64_t n = 0;
    for (const QString& s : used) {
        // Entries of @@randomr count too when they have the right form: "42" blocks that value for
        // a two-digit @@randomn as well.
        if (s.size() != count)
            continue;
        bool fits = true;
        for (QChar c : s) {
            const char16_t u = c.unicode();
            if (!((u >= u'0' && u <= u'9') || (letters && u >= u'A' && u <= u'Z'))) {
                fits = false;
                break;
            }
        }
        if (fits)
            ++n;
    }
    return n;
}

// The attempt after which a unique draw checks whether all values are used up. The count walks the
// whole list, so it is made once in a call and not at every failed attempt.
constexpr int kExhaustionCheck = 64;

}  // namespace

QString FieldLanguage::fn_random_range(const Args& a)
{
    std::int64_t low = leading_whole(arg(a, 0));
    std::int64_t high = leading_whole(arg(a, 1));
    // Ordered here as well, so that the span below is positive and the message names the smaller
    // bound first.
    if (low > high)
        std::swap(low, high);
    if (!is_unique_flag(arg(a, 2)))
        return QString::number(range_draw(low, high));
    for (int attempt = 1; attempt <= kMaxUniqueAttempts; ++attempt) {
        QString v = QString::number(range_draw(low, high));
        if (!ctx_.u_array.contains(v)) {
            // The list is shared by @@randomr, @@randomn and @@randoma, so a value that one of
            // them drew with the "u" flag is not given again by another.
            ctx_.u_array.append(v);
            return v;
        }
        if (attempt == kExhaustionCheck) {
            // Computed in double, because high - low can exceed 64 bits. For 1 to 6 the span is 6,
            // and once all six are in the list further draws are pointless.
            const double span = double(high) - double(low) + 1.0;
            if (double(used_in_range(ctx_.u_array, low, high)) >= span)
                break;
        }
    }
    // Reached when the range is used up, but also when the attempts run out while a few values are
    // still free.
    ctx_.report_error(QStringLiteral("@@randomr{%1~%2~u} has no value left that was not drawn before "
                                     "for this card; it gives an empty text")
                          .arg(low)
                          .arg(high));
    return QString();
}

QString FieldLanguage::fn_random_text(const Args& a, bool letters)
{
    std::int64_t count = leading_whole(arg(a, 0));
    if (count <= 0)
        return QString();
    const QLatin1StringView name = letters ? "randoma"_L1 : "randomn"_L1;
    if (count > kMaxGeneratedLength) {
        ctx_.report_error(QStringLiteral("@@%1 asks for more than %2 characters").arg(name).arg(kMaxGeneratedLength));
        count = kMaxGeneratedLength;
    }
    const bool unique = is_unique_flag(arg(a, 1));
    QString v;
    v.reserve(qsizetype(count));
    // Without the flag the loop makes one pass and returns from inside it.
    for (int attempt = 1; attempt <= (unique ? kMaxUniqueAttempts : 1); ++attempt) {
        v.clear();
        for (std::int64_t i = 0; i < count; ++i) {
            // A coin toss for each character decides between letter and digit, so digits make up
            // about half of a @@randoma text. 64 + 1 is "A" and 64 + 26 is "Z".
            if (letters && fraction_draw() >= 0.5)
                v += QChar(char16_t(64 + range_draw(1, 26)));
            else
                v += QChar(char16_t(u'0' + range_draw(0, 9)));
        }
        if (!unique)
            return v;
        if (!ctx_.u_array.contains(v)) {
            ctx_.u_array.append(v);
            return v;
        }
        if (attempt == kExhaustionCheck) {
            // The number of possible texts: two characters allow 10 * 10 = 100 for @@randomn and
            // 36 * 36 = 1296 for @@randoma.
            const double space = std::pow(letters ? 36.0 : 10.0, double(count));
            if (double(used_of_form(ctx_.u_array, count, letters)) >= space)
                break;
        }
    }
    ctx_.report_error(QStringLiteral("@@%1{%2~u} has no value left that was not drawn before for this "
                                     "card; it gives an empty text")
                          .arg(name)
                          .arg(count));
    return QString();
}

// ---- Totals and counts ------------------------------------------------

QString FieldLanguage::fn_total(const Args& a) const
{
    const int field = field_number(arg(a, 0));
    const std::int64_t records = ctx_.filedata.size();
    const std::int64_t s = leading_whole(arg(a, 1));
    const std::int64_t e = leading_whole(arg(a, 2));
    // Records are counted from 1 in the call and from 0 in the list.
    const std::int64_t start = s > 0 ? s - 1 : s;
    const std::int64_t end = e > 0 ? records - 1 : e;
    // Positions outside the records add nothing.
    const std::int64_t from = std::max<std::int64_t>(start, 0);
    const std::int64_t to = std::min<std::int64_t>(end, records - 1);
    double sum = 0;
    // A field number of 0 or less adds nothing, so the total is 0.
    if (field > 0) {
        for (std::int64_t i = from; i <= to; ++i)
            sum += leading_number(record_field(ctx_.filedata[qsizetype(i)], field));
    }
    return number_text(sum);
}

QString FieldLanguage::fn_count(const Args& a, bool by_value) const
{
    static constexpr QLatin1StringView kOperators[] = {"="_L1, "<>"_L1, ">"_L1, "<"_L1, ">="_L1, "<="_L1};
    const QStringView op = arg(a, 1);
    int which = -1;
    for (int i = 0; i < int(std::size(kOperators)); ++i) {
        // The operator must be written exactly as listed, without blanks around it; for anything
        // else the count is 0. The case numbers below follow this list.
        if (op == kOperators[i]) {
            which = i;
            break;
        }
    }
    if (which < 0)
        return u"0"_s;
    const int field = field_number(arg(a, 0));
    const QStringView wanted = arg(a, 2);
    const double wanted_number = leading_number(wanted);
    std::int64_t n = 0;
    for (const QString& record : ctx_.filedata) {
        // Without a valid field number each record is compared as if its field were empty.
        const QStringView v = field > 0 ? record_field(record, field) : QStringView();
        int order;
        if (by_value) {
            const double x = leading_number(v);
            // Brings the two numbers to the same -1, 0 or 1 form that the switch reads from
            // text_order().
            order = x < wanted_number ? -1 : (x > wanted_number ? 1 : 0);
        } else {
            order = text_order(v, wanted);
        }
        bool holds = false;
        switch (which) {
        case 0:
            holds = order == 0;
            break;
        case 1:
            holds = order != 0;
            break;
        case 2:
            holds = order > 0;
            break;
        case 3:
            holds = order < 0;
            break;
        case 4:
            holds = order >= 0;
            break;
        case 5:
            holds = order <= 0;
            break;
        }
        if (holds)
            ++n;
    }
    return QString::number(n);
}

QString FieldLanguage::fn_count_all(const Args& a) const
{
    const int field = field_number(arg(a, 0));
    const QStringView before = arg(a, 1);
    const QStringView between = arg(a, 2);
    const QStringView after = arg(a, 3);
    // The values stay in the order of their first appearance, which the hash alone would not keep;
    // index maps each case-folded value to its place here.
    std::vector<std::pair<QString, std::int64_t>> values;
    QHash<QString, qsizetype> index;
    for (const QString& record : ctx_.filedata) {
        const QStringView v = field > 0 ? record_field(record, field) : QStringView();
        const QString key = v.toString().toCaseFolded();
        auto it = index.constFind(key);
        if (it != index.constEnd()) {
            ++values[std::size_t(*it)].second;
        } else {
            index.insert(key, qsizetype(values.size()));
            // The first spelling met is the one shown. "Red", "blue" and "RED" with ":" as the
            // middle text give "Red:2|blue:1".
            values.emplace_back(v.toString(), 1);
        }
    }
    QString out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += u'|';
        out += before;
        out += values[i].first;
        out += between;
        out += QString::number(values[i].second);
        out += after;
        // Tested after a whole entry, so the list is never cut inside one and may exceed the limit
        // by part of its last entry.
        if (out.size() > kMaxTextLength) {
            ctx_.report_error(QStringLiteral("The list of @@count_all is too long; it is cut short"));
            break;
        }
    }
    return out;
}

// ---- If condition of a field row --------------------------------------

bool FieldLanguage::get_filter(const QString& condition)
{
    // The fields are filled in before the calls are evaluated and the operator is searched, so an
    // operator character that comes from a field value counts as well.
    QString text = get_text(condition, ctx_.filedata.isEmpty() ? QString() : ctx_.var_data, QString());
    if (text.contains("@@"_L1))
        text = call_function(text);
    const Comparison c = split_condition(text, kFilterOperators);
    switch (c.op) {
    case 0:  // "<="
    case 1:  // "=<"
        return text_order(c.left, c.right) <= 0;
    case 2:  // ">="
    case 3:  // "=>"
        return text_order(c.left, c.right) >= 0;
    case 4:    // "<>"
    case 5: {  // "="
        // The right side is a list of items separated by "^", and a single value is a list of one.
        // With both sides wrapped in "^", only whole items match: "b" is found in "a^b^c" but not
        // in "ab^c". Letter case is ignored.
        QString item;
        item.reserve(c.left.size() + 2);
        item += u'^';
        item += c.left;
        item += u'^';
        QString list;
        list.reserve(c.right.size() + 2);
        list += u'^';
        list += c.right;
        list += u'^';
        const bool in_list = list.contains(item, Qt::CaseInsensitive);
        return c.op == 5 ? in_list : !in_list;
    }
    case 6:  // ">"
        return text_order(c.left, c.right) > 0;
    case 7:  // "<"
        return text_order(c.left, c.right) < 0;
    default:
        return true;  // no operator
    }
}

}  // namespace vd::language
