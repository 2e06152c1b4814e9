// What the programs need of the machine: memory that stays flat over a huge
// line, a small stack, a report when memory runs out, natively and as
// WebAssembly, and for a release build nothing but the kernel.
#include "child_process.h"
#include "child_streams.h"
#include "test_files.h"
#include "test_names.h"
#include "test_skips.h"
#include "tested_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <span>
#include <string>
#include <sys/resource.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

ChildOutcome RunWithLine(const Program& program, std::size_t leadingRun)
{
    InputFeeder feeder({.leadingRun = leadingRun, .text = "\n"});
    ChildRun run = RunOf(program, {});
    run.input = feeder.ReadEnd();
    return RunChild(run);
}

class ProgramMemory : public testing::TestWithParam<Program> {};

// The peak counts what this test process had resident before exec as well, so
// only growth beyond that shows: enough to catch a program that keeps the line.
// The benchmark measures the program's own peak.
TEST_P(ProgramMemory, StaysFlatWhileDiscardingAHugeLine)
{
    const ChildOutcome baseline = RunWithLine(GetParam(), 0);
    ASSERT_FALSE(baseline.timedOut);
    ASSERT_EQ(baseline.status, 0);
    const ChildOutcome huge = RunWithLine(GetParam(), HugeLineLength);
    ASSERT_FALSE(huge.timedOut);
    ASSERT_EQ(huge.status, 0);
    EXPECT_LT(huge.peakMemoryKiB - baseline.peakMemoryKiB, 4 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Native, ProgramMemory, testing::ValuesIn(NativePrograms), ParamName<Program>);

class ProgramStack : public testing::TestWithParam<Program> {};

// No large buffer lives on the stack, so a small stack limit does not end the
// program by a signal before it has printed anything.
TEST_P(ProgramStack, PrintsItsTextUnderA32KiBStackLimit)
{
    InputFeeder feeder({.text = "\nRest"});
    const ChildRun run{.program = GetParam().path, .input = feeder.ReadEnd(), .prepareChild = [] {
                           const rlimit limit{32 * KiB, 32 * KiB};
                           ::setrlimit(RLIMIT_STACK, &limit);
                       }};
    const ChildOutcome outcome = RunChild(run);
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.status;
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, ReadFile(GetParam().expectedOutput));
    EXPECT_EQ(outcome.error, "");
}

INSTANTIATE_TEST_SUITE_P(Native, ProgramStack, testing::ValuesIn(NativePrograms), ParamName<Program>);

// A program built with an operator new that fails from the given allocation on.
struct OutOfMemoryCase {
    const char* program;
    const char* name;
    int allocationsBeforeFailure;
    bool printsFirst;  // whether lines are held when memory runs out
};

void PrintTo(const OutOfMemoryCase& memoryCase, std::ostream* out)
{
    *out << memoryCase.name;
}

const OutOfMemoryCase OutOfMemoryCases[] = {
    {.program = "kantweg", .name = "AtTheFirstAllocation", .allocationsBeforeFailure = 0, .printsFirst = false},
    {.program = "kantweg", .name = "AfterSomeRoutes", .allocationsBeforeFailure = 100, .printsFirst = true},
    {.program = "kantweg", .name = "AfterMostRoutes", .allocationsBeforeFailure = 1000, .printsFirst = true},
    // The first visit line is short enough to be held without an allocation.
    {.program = "senkweg", .name = "AtTheFirstAllocation", .allocationsBeforeFailure = 0, .printsFirst = true},
    {.program = "senkweg", .name = "AfterSomeVisits", .allocationsBeforeFailure = 2, .printsFirst = true},
};

// Each case with the program of its name, of the programs given.
template <typename MemoryCase>
std::vector<std::tuple<Program, MemoryCase>> RunsOf(std::span<const Program> programs,
                                                    std::span<const MemoryCase> cases)
{
    std::vector<std::tuple<Program, MemoryCase>> runs;
    std::transform(cases.begin(), cases.end(), std::back_inserter(runs), [programs](const MemoryCase& memoryCase) {
        return std::tuple(ProgramNamed(programs, memoryCase.program), memoryCase);
    });
    return runs;
}

// The report is put together without memory: the output held so far, whole
// lines, then the report, and status 1, not an abort with nothing said.
void ExpectOutputThenOutOfMemoryReport(const ChildOutcome& outcome, const Program& program, bool printsFirst)
{
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.status;
    EXPECT_EQ(outcome.status, 1);
    const std::string report = "Laufzeitfehler: Ausnahme EOutOfMemory in " +
                               std::filesystem::path(program.path).filename().string() +
                               ": zu wenig Arbeitsspeicher\r\n";
    ASSERT_TRUE(outcome.output.ends_with(report)) << outcome.output << outcome.error;
    const std::string printed = outcome.output.substr(0, outcome.output.size() - report.size());
    EXPECT_TRUE(ReadFile(program.expectedOutput).starts_with(printed)) << printed;
    EXPECT_TRUE(printed.empty() || printed.ends_with("\r\n")) << "a line was cut";
    EXPECT_EQ(!printed.empty(), printsFirst) << printed;
    EXPECT_EQ(outcome.error, "");
}

class ProgramWithoutMemory : public ProgramTest<OutOfMemoryCase> {};

TEST_P(ProgramWithoutMemory, WritesItsOutputThenReportsOutOfMemory)
{
    const auto& [program, memoryCase] = GetParam();
    ::setenv("FAIL_ALLOCATION_FROM", std::to_string(memoryCase.allocationsBeforeFailure).c_str(), 1);
    InputFeeder feeder({.text = "\n"});
    const ChildOutcome outcome = RunChild({.program = program.path, .input = feeder.ReadEnd()});
    ::unsetenv("FAIL_ALLOCATION_FROM");
    ExpectOutputThenOutOfMemoryReport(outcome, program, memoryCase.printsFirst);
}

INSTANTIATE_TEST_SUITE_P(Native, ProgramWithoutMemory,
                         testing::ValuesIn(RunsOf<OutOfMemoryCase>(WithoutMemoryPrograms, OutOfMemoryCases)),
                         ParamName<ProgramWithoutMemory::ParamType>);

// A WebAssembly program whose memory ends early (LittleMemoryPrograms): its
// operator new, which has no exception to throw, meets a real malloc's failure.
struct LittleMemoryCase {
    const char* program;  // PROGRAM_heap_BYTES
    const char* name;
    bool printsFirst;  // whether lines are held when memory runs out
};

void PrintTo(const LittleMemoryCase& memoryCase, std::ostream* out)
{
    *out << memoryCase.name;
}

const LittleMemoryCase LittleMemoryCases[] = {
    {.program = "kantweg_heap_256", .name = "AtTheFirstAllocation", .printsFirst = false},
    {.program = "kantweg_heap_2048", .name = "AfterSomeRoutes", .printsFirst = true},
    {.program = "kantweg_heap_8192", .name = "AfterMostRoutes", .printsFirst = true},
    // The first visit line is short enough to be held without an allocation.
    {.program = "senkweg_heap_192", .name = "AfterTheFirstVisit", .printsFirst = true},
    {.program = "senkweg_heap_320", .name = "AfterSomeVisits", .printsFirst = true},
};

class ProgramWithLittleMemory : public ProgramTest<LittleMemoryCase> {};

TEST_P(ProgramWithLittleMemory, WritesItsOutputThenReportsOutOfMemory)
{
    const auto& [program, memoryCase] = GetParam();
    // Started by its file name in its folder: the name it is started as takes
    // heap too, which must not depend on where the tree is.
    const std::filesystem::path path(program.path);
    const std::string file = path.filename().string();
    const std::string folder = path.parent_path().string();
    Program byName = program;
    byName.path = file.c_str();
    InputFeeder feeder({.text = "\n"});
    ChildRun run = RunOf(byName, {});
    run.input = feeder.ReadEnd();
    run.prepareChild = [&folder] {
        if (::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
    };
    ExpectOutputThenOutOfMemoryReport(RunChild(run), program, memoryCase.printsFirst);
}

INSTANTIATE_TEST_SUITE_P(WebAssembly, ProgramWithLittleMemory,
                         testing::ValuesIn(RunsOf<LittleMemoryCase>(LittleMemoryPrograms, LittleMemoryCases)),
                         ParamName<ProgramWithLittleMemory::ParamType>);

#ifdef STATIC_PROGRAMS
class ProgramInEmptyRoot : public testing::TestWithParam<Program> {};

// A release program needs nothing but the kernel, or, for another processor,
// the kernel and qemu's static build: no loader, library or file.
TEST_P(ProgramInEmptyRoot, PrintsItsTextWithNothingElseThere)
{
    const Program& program = GetParam();
    if (*program.skipReason != '\0') {
        return SkipTest(program.skipReason);
    }
    const TemporaryFolder root;
    const auto copyToRoot = [&root](const std::string& path) {
        const std::filesystem::path file = std::filesystem::path(path).filename();
        std::filesystem::copy_file(path, root.Path() / file);
        return (std::filesystem::path("/") / file).string();
    };
    const std::string pathInRoot = copyToRoot(program.path);
    Program inRoot = program;
    inRoot.path = pathInRoot.c_str();
    if (!inRoot.runner.empty()) {
        inRoot.runner.front() = copyToRoot(program.runner.front());
    }
    InputFeeder feeder({.text = "\n"});
    const std::string rootPath = root.Path().string();
    ChildRun run = RunOf(inRoot, {});
    run.input = feeder.ReadEnd();
    run.prepareChild = [&rootPath] { ChangeRoot(rootPath.c_str()); };
    const ChildOutcome outcome = RunChild(run);
    if (outcome.exited && outcome.status == RootNotChanged) {
        return SkipTest("neither chroot nor a user namespace is allowed here");
    }
    EXPECT_TRUE(feeder.Finish());
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, ReadFile(program.expectedOutput));
    EXPECT_EQ(outcome.error, "");
}

INSTANTIATE_TEST_SUITE_P(EveryLinuxPlatform, ProgramInEmptyRoot, testing::ValuesIn(ProgramsFor(Platform::Linux)),
                         ParamName<Program>);
#endif

}  // namespace
