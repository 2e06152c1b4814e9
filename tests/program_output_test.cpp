// The programs' output and their final read, over every kind of input: each
// program prints its text byte for byte and ends with status 0.
#include "child_streams.h"
#include "test_files.h"
#include "tested_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A standard stream that another process may have put in non-blocking mode,
// where it is a pipe that keeps the child waiting.
enum class NonBlocking { None, Input, Output };

// Standard input as a pipe, or as a file, which can give back what the program did not use.
enum class InputFrom { Pipe, File };

struct InputCase {
    const char* name;
    std::optional<std::string> input{};  // none: end of input at once
    std::size_t leadingRun = 0;          // bytes of 'x' before the input
    std::vector<std::string> arguments{};
    bool keepOpen = false;
    NonBlocking nonBlocking = NonBlocking::None;
    InputFrom from = InputFrom::Pipe;
};

const InputCase InputCases[] = {
    {.name = "EndOfInput", .input = std::nullopt},
    {.name = "EmptyLine", .input = "\n"},
    {.name = "LineOfText", .input = "Weiter bitte\r\n"},
    {.name = "TextWithoutLineEnd", .input = "abc"},
    {.name = "LineWhileInputStaysOpen", .input = "\n", .keepOpen = true},
    {.name = "VeryLongLine", .input = "\n", .leadingRun = HugeLineLength},
    {.name = "ArgumentsIgnored", .input = "\n", .arguments = {"--help", "-v", "/tmp"}},
    {.name = "NonBlockingOutputReadLate", .input = "\n", .nonBlocking = NonBlocking::Output},
    {.name = "NonBlockingInputLineComesLate", .input = "\n", .nonBlocking = NonBlocking::Input},
    {.name = "NonBlockingInputEndsLateWithoutLine", .input = "", .nonBlocking = NonBlocking::Input},
    {.name = "FileKeepsWhatFollowsTheLine", .input = "\nzweite\n", .from = InputFrom::File},
    {.name = "FileKeepsWhatFollowsALongLine",
     .input = "\r\nRest",
     .leadingRun = 100 * KiB,
     .from = InputFrom::File},
    {.name = "FileLineEndsItsBlock", .input = "\nRest", .leadingRun = 64 * KiB - 1, .from = InputFrom::File},
    {.name = "FileWithoutLineEnd", .input = "abc", .from = InputFrom::File},
};

void PrintTo(const InputCase& inputCase, std::ostream* out)
{
    *out << inputCase.name;
}

class ProgramRun : public ProgramTest<InputCase> {};

struct InputRun {
    ChildOutcome outcome;
    bool inputDelivered;       // false when the child stopped reading before the line's end
    bool modeKept;             // false when a stream in non-blocking mode was left blocking
    std::string leftInFile{};  // what a file given as input still held for its next reader
};

InputRun RunWithInputFile(ChildRun run, const InputCase& inputCase)
{
    const Descriptor file = CreateTemporaryFile();
    if (!WriteRun(file.Get(), 'x', inputCase.leadingRun) || !WriteWhole(file.Get(), *inputCase.input) ||
        ::lseek(file.Get(), 0, SEEK_SET) != 0) {
        throw std::runtime_error("cannot write the input file");
    }
    run.input = file.Get();
    ChildOutcome outcome = RunChild(run);
    return {std::move(outcome), true, true, ReadToEnd(file.Get())};
}

InputRun RunWithInput(const Program& program, const InputCase& inputCase)
{
    ChildRun run = RunOf(program, inputCase.arguments);
    if (!inputCase.input) {
        const Descriptor empty = OpenPath("/dev/null", O_RDONLY);
        run.input = empty.Get();
        return {RunChild(run), true, true};
    }
    if (inputCase.from == InputFrom::File) {
        return RunWithInputFile(std::move(run), inputCase);
    }
    const bool lateInput = inputCase.nonBlocking == NonBlocking::Input;
    InputFeeder feeder({.leadingRun = inputCase.leadingRun,
                        .text = *inputCase.input,
                        .keepOpen = inputCase.keepOpen,
                        .delay = lateInput ? LateBy : std::chrono::milliseconds(0)});
    run.input = feeder.ReadEnd();
    if (lateInput) {
        SetNonBlocking(run.input);
    }
    std::optional<LateReader> lateReader;
    if (inputCase.nonBlocking == NonBlocking::Output) {
        run.output = lateReader.emplace(LateBy).WriteEnd();
    }
    ChildOutcome outcome = RunChild(run);
    // Checked while the child waited, as well as after it: Node puts a mode
    // back as it ends.
    bool modeKept = inputCase.nonBlocking == NonBlocking::None || IsNonBlocking(lateInput ? run.input : run.output);
    if (lateReader) {
        outcome.output = lateReader->Finish();
        modeKept = modeKept && lateReader->NonBlockingWhileWaited();
    }
    const bool inputDelivered = feeder.Finish();
    if (lateInput) {
        modeKept = modeKept && feeder.NonBlockingWhileWaited();
    }
    return {std::move(outcome), inputDelivered, modeKept};
}

TEST_P(ProgramRun, PrintsItsTextByteForByteAndEndsWithStatusZero)
{
    const auto& [program, inputCase] = GetParam();
    const auto [outcome, inputDelivered, modeKept, leftInFile] = RunWithInput(program, inputCase);
    EXPECT_TRUE(inputDelivered);
    EXPECT_TRUE(modeKept) << "the stream's non-blocking mode, which other processes share, was changed";
    if (inputCase.from == InputFrom::File) {
        const std::size_t lineEnd = inputCase.input->find('\n');
        EXPECT_EQ(leftInFile, lineEnd == std::string::npos ? "" : inputCase.input->substr(lineEnd + 1))
            << "the next reader of the file lost what followed the line";
    }
    // What the wait cost in CPU time: the run's time less that of the same run
    // given its line at once, which takes away a runner's start (qemu's; Wine's
    // and Node's are not measured). The machine's load swells both: a cost over
    // the bound is measured twice more, and the least counts.
    if (inputCase.nonBlocking != NonBlocking::None && program.platform == Platform::Linux) {
        const InputCase atOnce{.name = "EmptyLine", .input = "\n"};
        auto cost = outcome.cpuTime - RunWithInput(program, atOnce).outcome.cpuTime;
        for (int again = 0; again < 2 && cost >= LateBy / 3; ++again) {
            const auto runTime = RunWithInput(program, inputCase).outcome.cpuTime;
            cost = std::min(cost, runTime - RunWithInput(program, atOnce).outcome.cpuTime);
        }
        EXPECT_LT(cost, LateBy / 3) << "the program spun while it waited";
    }
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, ReadFile(program.expectedOutput));
    if (program.platform != Platform::Windows) {
        EXPECT_EQ(outcome.error, "") << "Wine may write notes of its own";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPlatform, ProgramRun,
                         testing::Combine(testing::ValuesIn(EveryPlatformsPrograms()),
                                          testing::ValuesIn(InputCases)),
                         ParamName<ProgramRun::ParamType>);

}  // namespace
