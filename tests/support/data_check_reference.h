#pragma once

// The check before a run as it was first written, searching the text from
// its start again after each removal of an argument token (quadratic in the
// text's length): the reference the one-pass check is compared with, in its
// test and its benchmark.

#include <QString>
#include <QStringList>

#include "variable_data/job/data_check.h"

namespace testsupport {

inline vdjob::DataReference searched_from_the_start(const QString& text, const QString& v_start,
                                                    const QString& v_end, const QStringList& constant_names) {
    static const QStringList plain = {"$infile", "$outfile", "$datafile", "$page", "$auto",  "$card",   "$eauto",
                                      "$enumber", "$skip",   "$skip-",    "$+1",   "$-1",    "$stack",  "$row",
                                      "$col",    "$var1",    "$var2",     "$var3", "$restore"};
    static const QStringList arguments = {"$number+",  "$number-",  "$number", "$counter=",
                                          "$counter+", "$counter-", "$counter"};
    vdjob::DataReference result;
    QString t = text;
    for (const QString& token : plain) t.remove(v_start + token + v_end, Qt::CaseInsensitive);
    for (const QString& name : constant_names) t.remove(v_start + name + v_end, Qt::CaseInsensitive);
    if (!v_start.isEmpty()) {
        for (const QString& token : arguments) {
            const QString opening = v_start + token;
            while (true) {
                const qsizetype at = t.indexOf(opening, 0, Qt::CaseInsensitive);
                if (at < 0) break;
                const qsizetype end = v_end.isEmpty() ? -1 : t.indexOf(v_end, at);
                if (end < 0) {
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

}  // namespace testsupport
