#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <limits>
#include <string>

// Decimal text of an integer: its digits, led by a minus sign when negative,
// with no blanks, leading zeros, plus sign or locale.
template <std::integral Integer>
std::string DecimalText(Integer value)
{
    std::array<char, std::numeric_limits<Integer>::digits10 + 2> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return {digits.data(), result.ptr};
}
