#include "in_out_error.h"

#include <cerrno>

EInOutError::EInOutError(int errorCode, CodePosition where) noexcept : errorCode_(errorCode), where_(where)
{
}

const char* EInOutError::what() const noexcept
{
    switch (errorCode_) {
    case ENOSPC:
        return "kein Speicherplatz mehr auf dem Geraet";
    case EPIPE:
        return "Pipe ohne Leser, die Gegenseite ist geschlossen";
    case EBADF:
        return "Datei nicht geoeffnet oder nicht fuer diesen Zugriff geoeffnet";
    case EIO:
        return "Ein-/Ausgabefehler des Geraets";
    case EISDIR:
        return "die Datei ist ein Verzeichnis";
    case EFBIG:
        return "die Datei ueberschreitet die zulaessige Groesse";
    default:
        return "allgemeiner Ein-/Ausgabefehler";
    }
}
