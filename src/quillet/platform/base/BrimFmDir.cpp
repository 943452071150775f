#include "quillet/platform/base/internal/BrimFmDir.h"

#include <exception>
#include <filesystem>
#include <system_error>

int BrimFmDir::createDir(const char* psPath) {
    if (psPath == nullptr || *psPath == '\0') {
        return 0;
    }
    // The error_code overloads do not throw for file-system failures, but building the path
    // may still allocate.
    try {
        const std::filesystem::path path(psPath);
        std::error_code error;
        std::filesystem::create_directories(path, error);
        return std::filesystem::is_directory(path, error) ? 1 : 0;
    } catch (const std::exception&) {
        return 0;
    }
}
