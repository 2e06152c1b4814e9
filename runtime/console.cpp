// The console layer's work over the OS layer: holding output lines and writing
// them when due, and reading the final line away.
#include "console.h"

#include "in_out_error.h"
#include "system_io.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace {

constexpr std::size_t OutputBlockSize = std::size_t{64} * 1024;
constexpr std::size_t InputBlockSize = std::size_t{64} * 1024;
constexpr std::string_view LineEnd = "\r\n";

std::string HeldOutput;
bool OutputIsTerminal = false;

// Filled by each read of the final line; kept off the stack, which may be small.
std::array<char, InputBlockSize> InputBlock;

}  // namespace

void StartConsole()
{
    PrepareStandardStreams();
    OutputIsTerminal = IsTerminal(StandardOutput);
}

void WriteLine(std::initializer_list<LinePiece> pieces, CodePosition where)
{
    // Room for the whole line first, growing as append would: running out of
    // memory then leaves only whole lines held, which the report writes.
    const std::size_t lineSize =
        std::accumulate(pieces.begin(), pieces.end(), LineEnd.size(),
                        [](std::size_t size, const LinePiece& piece) { return size + piece.Text().size(); });
    if (HeldOutput.size() + lineSize > HeldOutput.capacity()) {
        HeldOutput.reserve(std::max(HeldOutput.size() + lineSize, 2 * HeldOutput.capacity()));
    }
    for (const LinePiece& piece : pieces) {
        HeldOutput += piece.Text();
    }
    HeldOutput += LineEnd;
    if (OutputIsTerminal || HeldOutput.size() >= OutputBlockSize) {
        FlushHeldOutputOrRaise(where);
    }
}

void DiscardInputLine(CodePosition where)
{
    FlushHeldOutputOrRaise(where);
    for (;;) {
        const TransferResult result = ReadSome(StandardInput, InputBlock);
        if (result.errorCode != 0) {
            RaiseInOutError(result.errorCode, where);
        }
        if (result.count == 0) {
            return;
        }
        const void* const lineEnd = std::memchr(InputBlock.data(), '\n', result.count);
        if (lineEnd != nullptr) {
            // What followed the line is left to the stream's next reader.
            const auto used = static_cast<std::size_t>(static_cast<const char*>(lineEnd) - InputBlock.data()) + 1;
            if (used < result.count) {
                UnreadLast(StandardInput, result.count - used);
            }
            return;
        }
    }
}

void FlushHeldOutputOrRaise(CodePosition where)
{
    if (const int errorCode = TryFlushHeldOutput(); errorCode != 0) {
        RaiseInOutError(errorCode, where);
    }
}

int TryFlushHeldOutput() noexcept
{
    const int errorCode = WriteAll(StandardOutput, HeldOutput);
    HeldOutput.clear();
    return errorCode;
}
