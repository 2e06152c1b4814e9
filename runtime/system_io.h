#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The thin layer over the OS's standard streams that the console runtime stands on.

inline constexpr int StandardInput = 0;
inline constexpr int StandardOutput = 1;
inline constexpr int StandardError = 2;

// Makes the standard streams carry bytes unchanged (Windows would turn LF into CR LF)
// and makes a write to a closed pipe, or past the file size limit, fail with an
// error code instead of ending the process by a signal (POSIX).
void PrepareStandardStreams();

bool IsTerminal(int stream);

// Writes all of the bytes, going on after partial and interrupted writes.
// Returns 0, or the OS error code of the write that failed.
int WriteAll(int stream, std::string_view bytes) noexcept;

struct ReadResult {
    std::size_t count;  // 0 with errorCode 0: end of input
    int errorCode;
};

// Reads what is there, up to the buffer's size, and retries an interrupted read.
ReadResult ReadSome(int stream, std::span<char> buffer) noexcept;
