#include "CliOutput.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace {

// The table format shows at most this many characters of a value; CSV, TSV and JSON show all.
constexpr size_t TABLE_CELL_LIMIT = 60;

// Characters, not bytes: UTF-8 continuation bytes take no column.
size_t displayWidth(const std::string& sText) {
    return static_cast<size_t>(std::count_if(sText.begin(), sText.end(),
                                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Cut to the table's limit at a character boundary, line breaks shown as spaces.
std::string tableText(const std::string& sText) {
    std::string sShown;
    size_t nWidth = 0;
    for (size_t i = 0; i < sText.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(sText[i]);
        const bool bStartsCharacter = (c & 0xC0) != 0x80;
        if (bStartsCharacter && ++nWidth > TABLE_CELL_LIMIT) {
            // The last character shown makes room for the mark.
            while ((static_cast<unsigned char>(sShown.back()) & 0xC0) == 0x80) sShown.pop_back();
            sShown.back() = '~';
            break;
        }
        sShown += (c == '\n' || c == '\r' || c == '\t') ? ' ' : static_cast<char>(c);
    }
    return sShown;
}

void writeTable(const CliGrid& grid, std::ostream& out) {
    const size_t nColumns = grid.columnCount();
    std::vector<size_t> vWidths(nColumns);
    for (size_t c = 0; c < nColumns; ++c) vWidths[c] = displayWidth(tableText(grid.header(c)));
    for (size_t r = 0; r < grid.rowCount(); ++r) {
        for (size_t c = 0; c < nColumns; ++c) {
            vWidths[c] = std::max(vWidths[c], displayWidth(tableText(grid.value(r, c).sText)));
        }
    }
    const auto writeRow = [&](const auto& text, const auto& rightAligned) {
        for (size_t c = 0; c < nColumns; ++c) {
            const std::string sText = tableText(text(c));
            const std::string sPad(vWidths[c] - displayWidth(sText), ' ');
            if (c > 0) out << " | ";
            if (rightAligned(c)) {
                out << sPad << sText;
            } else {
                out << sText;
                if (c + 1 < nColumns) out << sPad;
            }
        }
        out << '\n';
    };
    for (const std::string& sNote : grid.notes()) out << sNote << '\n';
    writeRow([&](size_t c) { return grid.header(c); }, [](size_t) { return false; });
    for (size_t c = 0; c < nColumns; ++c) out << (c > 0 ? "-+-" : "") << std::string(vWidths[c], '-');
    out << '\n';
    const size_t nHeaderColumns = grid.headerColumnCount();
    for (size_t r = 0; r < grid.rowCount(); ++r) {
        std::vector<CliValue> vRow;
        vRow.reserve(nColumns);
        for (size_t c = 0; c < nColumns; ++c) vRow.push_back(grid.value(r, c));
        writeRow([&](size_t c) { return vRow[c].sText; },
                 [&](size_t c) { return c >= nHeaderColumns && vRow[c].eKind == CliValue::eNumber; });
    }
}

void writeDelimited(const CliGrid& grid, std::ostream& out, char cSeparator, std::string (*field)(const std::string&),
                    const char* psLineEnd) {
    for (const std::string& sNote : grid.notes()) out << field(sNote) << psLineEnd;
    for (size_t c = 0; c < grid.columnCount(); ++c) out << (c > 0 ? std::string(1, cSeparator) : "") << field(grid.header(c));
    out << psLineEnd;
    for (size_t r = 0; r < grid.rowCount(); ++r) {
        for (size_t c = 0; c < grid.columnCount(); ++c) {
            if (c > 0) out << cSeparator;
            out << field(grid.value(r, c).sText);
        }
        out << psLineEnd;
    }
}

// JSON has no infinities, NaN or digit groups, and a decimal is written as the server sent it
// ("+.5", "007"): only a text of JSON's own number form is written bare, the others stay texts.
bool isJsonNumber(const std::string& sText) {
    const auto digits = [&](size_t& n) {
        const size_t nStart = n;
        while (n < sText.size() && sText[n] >= '0' && sText[n] <= '9') ++n;
        return n > nStart;
    };
    size_t n = sText.size() > 0 && sText[0] == '-' ? 1 : 0;
    const size_t nInteger = n;
    if (!digits(n) || (sText[nInteger] == '0' && n - nInteger > 1)) return false;
    if (n < sText.size() && sText[n] == '.' && !digits(++n)) return false;
    if (n < sText.size() && (sText[n] == 'e' || sText[n] == 'E')) {
        ++n;
        if (n < sText.size() && (sText[n] == '+' || sText[n] == '-')) ++n;
        if (!digits(n)) return false;
    }
    return n == sText.size();
}

std::string jsonValue(const CliValue& value) {
    switch (value.eKind) {
        case CliValue::eNull:
            return "null";
        case CliValue::eError:
            return "{\"error\":" + std::to_string(value.nErrorCode) + "}";
        case CliValue::eNumber:
            if (isJsonNumber(value.sText)) return value.sText;
            return jsonString(value.sText);
        case CliValue::eText:
            break;
    }
    return jsonString(value.sText);
}

void writeJson(const CliGrid& grid, std::ostream& out) {
    out << "{\"notes\":[";
    const std::vector<std::string> vNotes = grid.notes();
    for (size_t i = 0; i < vNotes.size(); ++i) out << (i > 0 ? "," : "") << jsonString(vNotes[i]);
    out << "],\n\"columns\":[";
    for (size_t c = 0; c < grid.columnCount(); ++c) out << (c > 0 ? "," : "") << jsonString(grid.header(c));
    out << "],\n\"rows\":[";
    for (size_t r = 0; r < grid.rowCount(); ++r) {
        out << (r > 0 ? ",\n[" : "\n[");
        for (size_t c = 0; c < grid.columnCount(); ++c) out << (c > 0 ? "," : "") << jsonValue(grid.value(r, c));
        out << ']';
    }
    out << "]}\n";
}

}  // namespace

const std::map<std::string, CliFormat>& cliFormatNames() {
    static const std::map<std::string, CliFormat> s_mNames = {{"table", CliFormat::eTable}, {"csv", CliFormat::eCsv},
                                                             {"tsv", CliFormat::eTsv},     {"json", CliFormat::eJson},
                                                             {"none", CliFormat::eNone}};
    return s_mNames;
}

std::string csvField(const std::string& sText) {
    if (sText.find_first_of(",\"\r\n") == std::string::npos) return sText;
    std::string sQuoted = "\"";
    for (char c : sText) {
        if (c == '"') sQuoted += '"';
        sQuoted += c;
    }
    return sQuoted + '"';
}

std::string tsvField(const std::string& sText) {
    std::string sEscaped;
    for (char c : sText) {
        switch (c) {
            case '\\': sEscaped += "\\\\"; break;
            case '\t': sEscaped += "\\t"; break;
            case '\n': sEscaped += "\\n"; break;
            case '\r': sEscaped += "\\r"; break;
            default: sEscaped += c;
        }
    }
    return sEscaped;
}

std::string jsonString(const std::string& sText) {
    std::string sQuoted = "\"";
    for (char c : sText) {
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': sQuoted += "\\\""; break;
            case '\\': sQuoted += "\\\\"; break;
            case '\n': sQuoted += "\\n"; break;
            case '\r': sQuoted += "\\r"; break;
            case '\t': sQuoted += "\\t"; break;
            default:
                if (u < 0x20) {
                    char szEscape[8];
                    std::snprintf(szEscape, sizeof szEscape, "\\u%04x", u);
                    sQuoted += szEscape;
                } else {
                    sQuoted += c;
                }
        }
    }
    return sQuoted + '"';
}

void writeGrid(const CliGrid& grid, CliFormat eFormat, std::ostream& out) {
    switch (eFormat) {
        case CliFormat::eTable: writeTable(grid, out); break;
        case CliFormat::eCsv: writeDelimited(grid, out, ',', csvField, "\r\n"); break;
        case CliFormat::eTsv: writeDelimited(grid, out, '\t', tsvField, "\n"); break;
        case CliFormat::eJson: writeJson(grid, out); break;
        case CliFormat::eNone: break;
    }
}
