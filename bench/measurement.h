// The timed and counted child runs the bench's figures are made of.
#pragma once

#include "child_process.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The executable of that name that a shell would run, from PATH.
std::optional<std::string> FindOnPath(const std::string& name);

// Runs the child to its end, with standard input /dev/null where none is
// given; fails unless it ends with status 0. Here, as for every child the
// bench starts, address space layout randomisation is off where the system
// allows it, so that figures are the same from run to run.
ChildOutcome RunToSuccess(ChildRun run);

struct TimedRun {
    long peakKiB = 0;    // VmHWM while the last byte of input was still to come
    double seconds = 0;  // from spawn to reaped exit
};

// The program with standard input and output /dev/null, started by vfork and
// reaped.
double StartupSeconds(const std::string& program, const std::vector<std::string>& arguments = {});

// The program fed, through a pipe, a line of as many 'x' as asked and "\n",
// with standard output /dev/null, run as often as asked: the highest peak and
// the shortest time are kept.
TimedRun BestLineRun(const std::string& program, std::size_t lineLength, int runs);
