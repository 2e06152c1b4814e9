// Checks on Windows what the programs cannot be made to show under Wine: the
// messages of the Windows error codes in the runtime's table, that a pipe
// whose writer has closed it is the end of input, and that a report shows the
// program's name without the directories of either separator, and that a write
// whose count is larger than offered fails (by a scripted WriteFile). Prints each
// failed check and a count, and ends with status 1 when a check failed.
#include "error_texts.h"
#include "in_out_error.h"
#include "in_out_error_report.h"
#include "system_io.h"
#include "unhandled_error_report.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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

// Each code of the runtime's table has its text, every text but the general
// one has a Windows code, as on POSIX, and any other code has the general text.
void CheckMessages()
{
    for (const KnownError& error : KnownErrors) {
        Check(std::string_view(ErrorMessage(error.errorCode)) == error.message,
              "message of " + std::to_string(error.errorCode) + ": " + ErrorMessage(error.errorCode));
    }
    for (const char* const text : {ErrorText::DiskFull, ErrorText::BrokenPipe, ErrorText::NotOpenForAccess,
                                   ErrorText::DeviceError, ErrorText::Directory, ErrorText::TooLarge}) {
        Check(std::any_of(KnownErrors.begin(), KnownErrors.end(),
                          [text](const KnownError& error) { return std::string_view(error.message) == text; }),
              std::string("a Windows code for ") + text);
    }
    // ENOSPC's number means nothing on Windows.
    for (const int errorCode : {static_cast<int>(ERROR_INVALID_PARAMETER), ENOSPC}) {
        Check(std::string_view(ErrorMessage(errorCode)) == ErrorText::Other,
              "message of " + std::to_string(errorCode) + ": " + ErrorMessage(errorCode));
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
            std::make_exception_ptr(EInOutError(WindowsErrorCode::AccessDenied, {"senkweg/senkweg.cpp", 10})),
            startedAs, buffer);
        Check(report == "Laufzeitfehler: Ausnahme EInOutError in senkweg.exe bei senkweg.cpp:10" +
                            InOutErrorReportEnd(WindowsErrorCode::AccessDenied, ErrorText::NotOpenForAccess),
              std::string("report for ") + startedAs + ": " + std::string(report));
    }
}

// The count each scripted WriteFile gives, in turn, having moved as many of the
// bytes as it was offered; the bytes it moved.
std::vector<DWORD> ScriptedCounts;
std::size_t CallsMade = 0;
std::string BytesMoved;

bool Scripted = false;  // while false, WriteFile is kernel32's

BOOL WINAPI ScriptedWriteFile(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written, LPOVERLAPPED overlap)
{
    if (!Scripted) {
        static const auto kernelWriteFile = reinterpret_cast<decltype(&WriteFile)>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "WriteFile")));
        return kernelWriteFile(file, bytes, count, written, overlap);
    }
    const DWORD claimed = CallsMade < ScriptedCounts.size() ? ScriptedCounts[CallsMade] : 0;
    ++CallsMade;
    BytesMoved.append(static_cast<const char*>(bytes), std::min(count, claimed));
    *written = claimed;
    return TRUE;
}

}  // namespace

// The runtime calls WriteFile through its entry of the import table, which
// this program defines, so that it can script what WriteFile gives.
extern "C" {
decltype(&WriteFile) ImportedWriteFile __asm__("__imp_WriteFile") = ScriptedWriteFile;
}

namespace {

// A count larger than offered is the device's failure, ERROR_IO_DEVICE, after
// which nothing more is sent.
void CheckOverclaimedWrites()
{
    const std::string line = "Besuche: A\r\n";
    struct Script {
        std::vector<DWORD> counts;
        std::size_t calls;
    };
    for (const Script& script : {Script{{13}, 1}, Script{{4, 9}, 2}, Script{{60000}, 1}}) {
        ScriptedCounts = script.counts;
        CallsMade = 0;
        BytesMoved.clear();
        Scripted = true;
        const int errorCode = WriteAll(StandardOutput, line);
        Scripted = false;
        Check(errorCode == WindowsErrorCode::IoDevice, "a count past the offer fails with " +
                                                           std::to_string(WindowsErrorCode::IoDevice) + ", not " +
                                                           std::to_string(errorCode));
        Check(CallsMade == script.calls, "writes after a count past the offer: " + std::to_string(CallsMade));
        Check(BytesMoved == line, "the bytes offered, once: " + BytesMoved);
    }
}

}  // namespace

int main()
{
    CheckOverclaimedWrites();
    CheckMessages();
    CheckEndOfPipedInput();
    CheckShownName();
    std::printf("%d checks, %d failed\n", Checks, Failures);
    return Failures == 0 ? 0 : 1;
}
