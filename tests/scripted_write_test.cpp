// Tests of what the console runtime does with the results of write(), and of
// the waits for a stream that is not ready, that no real device can be made
// to give on demand. This test program defines write(), poll() and
// clock_nanosleep() itself: for the one descriptor a test names, each write
// gives the next result of the test's script, and the waits work as the
// script says; every other descriptor is the kernel's.
// The fortified <poll.h> defines poll() inline, which this program defines itself.
#undef _FORTIFY_SOURCE
#include "system_io.h"
#include "test_files.h"
#include "test_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// A script's count that makes the call fail with EAGAIN: the stream is not ready.
constexpr std::size_t NotReady = SIZE_MAX;

// What can wait for the scripted stream: poll() on it; only the clock, as on
// a WASI host whose poll_oneoff fails on a stream or errs on its event; or
// nothing, as on a host that cannot wait on a clock either.
enum class Waits { Stream, ClockAsPollFails, ClockAsPollErrs, Nothing };

int ScriptedDescriptor = -1;
// The count each call gives, in turn, having moved as many of the bytes as it
// was offered; past the end a call fails with EIO.
std::vector<std::size_t> ScriptedCounts;
Waits ScriptedWaits = Waits::Stream;
std::size_t CallsMade = 0;
std::size_t StreamWaits = 0;
std::size_t ClockWaits = 0;
std::string BytesMoved;

}  // namespace

extern "C" int poll(pollfd* requests, nfds_t count, int milliseconds)
{
    // While a write is scripted, only the runtime waits, and only for the scripted stream.
    if (ScriptedDescriptor < 0) {
        timespec timeout{.tv_sec = milliseconds / 1000, .tv_nsec = milliseconds % 1000 * 1'000'000L};
        return static_cast<int>(
            ::syscall(SYS_ppoll, requests, count, milliseconds < 0 ? nullptr : &timeout, nullptr, 0));
    }
    ++StreamWaits;
    if (ScriptedWaits == Waits::ClockAsPollFails || ScriptedWaits == Waits::Nothing) {
        errno = ENOTSUP;
        return -1;
    }
    requests[0].revents = ScriptedWaits == Waits::Stream ? POLLOUT : POLLERR;
    return 1;
}

// Only the runtime sleeps in this program, and only for the scripted stream: a
// wait that works takes no time.
extern "C" int clock_nanosleep(clockid_t /*clock*/, int /*flags*/, const timespec* /*pause*/, timespec* /*left*/)
{
    ++ClockWaits;
    return ScriptedWaits == Waits::Nothing ? ENOTSUP : 0;
}

extern "C" ssize_t write(int descriptor, const void* bytes, std::size_t count)
{
    if (descriptor != ScriptedDescriptor) {
        return ::syscall(SYS_write, descriptor, bytes, count);
    }
    const std::size_t call = CallsMade++;
    if (call == ScriptedCounts.size() || ScriptedCounts[call] == NotReady) {
        errno = call == ScriptedCounts.size() ? EIO : EAGAIN;
        return -1;
    }
    BytesMoved.append(static_cast<const char*>(bytes), std::min(count, ScriptedCounts[call]));
    return static_cast<ssize_t>(ScriptedCounts[call]);
}

namespace {

struct WriteScript {
    const char* name;
    std::vector<std::size_t> counts;
    int errorCode = 0;  // what WriteAll gives
    std::size_t calls;
    Waits waits = Waits::Stream;
    std::size_t streamWaits = 0;
    std::size_t clockWaits = 0;
};

void PrintTo(const WriteScript& script, std::ostream* out)
{
    *out << script.name;
}

class ScriptedWrite : public testing::TestWithParam<WriteScript> {};

// A count larger than offered is a failed device, after which nothing more is
// sent. A stream that is not ready is waited for, on the clock where it cannot
// be, and only where nothing can wait is its EAGAIN the write's failure.
TEST_P(ScriptedWrite, GoesOnAfterPartialWritesAndWaitsAndTakesNothingMovedAsAFullDevice)
{
    const Descriptor file = CreateTemporaryFile();
    ScriptedDescriptor = file.Get();
    ScriptedCounts = GetParam().counts;
    ScriptedWaits = GetParam().waits;
    CallsMade = 0;
    StreamWaits = 0;
    ClockWaits = 0;
    BytesMoved.clear();
    const std::string line = "Besuche: A\r\n";
    const int errorCode = WriteAll(file.Get(), line);
    ScriptedDescriptor = -1;

    EXPECT_EQ(errorCode, GetParam().errorCode);
    EXPECT_EQ(CallsMade, GetParam().calls) << "calls of write()";
    EXPECT_EQ(StreamWaits, GetParam().streamWaits) << "calls of poll()";
    EXPECT_EQ(ClockWaits, GetParam().clockWaits) << "waits on the clock";
    EXPECT_EQ(BytesMoved, line.substr(0, BytesMoved.size())) << "bytes were skipped or written twice";
    if (errorCode == 0) {
        EXPECT_EQ(BytesMoved, line);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, ScriptedWrite,
    testing::Values(
        WriteScript{.name = "AllAtOnce", .counts = {12}, .calls = 1},
        WriteScript{.name = "ByteByByte", .counts = std::vector<std::size_t>(12, 1), .calls = 12},
        WriteScript{.name = "InUnevenPieces", .counts = {5, 1, 6}, .calls = 3},
        WriteScript{.name = "NothingMoved", .counts = {0, 12}, .errorCode = ENOSPC, .calls = 1},
        WriteScript{.name = "SomeThenNothing", .counts = {4, 0, 8}, .errorCode = ENOSPC, .calls = 2},
        WriteScript{.name = "SomeThenFailed", .counts = {4}, .errorCode = EIO, .calls = 2},
        WriteScript{.name = "MoreThanOffered", .counts = {13, 12}, .errorCode = EIO, .calls = 1},
        WriteScript{.name = "SomeThenMoreThanOffered", .counts = {4, 9, 8}, .errorCode = EIO, .calls = 2},
        WriteScript{.name = "FarMoreThanOffered", .counts = {60000}, .errorCode = EIO, .calls = 1},
        WriteScript{
            .name = "NotReadyThenWaitedFor", .counts = {4, NotReady, NotReady, 8}, .calls = 4, .streamWaits = 2},
        WriteScript{.name = "NotReadyWherePollFails",
                    .counts = {NotReady, 4, NotReady, NotReady, 8},
                    .calls = 5,
                    .waits = Waits::ClockAsPollFails,
                    .streamWaits = 2,  // once for each write that meets the stream not ready
                    .clockWaits = 3},
        WriteScript{.name = "NotReadyWherePollErrs",
                    .counts = {NotReady, NotReady, 12},
                    .calls = 3,
                    .waits = Waits::ClockAsPollErrs,
                    .streamWaits = 1,
                    .clockWaits = 2},
        WriteScript{.name = "NotReadyWhereNothingWaits",
                    .counts = {4, NotReady, 8},
                    .errorCode = EAGAIN,
                    .calls = 2,
                    .waits = Waits::Nothing,
                    .streamWaits = 1,
                    .clockWaits = 1}),
    ParamName<WriteScript>);

}  // namespace
