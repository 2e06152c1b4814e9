// Prints figures on how kantweg and senkweg use the system: their write calls,
// their peak memory and speed while discarding a 1 GiB input line, and their
// start-up instructions and wall time beside a C program that only writes the
// same bytes; then the WebAssembly programs' and the web page's sizes and the
// programs' start-up under their runner. Each figure's goals stand beside it
// in figures.cpp.

#include "figures.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char* argv[])
{
    if (argc != 1 && argc != 3) {
        std::fprintf(stderr, "usage: %s [KANTWEG SENKWEG]\n", argv[0]);
        return EXIT_FAILURE;
    }
    const Subject subjects[] = {
        {.name = "kantweg", .path = argc == 3 ? argv[1] : KANTWEG_PATH, .referencePath = KANTWEG_REFERENCE_PATH},
        {.name = "senkweg", .path = argc == 3 ? argv[2] : SENKWEG_PATH, .referencePath = SENKWEG_REFERENCE_PATH},
    };
    // A child that stops reading must make feeding it fail, not end the bench.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const Tools tools = FindTools();
        PrintHowMeasured();
        for (const Subject& subject : subjects) {
            std::printf("\n%s (%s)\n", subject.name.c_str(), subject.path.c_str());
            PrintFigures(subject, tools);
        }
        const WebAssemblyBuild webAssembly{.tree = WASM_TREE, .runner = WASM_RUNNER};
        if (webAssembly.tree.empty()) {
            std::printf("\nWebAssembly: skipped: this tree builds no WebAssembly programs\n");
        } else {
            const std::string references = WASM_REFERENCE_DIR;
            const Subject webAssemblySubjects[] = {
                {.name = "kantweg",
                 .path = webAssembly.tree + "/kantweg/kantweg.wasm",
                 .referencePath = references + "/kantweg_reference.wasm"},
                {.name = "senkweg",
                 .path = webAssembly.tree + "/senkweg/senkweg.wasm",
                 .referencePath = references + "/senkweg_reference.wasm"},
            };
            PrintWebAssemblyFigures(webAssembly, webAssemblySubjects, tools);
        }
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "console_bench: measurement failed: %s\n", error.what());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
