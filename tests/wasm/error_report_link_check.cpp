// The report's layer linked alone on WebAssembly, the one platform where it
// calls up to the process entry, by EndByUnhandledError: defined here instead,
// as a program's entry defines it, and linked with no console and no entry, so
// that a reference from the report up to either fails this link. Run, it
// raises an I/O error and ends with status 0 when the report it is handed is
// the one expected.
#include "error_texts.h"
#include "in_out_error.h"
#include "in_out_error_report.h"
#include "system_io.h"
#include "unhandled_error_report.h"

#include <cstdlib>
#include <string>

namespace {

const CodePosition ErrorPosition = CodePosition::Here();

}  // namespace

void EndByUnhandledError(const UnhandledError& error) noexcept
{
    ReportBuffer buffer;
    const std::string_view report = UnhandledErrorReport(error, "/usr/lib/error_report_link_check.wasm", buffer);
    const std::string expected =
        "Laufzeitfehler: Ausnahme EInOutError in error_report_link_check.wasm bei error_report_link_check.cpp:" +
        std::to_string(ErrorPosition.line) + InOutErrorReportEnd(WasiErrorCode::IoDevice, ErrorText::DeviceError);
    if (report != expected) {
        WriteAll(StandardError,
                 "The report is not the one expected:\n  " + std::string(report) + "instead of\n  " + expected);
        std::exit(EXIT_FAILURE);
    }
    std::exit(EXIT_SUCCESS);
}

int main()
{
    RaiseInOutError(WasiErrorCode::IoDevice, ErrorPosition);
}
