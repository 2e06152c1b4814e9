// The standard streams for a child process that child_streams.h describes.
#include "child_streams.h"

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <utility>

void SetNonBlocking(int descriptor)
{
    if (::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK) != 0) {
        throw std::runtime_error("cannot put a descriptor in non-blocking mode");
    }
}

bool IsNonBlocking(int descriptor)
{
    return (::fcntl(descriptor, F_GETFL) & O_NONBLOCK) != 0;
}

Pipe MakeSmallNonBlockingPipe()
{
    Pipe pipe = MakePipe();
    if (::fcntl(pipe.writeEnd.Get(), F_SETPIPE_SZ, 4096) < 0) {
        throw std::runtime_error("cannot make a pipe small");
    }
    SetNonBlocking(pipe.writeEnd.Get());
    return pipe;
}

InputFeeder::InputFeeder(FedInput input) : pipe_(MakePipe())
{
    // A child that stops reading early makes the writer fail, not the test process die.
    std::signal(SIGPIPE, SIG_IGN);
    writer_ = std::thread([this, input = std::move(input)] {
        std::this_thread::sleep_for(input.delay);
        const int pipe = pipe_.writeEnd.Get();
        nonBlockingWhileWaited_ = IsNonBlocking(pipe_.readEnd.Get());
        delivered_ = WriteRun(pipe, 'x', input.leadingRun) && WriteWhole(pipe, input.text);
        if (delivered_ && !input.keepOpen) {
            pipe_.writeEnd.Close();
        }
    });
}

bool InputFeeder::Finish()
{
    pipe_.readEnd.Close();
    if (writer_.joinable()) {
        writer_.join();
    }
    return delivered_;
}

LateReader::LateReader(std::chrono::milliseconds delay) : pipe_(MakeSmallNonBlockingPipe())
{
    reader_ = std::thread([this, delay] {
        std::this_thread::sleep_for(delay);
        nonBlockingWhileWaited_ = IsNonBlocking(pipe_.writeEnd.Get());
        // Reads until the child has ended and the pipe is empty, since a
        // process the child started may keep the pipe open.
        for (bool childEnded = false; !childEnded;) {
            childEnded = childEnded_;
            while (Drain(pipe_.readEnd.Get(), text_, 10)) {}
        }
    });
}

std::string LateReader::Finish()
{
    childEnded_ = true;
    if (reader_.joinable()) {
        reader_.join();
    }
    return text_;
}

ChildStreams SilentInputAnd(Descriptor output)
{
    Pipe silent = MakePipe();
    return {std::move(silent.readEnd), std::move(output), std::move(silent.writeEnd)};
}

ChildStreams ReadOnlyTerminalOutput()
{
    Pipe terminal = MakeTerminal();
    Descriptor readOnly = OpenTerminalReadOnly(terminal.writeEnd.Get());
    return {std::move(terminal.writeEnd), std::move(readOnly), std::move(terminal.readEnd)};
}
