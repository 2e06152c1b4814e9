#include "system_io.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// The CRT counts in unsigned int and answers in int.
constexpr std::size_t LargestTransfer = INT_MAX;

long TransferOut(int stream, const char* bytes, std::size_t count)
{
    return _write(stream, bytes, static_cast<unsigned>(std::min(count, LargestTransfer)));
}

long TransferIn(int stream, char* buffer, std::size_t count)
{
    return _read(stream, buffer, static_cast<unsigned>(std::min(count, LargestTransfer)));
}
#else
// Linux moves at most this much in one call anyway.
constexpr std::size_t LargestTransfer = 0x7ffff000;

long TransferOut(int stream, const char* bytes, std::size_t count)
{
    return ::write(stream, bytes, std::min(count, LargestTransfer));
}

long TransferIn(int stream, char* buffer, std::size_t count)
{
    return ::read(stream, buffer, std::min(count, LargestTransfer));
}
#endif

}  // namespace

void PrepareStandardStreams()
{
#ifdef _WIN32
    _setmode(StandardInput, _O_BINARY);
    _setmode(StandardOutput, _O_BINARY);
    _setmode(StandardError, _O_BINARY);
#else
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool IsTerminal(int stream)
{
#ifdef _WIN32
    // _isatty() holds for any character device, NUL included; only a console has a console mode.
    DWORD mode = 0;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(stream)), &mode) != 0;
#else
    return ::isatty(stream) != 0;
#endif
}

int WriteAll(int stream, std::string_view bytes) noexcept
{
    while (!bytes.empty()) {
        const long written = TransferOut(stream, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

ReadResult ReadSome(int stream, std::span<char> buffer) noexcept
{
    for (;;) {
        const long count = TransferIn(stream, buffer.data(), buffer.size());
        if (count >= 0) {
            return {static_cast<std::size_t>(count), 0};
        }
        if (errno != EINTR) {
            return {0, errno};
        }
    }
}
