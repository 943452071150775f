// The types of the schema rowsets' standard columns (IS_VIRTUAL a boolean, LEVEL_NUMBER a number,
// ...), for the output formats that tell types apart. Discover answers come without their
// schema and the library keeps every Discover value as text, so the command knows the types
// of the columns the XMLA schema rowsets define; other columns stay texts.
#pragma once

#include "CliValue.h"

#include <string>

// The type of the column of that name: eBoolean, eNumber, or eText for any other column.
CliValue::Kind cliRowsetColumnKind(const std::string& sColumn);

// The value in its column's type: a text of a boolean or numeric column becomes a boolean or a
// number when it reads as one, and stays a text otherwise.
CliValue cliTypedRowsetValue(CliValue::Kind eColumnKind, CliValue value);
