// The standard streams on POSIX systems: file descriptors 0, 1 and 2, with
// errno; and on WASI, whose C library gives them so too, with WASI's numbers.
#include "system_io.h"

#include "error_texts.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#if defined(__wasi__)
// The numbers error_texts.h gives the codes are WASI's own.
static_assert(WasiErrorCode::Again == EAGAIN && WasiErrorCode::BadDescriptor == EBADF &&
              WasiErrorCode::FileTooLarge == EFBIG && WasiErrorCode::IoDevice == EIO &&
              WasiErrorCode::IsDirectory == EISDIR && WasiErrorCode::NoSpace == ENOSPC &&
              WasiErrorCode::BrokenPipe == EPIPE);
#else
#include <csignal>
#endif

namespace {

constexpr KnownError PosixErrors[] = {
    {ENOSPC, ErrorText::DiskFull}, {EPIPE, ErrorText::BrokenPipe}, {EBADF, ErrorText::NotOpenForAccess},
    {EIO, ErrorText::DeviceError}, {EISDIR, ErrorText::Directory}, {EFBIG, ErrorText::TooLarge},
};

// Linux moves at most this much in one call anyway.
constexpr std::size_t LargestTransfer = 0x7ffff000;

// Where the stream cannot be waited for, the clock is: a sleep between tries,
// a little longer each time up to a twentieth of a second, which costs almost
// no CPU time and takes what comes soon.
class ClockPause {
public:
    // False when the clock cannot be waited on either.
    bool Wait() noexcept
    {
        const timespec pause{.tv_sec = 0, .tv_nsec = milliseconds_ * 1'000'000L};
        int result = 0;
        do {
            result = ::clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);
        } while (result == EINTR);
        milliseconds_ = std::min(milliseconds_ * 2, 50L);
        return result == 0;
    }

private:
    long milliseconds_ = 1;
};

// Waits until poll() says the stream is ready; false where it cannot say so:
// some WASI hosts answer poll_oneoff on a stream with ENOTSUP or ENOSYS, or
// with an error of the stream's own event.
bool StreamWaited(int stream, short readiness) noexcept
{
    for (;;) {
        pollfd request{stream, readiness, 0};
        if (::poll(&request, 1, -1) >= 0) {
            return (request.revents & (POLLERR | POLLNVAL)) == 0;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

// Runs a transfer of at most offered bytes until it moves bytes or truly fails:
// again after an interruption, and, when the stream is in non-blocking mode and
// not ready, once it is, or after a pause where nothing can tell when it is.
// The mode is left as it is: other processes share it. A failure is the
// transfer's own, never the wait's.
template <typename Transfer>
TransferResult Retried(int stream, short readiness, std::size_t offered, Transfer transfer) noexcept
{
    bool streamWaits = true;
    ClockPause pause;
    for (;;) {
        const ssize_t count = transfer(offered);
        if (count >= 0) {
            return Moved(static_cast<std::size_t>(count), offered);
        }
        const int errorCode = errno;
        if (errorCode != EAGAIN && errorCode != EWOULDBLOCK) {
            if (errorCode != EINTR) {
                return {0, errorCode};
            }
            continue;
        }
        streamWaits = streamWaits && StreamWaited(stream, readiness);
        if (!streamWaits && !pause.Wait()) {
            return {0, errorCode};
        }
    }
}

}  // namespace

const std::span<const KnownError> KnownErrors = PosixErrors;

const int DeviceErrorCode = EIO;

// A backslash is a character of a file name like any other.
const std::string_view DirectorySeparators = "/";

void PrepareStandardStreams()
{
    // WASI has no signals: its runtime gives the error codes.
#if !defined(__wasi__)
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool IsTerminal(int stream)
{
    return ::isatty(stream) != 0;
}

TransferResult WriteSome(int stream, std::string_view bytes) noexcept
{
    const TransferResult result =
        Retried(stream, POLLOUT, std::min(bytes.size(), LargestTransfer),
                [&](std::size_t offered) { return ::write(stream, bytes.data(), offered); });
    // POSIX lets a write to anything but a regular file move nothing; trying
    // again could go on for ever, so it is taken as a full device, as gnulib does.
    if (result.errorCode == 0 && result.count == 0 && !bytes.empty()) {
        return {0, ENOSPC};
    }
    return result;
}

TransferResult ReadSome(int stream, std::span<char> buffer) noexcept
{
    return Retried(stream, POLLIN, std::min(buffer.size(), LargestTransfer),
                   [&](std::size_t offered) { return ::read(stream, buffer.data(), offered); });
}

void UnreadLast(int stream, std::size_t count) noexcept
{
    // Fails with ESPIPE on a pipe, socket or terminal, which keeps what it gave.
    static_cast<void>(::lseek(stream, -static_cast<off_t>(count), SEEK_CUR));
}
