/*
 * Checks how a text is judged to depend on the data records. Built-in names and the given
 * constants do not count, and a text refers to data if both markers are still found once those are
 * set aside. The answers are checked against fixed cases, then against a slower reference search
 * over many generated texts.
 */
#include "variable_data/job/data_check.h"

#include <gtest/gtest.h>

#include "support/data_check_reference.h"

using namespace vdjob;

TEST(DataCheck, WhatRefersToData) {
    // Names must match up to the closing marker, in any letter case: "[$PAGE]" is built in, but
    // "[$page2]" is data. The order of the markers is not looked at, so "] reversed [" refers,
    // while a lone "[" does not.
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
    // With "<<" and ">>" as markers, "[Name]" is plain text.
    EXPECT_FALSE(refers_to_data("<<$page>> [Name]", "<<", ">>", {}).refers);
    EXPECT_TRUE(refers_to_data("<<Name>>", "<<", ">>", {}).refers);
    EXPECT_FALSE(refers_to_data("<<$number+1>>", "<<", ">>", {}).refers);
}

// The awkward texts under several pairs of markers: the answers are those of
// the search from the start.
TEST(DataCheck, OnePassRemovalAnswersAsTheSearchFromTheStart) {
    const QStringList texts = testsupport::awkward_check_texts(2500);
    int unterminated = 0, removed = 0;
    for (const auto& m : testsupport::check_markers) {
        const QString start = QString::fromUtf8(m.start), end = QString::fromUtf8(m.end);
        for (const QString& text : texts) {
            const DataReference want = testsupport::searched_from_the_start(text, start, end, {"Name"});
            const DataReference got = refers_to_data(text, start, end, {"Name"});
            EXPECT_EQ(got.refers, want.refers) << text.toStdString() << " with " << m.start << " " << m.end;
            EXPECT_EQ(got.unterminated, want.unterminated) << text.toStdString() << " with " << m.start << " " << m.end;
            unterminated += want.unterminated;
            // Counts texts that hold both markers yet do not refer to data, so something must have
            // been removed from them.
            removed += !want.unterminated && !want.refers && text.contains(start) && text.contains(end);
        }
    }
    // The texts reach both ends of the check.
    EXPECT_GT(unterminated, 1000);
    EXPECT_GT(removed, 1000);
}
