/*
 * Checks rounding up to a power of two and the conversion of text to double, with tables of inputs
 * and exact expected results. The conversion cuts the fraction after seven digits, keeps an
 * exponent that follows, and must read '.' as the decimal point whatever the C locale says. Long
 * texts probe its buffer handling. The locale tests build and select a comma locale for the whole
 * process and restore the "C" locale afterwards, so the other tests are not affected.
 */
#include "kite/base/NumericUtils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(NextPowerOfTwo, Table) {
    struct Case {
        int in;
        int out;
    };
    // Powers of two map to themselves; 0 and negative inputs give 0. The last step that fits an
    // int is 1 << 30, so (1 << 30) + 1 gives 0 rather than an overflowed value.
    const Case cases[] = {{1, 1},
                          {2, 2},
                          {3, 4},
                          {17, 32},
                          {1000, 1024},
                          {1024, 1024},
                          {1025, 2048},
                          {0, 0},
                          {-1, 0},
                          {-1000, 0},
                          {1 << 30, 1 << 30},
                          {(1 << 29) + 1, 1 << 30},
                          {(1 << 30) + 1, 0},
                          {INT32_MIN, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(kite2d::ktNextPowerOfTwo(c.in), c.out) << "x = " << c.in;
    }
}

TEST(Atof, Table) {
    struct Case {
        const char* text;
        double expected;
    };
    // Digits past the seventh are cut, not rounded: 1.123456789 gives 1.1234567, where rounding
    // would give 1.1234568. Parsing stops at the first character that does not fit, and text
    // without a leading number gives 0.
    const Case cases[] = {
        {"1.123456789", 1.1234567},
        {"1.5", 1.5},
        {"12", 12.0},
        {"1.25e3", 1250.0},
        {"-0.5", -0.5},
        {"  +3.25xyz", 3.25},
        {"abc", 0.0},
        {"", 0.0},
        {".5", 0.5},
        {"1.1234567", 1.1234567},
        {"1.12345678", 1.1234567},
        // The exponent behind a long fraction is kept.
        {"1.23456789e3", 1234.5678},
        {"1.1234567e10", 11234567000.0},
        {"-9.99999999999E-2", -0.099999999},
        {"0x1.8p1", 3.0},
        {"12 and 3.123456789", 12.0},
    };
    for (const Case& c : cases) {
        // Compares doubles exactly, so a result that is only nearly right fails.
        EXPECT_EQ(kite2d::utils::atof(c.text), c.expected) << "text \"" << c.text << "\"";
    }
    EXPECT_EQ(kite2d::utils::atof(nullptr), 0.0);
}

// Texts far longer than any working buffer: the value comes out whole, and
// nothing is written past a buffer (ASan would see it).
TEST(Atof, LongTexts) {
    std::string big = "1" + std::string(300, '0');
    EXPECT_EQ(kite2d::utils::atof(big.c_str()), 1e300);
    std::string longFraction = "2." + std::string(400, '5') + "e2";
    // The 400 fives shrink to seven before the exponent applies: 2.5555555e2 = 255.55555.
    EXPECT_EQ(kite2d::utils::atof(longFraction.c_str()), 255.55555);
    std::string dotLate = std::string(250, '1') + ".123456789";
    EXPECT_EQ(kite2d::utils::atof(dotLate.c_str()), std::strtod((std::string(250, '1') + ".1234567").c_str(), nullptr));
}

// Makes a locale whose decimal point is ',' in a private folder with the C
// library's localedef, so the test does not need one built into the system.
class AtofLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time from sharing, and deleting, one
        // folder.
        dir_ = std::filesystem::temp_directory_path() / ("vl-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::string cmd = "localedef -i de_DE -f UTF-8 " + (dir_ / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
        // A failing exit status alone is not taken as failure: the test goes on if the locale's
        // folder exists all the same.
        if (std::system(cmd.c_str()) != 0 && !std::filesystem::exists(dir_ / "de_DE.UTF-8")) {
            GTEST_SKIP() << "localedef could not build de_DE (package locales missing)";
        }
        // Has to be set before setlocale, which looks up the locale files under this path.
        setenv("LOCPATH", dir_.c_str(), 1);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            GTEST_SKIP() << "de_DE.UTF-8 could not be selected";
        }
    }
    void TearDown() override {
        // The locale belongs to the whole process, so it is reset before its files are removed.
        // TearDown also runs after a skip in SetUp.
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
        std::error_code ec;
        // The overload with an error code does not throw, so a failed clean-up cannot fail the
        // test.
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
};

TEST_F(AtofLocale, DecimalPointStaysAPointUnderACommaLocale) {
    // Proves that the comma locale is really active; otherwise the checks below would pass without
    // testing anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    ASSERT_EQ(std::atof("1.5"), 1.0) << "the C library's atof does follow the locale";
    EXPECT_EQ(kite2d::utils::atof("1.5"), 1.5);
    EXPECT_EQ(kite2d::utils::atof("1.123456789"), 1.1234567);
    // The comma ends the number even where the locale uses it as the decimal point.
    EXPECT_EQ(kite2d::utils::atof("1,5"), 1.0);
}

} // namespace
