// The thin layer over the OS's standard streams that the console runtime stands on.
// Error codes are the OS's own: errno on POSIX and WASI, the Windows error code
// on Windows. Each OS has its own part, system_io_posix.cpp (WASI's too) and
// system_io_windows.cpp; system_io.cpp holds what is the same on all.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

inline constexpr int StandardInput = 0;
inline constexpr int StandardOutput = 1;
inline constexpr int StandardError = 2;

// Makes a write to a closed pipe, or past the file size limit, fail with an
// error code instead of ending the process by a signal (POSIX).
void PrepareStandardStreams();

bool IsTerminal(int stream);

// The characters that separate the directories of a path on this OS.
extern const std::string_view DirectorySeparators;

struct TransferResult {
    std::size_t count;  // 0 with errorCode 0: end of input
    int errorCode;
};

// Writes some of the bytes, as many as the stream takes in one go, after
// waiting for a stream that is not ready (on the clock where the stream cannot
// be waited for); an interrupted write is tried again.
// A write that moves nothing is a full device on POSIX, where nothing tells
// when it would move more; on Windows it is a non-blocking pipe, waited for.
TransferResult WriteSome(int stream, std::string_view bytes) noexcept;

// Writes all of the bytes, going on after partial and interrupted writes, and
// waiting for a stream that is not ready. Returns 0, or the error code of the
// write that failed.
int WriteAll(int stream, std::string_view bytes) noexcept;

// Reads what is there, up to the buffer's size, after waiting for it if need
// be, as WriteSome does; an interrupted read is tried again.
TransferResult ReadSome(int stream, std::span<char> buffer) noexcept;

// Gives the last count bytes read back to a seekable stream, by moving its
// offset back over them, so that the next reader of the stream gets them.
// A pipe or terminal cannot take them back and is left as it is.
void UnreadLast(int stream, std::size_t count) noexcept;

// The German message, in plain ASCII, for an error code of the standard streams.
const char* ErrorMessage(int errorCode) noexcept;

// What the OS parts share. The OS's code of a device that failed: EIO, or
// ERROR_IO_DEVICE on Windows.
extern const int DeviceErrorCode;

// The result of a transfer the OS says moved count bytes of the offered ones: a
// count larger than offered is no count a working device gives, and trusting it
// would read or send what lies past the buffer, so it is a failed device.
TransferResult Moved(std::size_t count, std::size_t offered) noexcept;
