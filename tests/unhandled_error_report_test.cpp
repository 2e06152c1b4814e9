// The report of an error nothing caught, in this process, from a program that
// links the report's layer alone: with no console, no OS part above it and no
// process entry, which its link proves it does not need.
#include "error_texts.h"
#include "in_out_error.h"
#include "in_out_error_report.h"
#include "test_names.h"
#include "unhandled_error_report.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <string>

namespace {

// The case's error, the path the program was started as (possibly null), and the whole report
// expected, including its closing "\r\n".
struct ReportCase {
    const char* name;
    std::exception_ptr error;
    const char* startedAs;
    std::string expected;
};

// Only the name is printed, so a failure does not try to show the exception_ptr.
void PrintTo(const ReportCase& reportCase, std::ostream* out)
{
    *out << reportCase.name;
}

class ErrorReport : public testing::TestWithParam<ReportCase> {};

TEST_P(ErrorReport, IsOneGermanAsciiLine)
{
    ReportBuffer buffer;
    const std::string report(UnhandledErrorReport(GetParam().error, GetParam().startedAs, buffer));
    EXPECT_EQ(report, GetParam().expected);
    // The first byte outside printable ASCII must be the '\r' of the closing "\r\n": an 80-byte
    // report must have its first such byte at index 78, so nothing before it is a control or
    // non-ASCII byte.
    EXPECT_EQ(report.find_first_not_of(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                       "abcdefghijklmnopqrstuvwxyz{|}~"),
              report.size() - 2);
}

// Captured once, at this line; every I/O case raises its error with this position, so each
// expected report names this file and this line.
const CodePosition ErrorPosition = CodePosition::Here();

// The expected report: the shown program name, this file's position, then InOutErrorReportEnd's
// code and message.
std::string InOutReport(const char* program, int code, const char* message)
{
    return std::string("Laufzeitfehler: Ausnahme EInOutError in ") + program +
           " bei unhandled_error_report_test.cpp:" + std::to_string(ErrorPosition.line) +
           InOutErrorReportEnd(code, message);
}

// Started as "/usr/bin/kantweg", whose report shows "kantweg" without the directory.
ReportCase InOutCase(const char* name, int code, const char* message)
{
    return {.name = name,
            .error = std::make_exception_ptr(EInOutError(code, ErrorPosition)),
            .startedAs = "/usr/bin/kantweg",
            .expected = InOutReport("kantweg", code, message)};
}

// A program file whose name alone is longer than a report shows.
const std::string LongProgramPath = "/usr/bin/" + std::string(300, 'k');

// A backslash stays part of the name rather than being taken as a separator; a 300-character name
// is cut to 100; the escape byte and each byte of the UTF-8 "ä" become '?', and "./" is dropped; a
// null path shows "(unbekannt)"; bad_alloc and a thrown int each get a report of their own, and
// EAGAIN gets the general text.
INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorReport,
    testing::Values(
        InOutCase("DiskFull", ENOSPC, ErrorText::DiskFull), InOutCase("BrokenPipe", EPIPE, ErrorText::BrokenPipe),
        InOutCase("BadDescriptor", EBADF, ErrorText::NotOpenForAccess),
        InOutCase("DeviceError", EIO, ErrorText::DeviceError), InOutCase("Directory", EISDIR, ErrorText::Directory),
        InOutCase("FileTooLarge", EFBIG, ErrorText::TooLarge), InOutCase("AnyOther", EAGAIN, ErrorText::Other),
        ReportCase{.name = "BackslashIsPartOfTheName",
                   .error = std::make_exception_ptr(EInOutError(EPIPE, ErrorPosition)),
                   .startedAs = "./kant\\weg",
                   .expected = InOutReport("kant\\weg", EPIPE, ErrorText::BrokenPipe)},
        ReportCase{.name = "LongNameCut",
                   .error = std::make_exception_ptr(EInOutError(EIO, ErrorPosition)),
                   .startedAs = LongProgramPath.c_str(),
                   .expected = InOutReport(std::string(100, 'k').c_str(), EIO, ErrorText::DeviceError)},
        ReportCase{.name = "UnprintableName",
                   .error = std::make_exception_ptr(EInOutError(EIO, ErrorPosition)),
                   .startedAs = "./kant\x1b[2Jweg\xc3\xa4",
                   .expected = InOutReport("kant?[2Jweg??", EIO, ErrorText::DeviceError)},
        ReportCase{.name = "NoName",
                   .error = std::make_exception_ptr(EInOutError(EIO, ErrorPosition)),
                   .startedAs = nullptr,
                   .expected = InOutReport("(unbekannt)", EIO, ErrorText::DeviceError)},
        ReportCase{.name = "OutOfMemory",
                   .error = std::make_exception_ptr(std::bad_alloc()),
                   .startedAs = "kantweg",
                   .expected = "Laufzeitfehler: Ausnahme EOutOfMemory in kantweg: zu wenig Arbeitsspeicher\r\n"},
        ReportCase{.name = "Unknown",
                   .error = std::make_exception_ptr(42),
                   .startedAs = "senkweg",
                   .expected = "Laufzeitfehler: Ausnahme Exception in senkweg: unbekannter Fehler\r\n"}),
    ParamName<ReportCase>);

}  // namespace
