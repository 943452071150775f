// Runs a harness's entry point once over every file of the folders and files named on the
// command line, without libFuzzer: the normal test suite replays the seed corpora and every
// fixed finding this way with the ordinary compiler. A crash or a sanitizer report fails the
// run; so does a folder without inputs, so that a moved corpus cannot pass unnoticed.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize);

namespace {

// The input being replayed, named on standard error when it brings the process down.
std::string g_sCurrentInput;

void nameInputAndDie(int nSignal) {
    const char* psLead = "while replaying ";
    (void)!write(STDERR_FILENO, psLead, std::strlen(psLead));
    (void)!write(STDERR_FILENO, g_sCurrentInput.data(), g_sCurrentInput.size());
    (void)!write(STDERR_FILENO, "\n", 1);
    std::signal(nSignal, SIG_DFL);
    std::raise(nSignal);
}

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
    for (int nSignal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(nSignal, nameInputAndDie);
    size_t nRun = 0;
    for (int i = 1; i < argc; ++i) {
        const std::vector<std::filesystem::path> vInputs = inputsOf(argv[i]);
        if (vInputs.empty()) {
            std::fprintf(stderr, "no inputs in %s\n", argv[i]);
            return 1;
        }
        for (const auto& input : vInputs) {
            g_sCurrentInput = input.string();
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
