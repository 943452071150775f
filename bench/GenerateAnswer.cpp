// Writes a generated Execute answer to a file, for the parse process to read.
//
// Usage: quillet_bench_generate --cells=N [--concise] FILE
#include "MDDataSetGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

int main(int argc, char** argv) {
    size_t nCells = 0;
    bool bConcise = false;
    const char* psFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--cells=", 8) == 0) {
            nCells = std::strtoul(argv[i] + 8, nullptr, 10);
        } else if (std::strcmp(argv[i], "--concise") == 0) {
            bConcise = true;
        } else {
            psFile = argv[i];
        }
    }
    if (nCells == 0 || psFile == nullptr) {
        std::fprintf(stderr, "usage: %s --cells=N [--concise] FILE\n", argv[0]);
        return 2;
    }
    std::ofstream out(psFile, std::ios::binary | std::ios::trunc);
    out << makeMDDataSetAnswer(shapeForCells(nCells, bConcise));
    return out.flush() ? 0 : 1;
}
