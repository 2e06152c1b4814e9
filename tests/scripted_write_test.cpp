// Tests of what the console runtime does with the results of write() that no
// real device can be made to give on demand. This test program defines write()
// itself: for the one descriptor a test names, each call gives the next result
// of the test's script; every other descriptor is written by the kernel.
#include "system_io.h"
#include "test_files.h"
#include "test_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

int ScriptedDescriptor = -1;
std::vector<std::size_t> ScriptedCounts;  // bytes each call moves, in turn; past the end a call fails with EIO
std::size_t CallsMade = 0;
std::string BytesMoved;

}  // namespace

extern "C" ssize_t write(int descriptor, const void* bytes, std::size_t count)
{
    if (descriptor != ScriptedDescriptor) {
        return ::syscall(SYS_write, descriptor, bytes, count);
    }
    const std::size_t call = CallsMade++;
    if (call == ScriptedCounts.size()) {
        errno = EIO;
        return -1;
    }
    const std::size_t moved = std::min(count, ScriptedCounts[call]);
    BytesMoved.append(static_cast<const char*>(bytes), moved);
    return static_cast<ssize_t>(moved);
}

namespace {

struct WriteScript {
    const char* name;
    std::vector<std::size_t> counts;
    int errorCode = 0;  // what WriteAll gives
    std::size_t calls;
};

void PrintTo(const WriteScript& script, std::ostream* out)
{
    *out << script.name;
}

class ScriptedWrite : public testing::TestWithParam<WriteScript> {};

TEST_P(ScriptedWrite, GoesOnAfterPartialWritesAndTakesNothingMovedAsAFullDevice)
{
    const Descriptor file = CreateTemporaryFile();
    ScriptedDescriptor = file.Get();
    ScriptedCounts = GetParam().counts;
    CallsMade = 0;
    BytesMoved.clear();
    const std::string line = "Besuche: A\r\n";
    const int errorCode = WriteAll(file.Get(), line);
    ScriptedDescriptor = -1;

    EXPECT_EQ(errorCode, GetParam().errorCode);
    EXPECT_EQ(CallsMade, GetParam().calls) << "calls of write()";
    EXPECT_EQ(BytesMoved, line.substr(0, BytesMoved.size())) << "bytes were skipped or written twice";
    if (errorCode == 0) {
        EXPECT_EQ(BytesMoved, line);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, ScriptedWrite,
    testing::Values(WriteScript{.name = "AllAtOnce", .counts = {12}, .calls = 1},
                    WriteScript{.name = "ByteByByte", .counts = std::vector<std::size_t>(12, 1), .calls = 12},
                    WriteScript{.name = "InUnevenPieces", .counts = {5, 1, 6}, .calls = 3},
                    WriteScript{.name = "NothingMoved", .counts = {0, 12}, .errorCode = ENOSPC, .calls = 1},
                    WriteScript{.name = "SomeThenNothing", .counts = {4, 0, 8}, .errorCode = ENOSPC, .calls = 2},
                    WriteScript{.name = "SomeThenFailed", .counts = {4}, .errorCode = EIO, .calls = 2}),
    ParamName<WriteScript>);

}  // namespace
