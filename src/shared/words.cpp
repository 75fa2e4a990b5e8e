#include "shared/words.h"

#include "shared/units.h"

#include <QDate>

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

// The words of a whole number written as decimal digits (no sign), with the
// groups billions, crores, lakhs, thousands, hundreds and the rest. A number
// of more than eleven digits keeps all its leading digits in the billions,
// which are then written by the same rule.
void add_whole(QString& words, QStringView digits)
{
    QString padded;
    if (digits.size() < 11) {
        padded = QString(11 - digits.size(), u'0');
        padded.append(digits);
        digits = padded;
    }
    const qsizetype lead = digits.size() - 9;  // the billions: 2 digits or more
    const QStringView billions = digits.left(lead);
    const QStringView rest = digits.mid(lead);
    if (billions.size() <= 2) {
        const int b = digits_value(billions);
        if (b > 0) {
            add_pair(words, b);
            words.append(u" Billion");
        }
    } else {
        qsizetype first = 0;
        while (first < billions.size() && billions[first] == u'0')
            ++first;
        if (first < billions.size()) {
            add_whole(words, billions.mid(first));
            words.append(u" Billion");
        }
    }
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

const char* const roman_tens[10] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
const char* const roman_units[10] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};

}  // namespace

QString in_words(const QString& number, const QString& letter_case)
{
    const Case c = case_of(letter_case);
    if (c == Case::None)
        return QString();
    const double value = read_number(number);
    if (value == 0)
        return zero_word(c);
    const QString formatted = fixed_text(value, 2);
    QStringView text = formatted;
    QString words;
    if (text.startsWith(u'-')) {
        words = QStringLiteral("Minus");
        text = text.mid(1);
    }
    const qsizetype point = text.indexOf(u'.');
    add_whole(words, text.left(point));
    const QStringView decimals = text.mid(point + 1, 2);
    if (digits_value(decimals) > 0) {
        add_word(words, u"Point");
        add_word(words, units_words[decimals[0].unicode() - '0']);
        add_word(words, units_words[decimals[1].unicode() - '0']);
    }
    // A value that rounds to 0.00 has no group and no decimals: it is zero.
    if (words.isEmpty())
        return zero_word(c);
    return apply_case(words, c);
}

QString in_digits(const QString& number, const QString& letter_case)
{
    const Case c = case_of(letter_case);
    if (c == Case::None)
        return QString();
    if (read_number(number) == 0)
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

QString reverse_text(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = text.size(); i-- > 0;) {
        const QChar c = text[i];
        if (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) {
            out.append(text[i - 1]);
            out.append(c);
            --i;
        } else {
            out.append(c);
        }
    }
    return out;
}

QString current_date_string()
{
    const QDate today = QDate::currentDate();
    return QString::asprintf("%02d-%02d-%04d", today.day(), today.month(), today.year());
}

}  // namespace Module1
