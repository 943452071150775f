// Writes a generated Execute answer to a file, for the parse process to read: a dataset of N
// cells, or with --tabular a table of about N values.
//
// Usage: quillet_bench_generate --cells=N [--concise | --tabular] FILE
#include "BenchArguments.h"
#include "MDDataSetGenerator.h"
#include "TabularRowsetGenerator.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    const BenchArguments arguments(argc, argv, 0);
    if (arguments.m_nCells == 0 || arguments.m_vPlain.size() != 1) {
        std::fprintf(stderr, "usage: %s --cells=N [--concise | --tabular] FILE\n", argv[0]);
        return 2;
    }
    std::ofstream out(arguments.m_vPlain[0], std::ios::binary | std::ios::trunc);
    if (arguments.m_bTabular) {
        out << makeTabularAnswer(arguments.m_nCells);
    } else {
        out << makeMDDataSetAnswer(shapeForCells(arguments.m_nCells, arguments.m_bConcise));
    }
    return out.flush() ? 0 : 1;
}
