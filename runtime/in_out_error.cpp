// EInOutError's message, the OS layer's German text for its error code, and
// how it is raised.
#include "in_out_error.h"

#include "system_io.h"
#include "unhandled_error_report.h"

EInOutError::EInOutError(int errorCode, CodePosition where) noexcept : errorCode_(errorCode), where_(where)
{
}

const char* EInOutError::what() const noexcept
{
    return ErrorMessage(errorCode_);
}

void RaiseInOutError(int errorCode, CodePosition where)
{
#if defined(__cpp_exceptions)
    throw EInOutError(errorCode, where);
#else
    EndByUnhandledError({.kind = UnhandledErrorKind::InOut, .errorCode = errorCode, .where = where});
#endif
}
