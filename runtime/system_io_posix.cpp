// The standard streams on POSIX systems: file descriptors 0, 1 and 2, with
// errno; and on WASI, whose C library gives them so too, with WASI's numbers.
#include "system_io.h"

#include "error_texts.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#if defined(__wasi__)
// The numbers error_texts.h gives the codes are WASI's own.
static_assert(WasiErrorCode::BadDescriptor == EBADF && WasiErrorCode::FileTooLarge == EFBIG &&
              WasiErrorCode::IoDevice == EIO && WasiErrorCode::IsDirectory == EISDIR &&
              WasiErrorCode::NoSpace == ENOSPC && WasiErrorCode::BrokenPipe == EPIPE);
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

}  // namespace

const std::span<const KnownError> KnownErrors = PosixErrors;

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
    const TransferResult result = Retried(
        stream, POLLOUT, [&] { return ::write(stream, bytes.data(), std::min(bytes.size(), LargestTransfer)); });
    // POSIX lets a write to anything but a regular file move nothing; trying
    // again could go on for ever, so it is taken as a full device, as gnulib does.
    if (result.errorCode == 0 && result.count == 0 && !bytes.empty()) {
        return {0, ENOSPC};
    }
    return result;
}

TransferResult ReadSome(int stream, std::span<char> buffer) noexcept
{
    return Retried(stream, POLLIN,
                   [&] { return ::read(stream, buffer.data(), std::min(buffer.size(), LargestTransfer)); });
}

void UnreadLast(int stream, std::size_t count) noexcept
{
    // Fails with ESPIPE on a pipe, socket or terminal, which keeps what it gave.
    static_cast<void>(::lseek(stream, -static_cast<off_t>(count), SEEK_CUR));
}
