#include "console.h"

#include "in_out_error.h"
#include "system_io.h"

#include <array>
#include <cstring>

namespace {

constexpr std::size_t OutputBlockSize = std::size_t{64} * 1024;
constexpr std::size_t InputBlockSize = std::size_t{64} * 1024;

std::string HeldOutput;
bool OutputIsTerminal = false;

}  // namespace

void StartConsole()
{
    PrepareStandardStreams();
    OutputIsTerminal = IsTerminal(StandardOutput);
}

void WriteLine(std::initializer_list<LinePiece> pieces, CodePosition where)
{
    for (const LinePiece& piece : pieces) {
        HeldOutput += piece.Text();
    }
    HeldOutput += "\r\n";
    if (OutputIsTerminal || HeldOutput.size() >= OutputBlockSize) {
        FlushHeldOutput(where);
    }
}

void DiscardInputLine(CodePosition where)
{
    FlushHeldOutput(where);
    std::array<char, InputBlockSize> block;  // filled by each read, so not zeroed first
    for (;;) {
        const TransferResult result = ReadSome(StandardInput, block);
        if (result.errorCode != 0) {
            throw EInOutError(result.errorCode, where);
        }
        if (result.count == 0 || std::memchr(block.data(), '\n', result.count) != nullptr) {
            return;
        }
    }
}

void FlushHeldOutput(CodePosition where)
{
    if (const int errorCode = WriteHeldOutput(); errorCode != 0) {
        throw EInOutError(errorCode, where);
    }
}

int WriteHeldOutput() noexcept
{
    const int errorCode = WriteAll(StandardOutput, HeldOutput);
    HeldOutput.clear();
    return errorCode;
}
