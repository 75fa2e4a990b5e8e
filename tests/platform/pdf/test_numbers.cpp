// Numbers in content streams: fmt_num must write exactly the correctly
// rounded fixed-point text (trailing zeros and a bare point dropped, never
// "-0", a point kept on reals beyond the 32-bit range), whichever way it
// computes it. The reference here is the plain decimal conversion.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <qpdf/QUtil.hh>

#include "platform/pdf/pdf_engine_impl.h"

namespace {

std::string reference(double v, int decimals)
{
    if (!std::isfinite(v)) return "0";
    v = std::clamp(v, -1e15, 1e15);
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::clamp(decimals, 0, 10));
    std::string s(buf, res.ptr);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    if (std::fabs(v) > 2147483647.0 && s.find('.') == std::string::npos) s += ".0";
    return s;
}

TEST(Numbers, KnownTexts)
{
    struct Case {
        double v;
        int decimals;
        const char* text;
    } cases[] = {
        {0, 4, "0"},           {-0.0, 4, "0"},          {-0.00004, 4, "0"},      {0.00005, 4, "0.0001"},
        {12.5, 4, "12.5"},     {-12.34, 4, "-12.34"},   {3.0, 4, "3"},           {2.5, 0, "2"},
        {3.5, 0, "4"},         {0.125, 2, "0.12"},      {0.375, 2, "0.38"},      {1.0 / 3, 6, "0.333333"},
        {2147483648.0, 4, "2147483648.0"},              {2147483647.0, 4, "2147483647"},
        {1e20, 4, "1000000000000000.0"},                {NAN, 4, "0"},           {INFINITY, 4, "0"},
        {841.8897637795, 4, "841.8898"},                {-5e-5, 4, "-0.0001"},        {0.12345678901, 12, "0.123456789"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pdf::fmt_num(c.v, c.decimals), c.text) << c.v << " with " << c.decimals << " decimals";
        EXPECT_EQ(pdf::fmt_num(c.v, c.decimals), reference(c.v, c.decimals)) << c.v;
    }
}

// Values at and right next to the halfway points, where a shortcut through
// a scaled product could round the wrong way.
TEST(Numbers, HalfwayPointsRoundLikeTheExactValue)
{
    for (int d = 0; d <= 10; ++d) {
        const double scale = std::pow(10.0, d);
        for (long k = -20000; k <= 20000; k += 7) {
            for (double t : {(double(k) + 0.5) / scale, double(k) / scale}) {
                for (double v : {t, std::nextafter(t, 1e300), std::nextafter(t, -1e300)}) {
                    ASSERT_EQ(pdf::fmt_num(v, d), reference(v, d)) << v << " with " << d << " decimals";
                }
            }
        }
    }
}

TEST(Numbers, RandomValuesOverAllMagnitudes)
{
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> exponent(-12, 17);
    std::uniform_int_distribution<int> decimals(-1, 11);
    for (int i = 0; i < 200000; ++i) {
        const double v = std::pow(10.0, exponent(gen)) * ((gen() & 1) ? 1 : -1);
        const int d = decimals(gen);
        ASSERT_EQ(pdf::fmt_num(v, d), reference(v, d)) << v << " with " << d << " decimals";
        std::string appended = "x";
        pdf::append_num(appended, v, 4);
        ASSERT_EQ(appended, "x" + reference(v, 4)) << v;
    }
}

// The numbers of an annotation's matrix are written as printf's five
// decimals, trailing zeros and a bare point dropped, keeping "-0", large
// whole numbers and what is not finite as printf writes them.
std::string five_decimals_reference(double v)
{
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%.5f", v);
    if (n <= 0 || n >= int(sizeof buf)) return QUtil::double_to_string(v, 5);
    while (n > 1 && buf[n - 1] == '0') --n;
    if (n > 1 && buf[n - 1] == '.') --n;
    return std::string(buf, static_cast<size_t>(n));
}

TEST(Numbers, FiveDecimalsAsPrintfWritesThem)
{
    const struct {
        double v;
        const char* text;
    } known[] = {
        {0, "0"},
        {-0.0, "-0"},
        {-4e-6, "-0"},
        {-5e-6, "-0.00001"},
        {4e-6, "0"},
        {-1e-5, "-0.00001"},
        {1.000005, "1.00001"},
        {0.333333333, "0.33333"},
        {-2.0 / 3, "-0.66667"},
        {100, "100"},
        {-12.5, "-12.5"},
        {2147483647.0, "2147483647"},
        {2147483648.0, "2147483648"},
        {-3e9, "-3000000000"},
        {1e20, "100000000000000000000"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
        {NAN, "nan"},
    };
    for (const auto& c : known) {
        std::string out = "x";
        pdf::append_five_decimals(out, c.v);
        EXPECT_EQ(out, std::string("x") + c.text) << c.v;
    }
    std::vector<double> values = {-NAN, 1e56, -1e56, DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, 4.9e-324, -4.9e-324,
                                  1e58, 1e59, -1e57, -1e58, 0.000005, -0.000005, 2.675, -2.675};
    for (long k = -3000; k <= 3000; k += 7)
        for (double t : {(double(k) + 0.5) / 1e5, double(k) / 1e5, double(k) * 1234.5678})
            values.insert(values.end(), {t, std::nextafter(t, 1e300), std::nextafter(t, -1e300)});
    std::mt19937_64 gen(11);
    std::uniform_real_distribution<double> exponent(-9, 22);
    for (int i = 0; i < 100000; ++i) values.push_back(std::pow(10.0, exponent(gen)) * ((gen() & 1) ? 1 : -1));
    for (double v : values) {
        std::string out;
        pdf::append_five_decimals(out, v);
        ASSERT_EQ(out, five_decimals_reference(v)) << v;
    }
}

}  // namespace
