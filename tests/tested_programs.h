// What the tests of the programs share: the programs of every platform, how a
// test runs one of them, and where a report must place a failed statement.
#pragma once

#include "child_process.h"
#include "test_names.h"
#include "test_skips.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// The system a program is built for: WASI's programs run under Node.
enum class Platform { Linux, Windows, WASI };

struct Program {
    const char* name;
    const char* path;
    const char* expectedOutput;
    Platform platform = Platform::Linux;
    std::vector<std::string> runner{};  // runs the program, which is then its first argument after the runner's own
    const char* skipReason = "";        // why this machine cannot run it
};

void PrintTo(const Program& program, std::ostream* out);

#include "platform_programs.h"

// The programs of every platform, for the tables of cases that all of them go through.
std::vector<Program> EveryPlatformsPrograms();

std::vector<Program> ProgramsFor(Platform platform);

// The program of that name; throws when there is none.
const Program& ProgramNamed(std::span<const Program> programs, std::string_view name);

// The run of the program with the arguments, by its runner where it has one.
ChildRun RunOf(const Program& program, const std::vector<std::string>& arguments);

// A test of a program over a table of cases, skipped where the program cannot run here.
template <typename Case>
class ProgramTest : public testing::TestWithParam<std::tuple<Program, Case>> {
protected:
    void SetUp() override
    {
        const char* const skipReason = std::get<0>(this->GetParam()).skipReason;
        if (*skipReason != '\0') {
            return SkipTest(skipReason);
        }
    }
};

// How long a stream in non-blocking mode keeps the child waiting: its input
// comes, or its output is read, only after this.
inline constexpr auto LateBy = std::chrono::milliseconds(300);

inline constexpr std::size_t KiB = 1024;
inline constexpr std::size_t HugeLineLength = std::size_t{256} * 1024 * 1024;

// The statement whose check sees a fault: the final read, which first writes
// the output held, or the first output line, where a terminal gets it at once.
enum class Statement { FinalRead, FirstLine };

// The position a report shows for the program's statement: file name and line,
// found in the program's source.
std::string PositionOf(const std::string& program, Statement statement);

// The report of an I/O error at the program's statement, up to the position,
// where the error's code and message follow.
std::string InOutErrorReportAt(const Program& program, Statement statement);
