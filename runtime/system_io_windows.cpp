// The standard streams on Windows: the process's standard handles, with the
// Windows error codes.
#include "system_io.h"

#include "error_texts.h"

#include <algorithm>
#include <climits>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// The numbers error_texts.h gives the codes are Windows' own.
static_assert(WindowsErrorCode::InvalidFunction == ERROR_INVALID_FUNCTION &&
              WindowsErrorCode::AccessDenied == ERROR_ACCESS_DENIED &&
              WindowsErrorCode::InvalidHandle == ERROR_INVALID_HANDLE &&
              WindowsErrorCode::HandleDiskFull == ERROR_HANDLE_DISK_FULL &&
              WindowsErrorCode::BrokenPipe == ERROR_BROKEN_PIPE && WindowsErrorCode::DiskFull == ERROR_DISK_FULL &&
              WindowsErrorCode::FileTooLarge == ERROR_FILE_TOO_LARGE && WindowsErrorCode::NoData == ERROR_NO_DATA &&
              WindowsErrorCode::PipeNotConnected == ERROR_PIPE_NOT_CONNECTED &&
              WindowsErrorCode::IoDevice == ERROR_IO_DEVICE);

// The same failure has the same text as on POSIX, whichever code Windows gives it.
constexpr KnownError WindowsErrors[] = {
    {WindowsErrorCode::DiskFull, ErrorText::DiskFull},
    {WindowsErrorCode::HandleDiskFull, ErrorText::DiskFull},
    {WindowsErrorCode::BrokenPipe, ErrorText::BrokenPipe},
    {WindowsErrorCode::NoData, ErrorText::BrokenPipe},
    {WindowsErrorCode::PipeNotConnected, ErrorText::BrokenPipe},
    {WindowsErrorCode::InvalidHandle, ErrorText::NotOpenForAccess},
    {WindowsErrorCode::AccessDenied, ErrorText::NotOpenForAccess},
    {WindowsErrorCode::IoDevice, ErrorText::DeviceError},
    {WindowsErrorCode::InvalidFunction,
     ErrorText::Directory},  // what reading or writing a directory's handle gives
    {WindowsErrorCode::FileTooLarge, ErrorText::TooLarge},
};

// WriteFile and ReadFile count in DWORD; the error codes are shown as int.
constexpr std::size_t LargestTransfer = INT_MAX;

HANDLE StreamHandle(int stream)
{
    constexpr DWORD StandardHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    return GetStdHandle(StandardHandles[stream]);
}

// No Windows call waits for an anonymous pipe in non-blocking mode to become
// ready, so the wait sleeps between tries, a little longer each time up to a
// twentieth of a second: it costs almost no CPU time, and what comes is taken soon.
class RetryPause {
public:
    void Wait()
    {
        Sleep(milliseconds_);
        milliseconds_ = std::min<DWORD>(milliseconds_ * 2, 50);
    }

private:
    DWORD milliseconds_ = 1;
};

}  // namespace

const std::span<const KnownError> KnownErrors = WindowsErrors;

const int DeviceErrorCode = WindowsErrorCode::IoDevice;

const std::string_view DirectorySeparators = "\\/";

void PrepareStandardStreams()
{
}

bool IsTerminal(int stream)
{
    // Only a console has a console mode; NUL and other character devices do not.
    DWORD mode = 0;
    return GetConsoleMode(StreamHandle(stream), &mode) != 0;
}

// A pipe in non-blocking mode (PIPE_NOWAIT) takes nothing while it is full,
// and under Wine while it lacks room for the whole piece: so after each wait a
// smaller piece is offered. The mode is left as it is: other processes share it.
TransferResult WriteSome(int stream, std::string_view bytes) noexcept
{
    auto piece = static_cast<DWORD>(std::min(bytes.size(), LargestTransfer));
    for (RetryPause pause;; pause.Wait()) {
        DWORD written = 0;
        if (WriteFile(StreamHandle(stream), bytes.data(), piece, &written, nullptr) == 0) {
            return {0, static_cast<int>(GetLastError())};
        }
        if (written > 0 || piece == 0) {
            return Moved(written, piece);
        }
        piece = std::max<DWORD>(piece / 2, 1);
    }
}

TransferResult ReadSome(int stream, std::span<char> buffer) noexcept
{
    const auto wanted = static_cast<DWORD>(std::min(buffer.size(), LargestTransfer));
    for (RetryPause pause;; pause.Wait()) {
        DWORD count = 0;
        if (ReadFile(StreamHandle(stream), buffer.data(), wanted, &count, nullptr) != 0) {
            return Moved(count, wanted);
        }
        // A pipe whose writer has closed it is at its end, not failed; an empty
        // one in non-blocking mode whose writer is open has nothing yet.
        const DWORD errorCode = GetLastError();
        if (errorCode == ERROR_BROKEN_PIPE) {
            return {0, 0};
        }
        if (errorCode != ERROR_NO_DATA) {
            return {0, static_cast<int>(errorCode)};
        }
    }
}

void UnreadLast(int stream, std::size_t count) noexcept
{
    // Only a file on disk has a position to move back.
    const HANDLE handle = StreamHandle(stream);
    if (GetFileType(handle) == FILE_TYPE_DISK) {
        LARGE_INTEGER back{};
        back.QuadPart = -static_cast<LONGLONG>(count);
        SetFilePointerEx(handle, back, nullptr, FILE_CURRENT);
    }
}
