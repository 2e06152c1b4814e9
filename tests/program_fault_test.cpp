// The programs under every I/O fault a console program can meet: each ends at
// once with the report of the statement that failed, and status 1.
#include "child_streams.h"
#include "test_files.h"
#include "tested_programs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace {

enum class ReportOn { Output, Error };

// The error codes Windows gives for the faults.
constexpr int WindowsInvalidHandle = 6;       // ERROR_INVALID_HANDLE
constexpr int WindowsInvalidFunction = 1;     // ERROR_INVALID_FUNCTION, reading a directory
constexpr int WindowsDiskFull = 112;          // ERROR_DISK_FULL
constexpr int WindowsPipeNotConnected = 233;  // ERROR_PIPE_NOT_CONNECTED
constexpr int NotCausedOnWindows = 0;

struct FaultCase {
    const char* name;
    ChildStreams (*streams)();
    void (*prepareChild)() = nullptr;
    int errorCode;
    int windowsErrorCode;  // where Wine gives a code that Windows gives too
    const char* message;
    ReportOn reportOn;
    Statement failsAt = Statement::FinalRead;
};

void CloseStandardInput()
{
    ::close(STDIN_FILENO);
}

void CloseStandardOutput()
{
    ::close(STDOUT_FILENO);
}

void LimitFileSize()
{
    const rlimit limit{50, 50};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

void PrintTo(const FaultCase& fault, std::ostream* out)
{
    *out << fault.name;
}

const char* const NotOpenForAccess = "Datei nicht geoeffnet oder nicht fuer diesen Zugriff geoeffnet";

// Wine's own server dies of the file size limit, so that case is not run under
// Wine; nor is a closed standard input, which Wine reads as a directory (1), and
// a terminal's streams, which Wine takes over.
const FaultCase FaultCases[] = {
    {.name = "OutputDeviceFull",
     .streams = [] { return SilentInputAnd(OpenPath("/dev/full", O_WRONLY)); },
     .errorCode = ENOSPC,
     .windowsErrorCode = WindowsDiskFull,
     .message = "kein Speicherplatz mehr auf dem Geraet",
     .reportOn = ReportOn::Error},
    {.name = "OutputPipeWithoutReader",
     .streams = [] { return SilentInputAnd(std::move(MakePipe().writeEnd)); },
     .errorCode = EPIPE,
     .windowsErrorCode = WindowsPipeNotConnected,
     .message = "Pipe ohne Leser, die Gegenseite ist geschlossen",
     .reportOn = ReportOn::Error},
    {.name = "OutputNotWritable",
     .streams = [] { return SilentInputAnd(OpenPath("/dev/null", O_RDONLY)); },
     .errorCode = EBADF,
     .windowsErrorCode = WindowsInvalidHandle,
     .message = NotOpenForAccess,
     .reportOn = ReportOn::Error},
    {.name = "OutputOverFileSizeLimit",
     .streams = [] { return SilentInputAnd(CreateTemporaryFile()); },
     .prepareChild = LimitFileSize,
     .errorCode = EFBIG,
     .windowsErrorCode = NotCausedOnWindows,
     .message = "die Datei ueberschreitet die zulaessige Groesse",
     .reportOn = ReportOn::Error},
    {.name = "InputIsDirectory",
     .streams = [] { return ChildStreams{OpenPath("/", O_RDONLY | O_DIRECTORY)}; },
     .errorCode = EISDIR,
     .windowsErrorCode = WindowsInvalidFunction,
     .message = "die Datei ist ein Verzeichnis",
     .reportOn = ReportOn::Output},
    {.name = "InputNotReadable",
     .streams = [] { return ChildStreams{OpenPath("/dev/null", O_WRONLY)}; },
     .errorCode = EBADF,
     .windowsErrorCode = WindowsInvalidHandle,
     .message = NotOpenForAccess,
     .reportOn = ReportOn::Output},
    {.name = "InputClosed",
     .streams = [] { return ChildStreams{OpenPath("/dev/null", O_RDONLY)}; },
     .prepareChild = CloseStandardInput,
     .errorCode = EBADF,
     .windowsErrorCode = NotCausedOnWindows,
     .message = NotOpenForAccess,
     .reportOn = ReportOn::Output},
    {.name = "OutputClosed",
     .streams = [] { return SilentInputAnd(Descriptor()); },
     .prepareChild = CloseStandardOutput,
     .errorCode = EBADF,
     .windowsErrorCode = WindowsInvalidHandle,
     .message = NotOpenForAccess,
     .reportOn = ReportOn::Error},
    {.name = "OutputTerminalNotWritable",
     .streams = ReadOnlyTerminalOutput,
     .errorCode = EBADF,
     .windowsErrorCode = NotCausedOnWindows,
     .message = NotOpenForAccess,
     .reportOn = ReportOn::Error,
     .failsAt = Statement::FirstLine},
};

class ProgramFault : public ProgramTest<FaultCase> {};

TEST_P(ProgramFault, EndsAtOnceWithAReportAndStatusOne)
{
    const auto& [program, fault] = GetParam();
    const bool windows = program.platform == Platform::Windows;
    if (windows && fault.windowsErrorCode == NotCausedOnWindows) {
        GTEST_SKIP() << "this fault cannot be caused under Wine";
    }
    const ChildStreams streams = fault.streams();
    ChildRun run = RunOf(program, {});
    run.input = streams.input.Get();
    run.output = streams.output.Get();
    if (fault.prepareChild != nullptr) {
        run.prepareChild = fault.prepareChild;
    }
    const ChildOutcome outcome = RunChild(run);

    ASSERT_FALSE(outcome.timedOut) << "the program waited for input it does not need";
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.status;
    EXPECT_EQ(outcome.status, 1);
    const std::string report = fault.reportOn == ReportOn::Output ? outcome.output : outcome.error;
    const std::string reportStart = InOutErrorReportAt(program, fault.failsAt);
    const std::size_t reportAt = report.find(reportStart);
    ASSERT_NE(reportAt, std::string::npos) << "output: " << outcome.output << "\nerror: " << outcome.error;
    const int errorCode = windows ? fault.windowsErrorCode : fault.errorCode;
    EXPECT_EQ(report.substr(reportAt),
              reportStart + ": E/A-Fehler " + std::to_string(errorCode) + ", " + fault.message + "\r\n")
        << "one line, ended by CR LF";
    if (fault.reportOn == ReportOn::Output) {
        EXPECT_EQ(report.substr(0, reportAt), ReadFile(program.expectedOutput)) << "all output, then the report";
        if (!windows) {
            EXPECT_EQ(outcome.error, "") << "Wine may write notes of its own";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPlatform, ProgramFault,
                         testing::Combine(testing::ValuesIn(EveryPlatformsPrograms()),
                                          testing::ValuesIn(FaultCases)),
                         CaseName<FaultCase>);

}  // namespace
