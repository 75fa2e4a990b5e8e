/*
 * Turns a typed page selection into numbers joined by commas and, from the framed form, into a
 * table of page flags. get_page_list tries the keywords first and then splits at commas,
 * collecting its output in an Entries object that places the separators and bounds the generated
 * numbers. framed_page_list wraps that result in commas, and page_marks reads such a framed text
 * back.
 */
#include "shared/page_list.h"

#include <limits>

namespace Module1 {

namespace {

// A range end: the digits at the start of the text, with an optional "."
// and fraction that is dropped; 0 when the text does not begin with a
// digit (or a "." and a digit). Values beyond 64 bits stay at the largest.
qint64 range_end(QStringView text)
{
    qint64 v = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < '0' || u > '9')
            break;
        const int d = u - '0';
        // Tests v * 10 + d against the maximum without computing it, since the sum itself could
        // overflow.
        if (v > (std::numeric_limits<qint64>::max() - d) / 10)
            return std::numeric_limits<qint64>::max();
        v = v * 10 + d;
    }
    return v;
}

class Entries {
public:
    // Appends one entry; false once the bound on generated entries is met.
    bool add_number(qint64 n)
    {
        // One counter serves every range of a list, so many short ranges meet the same bound as
        // one long range.
        if (generated_ >= max_range_entries)
            return false;
        ++generated_;
        separate();
        out_.append(QString::number(n));
        return true;
    }
    void add_item(QStringView item)
    {
        separate();
        out_.append(item);
    }
    void add_run(qint64 first, qint64 last, qint64 step)
    {
        // first to last inclusive, by step (1, -1 or 2); stops at the bound.
        for (qint64 n = first;; n += step) {
            if (!add_number(n))
                return;
            // Checked before stepping, so n never passes last or overflows: 1 to 6 by 2 stops at
            // 5, because 6 - 5 is less than 2.
            if (n == last || (step > 0 ? last - n < step : n - last < -step))
                return;
        }
    }
    QString take() { return std::move(out_); }

private:
    void separate()
    {
        // A flag rather than a test for empty output: in ",1" the first item is empty, yet its
        // comma must still be written.
        if (any_)
            out_.append(u',');
        any_ = true;
    }
    QString out_;
    bool any_ = false;
    qint64 generated_ = 0;
};

}  // namespace

QString get_page_list(const QString& text, qint64 count)
{
    QString list = text;
    list.remove(u' ');
    if (list.isEmpty())
        return QString();

    Entries entries;
    if (list.compare(u"Odd", Qt::CaseInsensitive) == 0) {
        if (count >= 1)
            entries.add_run(1, count, 2);
        return entries.take();
    }
    if (list.compare(u"Even", Qt::CaseInsensitive) == 0) {
        if (count >= 2)
            entries.add_run(2, count, 2);
        return entries.take();
    }
    // Two of these keywords contain a comma, so they must be matched before the text is split.
    if (list.compare(u"All", Qt::CaseInsensitive) == 0 ||
        list.compare(u"Right,Left", Qt::CaseInsensitive) == 0 ||
        list.compare(u"Bottom,Top", Qt::CaseInsensitive) == 0) {
        if (count >= 1)
            entries.add_run(1, count, 1);
        return entries.take();
    }

    const QStringView all = list;
    qsizetype start = 0;
    for (;;) {
        qsizetype comma = all.indexOf(u',', start);
        const QStringView item = all.mid(start, (comma < 0 ? all.size() : comma) - start);
        const qsizetype dash = item.indexOf(u'-');
        if (dash >= 0) {
            const QStringView after = item.mid(dash + 1);
            const qsizetype second = after.indexOf(u'-');
            const qint64 a = range_end(item.left(dash));
            const qint64 b = range_end(second < 0 ? after : after.left(second));
            // "3-1" gives 3,2,1 and "-3" gives 0,1,2,3. Ends are not limited to count, so numbers
            // that name no page can appear here.
            entries.add_run(a, b, a <= b ? 1 : -1);
        } else {
            entries.add_item(item);
        }
        if (comma < 0)
            break;
        start = comma + 1;
    }
    return entries.take();
}

QString framed_page_list(const QString& text, qint64 count)
{
    QString t = text;
    t.remove(u' ');
    const QString list = get_page_list(t.isEmpty() ? QStringLiteral("All") : t, count);
    if (list.isEmpty())
        return QStringLiteral(",");
    return u',' + list + u',';
}

std::vector<bool> page_marks(const QString& framed_list, qint64 count)
{
    // One entry more than count lets a page number serve directly as the index.
    std::vector<bool> marks(count >= 1 ? static_cast<size_t>(count) + 1 : 0, false);
    const QStringView all = framed_list;
    qsizetype start = 0;
    while (start <= all.size()) {
        qsizetype comma = all.indexOf(u',', start);
        const QStringView item = all.mid(start, (comma < 0 ? all.size() : comma) - start);
        // Only a number written plainly: digits, no leading zero.
        bool plain = !item.isEmpty() && item.size() <= 18 && item.front() != u'0';
        for (QChar c : item)
            plain = plain && c >= u'0' && c <= u'9';
        if (plain) {
            // At most 18 digits reach this point, which always fit in 64 bits.
            const qint64 n = item.toLongLong();
            if (n >= 1 && n <= count)
                marks[static_cast<size_t>(n)] = true;
        }
        if (comma < 0)
            break;
        start = comma + 1;
    }
    return marks;
}

}  // namespace Module1
