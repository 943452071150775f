/*
 * Reduces the text of an HTTP authentication challenge to the names of the schemes it offers,
 * dropping their parameters. The text is split at the commas that separate elements, each element
 * is judged to be a new scheme or a parameter, and the names found are joined again. The string
 * views point into the caller's text, which must stay unchanged until the result is built.
 */
#include "quillet/connector/internal/XMLAAuthChallenge.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// More than any server offers, and short enough for one line.
constexpr size_t g_nMostSchemes = 8;
constexpr size_t g_nLongestScheme = 32;

bool isTokenChar(char c) {
    // strchr also finds the terminating zero, but the text comes from a C string and so has no
    // zero inside.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) == (y >= 'A' && y <= 'Z' ? y - 'A' + 'a' : y);
           });
}

// The list's elements: the text between commas that stand outside quoted strings.
std::vector<std::string_view> elementsOf(std::string_view value) {
    std::vector<std::string_view> vElements;
    size_t nStart = 0;
    bool bQuoted = false;
    for (size_t n = 0; n < value.size(); ++n) {
        // Skips the escaped character, so an escaped quote does not end the quoted text and a
        // comma after it does not split the element.
        if (bQuoted && value[n] == '\\') {
            ++n;
        } else if (value[n] == '"') {
            bQuoted = !bQuoted;
        } else if (!bQuoted && value[n] == ',') {
            vElements.push_back(value.substr(nStart, n - nStart));
            nStart = n + 1;
        }
    }
    // The rest after the last comma is an element too, even when empty; with an unclosed quote it
    // runs to the end of the text.
    vElements.push_back(value.substr(nStart));
    return vElements;
}

}  // namespace

std::string authChallengeSchemes(const char* psChallenges) {
    if (psChallenges == nullptr) return std::string();
    std::vector<std::string_view> vSchemes;
    // An element is a challenge ("scheme", "scheme token", "scheme name=value") or a further
    // parameter of the one before ("name=value", with optional space around the "=").
    for (std::string_view element : elementsOf(psChallenges)) {
        while (!element.empty() && isSpace(element.front())) element.remove_prefix(1);
        size_t nEnd = 0;
        while (nEnd < element.size() && isTokenChar(element[nEnd])) ++nEnd;
        const std::string_view token = element.substr(0, nEnd);
        size_t nNext = nEnd;
        while (nNext < element.size() && isSpace(element[nNext])) ++nNext;
        // Looking past the spaces tells realm = "x", a parameter, from Basic realm="x", where the
        // next character is r and Basic is a scheme.
        const bool bParameter = nNext < element.size() && element[nNext] == '=';
        const bool bScheme = !token.empty() && !bParameter && (nEnd == element.size() || isSpace(element[nEnd]));
        // A name of 33 characters is left out whole, not cut to 32.
        if (!bScheme || token.size() > g_nLongestScheme) continue;
        // Keeps the first spelling and the order of the offer: NTLM, Basic, ntlm gives NTLM,
        // Basic.
        if (std::none_of(vSchemes.begin(), vSchemes.end(),
                         [&](std::string_view known) { return equalIgnoringCase(known, token); })) {
            vSchemes.push_back(token);
        }
        if (vSchemes.size() == g_nMostSchemes) break;
    }
    std::string sSchemes;
    for (std::string_view scheme : vSchemes) {
        if (!sSchemes.empty()) sSchemes += ", ";
        sSchemes += scheme;
    }
    return sSchemes;
}
