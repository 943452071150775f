// Writes a generated Execute answer to a file, for the parse process to read.
//
// Usage: quillet_bench_generate --cells=N [--concise] FILE
#include "BenchArguments.h"
#include "MDDataSetGenerator.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    const BenchArguments arguments(argc, argv, 0);
    if (arguments.m_nCells == 0 || arguments.m_vPlain.size() != 1) {
        std::fprintf(stderr, "usage: %s --cells=N [--concise] FILE\n", argv[0]);
        return 2;
    }
    std::ofstream out(arguments.m_vPlain[0], std::ios::binary | std::ios::trunc);
    out << makeMDDataSetAnswer(shapeForCells(arguments.m_nCells, arguments.m_bConcise));
    return out.flush() ? 0 : 1;
}
