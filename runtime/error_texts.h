// The failures of the standard streams that have a text of their own: the
// texts, the Windows and WASI codes by number, and each OS's table of its codes.
#pragma once

#include <span>

// The German messages, in plain ASCII, for the failures of the standard
// streams. Each OS's table gives them for its own error codes, so that the same
// failure has the same text on every OS.
namespace ErrorText {
inline constexpr const char* DiskFull = "kein Speicherplatz mehr auf dem Geraet";
inline constexpr const char* BrokenPipe = "Pipe ohne Leser, die Gegenseite ist geschlossen";
inline constexpr const char* NotOpenForAccess = "Datei nicht geoeffnet oder nicht fuer diesen Zugriff geoeffnet";
inline constexpr const char* DeviceError = "Ein-/Ausgabefehler des Geraets";
inline constexpr const char* Directory = "die Datei ist ein Verzeichnis";
inline constexpr const char* TooLarge = "die Datei ueberschreitet die zulaessige Groesse";
inline constexpr const char* Other = "allgemeiner Ein-/Ausgabefehler";
}  // namespace ErrorText

// The Windows error codes that have a text of their own, by number, so that the
// tests of the Windows programs, which run on Linux, name the same codes;
// system_io_windows.cpp holds each to the name <windows.h> gives it.
namespace WindowsErrorCode {
inline constexpr int InvalidFunction = 1;
inline constexpr int AccessDenied = 5;
inline constexpr int InvalidHandle = 6;
inline constexpr int HandleDiskFull = 39;
inline constexpr int BrokenPipe = 109;
inline constexpr int DiskFull = 112;
inline constexpr int FileTooLarge = 223;
inline constexpr int NoData = 232;
inline constexpr int PipeNotConnected = 233;
inline constexpr int IoDevice = 1117;
}  // namespace WindowsErrorCode

// WASI's error numbers that have a text of their own, which are not Linux's, so
// that the tests of the WebAssembly programs, which run on Linux, name the same
// codes; system_io_posix.cpp holds each to the name wasi-libc's <errno.h> gives it.
namespace WasiErrorCode {
inline constexpr int Again = 6;  // no text of its own: a stream not ready that nothing can wait for
inline constexpr int BadDescriptor = 8;
inline constexpr int FileTooLarge = 22;
inline constexpr int IoDevice = 29;
inline constexpr int IsDirectory = 31;
inline constexpr int NoSpace = 51;
inline constexpr int BrokenPipe = 64;
}  // namespace WasiErrorCode

struct KnownError {
    int errorCode;
    const char* message;  // cppcheck-suppress unusedStructMember ; read through find_if
};

// The error codes of this OS that have a message of their own, defined by the OS's part of the layer.
extern const std::span<const KnownError> KnownErrors;
