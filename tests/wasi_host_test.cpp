// The WebAssembly programs under WASI hosts with the faults that other hosts
// have: tests/wasm/faulty_host.js, node:wasi's host with its faults put in.
// A host that cannot wait on a stream, or answers EAGAIN for a while, still
// gets every byte and status 0; a host that can wait on nothing, fails a
// transfer or claims more bytes than it was given gets the report of the
// write's or read's own error and status 1, and no byte past the output.
#include "child_streams.h"
#include "error_texts.h"
#include "in_out_error_report.h"
#include "test_files.h"
#include "tested_programs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Where a run's output and report go: all output with status 0; the report
// alone on standard error, as standard output fails; all output, then the
// report; or that, and the report on standard error too, when the host says
// the report's write failed after writing it.
enum class Ends { Exactly, ReportOnErrorAlone, ReportAfterOutput, ReportAfterOutputAndOnError };

struct HostCase {
    const char* name;
    const char* faults;  // faulty_host.js's first argument
    Ends ends;
    int errorCode = 0;
    const char* message = nullptr;
};

void PrintTo(const HostCase& hostCase, std::ostream* out)
{
    *out << hostCase.name;
}

const HostCase HostCases[] = {
    {.name = "PollFailsOnStreamsWithENOTSUP",
     .faults = "poll-fails-on-streams:58,write-again:3",
     .ends = Ends::Exactly},
    {.name = "PollFailsOnStreamsWithENOSYS",
     .faults = "poll-fails-on-streams:52,read-again:3",
     .ends = Ends::Exactly},
    {.name = "PollErrsOnStreams",
     .faults = "poll-errs-on-streams,write-again:3,read-again:3",
     .ends = Ends::Exactly},
    {.name = "AgainWherePollWaits", .faults = "write-again:3,read-again:3", .ends = Ends::Exactly},
    {.name = "NothingWaitsForOutput",
     .faults = "nothing-waits,write-again:3",
     .ends = Ends::ReportOnErrorAlone,
     .errorCode = WasiErrorCode::Again,
     .message = ErrorText::Other},
    {.name = "NothingWaitsForInput",
     .faults = "nothing-waits,read-again:1",
     .ends = Ends::ReportAfterOutput,
     .errorCode = WasiErrorCode::Again,
     .message = ErrorText::Other},
    {.name = "WriteClaimsMoreThanGiven",
     .faults = "write-overclaims",
     .ends = Ends::ReportAfterOutputAndOnError,
     .errorCode = WasiErrorCode::IoDevice,
     .message = ErrorText::DeviceError},
    {.name = "ReadClaimsMoreThanAsked",
     .faults = "read-overclaims",
     .ends = Ends::ReportAfterOutput,
     .errorCode = WasiErrorCode::IoDevice,
     .message = ErrorText::DeviceError},
    {.name = "WriteFailsWithEIO",
     .faults = "write-fails:29",
     .ends = Ends::ReportOnErrorAlone,
     .errorCode = WasiErrorCode::IoDevice,
     .message = ErrorText::DeviceError},
    {.name = "ReadFailsWithEIO",
     .faults = "read-fails:29",
     .ends = Ends::ReportAfterOutput,
     .errorCode = WasiErrorCode::IoDevice,
     .message = ErrorText::DeviceError},
};

class ProgramUnderFaultyHost : public ProgramTest<HostCase> {};

TEST_P(ProgramUnderFaultyHost, PrintsExactlyOrReportsTheTransfersOwnError)
{
    const auto& [program, hostCase] = GetParam();
    Program underHost = program;
    underHost.runner = {program.runner.front(), std::string(SourceDir) + "/tests/wasm/faulty_host.js",
                        hostCase.faults};
    InputFeeder feeder({.text = "\n"});
    ChildRun run = RunOf(underHost, {});
    run.input = feeder.ReadEnd();
    const ChildOutcome outcome = RunChild(run);

    ASSERT_FALSE(outcome.timedOut);
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.status;
    const std::string output = ReadFile(program.expectedOutput);
    if (hostCase.ends == Ends::Exactly) {
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.output, output);
        EXPECT_EQ(outcome.error, "");
        return;
    }
    const std::string report = InOutErrorReportAt(program, Statement::FinalRead) +
                               InOutErrorReportEnd(hostCase.errorCode, hostCase.message);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, hostCase.ends == Ends::ReportOnErrorAlone ? "" : output + report);
    EXPECT_EQ(outcome.error,
              hostCase.ends == Ends::ReportOnErrorAlone || hostCase.ends == Ends::ReportAfterOutputAndOnError
                  ? report
                  : "");
}

INSTANTIATE_TEST_SUITE_P(WebAssembly, ProgramUnderFaultyHost,
                         testing::Combine(testing::ValuesIn(ProgramsFor(Platform::WASI)),
                                          testing::ValuesIn(HostCases)),
                         ParamName<ProgramUnderFaultyHost::ParamType>);

}  // namespace
