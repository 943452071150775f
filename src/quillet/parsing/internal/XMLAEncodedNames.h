// Element names in the XML encoding that servers give column names which are no XML names: each
// character an XML name cannot hold is written as _xHHHH_ (or _xHHHHHHHH_ beyond the first
// 65536 characters), four or eight hexadecimal digits of either case, so that
// "_x005b_Measures_x005d_" stands for "[Measures]".
#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <string>

// The name with every escape decoded. A sequence that only looks like an escape (too few
// digits, no closing underscore) and one that would stand for NUL or for half of a surrogate
// pair stays as it is: the name keeps the server's text rather than a character no text holds.
std::u16string xmlaDecodeName(const XMLCh* pName);
