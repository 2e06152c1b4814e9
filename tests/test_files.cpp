// The files and descriptors for the tests that test_files.h describes.
#include "test_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    // Without this check, a self-move would close the descriptor and then keep -1.
    if (this != &other) {
        Close();
        // The source is left at -1, so its destructor closes nothing.
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

Descriptor::~Descriptor()
{
    Close();
}

void Descriptor::Close()
{
    // -1 means no descriptor, so a second Close or the destructor after Close does nothing.
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

Pipe MakePipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot create a pipe");
    }
    // pipe2 puts the read end in ends[0] and the write end in ends[1].
    return {Descriptor(ends[0]), Descriptor(ends[1])};
}

Pipe MakeTerminal()
{
    Descriptor controller(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    // The controller must be granted and unlocked before its terminal side can be opened by name.
    if (controller.Get() < 0 || ::grantpt(controller.Get()) != 0 || ::unlockpt(controller.Get()) != 0) {
        throw std::runtime_error("cannot open a pseudo terminal");
    }
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
    Descriptor terminal = OpenPath(::ptsname(controller.Get()), O_RDWR | O_NOCTTY);
    // Raw mode turns off echo and output processing, so a written "\n" arrives as "\n" and not as
    // "\r\n".
    termios settings{};
    ::tcgetattr(terminal.Get(), &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(terminal.Get(), TCSANOW, &settings);
    return {std::move(controller), std::move(terminal)};
}

Descriptor OpenPath(const char* path, int flags)
{
    const int descriptor = ::open(path, flags | O_CLOEXEC);
    if (descriptor < 0) {
        throw std::runtime_error(std::string("cannot open ") + path);
    }
    return Descriptor(descriptor);
}

Descriptor OpenTerminalReadOnly(int descriptor)
{
    // Opening through /proc gives a new open file with its own read-only mode, where dup would
    // share the old one's access mode.
    return OpenPath(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), O_RDONLY | O_NOCTTY);
}

Descriptor CreateTemporaryFile()
{
    char name[] = "/tmp/console_test_XXXXXX";
    const int descriptor = ::mkostemp(name, O_CLOEXEC);
    if (descriptor < 0) {
        throw std::runtime_error("cannot create a temporary file");
    }
    ::unlink(name);
    // The name is already unlinked, so the file disappears when its last descriptor closes.
    return Descriptor(descriptor);
}

TemporaryFolder::TemporaryFolder()
{
    char name[] = "/tmp/console_test_XXXXXX";
    if (::mkdtemp(name) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = name;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadToEnd(int descriptor)
{
    std::string content;
    char block[65536];
    ssize_t count = 0;
    // The loop stops at end of file (0) or on an error (-1), and returns what it read before
    // either.
    while ((count = ::read(descriptor, block, sizeof block)) > 0) {
        content.append(block, static_cast<std::size_t>(count));
    }
    return content;
}

bool Drain(int pipe, std::string& text, int waitMilliseconds)
{
    pollfd request{pipe, POLLIN, 0};
    // poll gives 0 on timeout and -1 on error; a hangup alone passes here but then reads 0.
    if (::poll(&request, 1, waitMilliseconds) != 1) {
        return false;
    }
    char block[4096];
    const ssize_t count = ::read(pipe, block, sizeof block);
    if (count > 0) {
        text.append(block, static_cast<std::size_t>(count));
    }
    return count > 0;
}

std::string ReadFile(const std::string& path)
{
    const Descriptor file = OpenPath(path.c_str(), O_RDONLY);
    return ReadToEnd(file.Get());
}

bool WriteWhole(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool WriteRun(int descriptor, char byte, std::size_t length)
{
    // A length of 150000 is written as 65536, 65536 and 18928 bytes.
    const std::string block(std::size_t{64} * 1024, byte);
    for (std::size_t left = length; left > 0;) {
        const std::size_t count = std::min(left, block.size());
        if (!WriteWhole(descriptor, std::string_view(block).substr(0, count))) {
            return false;
        }
        left -= count;
    }
    return true;
}
