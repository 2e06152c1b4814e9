// Integers as decimal text, into a buffer of the caller's or a string, the same
// whatever the locale.
#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <limits>
#include <string>
#include <string_view>

// Room for the decimal text of any value of the integer type: its digits and a sign.
template <std::integral Integer>
using DecimalBuffer = std::array<char, std::numeric_limits<Integer>::digits10 + 2>;

// Decimal text of an integer: its digits, led by a minus sign when negative,
// with no blanks, leading zeros, plus sign or locale. Written into the buffer,
// so that it needs no memory of its own.
template <std::integral Integer>
std::string_view DecimalDigits(Integer value, DecimalBuffer<Integer>& digits)
{
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return {digits.data(), result.ptr};
}

// The same text as a string of its own.
template <std::integral Integer>
std::string DecimalText(Integer value)
{
    DecimalBuffer<Integer> digits{};
    return std::string(DecimalDigits(value, digits));
}
