// Standard streams for a child process: input fed while the child reads it,
// output read only after a while, non-blocking mode, and streams that make the
// child's writes fail.
#pragma once

#include "test_files.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

// Puts the open file in non-blocking mode, for every process that shares it;
// throws when it cannot.
void SetNonBlocking(int descriptor);

bool IsNonBlocking(int descriptor);

// A pipe of the smallest size, one page, whose write end is in non-blocking
// mode, so that a writer soon finds it full; throws when it cannot be made.
Pipe MakeSmallNonBlockingPipe();

// What an InputFeeder writes: after the delay, a run of 'x' as long as asked,
// made up as it goes so that the test's own memory stays small, then the text.
struct FedInput {
    std::size_t leadingRun = 0;
    std::string text{};
    bool keepOpen = false;  // the pipe stays open after the text
    std::chrono::milliseconds delay{};
};

// Feeds a pipe from a thread of its own, so that input of any size can be given
// while the child reads it. Closes the pipe at the end unless told to keep it open.
class InputFeeder {
public:
    explicit InputFeeder(FedInput input);
    ~InputFeeder() { Finish(); }
    InputFeeder(const InputFeeder&) = delete;
    InputFeeder& operator=(const InputFeeder&) = delete;

    int ReadEnd() const { return pipe_.readEnd.Get(); }

    // Called once the child has ended. Closes this process's read end, so that a
    // writer facing a child that stopped reading fails instead of blocking, and
    // tells whether all input went into the pipe.
    bool Finish();

    // Whether the pipe was in non-blocking mode when the input came, while the
    // child waited for it; valid after Finish().
    bool NonBlockingWhileWaited() const { return nonBlockingWhileWaited_; }

private:
    Pipe pipe_;
    bool delivered_ = false;
    bool nonBlockingWhileWaited_ = false;
    std::thread writer_;
};

// Standard output for the child: a small pipe in non-blocking mode, which a
// thread starts reading only after the delay, so that the child's writes find
// it full.
class LateReader {
public:
    explicit LateReader(std::chrono::milliseconds delay);
    ~LateReader() { Finish(); }
    LateReader(const LateReader&) = delete;
    LateReader& operator=(const LateReader&) = delete;

    int WriteEnd() const { return pipe_.writeEnd.Get(); }

    // Called once the child has ended: returns all it wrote.
    std::string Finish();

    // Whether the pipe was still in non-blocking mode when reading began, while
    // the child waited for room; valid after Finish().
    bool NonBlockingWhileWaited() const { return nonBlockingWhileWaited_; }

private:
    Pipe pipe_;
    bool nonBlockingWhileWaited_ = false;
    std::atomic<bool> childEnded_ = false;
    std::string text_;
    std::thread reader_;
};

// A child's standard streams, and what must hold them open while the child runs.
struct ChildStreams {
    Descriptor input;
    Descriptor output{};  // none where the test captures standard output
    Descriptor keptOpen{};
};

// Standard input that stays open with nothing to read, so that a child that
// waited for it would hang, and the given standard output.
ChildStreams SilentInputAnd(Descriptor output);

// A terminal as input, with nothing typed, and as output opened for reading
// only: the output is a terminal, but a write to it fails.
ChildStreams ReadOnlyTerminalOutput();
