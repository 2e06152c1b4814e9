// The console layer the programs write and read through: output lines held
// and written in large blocks, or line by line at a terminal, each write
// checked, and the final read of one input line.
#pragma once

#include "code_position.h"
#include "decimal.h"

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>

// Tells the runtime that the program runs on a console. Called first by each
// program: it prepares the standard streams, and a terminal then gets each line
// as soon as it is ended, while a file or pipe gets output in large blocks.
void StartConsole();

template <typename Piece>
concept TextPiece = std::convertible_to<const Piece&, std::string_view>;

// Integers are written in decimal, but char is a character and bool no number.
template <typename Piece>
concept NumberPiece = std::integral<Piece> && !std::same_as<Piece, char> && !std::same_as<Piece, bool>;

// One piece of an output line: a text, a single character or a decimal integer.
// Its constructors are implicit, so that a line is written as a braced list of pieces.
class LinePiece {
public:
    template <TextPiece Text>
    // cppcheck-suppress noExplicitConstructor
    LinePiece(const Text& text) : text_(text)
    {
    }

    // cppcheck-suppress noExplicitConstructor
    LinePiece(char character) : rendered_(1, character) {}

    template <NumberPiece Number>
    // cppcheck-suppress noExplicitConstructor
    LinePiece(Number value) : rendered_(DecimalText(value))
    {
    }

    std::string_view Text() const { return rendered_.empty() ? text_ : rendered_; }

private:
    std::string_view text_;
    std::string rendered_;  // a character or a number, never empty once rendered
};

// Writes the pieces as one line ended by CR LF, then checks the output: raises
// EInOutError at the caller's position when held output cannot be written.
void WriteLine(std::initializer_list<LinePiece> pieces, CodePosition where = CodePosition::Here());

// Writes the output held so far, then reads one line from standard input and
// discards it, in blocks, whatever its length. A seekable input is left just
// after the line, for whoever reads it next. End of input is not an error; a
// failed write or read raises EInOutError at the caller's position.
void DiscardInputLine(CodePosition where = CodePosition::Here());

// Writes the output held so far; raises EInOutError at the caller's position when it cannot.
void FlushHeldOutputOrRaise(CodePosition where = CodePosition::Here());

// Writes the output held so far without raising: returns 0 or the OS error code.
// The output is let go either way.
int TryFlushHeldOutput() noexcept;
