// The bench's figures of a program, and the tools some of them are measured with.
#pragma once

#include <optional>
#include <string>

// A program measured, and the C program that only writes the same bytes in one call.
struct Subject {
    std::string name;
    std::string path;
    std::string referencePath;
};

// The tools some figures are measured with, a figure whose tool is missing
// being skipped, and the pace of cat > /dev/null discarding the 1 GiB line,
// which the programs' discard speed is judged against.
struct Tools {
    std::optional<std::string> strace;
    std::optional<std::string> valgrind;
    double catMiBPerSecond;
};

// Finds the tools on PATH and measures cat's pace, once for every program.
Tools FindTools();

// How often each figure's runs are repeated, and which of them count.
void PrintHowMeasured();

// Prints each figure of the program, one row per value, a judged value with its goal and whether it is met.
void PrintFigures(const Subject& subject, const Tools& tools);
