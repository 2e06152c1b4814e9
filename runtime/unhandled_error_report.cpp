// The report of an error nothing caught: its one German line, put together
// without allocating.
#include "unhandled_error_report.h"

#include "decimal.h"
#include "in_out_error.h"
#include "system_io.h"

#include <concepts>
#include <new>

namespace {

// A file name longer than this is shown cut to it.
constexpr std::size_t LongestShownName = 100;

// Puts a report together in a fixed buffer, and drops what would not fit.
class ReportWriter {
public:
    explicit ReportWriter(ReportBuffer& buffer) : buffer_(buffer) {}

    ReportWriter& operator<<(std::string_view text)
    {
        for (const char character : text) {
            Put(character);
        }
        return *this;
    }

    template <std::integral Integer>
    ReportWriter& operator<<(Integer value)
    {
        DecimalBuffer<Integer> digits{};
        return *this << DecimalDigits(value, digits);
    }

    // A file's name without its directories, with anything but printable ASCII
    // shown as '?', since the report is plain ASCII whatever the program was started as.
    ReportWriter& FileName(std::string_view path)
    {
        const std::size_t lastSeparator = path.find_last_of(DirectorySeparators);
        if (lastSeparator != std::string_view::npos) {
            path.remove_prefix(lastSeparator + 1);
        }
        if (path.empty()) {
            return *this << "(unbekannt)";
        }
        for (const char character : path.substr(0, LongestShownName)) {
            Put(character < ' ' || character > '~' ? '?' : character);
        }
        return *this;
    }

    std::string_view Text() const { return {buffer_.data(), size_}; }

private:
    void Put(char character)
    {
        if (size_ < buffer_.size()) {
            buffer_[size_++] = character;
        }
    }

    ReportBuffer& buffer_;
    std::size_t size_ = 0;
};

}  // namespace

std::string_view UnhandledErrorReport(const UnhandledError& error, const char* startedAs,
                                      ReportBuffer& buffer) noexcept
{
    ReportWriter report(buffer);
    const std::string_view program = startedAs != nullptr ? startedAs : "";
    switch (error.kind) {
    case UnhandledErrorKind::InOut:
        (report << "Laufzeitfehler: Ausnahme EInOutError in ").FileName(program) << " bei ";
        report.FileName(error.where.file) << ":" << error.where.line << ": E/A-Fehler " << error.errorCode << ", "
                                          << ErrorMessage(error.errorCode);
        break;
    case UnhandledErrorKind::OutOfMemory:
        (report << "Laufzeitfehler: Ausnahme EOutOfMemory in ").FileName(program) << ": zu wenig Arbeitsspeicher";
        break;
    case UnhandledErrorKind::Other:
        (report << "Laufzeitfehler: Ausnahme Exception in ").FileName(program) << ": unbekannter Fehler";
        break;
    }
    return (report << "\r\n").Text();
}

#if defined(__cpp_exceptions)
UnhandledError UnhandledErrorOf(const std::exception_ptr& error) noexcept
{
    try {
        std::rethrow_exception(error);
    } catch (const EInOutError& inOutError) {
        return {
            .kind = UnhandledErrorKind::InOut, .errorCode = inOutError.ErrorCode(), .where = inOutError.Where()};
    } catch (const std::bad_alloc&) {
        return {.kind = UnhandledErrorKind::OutOfMemory};
    } catch (...) {
        return {.kind = UnhandledErrorKind::Other};
    }
}
#endif
