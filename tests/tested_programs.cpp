// What the tests of the programs share, as tested_programs.h describes it, and
// where in each program's source the statements that reports name stand.
#include "tested_programs.h"

#include "test_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

// GoogleTest prints a Program parameter through this, so a failed case names the program instead
// of dumping the struct's bytes.
void PrintTo(const Program& program, std::ostream* out)
{
    *out << program.name;
}

std::vector<Program> EveryPlatformsPrograms()
{
    // Native programs come first and those of other platforms after them, so tables of cases
    // follow the order of the two arrays.
    std::vector<Program> programs(std::begin(NativePrograms), std::end(NativePrograms));
    programs.insert(programs.end(), std::begin(OtherPlatformsPrograms), std::end(OtherPlatformsPrograms));
    return programs;
}

std::vector<Program> ProgramsFor(Platform platform)
{
    std::vector<Program> programs = EveryPlatformsPrograms();
    // Keeps only the programs built for the platform; the result is empty when there are none.
    std::erase_if(programs, [platform](const Program& program) { return program.platform != platform; });
    return programs;
}

// The returned reference points into the caller's span, which must outlive it; with duplicate
// names the first one wins.
const Program& ProgramNamed(std::span<const Program> programs, std::string_view name)
{
    const auto program = std::find_if(programs.begin(), programs.end(),
                                      [name](const Program& candidate) { return candidate.name == name; });
    if (program == programs.end()) {
        throw std::runtime_error("no program " + std::string(name));
    }
    return *program;
}

// Without a runner the program is started directly; with one, the runner is started with its own
// arguments, then the program's path, then the caller's arguments.
ChildRun RunOf(const Program& program, const std::vector<std::string>& arguments)
{
    if (program.runner.empty()) {
        return {.program = program.path, .arguments = arguments};
    }
    // Example: runner {"node", "host.js"}, path "p.wasm" and arguments {"x"} give program "node"
    // with arguments {"host.js", "p.wasm", "x"}.
    std::vector<std::string> runnerArguments(program.runner.begin() + 1, program.runner.end());
    runnerArguments.emplace_back(program.path);
    runnerArguments.insert(runnerArguments.end(), arguments.begin(), arguments.end());
    return {.program = program.runner.front(), .arguments = runnerArguments};
}

namespace {

// A global environment whose SetUp sets, in this process's environment, every variable
// WineEnvironment lists, before the first test runs.
class WindowsEnvironment : public testing::Environment {
    void SetUp() override
    {
        for (const char* const setting : WineEnvironment) {
            const std::string_view text = setting;
            // Each setting is split at its first '=' into name and value; the last argument of
            // setenv replaces any value already set.
            const std::size_t equals = text.find('=');
            ::setenv(std::string(text.substr(0, equals)).c_str(), setting + equals + 1, 1);
        }
    }
};

// Registered during static initialization; GoogleTest takes ownership of the object, and the
// pointer is kept only so that the call runs when the program loads.
const testing::Environment* const Wine = testing::AddGlobalTestEnvironment(new WindowsEnvironment);

// Where the statements stand in each program's source, found there, so that a
// report is checked for the exact position of the statement that failed.
struct StatementPlace {
    // The program's name without directory or extension, as PositionOf is asked for it.
    const char* program;
    Statement statement;
    const char* file;
    // Searched for in the source file; its first occurrence gives the line.
    const char* text;
};

const StatementPlace StatementPlaces[] = {
    {.program = "kantweg",
     .statement = Statement::FinalRead,
     .file = "kantweg/kantweg.cpp",
     .text = "DiscardInputLine();"},
    {.program = "kantweg",
     .statement = Statement::FirstLine,
     .file = "kantweg/route_search.cpp",
     .text = "WriteLine({next});"},
    {.program = "senkweg",
     .statement = Statement::FinalRead,
     .file = "senkweg/senkweg.cpp",
     .text = "DiscardInputLine();"},
    {.program = "senkweg",
     .statement = Statement::FirstLine,
     .file = "senkweg/depth_first_visit.cpp",
     .text = "WriteLine({\"Besuche: \""},
};

}  // namespace

// Example: if the text first appears after 41 newlines of its file, this returns "kantweg.cpp:42".
// It throws when the table has no entry or the source lacks the text.
std::string PositionOf(const std::string& program, Statement statement)
{
    const auto* const place =
        std::find_if(std::begin(StatementPlaces), std::end(StatementPlaces), [&](const StatementPlace& candidate) {
            return candidate.program == program && candidate.statement == statement;
        });
    if (place == std::end(StatementPlaces)) {
        throw std::runtime_error("no statement place for " + program);
    }
    const std::string source = ReadFile(std::string(SourceDir) + "/" + place->file);
    const std::size_t at = source.find(place->text);
    if (at == std::string::npos) {
        throw std::runtime_error(std::string("statement not found in ") + place->file);
    }
    const auto line = std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
    // Only the file's name is shown, without its directory.
    return std::filesystem::path(place->file).filename().string() + ":" + std::to_string(line);
}

// The shown name is the program file's name with its extension, while the stem finds the
// statement, so a path ending in "kantweg.exe" shows "kantweg.exe" and looks up "kantweg".
std::string InOutErrorReportAt(const Program& program, Statement statement)
{
    const std::filesystem::path file(program.path);
    return "Laufzeitfehler: Ausnahme EInOutError in " + file.filename().string() + " bei " +
           PositionOf(file.stem().string(), statement);
}
