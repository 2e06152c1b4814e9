// The programs under every I/O fault a console program can meet: each ends at
// once with the report of the statement that failed, and status 1.
#include "child_streams.h"
#include "error_texts.h"
#include "in_out_error_report.h"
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

// Which captured stream carries the report: Output means it follows the program's normal text on
// standard output, which the test then checks byte for byte; Error means it goes to standard
// error.
enum class ReportOn { Output, Error };

// One way to make a standard stream fail. A Windows or WASI code is left at 0 only in cases whose
// notUnderWine or notUnderNode reason skips that platform, so a 0 never reaches the comparison.
struct FaultCase {
    const char* name;
    // Builds the descriptors the child is given in place of its standard input and output.
    ChildStreams (*streams)();
    // Optional hook handed to the run as its prepareChild, for faults that streams alone cannot
    // make.
    void (*prepareChild)() = nullptr;
    int errorCode;
    int windowsErrorCode = 0;            // the code Wine gives, as Windows does
    const char* notUnderWine = nullptr;  // why Wine cannot be given this fault, if it cannot
    int wasiErrorCode = 0;               // the code Node gives a WebAssembly program, WASI's
    const char* notUnderNode = nullptr;  // why Node cannot give a WebAssembly program this fault, if it cannot
    const char* message;
    ReportOn reportOn;
    // Where the report is expected to start; only the terminal case fails earlier, at FirstLine.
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

// Caps both the soft and hard file size limit at 50 bytes, so the output file the case gives
// cannot grow past that.
void LimitFileSize()
{
    const rlimit limit{50, 50};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Lets gtest print a case by its name alone in test names and failure messages.
void PrintTo(const FaultCase& fault, std::ostream* out)
{
    *out << fault.name;
}

// Each fault is paired with every program; its error code, message and stream are what the report
// must name.
const FaultCase FaultCases[] = {
    {.name = "OutputDeviceFull",
     .streams = [] { return SilentInputAnd(OpenPath("/dev/full", O_WRONLY)); },
     .errorCode = ENOSPC,
     .windowsErrorCode = WindowsErrorCode::DiskFull,
     .wasiErrorCode = WasiErrorCode::NoSpace,
     .message = ErrorText::DiskFull,
     .reportOn = ReportOn::Error},
    {.name = "OutputPipeWithoutReader",
     .streams = [] { return SilentInputAnd(std::move(MakePipe().writeEnd)); },
     .errorCode = EPIPE,
     .windowsErrorCode = WindowsErrorCode::PipeNotConnected,
     .wasiErrorCode = WasiErrorCode::BrokenPipe,
     .message = ErrorText::BrokenPipe,
     .reportOn = ReportOn::Error},
    {.name = "OutputNotWritable",
     .streams = [] { return SilentInputAnd(OpenPath("/dev/null", O_RDONLY)); },
     .errorCode = EBADF,
     .windowsErrorCode = WindowsErrorCode::InvalidHandle,
     .wasiErrorCode = WasiErrorCode::BadDescriptor,
     .message = ErrorText::NotOpenForAccess,
     .reportOn = ReportOn::Error},
    {.name = "OutputOverFileSizeLimit",
     .streams = [] { return SilentInputAnd(CreateTemporaryFile()); },
     .prepareChild = LimitFileSize,
     .errorCode = EFBIG,
     .notUnderWine = "a file size limit kills Wine's own server",
     .wasiErrorCode = WasiErrorCode::FileTooLarge,
     .message = ErrorText::TooLarge,
     .reportOn = ReportOn::Error},
    {.name = "InputIsDirectory",
     .streams = [] { return ChildStreams{OpenPath("/", O_RDONLY | O_DIRECTORY)}; },
     .errorCode = EISDIR,
     .windowsErrorCode = WindowsErrorCode::InvalidFunction,
     .notUnderNode = "Node gives a WebAssembly program a directory as a stream without read access",
     .message = ErrorText::Directory,
     .reportOn = ReportOn::Output},
    {.name = "InputNotReadable",
     .streams = [] { return ChildStreams{OpenPath("/dev/null", O_WRONLY)}; },
     .errorCode = EBADF,
     .windowsErrorCode = WindowsErrorCode::InvalidHandle,
     .wasiErrorCode = WasiErrorCode::BadDescriptor,
     .message = ErrorText::NotOpenForAccess,
     .reportOn = ReportOn::Output},
    {.name = "InputClosed",
     .streams = [] { return ChildStreams{OpenPath("/dev/null", O_RDONLY)}; },
     .prepareChild = CloseStandardInput,
     .errorCode = EBADF,
     .notUnderWine = "Wine reads a closed standard input as a directory",
     .notUnderNode = "Node opens /dev/null in place of a closed standard stream",
     .message = ErrorText::NotOpenForAccess,
     .reportOn = ReportOn::Output},
    {.name = "OutputClosed",
     .streams = [] { return SilentInputAnd(Descriptor()); },
     .prepareChild = CloseStandardOutput,
     .errorCode = EBADF,
     .windowsErrorCode = WindowsErrorCode::InvalidHandle,
     .notUnderNode = "Node opens /dev/null in place of a closed standard stream",
     .message = ErrorText::NotOpenForAccess,
     .reportOn = ReportOn::Error},
    {.name = "OutputTerminalNotWritable",
     .streams = ReadOnlyTerminalOutput,
     .errorCode = EBADF,
     .notUnderWine = "Wine takes over a terminal's streams",
     .wasiErrorCode = WasiErrorCode::BadDescriptor,
     .message = ErrorText::NotOpenForAccess,
     .reportOn = ReportOn::Error,
     .failsAt = Statement::FirstLine},
};

class ProgramFault : public ProgramTest<FaultCase> {};

TEST_P(ProgramFault, EndsAtOnceWithAReportAndStatusOne)
{
    // program describes the binary and its platform; fault is the case from FaultCases.
    const auto& [program, fault] = GetParam();
    const bool windows = program.platform == Platform::Windows;
    const bool wasi = program.platform == Platform::WASI;
    // A skip is reported rather than a pass, with the case's own reason.
    if (windows && fault.notUnderWine != nullptr) {
        return SkipTest(fault.notUnderWine);
    }
    if (wasi && fault.notUnderNode != nullptr) {
        return SkipTest(fault.notUnderNode);
    }
    // Kept alive for the whole run: the run is handed only the raw descriptors from Get(), which
    // the ChildStreams owns.
    const ChildStreams streams = fault.streams();
    ChildRun run = RunOf(program, {});
    run.input = streams.input.Get();
    run.output = streams.output.Get();
    // Only a case's own hook replaces the one RunOf set up.
    if (fault.prepareChild != nullptr) {
        run.prepareChild = fault.prepareChild;
    }
    const ChildOutcome outcome = RunChild(run);

    // Fatal, since a timed-out run has no status or report worth checking.
    ASSERT_FALSE(outcome.timedOut) << "the program waited for input it does not need";
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.status;
    EXPECT_EQ(outcome.status, 1);
    // The report is looked for only in the stream the case names.
    const std::string report = fault.reportOn == ReportOn::Output ? outcome.output : outcome.error;
    const std::string reportStart = InOutErrorReportAt(program, fault.failsAt);
    // The first match marks where the report begins; for Output cases everything before it is the
    // program's text.
    const std::size_t reportAt = report.find(reportStart);
    ASSERT_NE(reportAt, std::string::npos) << "output: " << outcome.output << "\nerror: " << outcome.error;
    // Picks the code the platform reports, e.g. a Windows run of OutputDeviceFull expects
    // WindowsErrorCode::DiskFull rather than ENOSPC.
    const int errorCode = windows ? fault.windowsErrorCode : wasi ? fault.wasiErrorCode : fault.errorCode;
    // Comparing the whole tail, not a prefix, proves nothing follows the report's CR LF.
    EXPECT_EQ(report.substr(reportAt), reportStart + InOutErrorReportEnd(errorCode, fault.message))
        << "one line, ended by CR LF";
    if (fault.reportOn == ReportOn::Output) {
        // With the report on standard output, what came before it must be the complete expected
        // text.
        EXPECT_EQ(report.substr(0, reportAt), ReadFile(program.expectedOutput)) << "all output, then the report";
        // Standard error must stay empty, except under Wine.
        if (!windows) {
            EXPECT_EQ(outcome.error, "") << "Wine may write notes of its own";
        }
    }
}

// Runs every program against every fault case, naming each run by program and case.
INSTANTIATE_TEST_SUITE_P(EveryPlatform, ProgramFault,
                         testing::Combine(testing::ValuesIn(EveryPlatformsPrograms()),
                                          testing::ValuesIn(FaultCases)),
                         ParamName<ProgramFault::ParamType>);

}  // namespace
