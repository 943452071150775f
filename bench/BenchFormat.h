// Number text for the answer generators: one printf-style format with one unsigned argument.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

inline std::string formatNumber(const char* psFormat, uint64_t n) {
    char buffer[64];
    const int nLength = std::snprintf(buffer, sizeof buffer, psFormat, n);
    return std::string(buffer, static_cast<size_t>(nLength));
}
