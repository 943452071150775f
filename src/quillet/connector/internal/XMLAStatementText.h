// The pieces of a statement's text that the library's statement rules read without parsing the
// statement: white space, comments ("--" and "//" to the end of the line, "/* */" not nested)
// and words (runs of letters, compared without regard to case), in MDX, DAX and SQL alike.
#pragma once

#include <string>
#include <string_view>

// A letter in upper case. Besides the ASCII letters, three units that a server comparing
// keywords without regard to case may take for one: the dotless i and the long s, whose upper
// case is I and S, and the Kelvin sign, whose lower case is k. Every other unit is 0.
char16_t xmlaUpperLetter(char16_t c);

// Skips white space and comments from nAt; the position of what follows them, or npos where a
// comment cannot be read for certain: one never closed, or a block comment holding "/*",
// which a server that nests comments reads as the start of a longer one.
size_t xmlaSkipStatementLead(std::u16string_view statement, size_t nAt);

// The word that starts at nAt, in upper case, into sWord (empty where no letter is there); the
// position after it.
size_t xmlaReadStatementWord(std::u16string_view statement, size_t nAt, std::u16string& sWord);

// Whether sWord, in upper case, is the ASCII word psWord.
bool xmlaIsStatementWord(const std::u16string& sWord, const char* psWord);
