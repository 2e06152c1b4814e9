// Child processes for the tests: a program run with the standard streams a
// test gives it, its output and status collected, and a hang cut short.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct ChildRun {
    std::string program;
    std::vector<std::string> arguments{};
    int input = -1;                        // the child's standard input
    int output = -1;                       // the child's standard output; -1 captures it
    int error = -1;                        // the child's standard error; -1 captures it
    std::function<void()> prepareChild{};  // runs in the child just before exec
};

struct ChildOutcome {
    bool timedOut = false;
    bool exited = false;
    int status = -1;  // the exit status, or the signal that ended the child
    std::string output;
    std::string error;
    long peakMemoryKiB = 0;               // ru_maxrss, which includes the forking process's memory before exec
    std::chrono::microseconds cpuTime{};  // user and system time of the child and its waited-for children
};

// Runs the program with the given standard streams and waits for it, but kills
// it when it has not ended within a generous time, which only a hang would take.
ChildOutcome RunChild(const ChildRun& run);

// Starts the program with the given standard streams, none of them -1, and
// returns at once. Until it execs, the child runs in this process's memory
// (vfork), so that starting it copies nothing of this process and its figures
// are the program's own; prepareChild may then make system calls only. Throws
// when the program cannot be started.
pid_t StartChild(const ChildRun& run);

// Waits for the child's end: its exit status, or 128 and the signal that ended it.
int ReapChild(pid_t child);

// The exit status of a child that ChangeRoot could not give its new root.
inline constexpr int RootNotChanged = 124;

// Run in the child (prepareChild): makes the folder its root, at once where it
// may, as root, else in a user namespace of its own, where it may as well.
void ChangeRoot(const char* folder);
