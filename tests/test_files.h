// Files and descriptors for the tests: owned descriptors, pipes, terminals,
// temporary files and folders, and reading and writing them whole.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

// Owns a file descriptor and closes it.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();

    int Get() const { return descriptor_; }
    void Close();

private:
    int descriptor_ = -1;
};

struct Pipe {
    Descriptor readEnd;
    Descriptor writeEnd;
};

Pipe MakePipe();

// A pseudo terminal in raw mode, used like a pipe: what is written to the
// terminal end (writeEnd) is read, unchanged, at the controlling end (readEnd).
Pipe MakeTerminal();

// Opens a path and fails the calling test's setup by exception when it cannot.
Descriptor OpenPath(const char* path, int flags);

// The descriptor's terminal opened anew for reading only, so that a write to it fails.
Descriptor OpenTerminalReadOnly(int descriptor);

// A temporary file that is already unlinked.
Descriptor CreateTemporaryFile();

// A new, empty folder under /tmp, removed with all it holds.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// All that can be read from the descriptor, from its current offset to its end.
std::string ReadToEnd(int descriptor);

// Moves what the pipe holds into text, waiting up to the given milliseconds for
// it; false when nothing came or the pipe is at its end.
bool Drain(int pipe, std::string& text, int waitMilliseconds);

// The whole content of a file, byte for byte.
std::string ReadFile(const std::string& path);

// Writes all of the bytes, going on after partial and interrupted writes; false
// when a write fails.
bool WriteWhole(int descriptor, std::string_view bytes);

// Writes a run of the byte as long as asked, block by block, so that it takes
// little memory however long it is; false when a write fails.
bool WriteRun(int descriptor, char byte, std::size_t length);
