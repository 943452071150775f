#include "CliInputFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

void cliOpenInputFile(std::ifstream& file, const std::string& sPath) {
    std::error_code error;
    // A directory opens as a file here and only fails on the first read, with no reason given.
    if (std::filesystem::is_directory(sPath, error)) {
        throw std::runtime_error("cannot open " + sPath + ": " + std::strerror(EISDIR));
    }
    errno = 0;
    file.open(sPath, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot open " + sPath + ": " + std::strerror(errno != 0 ? errno : ENOENT));
    }
}
