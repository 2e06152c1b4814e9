// The console runtime in this process: line output, how it is held for each
// kind of stream, the check of each I/O statement, and writes through a small
// pipe in non-blocking mode.
#include "child_streams.h"
#include "console.h"
#include "error_texts.h"
#include "in_out_error.h"
#include "redirected_output.h"
#include "test_names.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Each check takes from the capture only what its own call wrote, so the pieces of one check never
// run into the next; an empty list still gives the CR LF alone.
TEST(LineOutput, JoinsPiecesAndEndsTheLineWithCrLf)
{
    CapturedOutput output;
    const auto written = [&output](std::initializer_list<LinePiece> pieces) {
        WriteLine(pieces);
        return output.Take();
    };
    EXPECT_EQ(written({}), "\r\n");
    EXPECT_EQ(written({"Von ", std::string("Knoten"), std::string_view(" aus")}), "Von Knoten aus\r\n");
    EXPECT_EQ(written({"Besuche: ", 'H'}), "Besuche: H\r\n");
    // std::uint8_t is unsigned char on the usual platforms, so this shows LinePiece keeps it apart
    // from char, which 'H' and ' ' above show printed as letters.
    EXPECT_EQ(written({std::uint8_t{0}, ' ', std::uint8_t{255}}), "0 255\r\n") << "small unsigned is a number";
    // The extremes show that the sign and INT32_MIN, which has no positive counterpart in 32 bits,
    // print whole.
    EXPECT_EQ(written({INT32_MIN, ' ', INT32_MAX, ' ', std::int64_t{-7}}), "-2147483648 2147483647 -7\r\n");
}

bool Readable(int descriptor)
{
    // A timeout of 0 makes poll return at once, so this tells only whether data already waits and
    // never blocks the test.
    pollfd request{descriptor, POLLIN, 0};
    return ::poll(&request, 1, 0) == 1;
}

TEST(HeldOutput, ATerminalGetsEachLineWhenItEndsAPipeWhenFlushed)
{
    // The same line goes to both kinds of target: on a terminal it is readable before the flush,
    // on a pipe only after it.
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal" : "pipe");
        Pipe target = terminal ? MakeTerminal() : MakePipe();
        {
            RedirectedOutput redirection(target.writeEnd.Get());
            WriteLine({"eine Zeile"});
            EXPECT_EQ(Readable(target.readEnd.Get()), terminal);
            FlushHeldOutputOrRaise();
            ASSERT_TRUE(Readable(target.readEnd.Get()));
        }
        // The line is 12 bytes, so one read of up to 64 bytes takes all of it.
        char line[64] = {};
        EXPECT_EQ(std::string(line, static_cast<std::size_t>(::read(target.readEnd.Get(), line, sizeof line))),
                  "eine Zeile\r\n");
    }
}

TEST(HeldOutput, AFileGetsLargeBlocks)
{
    const Descriptor file = CreateTemporaryFile();
    const auto fileSize = [&file] {
        struct stat status {};
        ::fstat(file.Get(), &status);
        return status.st_size;
    };
    RedirectedOutput redirection(file.Get());
    const std::string line(98, 'x');
    // Each line is 98 bytes and CR LF, so 100 bytes; 1000 lines make 100,000 bytes.
    for (int count = 0; count < 1000; ++count) {
        WriteLine({line});
        if (count == 600) {
            EXPECT_EQ(fileSize(), 0) << "output went out before a block was full";
        }
    }
    EXPECT_GE(fileSize(), 64 * 1024);
    EXPECT_LT(fileSize(), 100 * 1000);
    FlushHeldOutputOrRaise();
    EXPECT_EQ(fileSize(), 100 * 1000);
}

TEST(InOutCheck, AFailedFlushRaisesEInOutErrorAtTheCallersPosition)
{
    // Every write to /dev/full fails with ENOSPC, so the flush is where the held line fails.
    const Descriptor full = OpenPath("/dev/full", O_WRONLY);
    RedirectedOutput redirection(full.Get());
    WriteLine({"geht verloren"});
    unsigned flushLine = 0;
    try {
        // The position is taken on the line just above the flush, so the error must name the
        // caller's line, not one inside the runtime; the two lines must stay next to each other.
        flushLine = CodePosition::Here().line + 1;
        FlushHeldOutputOrRaise();
        ADD_FAILURE() << "no EInOutError";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), ENOSPC);
        EXPECT_EQ(error.Where().line, flushLine);
        EXPECT_STREQ(error.what(), ErrorText::DiskFull);
    }
    EXPECT_NO_THROW(FlushHeldOutputOrRaise()) << "the failed output is let go, not tried again";
}

// Output fails where the line that could not be written was printed: at once
// on a terminal, and on a file once a block is held.
TEST(InOutCheck, AFailedLineRaisesEInOutErrorAtThatLinesPosition)
{
    const Pipe terminal = MakeTerminal();
    const Descriptor readOnlyTerminal = OpenTerminalReadOnly(terminal.writeEnd.Get());
    // A read-only terminal fails the first line with EBADF, since a terminal gets each line at
    // once; the full device fails only when 64 lines of 1022 bytes and CR LF fill the 64 KiB
    // block.
    const Descriptor full = OpenPath("/dev/full", O_WRONLY);
    struct Target {
        const char* name;
        int descriptor;
        int errorCode;
        int linesWritten;  // 1 KiB each
    };
    for (const Target& target :
         {Target{.name = "terminal", .descriptor = readOnlyTerminal.Get(), .errorCode = EBADF, .linesWritten = 1},
          Target{.name = "full device", .descriptor = full.Get(), .errorCode = ENOSPC, .linesWritten = 64}}) {
        SCOPED_TRACE(target.name);
        RedirectedOutput redirection(target.descriptor);
        const std::string line(1022, 'x');
        int linesWritten = 0;
        unsigned lineStatement = 0;
        try {
            while (linesWritten < 1000) {
                // The count goes up before the write, so it includes the line that failed.
                ++linesWritten;
                lineStatement = CodePosition::Here().line + 1;
                WriteLine({line});
            }
            ADD_FAILURE() << "no EInOutError";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.ErrorCode(), target.errorCode);
            EXPECT_EQ(error.Where().line, lineStatement);
        }
        EXPECT_EQ(linesWritten, target.linesWritten);
    }
}

struct LineLength {
    const char* name;
    std::size_t length;  // without the CR LF that ends the line
};

// Test output shows the case's name rather than the struct's bytes.
void PrintTo(const LineLength& lineLength, std::ostream* out)
{
    *out << lineLength.name;
}

class PartialWrites : public testing::TestWithParam<LineLength> {};

// A small pipe in non-blocking mode takes a long line in pieces, and is waited for when full.
TEST_P(PartialWrites, ALineOfAnyLengthArrivesWholeThroughASmallNonBlockingPipe)
{
    Pipe pipe = MakeSmallNonBlockingPipe();
    std::string received;
    // The reader drains the small pipe while the line is written; ReadToEnd returns only once the
    // write end is closed.
    std::thread reader([&pipe, &received] { received = ReadToEnd(pipe.readEnd.Get()); });
    // With CR LF, 4094 fills the 4096-byte pipe and 65534 fills a 65,536-byte block; the lengths
    // around them test one short and one over.
    std::string text(GetParam().length, ' ');
    for (std::size_t at = 0; at < text.size(); ++at) {
        text[at] = static_cast<char>('a' + at % 26);  // so that a piece written twice or skipped shows
    }
    {
        RedirectedOutput redirection(pipe.writeEnd.Get());
        WriteLine({text});
        EXPECT_NO_THROW(FlushHeldOutputOrRaise());
    }
    // Closed only after the redirection has ended and the flush is done, so the reader reaches end
    // of file with all the text in.
    pipe.writeEnd.Close();
    reader.join();
    // The sizes are compared first, and the text only as true or false, so a failure does not
    // print lines of up to 300 KB.
    EXPECT_EQ(received.size(), text.size() + 2);
    EXPECT_TRUE(received == text + "\r\n");
}

// Lines, with their CR LF, about the size of the pipe (4096 bytes) and of the
// runtime's block of held output (64 KiB).
INSTANTIATE_TEST_SUITE_P(Lengths, PartialWrites,
                         testing::Values(LineLength{.name = "Empty", .length = 0},
                                         LineLength{.name = "OneCharacter", .length = 1},
                                         LineLength{.name = "OneShortOfThePipe", .length = 4093},
                                         LineLength{.name = "FillsThePipe", .length = 4094},
                                         LineLength{.name = "OneOverThePipe", .length = 4095},
                                         LineLength{.name = "ThreeOverThePipe", .length = 4097},
                                         LineLength{.name = "OneShortOfABlock", .length = 65533},
                                         LineLength{.name = "FillsABlock", .length = 65534},
                                         LineLength{.name = "OneOverABlock", .length = 65535},
                                         LineLength{.name = "ManyBlocks", .length = 300001}),
                         ParamName<LineLength>);

}  // namespace
