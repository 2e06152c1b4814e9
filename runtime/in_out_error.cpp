// EInOutError's message, the OS layer's German text for its error code.
#include "in_out_error.h"

#include "system_io.h"

EInOutError::EInOutError(int errorCode, CodePosition where) noexcept : errorCode_(errorCode), where_(where)
{
}

const char* EInOutError::what() const noexcept
{
    return ErrorMessage(errorCode_);
}
