// One value of the command's output, reduced to what every output format needs: its text and
// whether it is a number or a boolean (written bare in JSON), NULL (empty, or JSON null) or an
// error cell (its code). Cells of any datatype become one of these.
#pragma once

#include <string>

class XMLACell;

struct CliValue {
    enum Kind { eText, eNumber, eBoolean, eNull, eError };

    Kind eKind = eNull;
    std::string sText;
    int nErrorCode = 0;

    static CliValue text(std::string sText) { return CliValue{eText, std::move(sText), 0}; }
    static CliValue number(std::string sText) { return CliValue{eNumber, std::move(sText), 0}; }
    static CliValue null() { return CliValue{}; }
    static CliValue error(int nCode) { return CliValue{eError, "#ERR " + std::to_string(nCode), nCode}; }

    // A missing cell (null pointer) reads as NULL.
    static CliValue fromCell(const XMLACell* pCell);
};
