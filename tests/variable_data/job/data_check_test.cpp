#include "variable_data/job/data_check.h"

#include <gtest/gtest.h>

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
