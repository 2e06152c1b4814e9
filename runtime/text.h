#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The pieces joined into one text, which is allocated once, at its full size.
inline std::string Concat(std::initializer_list<std::string_view> pieces)
{
    std::size_t size = 0;
    for (const std::string_view piece : pieces) {
        size += piece.size();
    }
    std::string text;
    text.reserve(size);
    for (const std::string_view piece : pieces) {
        text += piece;
    }
    return text;
}
