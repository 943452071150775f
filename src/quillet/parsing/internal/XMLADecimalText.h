// The text of a decimal value kept beside its Double cell, for the response handlers that read
// XML Schema decimals (Execute member properties, tabular columns).
#pragma once

#include <cstddef>

class XMLACell;

// After the cell was set from the text as a Double: whether it must keep the text for text
// reads, a decimal whose double does not print back as the text the server wrote (more digits
// than a double holds, or another way of writing them). Never for an error cell.
bool xmlaDecimalNeedsText(const XMLACell& cell, const char* psText, size_t nLength);
