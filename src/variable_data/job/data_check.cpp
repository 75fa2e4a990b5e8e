#include "variable_data/job/data_check.h"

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

}  // namespace

DataReference refers_to_data(const QString& text, const QString& v_start, const QString& v_end,
                             const QStringList& constant_names) {
    DataReference result;
    QString t = text;
    for (const QString& token : plain_tokens())
        t.remove(v_start + token + v_end, Qt::CaseInsensitive);
    for (const QString& name : constant_names) t.remove(v_start + name + v_end, Qt::CaseInsensitive);
    if (!v_start.isEmpty()) {
        for (const QString& token : argument_tokens()) {
            const QString opening = v_start + token;
            while (true) {
                const qsizetype at = t.indexOf(opening, 0, Qt::CaseInsensitive);
                if (at < 0) break;
                const qsizetype end = v_end.isEmpty() ? -1 : t.indexOf(v_end, at);
                if (end < 0) {
                    // Nothing to remove up to: the loop would never end.
                    result.unterminated = true;
                    result.refers = true;
                    return result;
                }
                t.remove(at, end + v_end.size() - at);
            }
        }
    }
    result.refers = t.contains(v_start) && t.contains(v_end);
    return result;
}

}  // namespace vdjob
