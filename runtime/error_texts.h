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

struct KnownError {
    int errorCode;
    const char* message;  // cppcheck-suppress unusedStructMember ; read through find_if
};

// The error codes of this OS that have a message of their own, defined by the OS's part of the layer.
extern const std::span<const KnownError> KnownErrors;
