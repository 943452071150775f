// Runs a harness's entry point once over every file of the folders and files named on the
// command line, without libFuzzer: the normal test suite replays the seed corpora and every
// fixed finding this way with the ordinary compiler. A crash or a sanitizer report fails the
// run; so does a folder without inputs, so that a moved corpus cannot pass unnoticed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize);

namespace {

std::vector<std::filesystem::path> inputsOf(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> vInputs;
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
            if (entry.is_regular_file()) vInputs.push_back(entry.path());
        }
        std::sort(vInputs.begin(), vInputs.end());
    } else if (std::filesystem::is_regular_file(path)) {
        vInputs.push_back(path);
    }
    return vInputs;
}

}  // namespace

int main(int argc, char** argv) {
    size_t nRun = 0;
    for (int i = 1; i < argc; ++i) {
        const std::vector<std::filesystem::path> vInputs = inputsOf(argv[i]);
        if (vInputs.empty()) {
            std::fprintf(stderr, "no inputs in %s\n", argv[i]);
            return 1;
        }
        for (const auto& input : vInputs) {
            std::ifstream file(input, std::ios::binary);
            const std::string sBytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            // A copy of exactly the input's size, so that a read past its end is caught.
            std::vector<uint8_t> vBytes;
            // libFuzzer never passes a null pointer, not even for an empty input.
            vBytes.reserve(std::max<size_t>(sBytes.size(), 1));
            vBytes.assign(sBytes.begin(), sBytes.end());
            LLVMFuzzerTestOneInput(vBytes.data(), vBytes.size());
            ++nRun;
        }
    }
    std::printf("replayed %zu inputs\n", nRun);
    return 0;
}
