// The command line the memory probe, the parse process and the generator share: --cells=N,
// --concise, --bare, --tabular and plain arguments (file names), in any order.
#pragma once

#include <cstdlib>
#include <cstring>
#include <vector>

struct BenchArguments {
    BenchArguments(int argc, char** argv, size_t nDefaultCells) : m_nCells(nDefaultCells) {
        for (int i = 1; i < argc; ++i) {
            if (std::strncmp(argv[i], "--cells=", 8) == 0) {
                m_nCells = std::strtoul(argv[i] + 8, nullptr, 10);
            } else if (std::strcmp(argv[i], "--concise") == 0) {
                m_bConcise = true;
            } else if (std::strcmp(argv[i], "--bare") == 0) {
                m_bBare = true;
            } else if (std::strcmp(argv[i], "--tabular") == 0) {
                m_bTabular = true;
            } else {
                m_vPlain.push_back(argv[i]);
            }
        }
    }

    size_t m_nCells;
    bool m_bConcise = false;
    bool m_bBare = false;
    bool m_bTabular = false;
    std::vector<const char*> m_vPlain;
};
