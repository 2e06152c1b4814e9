#pragma once

#include "decimal.h"

#include <concepts>
#include <initializer_list>
#include "code_position.h"
#include <string>
#include <string_view>

// Tells the runtime that the program runs on a console. Called first by each
// program: it prepares the standard streams, and a terminal then gets each line
// as soon as it is ended, while a file or pipe gets output in large blocks.
void StartConsole();

// One piece of an output line: a text, a single character or a decimal integer.
class LinePiece {
public:
    template <typename Text>
        requires std::convertible_to<const Text&, std::string_view>
    LinePiece(const Text& text) : text_(text)
    {
    }

    LinePiece(char character) : rendered_(1, character) {}

    template <std::integral Integer>
        requires(!std::same_as<Integer, char> && !std::same_as<Integer, bool>)
    LinePiece(Integer value) : rendered_(DecimalText(value))
    {
    }

    std::string_view Text() const { return rendered_.empty() ? text_ : rendered_; }

private:
    std::string_view text_;
    std::string rendered_;  // a character or a number, never empty once rendered
};

// Writes the pieces as one line ended by CR LF, then checks the output: raises
// EInOutError at the caller's position when held output cannot be written.
void WriteLine(std::initializer_list<LinePiece> pieces,
               CodePosition where = CodePosition::Here());

// Writes the output held so far, then reads one line from standard input and
// discards it, in blocks, whatever its length. End of input is not an error;
// a failed write or read raises EInOutError at the caller's position.
void DiscardInputLine(CodePosition where = CodePosition::Here());

// Writes the output held so far; raises EInOutError at the caller's position when it cannot.
void FlushHeldOutput(CodePosition where = CodePosition::Here());

// Writes the output held so far without raising: returns 0 or the OS error code.
// The output is let go either way.
int WriteHeldOutput() noexcept;
