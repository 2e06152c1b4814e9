#include "system_io.h"

#include <algorithm>
#include <climits>
#include <iterator>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>
#endif

namespace {

constexpr const char* DiskFull = "kein Speicherplatz mehr auf dem Geraet";
constexpr const char* BrokenPipe = "Pipe ohne Leser, die Gegenseite ist geschlossen";
constexpr const char* NotOpenForAccess = "Datei nicht geoeffnet oder nicht fuer diesen Zugriff geoeffnet";
constexpr const char* DeviceError = "Ein-/Ausgabefehler des Geraets";
constexpr const char* Directory = "die Datei ist ein Verzeichnis";
constexpr const char* TooLarge = "die Datei ueberschreitet die zulaessige Groesse";

struct KnownError {
    int errorCode;
    const char* message;  // cppcheck-suppress unusedStructMember ; read through find_if
};

#ifdef _WIN32
// The same failure has the same text as on POSIX, whichever code Windows gives it.
constexpr KnownError KnownErrors[] = {
    {ERROR_DISK_FULL, DiskFull},
    {ERROR_HANDLE_DISK_FULL, DiskFull},
    {ERROR_BROKEN_PIPE, BrokenPipe},
    {ERROR_NO_DATA, BrokenPipe},
    {ERROR_PIPE_NOT_CONNECTED, BrokenPipe},
    {ERROR_INVALID_HANDLE, NotOpenForAccess},
    {ERROR_ACCESS_DENIED, NotOpenForAccess},
    {ERROR_IO_DEVICE, DeviceError},
    {ERROR_INVALID_FUNCTION, Directory},  // what reading or writing a directory's handle gives
    {ERROR_FILE_TOO_LARGE, TooLarge},
};

// WriteFile and ReadFile count in DWORD; the error codes are shown as int.
constexpr std::size_t LargestTransfer = INT_MAX;

HANDLE StreamHandle(int stream)
{
    constexpr DWORD StandardHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    return GetStdHandle(StandardHandles[stream]);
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
#else
constexpr KnownError KnownErrors[] = {
    {ENOSPC, DiskFull}, {EPIPE, BrokenPipe}, {EBADF, NotOpenForAccess},
    {EIO, DeviceError}, {EISDIR, Directory}, {EFBIG, TooLarge},
};

// Linux moves at most this much in one call anyway.
constexpr std::size_t LargestTransfer = 0x7ffff000;

// Runs a transfer until it moves bytes or truly fails: again after an
// interruption, and, when the stream is in non-blocking mode and not ready,
// once poll() says it is. The mode is left as it is: other processes share it.
template <typename Transfer>
TransferResult Retried(int stream, short readiness, Transfer transfer) noexcept
{
    for (;;) {
        const ssize_t count = transfer();
        if (count >= 0) {
            return {static_cast<std::size_t>(count), 0};
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd request{stream, readiness, 0};
            if (::poll(&request, 1, -1) < 0 && errno != EINTR) {
                return {0, errno};
            }
        } else if (errno != EINTR) {
            return {0, errno};
        }
    }
}

TransferResult WriteSome(int stream, std::string_view bytes) noexcept
{
    return Retried(stream, POLLOUT,
                   [&] { return ::write(stream, bytes.data(), std::min(bytes.size(), LargestTransfer)); });
}
#endif

}  // namespace

void PrepareStandardStreams()
{
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool IsTerminal(int stream)
{
#ifdef _WIN32
    // Only a console has a console mode; NUL and other character devices do not.
    DWORD mode = 0;
    return GetConsoleMode(StreamHandle(stream), &mode) != 0;
#else
    return ::isatty(stream) != 0;
#endif
}

int WriteAll(int stream, std::string_view bytes) noexcept
{
    while (!bytes.empty()) {
        const TransferResult result = WriteSome(stream, bytes);
        if (result.errorCode != 0) {
            return result.errorCode;
        }
        bytes.remove_prefix(result.count);
    }
    return 0;
}

TransferResult ReadSome(int stream, std::span<char> buffer) noexcept
{
#ifdef _WIN32
    DWORD count = 0;
    const auto wanted = static_cast<DWORD>(std::min(buffer.size(), LargestTransfer));
    if (ReadFile(StreamHandle(stream), buffer.data(), wanted, &count, nullptr) == 0) {
        // A pipe whose writer has closed it is at its end, not failed.
        const DWORD errorCode = GetLastError();
        return {0, errorCode == ERROR_BROKEN_PIPE ? 0 : static_cast<int>(errorCode)};
    }
    return {count, 0};
#else
    return Retried(stream, POLLIN,
                   [&] { return ::read(stream, buffer.data(), std::min(buffer.size(), LargestTransfer)); });
#endif
}

const char* ErrorMessage(int errorCode) noexcept
{
    const auto* const known =
        std::find_if(std::begin(KnownErrors), std::end(KnownErrors),
                     [errorCode](const KnownError& error) { return error.errorCode == errorCode; });
    return known != std::end(KnownErrors) ? known->message : "allgemeiner Ein-/Ausgabefehler";
}
