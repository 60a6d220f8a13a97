/*
 * Checks the conversion of text to a signed 32-bit integer, both in the form that returns an empty
 * optional on failure and in the one that throws. Two tables drive the main tests: each accepted
 * text must give the same value through both forms, and each refused text must give no value and
 * an error that quotes it. The remaining tests cover the message for empty text and views that end
 * inside a larger buffer.
 */
#include "StrToInt.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

using platform::EConvertError;
using platform::StrToInt;
using platform::TryStrToInt;

namespace {

struct TIntegerCase {
    std::string_view Text;
    std::int32_t Value;
};

constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();

// Leading spaces and one sign may precede decimal digits or a hexadecimal number marked by $, x or
// 0x. Leading zeros do not mean octal, so "010" is 10. The lower limit is reached only with a
// minus sign, as in "-$80000000".
const TIntegerCase Integers[] = {
    {"0", 0},
    {"-0", 0},
    {"7", 7},
    {"+7", 7},
    {"-7", -7},
    {"   42", 42},
    {"  -42", -42},
    {"000000000000000000000012", 12},
    {"2147483647", Max},
    {"-2147483648", Min},
    {"+2147483647", Max},
    {"$10", 16},
    {"-$10", -16},
    {"+$a", 10},
    {"x1F", 31},
    {"X1f", 31},
    {"0x1F", 31},
    {"0XfF", 255},
    {"-0x10", -16},
    {"  $30", 48},
    {"$7FFFFFFF", Max},
    {"-$80000000", Min},
    {"0x0000000000000000007fffffff", Max},
    {"010", 10},
};

// Spaces are refused after the number and between sign and digits. Hexadecimal is limited by value
// and not by bit pattern, so "$FFFFFFFF" is out of range and does not become -1.
const std::string_view NonIntegers[] = {
    "",
    " ",
    "    ",
    "12 ",
    " 1 2",
    "\t5",
    "5\r\n",
    "1a",
    "abc",
    "+",
    "-",
    "+-1",
    "--1",
    "- 1",
    "+ 1",
    "1.0",
    "1e3",
    "0b1",
    "$",
    "x",
    "X",
    "0x",
    "-$",
    "$ 1",
    "$-1",
    "0x-1",
    "$g",
    "0x1G",
    "$$1",
    "0xx1",
    "00x10",
    "2147483648",
    "-2147483649",
    "99999999999999999999999999",
    "$80000000",
    "$FFFFFFFF",
    "-$80000001",
    "0x100000000",
    "\xef\xbc\x91", // a full-width digit one
};

TEST(StrToInt, AcceptsTheIntegerNotation) {
    for (const auto& c : Integers) {
        const auto value = TryStrToInt(c.Text);
        ASSERT_TRUE(value.has_value()) << "'" << c.Text << "'";
        EXPECT_EQ(*value, c.Value) << "'" << c.Text << "'";
        EXPECT_EQ(StrToInt(c.Text), c.Value) << "'" << c.Text << "'";
    }
}

TEST(StrToInt, RefusesEverythingElseWithTheConversionMessage) {
    for (const auto text : NonIntegers) {
        EXPECT_FALSE(TryStrToInt(text).has_value()) << "'" << text << "'";
        try {
            StrToInt(text);
            // A non-fatal failure, so the remaining texts are still tried.
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const EConvertError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

TEST(StrToInt, EmptyTextNamesNothingInTheMessage) {
    try {
        StrToInt("");
        FAIL() << "no error";
    } catch (const platform::Exception& error) {
        EXPECT_STREQ(error.what(), "'' is not a valid integer value");
    }
}

TEST(StrToInt, ReadsOnlyTheViewItIsGiven) {
    // The characters after each view would change or spoil the number if they were read.
    const std::string_view buffer = "12345x";
    // Reading on would give 1234 here, and in the next check would meet the x and fail.
    EXPECT_EQ(TryStrToInt(buffer.substr(0, 3)), 123);
    EXPECT_EQ(TryStrToInt(buffer.substr(4, 1)), 5);
    EXPECT_FALSE(TryStrToInt(buffer.substr(0, 0)).has_value());
    EXPECT_FALSE(TryStrToInt(buffer.substr(5, 1)).has_value());

    // The literal is split because "\03" would be read as a single octal escape. The explicit
    // length keeps the NUL and the 3 after it, which a C string would lose.
    const std::string withNul("12\0"
                              "3",
                              4);
    EXPECT_FALSE(TryStrToInt(withNul).has_value());
    EXPECT_FALSE(TryStrToInt(std::string_view("\0", 1)).has_value());
    EXPECT_EQ(TryStrToInt(std::string_view(withNul).substr(0, 2)), 12);
}

} // namespace
