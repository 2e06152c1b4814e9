// Checks on Windows what the programs cannot be made to show under Wine: the
// message for every Windows error code the stream layer knows, that a pipe
// whose writer has closed it is the end of input, and that a report shows the
// program's name without the directories of either separator. Prints each
// failed check and a count, and ends with status 1 when a check failed.
#include "in_out_error.h"
#include "system_io.h"
#include "unhandled_error_report.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

int Checks = 0;
int Failures = 0;

void Check(bool passed, const std::string& what)
{
    ++Checks;
    if (!passed) {
        std::printf("FAILED: %s\n", what.c_str());
        ++Failures;
    }
}

struct MessageCase {
    int errorCode;
    const char* message;
};

// The codes as Windows numbers them, with the texts a user must see.
const MessageCase MessageCases[] = {
    {112, "kein Speicherplatz mehr auf dem Geraet"},                        // ERROR_DISK_FULL
    {39, "kein Speicherplatz mehr auf dem Geraet"},                         // ERROR_HANDLE_DISK_FULL
    {109, "Pipe ohne Leser, die Gegenseite ist geschlossen"},               // ERROR_BROKEN_PIPE
    {232, "Pipe ohne Leser, die Gegenseite ist geschlossen"},               // ERROR_NO_DATA
    {233, "Pipe ohne Leser, die Gegenseite ist geschlossen"},               // ERROR_PIPE_NOT_CONNECTED
    {6, "Datei nicht geoeffnet oder nicht fuer diesen Zugriff geoeffnet"},  // ERROR_INVALID_HANDLE
    {5, "Datei nicht geoeffnet oder nicht fuer diesen Zugriff geoeffnet"},  // ERROR_ACCESS_DENIED
    {1117, "Ein-/Ausgabefehler des Geraets"},                               // ERROR_IO_DEVICE
    {1, "die Datei ist ein Verzeichnis"},                                   // ERROR_INVALID_FUNCTION
    {223, "die Datei ueberschreitet die zulaessige Groesse"},               // ERROR_FILE_TOO_LARGE
    {87, "allgemeiner Ein-/Ausgabefehler"},                                 // ERROR_INVALID_PARAMETER
    {28, "allgemeiner Ein-/Ausgabefehler"},  // ENOSPC's number means nothing on Windows
};

void CheckMessages()
{
    for (const MessageCase& messageCase : MessageCases) {
        Check(std::string_view(ErrorMessage(messageCase.errorCode)) == messageCase.message,
              "message of " + std::to_string(messageCase.errorCode) + ": " + ErrorMessage(messageCase.errorCode));
    }
}

void CheckEndOfPipedInput()
{
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    DWORD written = 0;
    if (CreatePipe(&readEnd, &writeEnd, nullptr, 0) == 0 || WriteFile(writeEnd, "ab", 2, &written, nullptr) == 0) {
        Check(false, "a pipe to read");
        return;
    }
    CloseHandle(writeEnd);
    const HANDLE standardInput = GetStdHandle(STD_INPUT_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, readEnd);
    std::array<char, 16> buffer{};
    const TransferResult first = ReadSome(StandardInput, buffer);
    const TransferResult second = ReadSome(StandardInput, buffer);
    SetStdHandle(STD_INPUT_HANDLE, standardInput);
    CloseHandle(readEnd);
    Check(first.count == 2 && first.errorCode == 0, "the bytes in the pipe are read");
    Check(second.count == 0 && second.errorCode == 0,
          "a pipe whose writer closed it is the end of input, not error " + std::to_string(second.errorCode));
}

void CheckShownName()
{
    for (const char* startedAs : {"C:\\Programme\\senkweg.exe", "C:/Programme/senkweg.exe", "senkweg.exe"}) {
        ReportBuffer buffer;
        const std::string_view report = UnhandledErrorReport(
            std::make_exception_ptr(EInOutError(5, {"senkweg/senkweg.cpp", 10})), startedAs, buffer);
        Check(report == "Laufzeitfehler: Ausnahme EInOutError in senkweg.exe bei senkweg.cpp:10: E/A-Fehler 5, "
                        "Datei nicht geoeffnet oder nicht fuer diesen Zugriff geoeffnet\r\n",
              std::string("report for ") + startedAs + ": " + std::string(report));
    }
}

}  // namespace

int main()
{
    CheckMessages();
    CheckEndOfPipedInput();
    CheckShownName();
    std::printf("%d checks, %d failed\n", Checks, Failures);
    return Failures == 0 ? 0 : 1;
}
