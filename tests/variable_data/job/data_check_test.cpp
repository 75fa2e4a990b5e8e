#include "variable_data/job/data_check.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "support/data_check_reference.h"

using namespace vdjob;

TEST(DataCheck, WhatRefersToData) {
    const struct {
        const char* text;
        bool refers;
    } cases[] = {
        {"Hello [Name]", true},
        {"[$page] [$card] [$number+1] [$counter=5]", false},
        {"[$PAGE] [$Infile]", false},
        {"[$pagefb]", true},
        {"[$page2]", true},
        {"[$save]", true},
        {"[$number] and [$number-3] [$counter]", false},
        {"[Company]", false},  // a constant
        {"lone [ bracket", false},
        {"] reversed [", true},
        {"", false},
        {"no markers", false},
        {"[$number+1 never closed", true},
        {"[$counter+2] then [$counter+", true},
    };
    for (const auto& c : cases) {
        const DataReference r = refers_to_data(QString::fromUtf8(c.text), "[", "]", {"Company"});
        EXPECT_EQ(r.refers, c.refers) << c.text;
    }
    EXPECT_TRUE(refers_to_data("[$number+1 x", "[", "]", {}).unterminated);
    EXPECT_FALSE(refers_to_data("[$number+1] x", "[", "]", {}).unterminated);
}

TEST(DataCheck, OtherMarkers) {
    EXPECT_FALSE(refers_to_data("<<$page>> [Name]", "<<", ">>", {}).refers);
    EXPECT_TRUE(refers_to_data("<<Name>>", "<<", ">>", {}).refers);
    EXPECT_FALSE(refers_to_data("<<$number+1>>", "<<", ">>", {}).refers);
}

// Awkward texts where a removal makes a new token across the join (nested,
// split and overlapping tokens, end markers inside the opening, letter case
// and characters of two UTF-16 units), by hand and built at random from
// pieces of tokens, under several pairs of markers: the answers are those of
// the search from the start.
TEST(DataCheck, OnePassRemovalAnswersAsTheSearchFromTheStart) {
    const struct {
        const char* start;
        const char* end;
    } markers[] = {{"[", "]"}, {"<<", ">>"}, {"[", ""}, {"", "]"}, {"[", "+"}, {"n", "r"},
                   {"$", "$"}, {"[[", "]"}, {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"}, {"ab", "ba"},
                   {"+$number", "$"}, {"+$counter", "$"}, {"[", "er+"}};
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
    const char* pieces[] = {"[", "]", "[$", "$number", "$NUMBER", "+", "-", "=", "1", "num", "ber", "$counter",
                            "count", "er", "<<", ">>", "<", ">", "x", " ", "[$number+", "$", "\xC3\x9F",
                            "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", "ab", "ba", "n", "r", "[Name]", "[$page]", "[$num", "ber+1]",
                            "[$coun", "ter]", "+$number"};
    std::mt19937 random(35);
    std::uniform_int_distribution<int> count(1, 14), piece(0, int(std::size(pieces)) - 1);
    QStringList texts;
    for (const char* t : by_hand) texts << QString::fromUtf8(t);
    for (int n = 0; n < 2500; ++n) {
        QString t;
        for (int k = count(random); k > 0; --k) t += QString::fromUtf8(pieces[piece(random)]);
        texts << t;
    }
    int unterminated = 0, removed = 0;
    for (const auto& m : markers) {
        const QString start = QString::fromUtf8(m.start), end = QString::fromUtf8(m.end);
        for (const QString& text : texts) {
            const DataReference want = testsupport::searched_from_the_start(text, start, end, {"Name"});
            const DataReference got = refers_to_data(text, start, end, {"Name"});
            EXPECT_EQ(got.refers, want.refers) << text.toStdString() << " with " << m.start << " " << m.end;
            EXPECT_EQ(got.unterminated, want.unterminated) << text.toStdString() << " with " << m.start << " " << m.end;
            unterminated += want.unterminated;
            removed += !want.unterminated && !want.refers && text.contains(start) && text.contains(end);
        }
    }
    // The texts reach both ends of the check.
    EXPECT_GT(unterminated, 1000);
    EXPECT_GT(removed, 1000);
}

