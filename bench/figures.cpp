// Each figure of the bench: how it is measured and shown, with its goals as a
// table beside it, and the list of figures that every program is measured by.
#include "figures.h"

#include "measurement.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace {

constexpr std::size_t HugeLineLength = std::size_t{1} << 30;
constexpr int LineRuns = 3;
constexpr int StartupRuns = 500;

enum class Bound { AtMost, AtLeast };

// What the value of a figure's row must be, for the program named or, where
// none is, for each.
struct Goal {
    std::string_view program{};
    std::string_view row;
    double limit;
    Bound bound = Bound::AtMost;
};

std::string Fixed(double value, int digits)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// How a row shows its value and its goal.
using Format = std::string (*)(double value);

std::string Count(double value)
{
    return Fixed(value, 0);
}

std::string KiB(double value)
{
    return Fixed(value, 0) + " KiB";
}

std::string MiBPerSecond(double value)
{
    return Fixed(value, 0) + " MiB/s";
}

std::string Factor(double value)
{
    return Fixed(value, 2) + " x";
}

std::string Microseconds(double seconds)
{
    return Fixed(seconds * 1e6, 0) + " us";
}

// Prints the goal the value is judged by, and whether it is met.
void PrintJudgement(const Goal& goal, double value, Format format)
{
    const bool atMost = goal.bound == Bound::AtMost;
    const bool met = atMost ? value <= goal.limit : value >= goal.limit;
    const std::string text = std::string("goal at ") + (atMost ? "most " : "least ") + format(goal.limit);
    std::printf("   %-30s %s", text.c_str(), met ? "met" : "NOT MET");
}

// Prints a row of the figure, judged where the figure has a goal for it.
void PrintRow(const Subject& subject, std::span<const Goal> goals, std::string_view row, double value,
              Format format)
{
    std::printf("  %-40s %16s", std::string(row).c_str(), format(value).c_str());
    const auto goal = std::find_if(goals.begin(), goals.end(), [&](const Goal& candidate) {
        return candidate.row == row && (candidate.program.empty() || candidate.program == subject.name);
    });
    if (goal != goals.end()) {
        PrintJudgement(*goal, value, format);
    }
    std::printf("\n");
}

void PrintSkipped(std::string_view row, const char* tool)
{
    std::printf("  %-40s %16s\n", std::string(row).c_str(),
                (std::string("skipped: ") + tool + " not found").c_str());
}

// Write calls while standard output is a regular file: the output is held and
// goes in whole at the end.
constexpr std::string_view WriteCalls = "write calls, standard output a file";
constexpr Goal WriteCallGoals[] = {
    {.program = "kantweg", .row = WriteCalls, .limit = 2},
    {.program = "senkweg", .row = WriteCalls, .limit = 1},
};

void PrintWriteCalls(const Subject& subject, const Tools& tools)
{
    if (!tools.strace) {
        PrintSkipped(WriteCalls, "strace");
        return;
    }
    // The trace goes to standard error, the program's output to a file, as the run captures them.
    const ChildOutcome traced =
        RunToSuccess({.program = *tools.strace, .arguments = {"-f", "-qq", "-e", "trace=write", subject.path}});
    std::istringstream calls(traced.error);
    long count = 0;
    for (std::string line; std::getline(calls, line);) {
        count += line.find("write(1,") != std::string::npos ? 1 : 0;
    }
    PrintRow(subject, WriteCallGoals, WriteCalls, static_cast<double>(count), Count);
}

// Peak memory and speed while the program discards a 1 GiB input line, fed
// through a pipe: it keeps none of the line, and it goes about as fast as
// cat > /dev/null fed the same way. One set of runs gives both.
constexpr std::string_view AddedMemory = "peak memory the long line adds";
constexpr std::string_view SpeedAgainstCat = "discard speed against cat";
constexpr Goal HugeLineGoals[] = {
    {.row = AddedMemory, .limit = 1024},
    {.row = SpeedAgainstCat, .limit = 0.5, .bound = Bound::AtLeast},
};

// The best of the runs that discard the 1 GiB line.
TimedRun HugeLineRun(const std::string& program)
{
    return BestLineRun(program, HugeLineLength, LineRuns);
}

double DiscardSpeed(const TimedRun& hugeLine)
{
    constexpr double MiB = 1024.0 * 1024.0;
    return static_cast<double>(HugeLineLength + 1) / MiB / hugeLine.seconds;
}

void PrintHugeLine(const Subject& subject, const Tools& tools)
{
    const long shortLine = BestLineRun(subject.path, 0, LineRuns).peakKiB;
    const TimedRun hugeLine = HugeLineRun(subject.path);
    const double speed = DiscardSpeed(hugeLine);
    PrintRow(subject, HugeLineGoals, R"(peak memory, input "\n")", static_cast<double>(shortLine), KiB);
    PrintRow(subject, HugeLineGoals, "peak memory, input a 1 GiB line", static_cast<double>(hugeLine.peakKiB), KiB);
    PrintRow(subject, HugeLineGoals, AddedMemory, static_cast<double>(hugeLine.peakKiB - shortLine), KiB);
    PrintRow(subject, HugeLineGoals, "discard speed, 1 GiB line", speed, MiBPerSecond);
    PrintRow(subject, HugeLineGoals, "cat > /dev/null, the same line", tools.catMiBPerSecond, MiBPerSecond);
    PrintRow(subject, HugeLineGoals, SpeedAgainstCat, speed / tools.catMiBPerSecond, Factor);
}

// Instructions from start to end, counted by valgrind's callgrind, beside the C
// program that only writes the same bytes.
constexpr std::string_view Instructions = "start-up instructions";
constexpr std::string_view InstructionsAgainstReference = "instructions against the reference";
constexpr Goal StartupInstructionGoals[] = {
    {.program = "kantweg", .row = Instructions, .limit = 620'000},
    {.program = "senkweg", .row = InstructionsAgainstReference, .limit = 1.15},
};

double CountInstructions(const std::string& valgrind, const std::string& program)
{
    const ChildOutcome counted = RunToSuccess(
        {.program = valgrind, .arguments = {"--tool=callgrind", "--callgrind-out-file=/dev/null", program}});
    const std::string marker = "Collected : ";
    const std::size_t at = counted.error.find(marker);
    if (at == std::string::npos) {
        throw std::runtime_error("valgrind printed no instruction count for " + program);
    }
    return std::stod(counted.error.substr(at + marker.size()));
}

void PrintStartupInstructions(const Subject& subject, const Tools& tools)
{
    if (!tools.valgrind) {
        PrintSkipped(Instructions, "valgrind");
        return;
    }
    const double instructions = CountInstructions(*tools.valgrind, subject.path);
    const double reference = CountInstructions(*tools.valgrind, subject.referencePath);
    PrintRow(subject, StartupInstructionGoals, Instructions, instructions, Count);
    PrintRow(subject, StartupInstructionGoals, "C reference writing the same bytes", reference, Count);
    PrintRow(subject, StartupInstructionGoals, InstructionsAgainstReference, instructions / reference, Factor);
}

// Wall time from spawn to reaped exit, with standard input and output
// /dev/null, against the C program, which is linked fully static like the
// programs. The two start in turn, so that a change in the machine's pace
// falls on both alike; the best time of each counts.
constexpr std::string_view WallTimeAgainstReference = "wall time against the reference";
constexpr Goal StartupTimeGoals[] = {{.row = WallTimeAgainstReference, .limit = 1.10}};

void PrintStartupTime(const Subject& subject, const Tools&)
{
    double programBest = std::numeric_limits<double>::infinity();
    double referenceBest = programBest;
    for (int run = 0; run < StartupRuns; ++run) {
        programBest = std::min(programBest, StartupSeconds(subject.path));
        referenceBest = std::min(referenceBest, StartupSeconds(subject.referencePath));
    }
    PrintRow(subject, StartupTimeGoals, "start-up wall time", programBest, Microseconds);
    PrintRow(subject, StartupTimeGoals, "C reference wall time", referenceBest, Microseconds);
    PrintRow(subject, StartupTimeGoals, WallTimeAgainstReference, programBest / referenceBest, Factor);
}

// What a browser loads: each WebAssembly program as built and as the web page
// carries it, and the page, which loads nothing but itself, gzipped by gzip -9
// -n, so that the figures are the same on every machine; the limits are
// web/size_limits.json's. And the programs' start-up under their runner, which
// starts Node, against the C program built for WASI: the best of a few runs
// each, in turn, since Node takes tens of milliseconds to start.
constexpr int RunnerStartupRuns = 20;
constexpr std::string_view BuiltBytes = "as built";
constexpr std::string_view PageProgramBytes = "as the web page carries it";
constexpr std::string_view PageGzippedBytes = "everything the page loads, gzipped";
constexpr std::string_view RunnerStartupAgainstReference = "start-up against the reference";
constexpr Goal WebAssemblyGoals[] = {
    {.row = BuiltBytes, .limit = WASM_PROGRAM_BYTES_GOAL},
    {.row = PageProgramBytes, .limit = WASM_PROGRAM_BYTES_GOAL},
    {.row = PageGzippedBytes, .limit = WEB_PAGE_GZIPPED_BYTES_GOAL},
    {.row = RunnerStartupAgainstReference, .limit = 1.10},
};

std::string Bytes(double value)
{
    return Fixed(value, 0) + " bytes";
}

double FileBytes(const std::string& path)
{
    return static_cast<double>(std::filesystem::file_size(path));
}

void PrintSize(const Subject& subject, const Tools& tools, std::string_view row, const std::string& path)
{
    PrintRow(subject, WebAssemblyGoals, row, FileBytes(path), Bytes);
    const std::string gzippedRow = std::string(row) + ", gzipped";
    if (!tools.gzip) {
        PrintSkipped(gzippedRow, "gzip");
        return;
    }
    const ChildOutcome gzipped = RunToSuccess({.program = *tools.gzip, .arguments = {"-9", "-n", "-c", path}});
    PrintRow(subject, WebAssemblyGoals, gzippedRow, static_cast<double>(gzipped.output.size()), Bytes);
}

void PrintRunnerStartup(const WebAssemblyBuild& build, const Subject& subject)
{
    const std::string& runner = build.runner.front();
    const auto withProgram = [&](const std::string& program) {
        std::vector<std::string> arguments(build.runner.begin() + 1, build.runner.end());
        arguments.push_back(program);
        return arguments;
    };
    double programBest = std::numeric_limits<double>::infinity();
    double referenceBest = programBest;
    for (int run = 0; run < RunnerStartupRuns; ++run) {
        programBest = std::min(programBest, StartupSeconds(runner, withProgram(subject.path)));
        referenceBest = std::min(referenceBest, StartupSeconds(runner, withProgram(subject.referencePath)));
    }
    PrintRow(subject, WebAssemblyGoals, "start-up wall time", programBest, Microseconds);
    PrintRow(subject, WebAssemblyGoals, "C reference wall time", referenceBest, Microseconds);
    PrintRow(subject, WebAssemblyGoals, RunnerStartupAgainstReference, programBest / referenceBest, Factor);
}

using Figure = void (*)(const Subject& subject, const Tools& tools);

constexpr Figure Figures[] = {PrintWriteCalls, PrintHugeLine, PrintStartupInstructions, PrintStartupTime};

}  // namespace

Tools FindTools()
{
    const std::optional<std::string> cat = FindOnPath("cat");
    if (!cat) {
        throw std::runtime_error("cat not found; it sets the pace for the discard speed");
    }
    return {.strace = FindOnPath("strace"),
            .valgrind = FindOnPath("valgrind"),
            .gzip = FindOnPath("gzip"),
            .catMiBPerSecond = DiscardSpeed(HugeLineRun(*cat))};
}

void PrintHowMeasured()
{
    std::printf("Best of %d runs for each piped input, of %d for each start-up time (%d under a runner).\n",
                LineRuns, StartupRuns, RunnerStartupRuns);
}

void PrintFigures(const Subject& subject, const Tools& tools)
{
    for (const Figure figure : Figures) {
        figure(subject, tools);
        std::fflush(stdout);
    }
}

void PrintWebAssemblyFigures(const WebAssemblyBuild& build, std::span<const Subject> subjects, const Tools& tools)
{
    for (const Subject& subject : subjects) {
        std::printf("\n%s.wasm (%s)\n", subject.name.c_str(), subject.path.c_str());
        PrintSize(subject, tools, BuiltBytes, subject.path);
        PrintSize(subject, tools, PageProgramBytes, build.tree + "/web/" + subject.name + ".wasm");
        PrintRunnerStartup(build, subject);
        std::fflush(stdout);
    }
    // The page is every .html, .js and .css file of its folder, each sent gzipped.
    const Subject page{.name = "web page", .path = build.tree + "/web", .referencePath = ""};
    std::printf("\n%s (%s)\n", page.name.c_str(), page.path.c_str());
    if (!tools.gzip) {
        PrintSkipped(PageGzippedBytes, "gzip");
        return;
    }
    std::size_t gzippedBytes = 0;
    for (const std::filesystem::directory_entry& file : std::filesystem::directory_iterator(page.path)) {
        const std::string suffix = file.path().extension().string();
        if (suffix == ".html" || suffix == ".js" || suffix == ".css") {
            gzippedBytes +=
                RunToSuccess({.program = *tools.gzip, .arguments = {"-9", "-n", "-c", file.path().string()}})
                    .output.size();
        }
    }
    PrintRow(page, WebAssemblyGoals, PageGzippedBytes, static_cast<double>(gzippedBytes), Bytes);
}
