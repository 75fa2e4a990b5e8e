#include "shared/words.h"

#include <QDate>
#include <QList>

#include <unicode/ubrk.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace Module1 {

namespace {

constexpr const char16_t* units_words[20] = {
    u"Zero",    u"One",     u"Two",       u"Three",    u"Four",     u"Five",    u"Six",
    u"Seven",   u"Eight",   u"Nine",      u"Ten",      u"Eleven",   u"Twelve",  u"Thirteen",
    u"Fourteen", u"Fifteen", u"Sixteen", u"Seventeen", u"Eighteen", u"Nineteen"};

constexpr const char16_t* tens_words[10] = {nullptr,   nullptr,   u"Twenty",  u"Thirty", u"Forty",
                                            u"Fifty",  u"Sixty",  u"Seventy", u"Eighty", u"Ninety"};

enum class Case { Title, Upper, Lower, None };

Case case_of(const QString& word)
{
    if (word.compare(u"Title", Qt::CaseInsensitive) == 0)
        return Case::Title;
    if (word.compare(u"Upper", Qt::CaseInsensitive) == 0)
        return Case::Upper;
    if (word.compare(u"Lower", Qt::CaseInsensitive) == 0)
        return Case::Lower;
    return Case::None;
}

QString zero_word(Case c)
{
    switch (c) {
    case Case::Title: return QStringLiteral("Zero");
    case Case::Upper: return QStringLiteral("ZERO");
    case Case::Lower: return QStringLiteral("zero");
    case Case::None: break;
    }
    return QString();
}

QString apply_case(const QString& words, Case c)
{
    switch (c) {
    case Case::Title: return words;
    case Case::Upper: return words.toUpper();
    case Case::Lower: return words.toLower();
    case Case::None: break;
    }
    return QString();
}

void add_word(QString& words, QStringView word)
{
    if (!words.isEmpty())
        words.append(u' ');
    words.append(word);
}

// The words of a two-digit group of value 1 to 99.
void add_pair(QString& words, int n)
{
    if (n < 20) {
        add_word(words, units_words[n]);
        return;
    }
    add_word(words, tens_words[n / 10]);
    if (n % 10 != 0)
        add_word(words, units_words[n % 10]);
}

int digits_value(QStringView digits)
{
    int v = 0;
    for (QChar c : digits)
        v = v * 10 + (c.unicode() - '0');
    return v;
}

bool is_digit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

bool all_zeros(QStringView digits)
{
    for (QChar c : digits)
        if (c != u'0')
            return false;
    return true;
}

// Adds one to a run of decimal digits, carrying to the left; "999" gives
// "1000".
void increment(QString& digits)
{
    for (qsizetype i = digits.size(); i-- > 0;) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return;
        }
        digits[i] = u'0';
    }
    digits.prepend(u'1');
}

// The words of a group of nine digits: crores, lakhs, thousands, hundreds
// and the rest.
void add_nine(QString& words, QStringView rest)
{
    const int crores = digits_value(rest.mid(0, 2));
    if (crores > 0) {
        add_pair(words, crores);
        words.append(crores > 1 ? u" Crores" : u" Crore");
    }
    const int lakhs = digits_value(rest.mid(2, 2));
    if (lakhs > 0) {
        add_pair(words, lakhs);
        words.append(lakhs > 1 ? u" Lakhs" : u" Lakh");
    }
    const int thousands = digits_value(rest.mid(4, 2));
    if (thousands > 0) {
        add_pair(words, thousands);
        words.append(u" Thousand");
    }
    const int hundreds = digits_value(rest.mid(6, 1));
    if (hundreds > 0) {
        add_word(words, units_words[hundreds]);
        words.append(u" Hundred");
    }
    const int last = digits_value(rest.mid(7, 2));
    if (last > 0)
        add_pair(words, last);
}

// The words of a whole number written as decimal digits (no sign), with the
// groups billions, crores, lakhs, thousands, hundreds and the rest. A number
// of more than eleven digits keeps all its leading digits in the billions,
// which are written by the same rule: the digits, padded on the left to two
// and then groups of nine, are the billions pair and the groups, and after
// every group but the last comes " Billion" once a digit so far is not 0.
void add_whole(QString& words, QStringView digits)
{
    const qsizetype groups = digits.size() <= 11 ? 1 : (digits.size() - 11 + 8) / 9 + 1;
    QString padded(2 + 9 * groups - digits.size(), u'0');
    padded.append(digits);
    const QStringView all = padded;
    const int billions = digits_value(all.left(2));
    if (billions > 0) {
        add_pair(words, billions);
        words.append(u" Billion");
    }
    bool started = billions > 0;
    for (qsizetype g = 0; g < groups; ++g) {
        const QStringView group = all.mid(2 + 9 * g, 9);
        if (g > 0 && started)
            words.append(u" Billion");
        add_nine(words, group);
        started = started || !all_zeros(group);
    }
}

const char* const roman_tens[10] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
const char* const roman_units[10] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};

}  // namespace

DecimalText decimal_text(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    DecimalText d;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        d.negative = text[i] == u'-';
        ++i;
    }
    const qsizetype whole = i;
    while (i < n && is_digit(text[i]))
        ++i;
    d.whole = text.mid(whole, i - whole);
    if (i + 1 < n && text[i] == u'.' && is_digit(text[i + 1])) {
        const qsizetype fraction = ++i;
        while (i < n && is_digit(text[i]))
            ++i;
        d.fraction = text.mid(fraction, i - fraction);
    }
    return d;
}

QString in_words(const QString& number, const QString& letter_case)
{
    const Case c = case_of(letter_case);
    if (c == Case::None)
        return QString();
    const DecimalText d = decimal_text(number);
    // The value in hundredths: the whole digits without their leading
    // zeros, then two decimals, the third rounding them half away from zero.
    qsizetype lead = 0;
    while (lead < d.whole.size() && d.whole[lead] == u'0')
        ++lead;
    QString digits = d.whole.mid(lead).toString();
    digits.append(d.fraction.left(2));
    digits.append(QString(2 - std::min<qsizetype>(d.fraction.size(), 2), u'0'));
    if (d.fraction.size() > 2 && d.fraction[2] >= u'5')
        increment(digits);
    // A value that rounds to 0.00 has no group and no decimals: it is zero.
    if (all_zeros(digits))
        return zero_word(c);
    const QStringView text = digits;
    QString words;
    if (d.negative)
        words = QStringLiteral("Minus");
    add_whole(words, text.chopped(2));
    const QStringView decimals = text.right(2);
    if (digits_value(decimals) > 0) {
        add_word(words, u"Point");
        add_word(words, units_words[decimals[0].unicode() - '0']);
        add_word(words, units_words[decimals[1].unicode() - '0']);
    }
    return apply_case(words, c);
}

QString in_digits(const QString& number, const QString& letter_case)
{
    const Case c = case_of(letter_case);
    if (c == Case::None)
        return QString();
    const DecimalText d = decimal_text(number);
    if (all_zeros(d.whole) && all_zeros(d.fraction))
        return zero_word(c);
    QString words;
    words.reserve(number.size() * 6);
    for (QChar ch : number) {
        const char16_t u = ch.unicode();
        if (u >= '0' && u <= '9')
            add_word(words, units_words[u - '0']);
        else if (u == '.')
            add_word(words, u"Point");
        else if (u == ',')
            add_word(words, u"Comma");
        else if (u == '-')
            add_word(words, u"Minus");
        else if (u == ' ' || u == '\t')
            continue;
        else
            add_word(words, QStringView(&ch, 1));
    }
    return apply_case(words, c);
}

QString roman(qint64 number, const QString& letter_case)
{
    if (number > 100 || number < 0)
        return QStringLiteral("?");
    QString r;
    if (number == 100) {
        r = QStringLiteral("C");
    } else {
        r = QLatin1StringView(roman_tens[number / 10]);
        r.append(QLatin1StringView(roman_units[number % 10]));
    }
    if (!letter_case.isEmpty() && letter_case.front() == u'R')
        return r;
    return r.toLower();
}

QList<qsizetype> character_ends(QStringView text)
{
    // ICU's character boundaries: Qt's join a Tamil consonant with pulli
    // to the letter after it, which a Tamil reader sees as two. One
    // iterator a thread, given each text in turn.
    QList<qsizetype> ends;
    if (text.isEmpty())
        return ends;
    struct Close {
        void operator()(UBreakIterator* b) const { ubrk_close(b); }
    };
    thread_local std::unique_ptr<UBreakIterator, Close> characters = [] {
        UErrorCode error = U_ZERO_ERROR;
        return std::unique_ptr<UBreakIterator, Close>(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &error));
    }();
    UErrorCode error = U_ZERO_ERROR;
    if (characters && text.size() <= INT32_MAX)
        ubrk_setText(characters.get(), reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &error);
    else
        error = U_UNSUPPORTED_ERROR;
    if (U_FAILURE(error)) {
        // No iterator: each code point a character.
        for (qsizetype at = 0; at < text.size(); ++at)
            if (!(text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()))
                ends.append(at + 1);
        return ends;
    }
    for (int32_t at = ubrk_next(characters.get()); at != UBRK_DONE; at = ubrk_next(characters.get()))
        ends.append(at);
    return ends;
}

QString reverse_text(const QString& text)
{
    // The characters a reader sees, from the last.
    const QList<qsizetype> ends = character_ends(text);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = ends.size(); i-- > 0;) {
        const qsizetype start = i > 0 ? ends[i - 1] : 0;
        out.append(QStringView(text).sliced(start, ends[i] - start));
    }
    return out;
}

QString current_date_string()
{
    const QDate today = QDate::currentDate();
    return QString::asprintf("%02d-%02d-%04d", today.day(), today.month(), today.year());
}

}  // namespace Module1
