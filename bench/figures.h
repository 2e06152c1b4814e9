// The bench's figures of a program, and the tools some of them are measured with.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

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
    std::optional<std::string> gzip;
    double catMiBPerSecond;
};

// The WebAssembly build of the programs: its tree, which holds the web page
// (web/index.html) and the programs as the page carries them (web/NAME.wasm),
// and the runner that starts a program, given its path last.
struct WebAssemblyBuild {
    std::string tree;
    std::vector<std::string> runner;
};

// Finds the tools on PATH and measures cat's pace, once for every program.
Tools FindTools();

// How often each figure's runs are repeated, and which of them count.
void PrintHowMeasured();

// Prints each figure of the program, one row per value, a judged value with its goal and whether it is met.
void PrintFigures(const Subject& subject, const Tools& tools);

// Prints the sizes of the WebAssembly programs, as built and in the page, and
// of the page, and the programs' start-up under their runner beside the C
// program built for WASI that writes the same bytes. A subject's path and
// reference path are its WebAssembly builds.
void PrintWebAssemblyFigures(const WebAssemblyBuild& build, std::span<const Subject> subjects, const Tools& tools);
