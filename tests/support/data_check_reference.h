#pragma once

// The checks before a run (of the variable-data tool and of its earlier
// versions) as they were first written, searching the text from its start
// again after each removal of an argument token (quadratic in the text's
// length): the references the one-pass checks are compared with, in their
// tests and their benchmark; and the awkward texts they are compared on.

#include <QString>
#include <QStringList>

#include <iterator>
#include <random>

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

// The earlier versions' check whether a text needs the data file: the end
// marker found in any letter case, and an argument token without one after
// it ends the text there (`cut`, when given, tells whether it did).
inline bool earlier_searched_from_the_start(const QString& text, const QString& start_marker,
                                            const QString& end_marker, const QStringList& constants,
                                            bool* cut = nullptr) {
    static const char* const tokens[] = {"$infile", "$outfile", "$datafile", "$page", "$auto",   "$eauto", "$number",
                                         "$enumber", "$skip",   "$skip-",    "$+1",   "$-1",     "$stack", "$row",
                                         "$col",     "$var1",   "$var2",     "$var3", "$restore", "$infile"};
    if (start_marker.isEmpty() || end_marker.isEmpty()) return false;
    QString t = text;
    for (const char* token : tokens) t.remove(start_marker + QLatin1String(token) + end_marker, Qt::CaseInsensitive);
    for (const QString& name : constants) t.remove(start_marker + name + end_marker, Qt::CaseInsensitive);
    for (const char* prefix : {"$number+", "$number-"}) {
        const QString key = start_marker + QLatin1String(prefix);
        for (qsizetype at = t.indexOf(key, 0, Qt::CaseInsensitive); at >= 0;
             at = t.indexOf(key, 0, Qt::CaseInsensitive)) {
            const qsizetype end = t.indexOf(end_marker, at, Qt::CaseInsensitive);
            if (end < 0) {
                if (cut) *cut = true;
                t.truncate(at);
                break;
            }
            t.remove(at, end + end_marker.size() - at);
        }
    }
    return t.contains(start_marker) && t.contains(end_marker);
}

// Pairs of start and end markers under which the checks are compared: end
// markers inside the tokens, markers of letters and of characters of two
// UTF-16 units (a letter case pair).
struct MarkerPair {
    const char* start;
    const char* end;
};
inline const MarkerPair check_markers[] = {
    {"[", "]"}, {"<<", ">>"}, {"[", ""},  {"", "]"},   {"[", "+"},  {"n", "r"},
    {"$", "$"}, {"[[", "]"},  {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"}, {"ab", "ba"},
    {"+$number", "$"}, {"+$counter", "$"}, {"[", "er+"}};

// Texts where a removal makes a new token across the join (nested, split
// and overlapping tokens, end markers inside the opening, letter case and
// characters of two UTF-16 units): by hand, then `random_count` built at
// random from pieces of tokens; `more_by_hand` and `more_pieces` are added
// to the lists.
inline QStringList awkward_check_texts(int random_count, const QStringList& more_by_hand = {},
                                       const QStringList& more_pieces = {}) {
    const char* by_hand[] = {
        "[$number+[$number+1]1]",
        "[$num[$number+1]ber+2] [Name",
        "[$num[$num[$number+1]ber+1]ber+1]",
        "[$coun[$coun[$counter]ter]ter]",
        "+$number$+$number$number+",
        "+$counter$+$counter$+$counter$counter",
        "[$numbe[$number+r+ [yyyyyyyy er+",
        "[$count[$counter+1]er=5]",
        "[[$number+]$number+1]]",
        "[$NUMBER+[$Number-1]2]x]",
        "[$number+]]]",
        "x[$number[$number]]y[",
        "<<$numb<<$number+1>>er+1>>>> <<x>>",
        "<<<$number+1>>$number+1>>>",
        "[$counter+[$counter-[$counter=1]]]",
        "[$number+1][$number+2][$number+3] tail [",
        "\xF0\x90\x90\x80$number+1\xF0\x90\x90\x80 \xF0\x90\x90\xA8$NUMBER\xF0\x90\x90\x80",
        "ab$numab$number+1babaer+1ba",
        "nn$number+1r$number+2r",
        "[$ number+1]",
        "[$number+1",
        "",
    };
    const char* piece_list[] = {"[", "]", "[$", "$number", "$NUMBER", "+", "-", "=", "1", "num", "ber", "$counter",
                                "count", "er", "<<", ">>", "<", ">", "x", " ", "[$number+", "$", "\xC3\x9F",
                                "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", "ab", "ba", "n", "r", "[Name]", "[$page]", "[$num", "ber+1]",
                                "[$coun", "ter]", "+$number"};
    QStringList texts, pieces;
    for (const char* t : by_hand) texts << QString::fromUtf8(t);
    texts << more_by_hand;
    for (const char* p : piece_list) pieces << QString::fromUtf8(p);
    pieces << more_pieces;
    std::mt19937 random(35);
    std::uniform_int_distribution<int> count(1, 14), piece(0, int(pieces.size()) - 1);
    for (int n = 0; n < random_count; ++n) {
        QString t;
        for (int k = count(random); k > 0; --k) t += pieces[piece(random)];
        texts << t;
    }
    return texts;
}

}  // namespace testsupport
