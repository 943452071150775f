// Datatype numbers of typed values. Cells, column descriptions and the response type tables
// carry these numbers and compare them as plain integers, so the values are fixed here once
// and never renumbered; the value codec, the result model and the response handlers use them.
#pragma once

enum BrimDBDatatype : int {
    brimDTypeUnknown = 0,
    brimDTypeString = 1,
    brimDTypeInt32 = 6,
    brimDTypeInt64 = 8,
    brimDTypeFloat = 10,
    brimDTypeDouble = 11,
    brimDTypeDate = 13,
    brimDTypeTime = 14,
    brimDTypeDateTime = 15,
    // A column whose cells held more than one type; never the type of a cell.
    brimDTypeMixed = 22,
    // Produced by the type tables only; such values are stored as Int32 0 or 1.
    brimDTypeBoolean = 51
};
