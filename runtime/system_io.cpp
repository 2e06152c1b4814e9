// What the OS layer does alike on every OS: writing all of the bytes, the
// check of a transfer's count, and the German message of an error code from
// the OS's table.
#include "system_io.h"

#include "error_texts.h"

#include <algorithm>

int WriteAll(int stream, std::string_view bytes) noexcept
{
    while (!bytes.empty()) {
        const TransferResult result = WriteSome(stream, bytes);
        if (result.errorCode != 0) {
            return result.errorCode;
        }
        bytes.remove_prefix(result.count);
    }
    return 0;
}

TransferResult Moved(std::size_t count, std::size_t offered) noexcept
{
    if (count > offered) {
        return {0, DeviceErrorCode};
    }
    return {count, 0};
}

const char* ErrorMessage(int errorCode) noexcept
{
    const auto known = std::find_if(KnownErrors.begin(), KnownErrors.end(),
                                    [errorCode](const KnownError& error) { return error.errorCode == errorCode; });
    return known != KnownErrors.end() ? known->message : ErrorText::Other;
}
