// The text of a decimal value kept beside its Double cell, for the response handlers that read
// XML Schema decimals (Execute member properties, tabular columns).
#pragma once

#include <cstddef>

class XMLAResultArray;
class XMLAResultRow;

// After the row's cell nColumn was set from the text as a Double: a decimal whose double does
// not print back as the text the server wrote (more digits than a double holds, or another way
// of writing them) keeps that text, in the array, for text reads. Nothing for an error cell.
void xmlaKeepDecimalText(XMLAResultRow& row, XMLAResultArray& array, unsigned nColumn, const char* psText,
                         size_t nLength);
