#include "variable_data/job/data_check.h"

#include <algorithm>

namespace vdjob {

namespace {

const QStringList& plain_tokens() {
    static const QStringList tokens = {
        "$infile", "$outfile", "$datafile", "$page",  "$auto", "$card",    "$eauto",
        "$enumber", "$skip",   "$skip-",    "$+1",    "$-1",   "$stack",   "$row",
        "$col",    "$var1",    "$var2",     "$var3",  "$restore"};
    return tokens;
}

const QStringList& argument_tokens() {
    static const QStringList tokens = {"$number+", "$number-", "$number", "$counter=",
                                       "$counter+", "$counter-", "$counter"};
    return tokens;
}

// An opening with no end marker: `kept` is the text before it.
bool unclosed(QString& text, QString& kept, ArgumentRules rules) {
    if (rules.cut_when_unclosed) text = std::move(kept);
    return false;
}

}  // namespace

// In one pass: the text kept so far is `out`, and what is still to be read
// is `t` from `i`. A removal joins the kept text to the rest, and an
// opening can newly stand across the join, starting fewer than its length
// before it; nothing before that changed, and the place removed was the
// first opening, so the next one is looked for from there (`from`, a
// place in `out`) and not from the start. The places across the join are
// looked for in a short copy of the few characters around it and the rest
// of `t` where it stands: each character is copied once, and a removal
// costs what it reads rather than the length of the text.
bool remove_arguments(QString& text, const QString& opening, const QString& v_end, ArgumentRules rules) {
    const Qt::CaseSensitivity end_case = rules.end_case;
    const qsizetype length = opening.size();
    const QString& t = text;
    QString out;
    out.reserve(t.size());
    qsizetype i = 0, from = 0;
    while (true) {
        // An opening that starts in the kept text and runs into the rest.
        qsizetype at = -1;
        if (from < out.size()) {
            const QString around = out.mid(from) + t.mid(i, length - 1);
            const qsizetype k = around.indexOf(opening, 0, Qt::CaseInsensitive);
            if (k >= 0) at = from + k;
        }
        if (at >= 0) {
            if (v_end.isEmpty()) {
                out.truncate(at);
                return unclosed(text, out, rules);
            }
            // Its end marker: one starting in the kept text, else in the rest.
            const qsizetype kept = out.size() - at;
            const QString around = out.mid(at) + t.mid(i, v_end.size() - 1);
            const qsizetype k = around.indexOf(v_end, 0, end_case);
            if (k >= 0 && k < kept) {
                const qsizetype past = k + v_end.size();  // what is removed, from `at`
                if (past <= kept) {
                    out.remove(at, past);
                } else {
                    i += past - kept;
                    out.truncate(at);
                }
            } else {
                const qsizetype end = t.indexOf(v_end, i, end_case);
                out.truncate(at);
                if (end < 0) return unclosed(text, out, rules);
                i = end + v_end.size();
            }
            from = std::max<qsizetype>(0, at - length + 1);
            continue;
        }
        // An opening in the rest.
        const qsizetype found = t.indexOf(opening, i, Qt::CaseInsensitive);
        if (found < 0) break;
        const qsizetype end = v_end.isEmpty() ? -1 : t.indexOf(v_end, found, end_case);
        out += QStringView(t).mid(i, found - i);
        if (end < 0) return unclosed(text, out, rules);
        i = end + v_end.size();
        from = std::max<qsizetype>(0, out.size() - length + 1);
    }
    out += QStringView(t).mid(i);
    text = std::move(out);
    return true;
}

DataReference refers_to_data(const QString& text, const QString& v_start, const QString& v_end,
                             const QStringList& constant_names) {
    DataReference result;
    QString t = text;
    for (const QString& token : plain_tokens())
        t.remove(v_start + token + v_end, Qt::CaseInsensitive);
    for (const QString& name : constant_names) t.remove(v_start + name + v_end, Qt::CaseInsensitive);
    if (!v_start.isEmpty()) {
        for (const QString& token : argument_tokens()) {
            if (!remove_arguments(t, v_start + token, v_end)) {
                // Nothing to remove up to.
                result.unterminated = true;
                result.refers = true;
                return result;
            }
        }
    }
    result.refers = t.contains(v_start) && t.contains(v_end);
    return result;
}

}  // namespace vdjob
