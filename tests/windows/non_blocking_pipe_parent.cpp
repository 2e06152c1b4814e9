// Starts a program with its standard input or output an anonymous pipe in
// non-blocking mode (PIPE_NOWAIT), as a Windows parent may hand it over, and
// keeps it waiting:
//   input-line-late     input stays empty a while, then gets a line
//   input-ends-late     input stays empty a while, then its writer closes it
//   output-read-late    output is a pipe too small for a line, read only after a while
//   output-polled-late  the same, but this process's end is in non-blocking mode
//                       too, and polled: no read waits in the pipe for what the
//                       program writes, so the pipe takes only what fits in it
//   output-no-reader    output is a pipe whose reader has closed it
// The program's other streams are this process's own; what it writes to the
// output pipe is passed on to this process's standard output. On standard
// error this process prints the CPU time the program used while it waited
// for a second ("wait_cpu_ms=N"), and it ends with the program's exit status,
// or 100 when it could not do its part, the program did not wait, or the
// input pipe was not left in non-blocking mode.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int HelperFailed = 100;
constexpr DWORD PipeSize = 64;
constexpr DWORD SettleMilliseconds = 500;  // for the program to start and begin waiting
constexpr DWORD WaitMilliseconds = 1000;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "non_blocking_pipe_parent: %s failed (%lu)\n", what, GetLastError());
    std::exit(HelperFailed);
}

unsigned long long CpuMilliseconds(HANDLE thread)
{
    FILETIME created{};
    FILETIME ended{};
    FILETIME kernel{};
    FILETIME user{};
    if (GetThreadTimes(thread, &created, &ended, &kernel, &user) == 0) {
        Fail("GetThreadTimes");
    }
    const auto hundredNanoseconds = [](const FILETIME& time) {
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32U) | time.dwLowDateTime;
    };
    return (hundredNanoseconds(kernel) + hundredNanoseconds(user)) / 10000;
}

HANDLE Inheritable(HANDLE handle)
{
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return handle;
}

// Copies what the pipe holds to standard output until its writer has closed
// it; a pipe in non-blocking mode is polled.
void PassOn(HANDLE pipe)
{
    char block[4096];
    for (;;) {
        DWORD count = 0;
        if (ReadFile(pipe, block, sizeof block, &count, nullptr) == 0) {
            if (GetLastError() == ERROR_BROKEN_PIPE) {
                return;
            }
            if (GetLastError() != ERROR_NO_DATA) {
                Fail("ReadFile");
            }
            Sleep(10);
            continue;
        }
        DWORD written = 0;
        if (WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), block, count, &written, nullptr) == 0 || written != count) {
            Fail("WriteFile to standard output");
        }
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: non_blocking_pipe_parent CASE PROGRAM\n");
        return HelperFailed;
    }
    const std::string mode = argv[1];
    const bool input = mode.starts_with("input-");
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (CreatePipe(&readEnd, &writeEnd, &inherited, PipeSize) == 0) {
        Fail("CreatePipe");
    }
    HANDLE childEnd = input ? readEnd : writeEnd;
    HANDLE ownEnd = input ? writeEnd : readEnd;
    SetHandleInformation(ownEnd, HANDLE_FLAG_INHERIT, 0);
    DWORD pipeMode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    if (SetNamedPipeHandleState(childEnd, &pipeMode, nullptr, nullptr) == 0 ||
        (mode == "output-polled-late" && SetNamedPipeHandleState(ownEnd, &pipeMode, nullptr, nullptr) == 0)) {
        Fail("SetNamedPipeHandleState");
    }
    if (mode == "output-no-reader") {
        CloseHandle(ownEnd);
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input ? childEnd : Inheritable(GetStdHandle(STD_INPUT_HANDLE));
    startup.hStdOutput = input ? Inheritable(GetStdHandle(STD_OUTPUT_HANDLE)) : childEnd;
    startup.hStdError = Inheritable(GetStdHandle(STD_ERROR_HANDLE));
    std::string commandLine = std::string("\"") + argv[2] + "\"";
    PROCESS_INFORMATION child{};
    if (CreateProcessA(argv[2], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &child) == 0) {
        Fail("CreateProcess");
    }

    if (mode != "output-no-reader") {
        Sleep(SettleMilliseconds);
        const unsigned long long before = CpuMilliseconds(child.hThread);
        Sleep(WaitMilliseconds);
        const unsigned long long after = CpuMilliseconds(child.hThread);
        if (WaitForSingleObject(child.hProcess, 0) != WAIT_TIMEOUT) {
            Fail("keeping the program waiting");
        }
        std::fprintf(stderr, "wait_cpu_ms=%llu\n", after - before);
        if (mode == "input-line-late") {
            DWORD written = 0;
            if (WriteFile(ownEnd, "\n", 1, &written, nullptr) == 0 || written != 1) {
                Fail("WriteFile of the line");
            }
        }
        if (mode == "input-ends-late") {
            CloseHandle(ownEnd);
        }
        if (!input) {
            CloseHandle(childEnd);
            PassOn(ownEnd);
        }
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    // The mode belongs to the pipe's end, which the program shared: empty, with
    // its writer open, it must still fail at once instead of waiting.
    char unread = 0;
    DWORD count = 0;
    if (mode == "input-line-late" &&
        (ReadFile(childEnd, &unread, 1, &count, nullptr) != 0 || GetLastError() != ERROR_NO_DATA)) {
        Fail("leaving the input pipe in non-blocking mode");
    }
    DWORD status = HelperFailed;
    GetExitCodeProcess(child.hProcess, &status);
    return static_cast<int>(status);
}
