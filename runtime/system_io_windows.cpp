// The standard streams on Windows: the process's standard handles, with the
// Windows error codes.
#include "system_io.h"

#include "error_texts.h"

#include <algorithm>
#include <climits>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// The same failure has the same text as on POSIX, whichever code Windows gives it.
constexpr KnownError WindowsErrors[] = {
    {ERROR_DISK_FULL, ErrorText::DiskFull},
    {ERROR_HANDLE_DISK_FULL, ErrorText::DiskFull},
    {ERROR_BROKEN_PIPE, ErrorText::BrokenPipe},
    {ERROR_NO_DATA, ErrorText::BrokenPipe},
    {ERROR_PIPE_NOT_CONNECTED, ErrorText::BrokenPipe},
    {ERROR_INVALID_HANDLE, ErrorText::NotOpenForAccess},
    {ERROR_ACCESS_DENIED, ErrorText::NotOpenForAccess},
    {ERROR_IO_DEVICE, ErrorText::DeviceError},
    {ERROR_INVALID_FUNCTION, ErrorText::Directory},  // what reading or writing a directory's handle gives
    {ERROR_FILE_TOO_LARGE, ErrorText::TooLarge},
};

// WriteFile and ReadFile count in DWORD; the error codes are shown as int.
constexpr std::size_t LargestTransfer = INT_MAX;

HANDLE StreamHandle(int stream)
{
    constexpr DWORD StandardHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    return GetStdHandle(StandardHandles[stream]);
}

}  // namespace

const std::span<const KnownError> KnownErrors = WindowsErrors;

void PrepareStandardStreams()
{
}

bool IsTerminal(int stream)
{
    // Only a console has a console mode; NUL and other character devices do not.
    DWORD mode = 0;
    return GetConsoleMode(StreamHandle(stream), &mode) != 0;
}

TransferResult WriteSome(int stream, std::string_view bytes) noexcept
{
    DWORD written = 0;
    const auto count = static_cast<DWORD>(std::min(bytes.size(), LargestTransfer));
    if (WriteFile(StreamHandle(stream), bytes.data(), count, &written, nullptr) == 0) {
        return {0, static_cast<int>(GetLastError())};
    }
    return {written, 0};
}

TransferResult ReadSome(int stream, std::span<char> buffer) noexcept
{
    DWORD count = 0;
    const auto wanted = static_cast<DWORD>(std::min(buffer.size(), LargestTransfer));
    if (ReadFile(StreamHandle(stream), buffer.data(), wanted, &count, nullptr) == 0) {
        // A pipe whose writer has closed it is at its end, not failed.
        const DWORD errorCode = GetLastError();
        return {0, errorCode == ERROR_BROKEN_PIPE ? 0 : static_cast<int>(errorCode)};
    }
    return {count, 0};
}
