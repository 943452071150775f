/*
 * Reads secrets from the environment or from a command's output, and maps the names of
 * authentication schemes to the connector's values. Failures are raised as exceptions that name
 * the option or variable but not the secret.
 */
#include "CliCredentials.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// More than any access token: a command that prints more has printed something else.
constexpr size_t MAX_TOKEN_BYTES = 64 * 1024;

}  // namespace

// A variable that is set but empty is no error and gives an empty string.
std::string cliSecretFromEnvironment(const std::string& sVariable, const char* psOption) {
    const char* psValue = std::getenv(sVariable.c_str());
    if (psValue == nullptr) {
        throw std::invalid_argument(std::string(psOption) + ": the environment variable " + sVariable + " is not set");
    }
    return psValue;
}

XMLATokenProvider cliTokenCommand(const std::string& sCommand) {
    // Captures the command by value, so the provider can outlive the caller's string. Nothing is
    // cached: each call runs the command anew.
    return [sCommand](int) {
        FILE* pOutput = popen(sCommand.c_str(), "r");
        if (pOutput == nullptr) throw std::runtime_error("--token-command could not be started");
        std::string sToken;
        char szChunk[4096];
        size_t nRead = 0;
        // The size check bounds the memory an endless output can take: with exactly 65536 bytes
        // held one more chunk is let in, so at most 69632 are kept.
        while ((nRead = std::fread(szChunk, 1, sizeof szChunk, pOutput)) > 0 && sToken.size() <= MAX_TOKEN_BYTES) {
            sToken.append(szChunk, nRead);
        }
        // Closes the pipe and waits for the command, so it comes before any check that throws.
        const int nStatus = pclose(pOutput);
        if (nStatus != 0) {
            throw std::runtime_error("--token-command failed" +
                                     (WIFEXITED(nStatus) ? " with status " + std::to_string(WEXITSTATUS(nStatus)) : ""));
        }
        // Without a line end find_first_of gives npos and the whole text is kept; "abc\r\nmore"
        // gives "abc", and output that opens with a line end gives an empty token, refused below.
        sToken = sToken.substr(0, sToken.find_first_of("\r\n"));
        if (sToken.empty() || sToken.size() > MAX_TOKEN_BYTES) {
            throw std::runtime_error("--token-command printed no token on its first line");
        }
        return sToken;
    };
}

const std::map<std::string, XMLAAuthenticationScheme>& cliAuthenticationNames() {
    static const std::map<std::string, XMLAAuthenticationScheme> s_mNames = {
        {"basic", XMLAAuthenticationBasic},   {"negotiate", XMLAAuthenticationNegotiate},
        {"ntlm", XMLAAuthenticationNTLM},     {"bearer", XMLAAuthenticationBearer},
        {"any", XMLAAuthenticationAny}};
    return s_mNames;
}

const std::map<std::string, XMLAAuthenticationScheme>& cliProxyAuthenticationNames() {
    static const std::map<std::string, XMLAAuthenticationScheme> s_mNames = {
        {"basic", XMLAAuthenticationBasic}, {"negotiate", XMLAAuthenticationNegotiate}, {"ntlm", XMLAAuthenticationNTLM}};
    return s_mNames;
}
