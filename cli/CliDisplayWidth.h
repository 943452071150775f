// How many terminal columns a UTF-8 text takes, so that the table format lines up CJK, emoji
// and accented texts: East Asian wide and fullwidth characters take two columns, combining
// marks and format characters none, everything else one. The text is expected to have been
// made visible (CliVisibleText.h) first: a control character would take no column at all.
#pragma once

#include <cstddef>
#include <string>

size_t cliDisplayWidth(const std::string& sText);

// The text cut to at most nMaxWidth columns, its last column a '~' where something was cut;
// 0 means no limit. A wide character never straddles the cut.
std::string cliFitWidth(const std::string& sText, size_t nMaxWidth);
