// The JSON of a Discover value that is more than one text: a column element the row repeats
// (ProviderType, Restrictions) becomes an array of its values in answer order, and a value with
// child elements (PARAMETERINFO) an object of its children's names and texts, a name that
// occurs more than once holding an array of its texts.
#pragma once

#include <string>

class XMLARowCells;

// The JSON of the column's values in the row (a stored rowset's current row, or a row handed
// over while the answer arrives); empty when the cell says all.
std::string columnValuesJson(XMLARowCells& row, int nColumn);
