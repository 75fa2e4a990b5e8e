// Filling a field text: references between the field markers and the
// built-in "$" tokens.

#include <QLatin1StringView>

#include <cmath>
#include <limits>

#include "shared/words.h"
#include "variable_data/language/field_language.h"
#include "variable_data/language/numbers.h"

namespace vd::language {

namespace {

using namespace Qt::Literals::StringLiterals;

// The file name of a path: the text after its last "/".
QString file_name(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// a + b + c kept inside the signed 64-bit range: numbering moved past either
// end stays at that end instead of wrapping round to the other sign.
std::int64_t saturating_sum(__int128 a, __int128 b, __int128 c = 0)
{
    // The operands are widened before they are added, so the check sees the true sum: the largest
    // 64-bit value plus 1 comes back as that same largest value.
    const __int128 sum = a + b + c;
    if (sum > std::numeric_limits<std::int64_t>::max())
        return std::numeric_limits<std::int64_t>::max();
    if (sum < std::numeric_limits<std::int64_t>::min())
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(sum);
}

// n written with at least `digits` digits, zeros in front, sign first.
QString padded_number(std::int64_t n, std::int64_t digits)
{
    // The cap comes first, so that a huge digit count cannot build a huge run of zeros.
    if (digits > kMaxGeneratedLength)
        digits = kMaxGeneratedLength;
    const bool negative = n < 0;
    // The lowest 64-bit value has no positive signed counterpart; subtracting in unsigned
    // arithmetic gives its magnitude without overflow.
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    QString body = QString::number(magnitude);
    // The sign is not counted in the digits: -7 with 3 digits becomes "007" here and "-007" below.
    // A count of zero or less adds nothing.
    if (digits > body.size())
        body.prepend(QString(digits - body.size(), u'0'));
    return negative ? u'-' + body : body;
}

// The values are indexes into kTokens: find_token returns the position of the match and
// builtin_token switches on it. A new token must go at the same place in both lists, or names run
// the wrong case.
enum Token {
    kInfile,
    kOutfile,
    kDatafile,
    kCounter,
    kCard,
    kPage,
    kPagefb,
    kSkipBack,
    kSkip,
    kPlusOne,
    kMinusOne,
    kStack,
    kSave,
    kRestore,
    kPrefix,
    kSuffix,
    kNumber,
    kAuto,
    kEnumber,
    kEauto,
    kRow,
    kCol,
    kAll,
    kReset,
};

constexpr QLatin1StringView kTokens[] = {
    "$infile"_L1, "$outfile"_L1, "$datafile"_L1, "$counter"_L1, "$card"_L1,   "$page"_L1,
    "$pagefb"_L1, "$skip-"_L1,   "$skip"_L1,     "$+1"_L1,      "$-1"_L1,     "$stack"_L1,
    "$save"_L1,   "$restore"_L1, "$prefix"_L1,   "$suffix"_L1,  "$number"_L1, "$auto"_L1,
    "$enumber"_L1, "$eauto"_L1,  "$row"_L1,      "$col"_L1,     "$all"_L1,    "$reset"_L1,
};

// Compares the whole name without regard to case, so "$skip" and "$skip-" cannot be taken for each
// other. Gives -1 when no token matches.
int find_token(QStringView name)
{
    for (int i = 0; i < int(std::size(kTokens)); ++i) {
        if (kTokens[i].size() == name.size() && name.compare(kTokens[i], Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

}  // namespace

// Fields are separated by tabs and counted from 1: field 2 of "a", tab, "b", tab, "c" is "b". A
// number below 1 or past the last field gives an empty view. The result points into the record's
// own characters, so it must not be used after they are gone.
QStringView record_field(QStringView record, qsizetype number)
{
    if (number < 1)
        return {};
    qsizetype start = 0;
    for (qsizetype piece = 1; piece < number; ++piece) {
        const qsizetype tab = record.indexOf(u'\t', start);
        if (tab < 0)
            return {};
        start = tab + 1;
    }
    const qsizetype end = record.indexOf(u'\t', start);
    return end < 0 ? record.mid(start) : record.mid(start, end - start);
}

// The 1-based column of a header name, ready for record_field; 0 means there is no such column.
// When two headers are equal apart from case, the first one wins.
int FieldLanguage::field_number(QStringView name) const
{
    const QStringList& head = ctx_.head;
    for (qsizetype i = 0; i < head.size(); ++i) {
        if (head[i].size() == name.size() && name.compare(head[i], Qt::CaseInsensitive) == 0)
            return int(i + 1);
    }
    return 0;
}

// Fills the innermost reference first: the first end marker is paired with the nearest start
// marker before it, and the scan then goes on from the inserted value. With markers "<<" and ">>"
// and b holding "1", "<<a<<b>>>>" becomes "<<a1>>", and then a1 is looked up. References inside a
// value are therefore filled as well.
QString FieldLanguage::get_text(const QString& input, const QString& record, const QString&)
{
    const QString& vs = ctx_.v_start;
    const QString& ve = ctx_.v_end;
    // Without both markers there is no reference to fill (an empty marker
    // would match everywhere and the scan would never end). A text that holds
    // the remaining marker probably meant a reference: say why it stays.
    if (vs.isEmpty() || ve.isEmpty()) {
        const QString& other = vs.isEmpty() ? ve : vs;
        if (!other.isEmpty() && input.contains(other))
            ctx_.report_error(QStringLiteral("A field marker is empty; the references of the text are not filled"));
        return input;
    }
    qsizetype e = input.indexOf(ve);
    if (e < 0)
        return input;

    QString text = input;
    qsizetype from = 0;
    int substitutions = 0;
    qint64 work = 0;
    for (;;) {
        e = text.indexOf(ve, from);
        if (e < 0)
            return text;
        // Adds up the characters from each end marker to the end of the text, a measure of what
        // the replacements have to move. A value that contains its own reference brings back an
        // end marker on every pass, so only the limits on count, length and work end the loop. The
        // text is then returned as far as it was filled.
        work += text.size() - e;
        if (++substitutions > kMaxSubstitutions || text.size() > kMaxTextLength || work > kMaxScanWork) {
            ctx_.report_error(
                QStringLiteral("Field references do not come to an end (a value refers to itself); "
                               "the text is used as it stands"));
            return text;
        }
        const qsizetype tail = e + ve.size();
        // The search starts one marker length before e, so the start marker found cannot overlap
        // the end marker. The test for a negative position is needed because Qt counts such a
        // position from the end of the text.
        const qsizetype s = e - vs.size() >= 0 ? text.lastIndexOf(vs, e - vs.size()) : -1;
        if (s < 0) {
            // A stray end marker: it and everything before it are dropped.
            text.remove(0, tail);
            from = 0;
            continue;
        }
        const QString value = lookup(QStringView(text).mid(s + vs.size(), e - s - vs.size()), record);
        text.replace(s, tail - s, value);
        // The text before s holds no end marker; one may begin just before s
        // and run into the value.
        from = s - (ve.size() - 1);
        // A negative start would make indexOf count from the end of the text; this happens when s
        // is 0 and the end marker has two or more characters.
        if (from < 0)
            from = 0;
    }
}

// The order sets which name wins: run variables, then "$" tokens, then constants, then record
// columns. A "$" name that builtin_token does not know can still be a constant or a column. An
// unknown name gives an empty text, so its reference vanishes from the result.
QString FieldLanguage::lookup(QStringView name, const QString& record)
{
    if (const QString* v = ctx_.vars.find(name))
        return *v;
    if (!name.isEmpty() && name.front() == u'$') {
        QString value;
        if (builtin_token(name, record, value))
            return value;
    }
    if (const QString* k = ctx_.konstant.find(name))
        return *k;
    const int field = field_number(name);
    if (field > 0)
        return record_field(record, field).toString();
    return QString();
}

// Writes n between prefix and suffix in one of three forms. With digits "4", prefix "A" and no
// suffix, 12 gives "A0012". The "of" form ignores the digit count and puts a blank before the
// suffix, even an empty one. "R" or "r" selects Roman numerals.
QString FieldLanguage::current_number(std::int64_t n) const
{
    const RunContext& c = ctx_;
    if (c.m_digits == u"R"_s || c.m_digits == u"r"_s) {
        const QString r = Module1::roman(n, c.m_digits);
        // The Roman total is cut to a whole number, while the decimal form below keeps a fraction:
        // "2.5" reads "of 2.5" there.
        if (c.m_of_pages)
            return c.m_prefix_text + r + " of "_L1 + Module1::roman(leading_whole(c.m_pg_qty), c.m_digits) +
                   u' ' + c.m_suffix_text;
        return c.m_prefix_text + r + c.m_suffix_text;
    }
    if (c.m_of_pages)
        return c.m_prefix_text + QString::number(n) + " of "_L1 + number_text(leading_number(c.m_pg_qty)) +
               u' ' + c.m_suffix_text;
    return c.m_prefix_text + padded_number(n, leading_whole(c.m_digits)) + c.m_suffix_text;
}

// The last number of a block that starts at the current page number: page 11 with a skip of 10
// gives 20. The page number itself is not moved.
QString FieldLanguage::end_number() const
{
    const RunContext& c = ctx_;
    const std::int64_t n = whole_part(double(c.page_no) + leading_number(c.m_skip) - 1.0);
    if (c.m_of_pages)
        return c.m_prefix_text + QString::number(n) + " of "_L1 + number_text(leading_number(c.m_pg_qty)) +
               u' ' + c.m_suffix_text;
    return c.m_prefix_text + padded_number(n, leading_whole(c.m_digits)) + c.m_suffix_text;
}

QString FieldLanguage::all_fields(QStringView name, const QString& record) const
{
    // Splitting "$all-$Name-$City" at "-$" gives "$all", "Name" and "City"; the columns equal to
    // one of these pieces are left out.
    const QList<QStringView> left_out = name.split(u"-$"_s);
    QString out;
    bool first = true;
    for (qsizetype i = 0; i < ctx_.head.size(); ++i) {
        const QString& field_name = ctx_.head[i];
        bool skip = false;
        for (QStringView piece : left_out) {
            if (piece.size() == field_name.size() && piece.compare(field_name, Qt::CaseInsensitive) == 0) {
                skip = true;
                break;
            }
        }
        if (skip)
            continue;
        // The flag, rather than a test for empty output, keeps the separator after an empty first
        // value: an empty field and "x" give "|x".
        if (!first)
            out += u'|';
        first = false;
        out += record_field(record, i + 1);
    }
    return out;
}

// Returns false only for a name that is no token; true with an empty value means the token did its
// work without writing anything. Several tokens change the run context, and get_text meets them in
// the order of their end markers, so "$+1" ahead of "$number" in a text raises the number that is
// written.
bool FieldLanguage::builtin_token(QStringView name, const QString& record, QString& value)
{
    RunContext& c = ctx_;

    // "$number+N" and "$number-N": the current number moved by N, nothing
    // changed.
    if (name.size() >= 8 && name.left(7).compare("$number"_L1, Qt::CaseInsensitive) == 0 &&
        (name[7] == u'+' || name[7] == u'-')) {
        // "$number-3" on page 10 gives 7. With nothing after the sign the amount reads as 0.
        double amount = leading_number(name.mid(8));
        if (name[7] == u'-')
            amount = -amount;
        value = current_number(whole_part(double(c.page_no) + amount));
        return true;
    }
    // "$counter+N", "$counter-N", "$counter=N".
    if (name.size() >= 9 && name.left(8).compare("$counter"_L1, Qt::CaseInsensitive) == 0 &&
        (name[8] == u'+' || name[8] == u'-' || name[8] == u'=')) {
        double amount = leading_number(name.mid(9));
        if (name[8] == u'-')
            amount = -amount;
        // Clearing the counter first lets "=" share the addition below: 7 with "=5" becomes 0 + 5.
        // Unlike "$number+N", the new count is kept for later references.
        if (name[8] == u'=')
            c.counter = 0;
        c.counter = whole_part(double(c.counter) + amount);
        value = QString::number(c.counter);
        return true;
    }

    int token = find_token(name);
    // The names after "$all-$" vary, so this form cannot be found in the table; all_fields later
    // reads the exclusions from the full name.
    if (token < 0 && name.size() >= 6 && name.left(6).compare("$all-$"_L1, Qt::CaseInsensitive) == 0)
        token = kAll;
    if (token < 0)
        return false;

    value.clear();
    switch (token) {
    case kInfile:
        value = file_name(c.template_file);
        break;
    case kOutfile:
        value = file_name(c.pdf_out);
        break;
    case kDatafile:
        value = file_name(c.data_file);
        break;
    case kCounter:
        value = QString::number(c.counter);
        break;
    case kCard:
        value = QString::number(c.cv);
        break;
    case kPage:
        value = QString::number(c.sheet_no);
        break;
    case kPagefb: {
        // Two sheet sides share one number: side 5 gives "3 Front" and side 6 gives "3 Back".
        const auto half = static_cast<std::int64_t>(std::ceil(double(c.sheet_no) / 2.0));
        value = QString::number(half) + (c.sheet_no % 2 != 0 ? " Front"_L1 : " Back"_L1);
        break;
    }
    case kSkipBack:
        // The fraction is dropped after the subtraction, not before: page 10 with a skip of 2.5
        // goes to 7.
        c.page_no = whole_part(double(c.page_no) - leading_number(c.m_skip));
        break;
    case kSkip:
        c.page_no = whole_part(double(c.page_no) + leading_number(c.m_skip));
        break;
    case kPlusOne:
        c.page_no = saturating_sum(c.page_no, 1);
        break;
    case kMinusOne:
        c.page_no = saturating_sum(c.page_no, -1);
        break;
    case kStack:
        value = c.stack_number;
        break;
    case kSave:
        // There is a single slot: another "$save" overwrites it, and "$restore" leaves it filled,
        // so it can be used again.
        c.saved_page_number = c.page_no;
        break;
    case kRestore:
        c.page_no = c.saved_page_number;
        break;
    case kPrefix:
        value = c.m_prefix_text;
        break;
    case kSuffix:
        value = c.m_suffix_text;
        break;
    case kNumber:
    case kAuto:
        value = current_number(c.page_no);
        break;
    case kEnumber:
    case kEauto:
        value = end_number();
        break;
    case kRow: {
        const bool bottom = c.m_start.compare("BL"_L1, Qt::CaseInsensitive) == 0 ||
                            c.m_start.compare("BR"_L1, Qt::CaseInsensitive) == 0;
        // For a start at the bottom the row is shr itself, otherwise it is mirrored: with 4 rows,
        // shr 1 gives 4. The cast comes before the minus so that even the lowest value can be
        // negated.
        value = QString::number(bottom ? c.shr : saturating_sum(leading_whole(c.m_rows), -__int128(c.shr), 1));
        break;
    }
    case kCol: {
        const bool left = c.m_start.compare("BL"_L1, Qt::CaseInsensitive) == 0 ||
                          c.m_start.compare("TL"_L1, Qt::CaseInsensitive) == 0;
        // The same mirroring across: with 5 columns, shc 2 stays 2 for a start on the left and
        // becomes 4 otherwise.
        value = QString::number(left ? c.shc : saturating_sum(leading_whole(c.m_cols), -__int128(c.shc), 1));
        break;
    }
    case kAll:
        value = all_fields(name, record);
        break;
    case kReset:
        c.u_array.clear();
        break;
    }
    return true;
}

// References go first, so functions work on filled values, and an "@@" that arrives inside a value
// also triggers the call.
QString FieldLanguage::fill(const QString& text, const QString& record)
{
    QString filled = get_text(text, record);
    if (filled.contains("@@"_L1))
        filled = call_function(filled);
    return filled;
}

}  // namespace vd::language
