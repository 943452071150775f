// Makes Execute answers of a chosen size for the benchmarks: a SOAP envelope around an
// MDDataSet root with two axes of one hierarchy each and one cell per coordinate, every cell
// with a double Value, a FmtValue and a FormatString, as servers write them (about 145 bytes a
// cell).
#pragma once

#include <cstddef>
#include <string>

std::string makeMDDataSetAnswer(size_t nColumns, size_t nRows);
