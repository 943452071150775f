// Splits a text into tokens at any of a set of delimiter characters, with strtok semantics
// (runs of delimiters, leading and trailing ones give no empty tokens) but without strtok's
// hidden global state, so several tokenizers can run at once. Used to split addresses and
// lists. The tokenizer keeps its own copy of the text and delimiters.
#pragma once

#include <cstddef>
#include <string>

#include "quillet/platform/base/QuilletExport.h"

class QUILLET_API BrimUtStrTok {
public:
    // A null text has no tokens; null delimiters make the whole text one token.
    BrimUtStrTok(const char* psText, const char* psDelimiters);

    bool hasMoreTokens();
    // The next token, or the empty string when none is left.
    std::string nextToken();

private:
    void skipDelimiters();

    std::string m_sText;
    std::string m_sDelimiters;
    size_t m_nPosition = 0;
};
