// Texts joined from pieces with one allocation.
#pragma once

#include <initializer_list>
#include <numeric>
#include <string>
#include <string_view>

// The pieces joined into one text, which is allocated once, at its full size.
inline std::string Concat(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    text.reserve(std::accumulate(pieces.begin(), pieces.end(), std::size_t{0},
                                 [](std::size_t size, std::string_view piece) { return size + piece.size(); }));
    for (const std::string_view piece : pieces) {
        text += piece;
    }
    return text;
}
