#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The thin layer over the OS's standard streams that the console runtime stands on.
// Error codes are the OS's own: errno on POSIX, the Windows error code on Windows.
// Each OS has its own part, system_io_posix.cpp and system_io_windows.cpp;
// system_io.cpp holds what is the same on both.

inline constexpr int StandardInput = 0;
inline constexpr int StandardOutput = 1;
inline constexpr int StandardError = 2;

// Makes a write to a closed pipe, or past the file size limit, fail with an
// error code instead of ending the process by a signal (POSIX).
void PrepareStandardStreams();

bool IsTerminal(int stream);

struct TransferResult {
    std::size_t count;  // 0 with errorCode 0: end of input
    int errorCode;
};

// Writes some of the bytes, as many as the stream takes in one go, after
// waiting for a stream that is not ready; an interrupted write is tried again.
TransferResult WriteSome(int stream, std::string_view bytes) noexcept;

// Writes all of the bytes, going on after partial and interrupted writes, and
// waiting for a stream that is not ready. Returns 0, or the error code of the
// write that failed.
int WriteAll(int stream, std::string_view bytes) noexcept;

// Reads what is there, up to the buffer's size, after waiting for it if need
// be; an interrupted read is tried again.
TransferResult ReadSome(int stream, std::span<char> buffer) noexcept;

// The German message, in plain ASCII, for an error code of the standard streams.
const char* ErrorMessage(int errorCode) noexcept;
