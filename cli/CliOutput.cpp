#include "CliOutput.h"

#include "CliDisplayWidth.h"
#include "CliVisibleText.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace {

// A line shows no line break or tab of its own, and no control character of the server's.
std::string tableText(const std::string& sText, size_t nMaxWidth) {
    std::string sFlat = sText;
    for (char& c : sFlat) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    return cliFitWidth(cliVisibleText(sFlat), nMaxWidth);
}

void pad(std::ostream& out, size_t nWidth, size_t nShown, char cFill = ' ') {
    if (nWidth > nShown) out << std::string(nWidth - nShown, cFill);
}

std::string rowCountText(size_t nRows) { return "(" + std::to_string(nRows) + (nRows == 1 ? " row)" : " rows)"); }

void writeDelimited(const CliGrid& grid, std::ostream& out, char cSeparator, std::string (*field)(const std::string&),
                    const char* psLineEnd) {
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
        case CliValue::eBoolean:
            return value.sText;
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
        for (size_t c = 0; c < grid.columnCount(); ++c) {
            const std::string sJson = grid.json(r, c);
            out << (c > 0 ? "," : "") << (sJson.empty() ? jsonValue(grid.value(r, c)) : sJson);
        }
        out << ']';
    }
    out << "]}\n";
}

}  // namespace

CliTable::CliTable(const CliGrid& grid, const CliTableStyle& style)
    : m_grid(grid), m_nMaxWidth(style.nMaxWidth), m_vWidths(grid.columnCount()) {
    for (size_t c = 0; c < m_vWidths.size(); ++c) {
        m_vWidths[c] = cliDisplayWidth(tableText(grid.header(c), m_nMaxWidth));
        m_nHeaderWidth = std::max(m_nHeaderWidth, m_vWidths[c]);
    }
    for (size_t r = 0; r < grid.rowCount(); ++r) {
        for (size_t c = 0; c < m_vWidths.size(); ++c) {
            const size_t nWidth = cliDisplayWidth(tableText(grid.value(r, c).sText, m_nMaxWidth));
            m_vWidths[c] = std::max(m_vWidths[c], nWidth);
            m_nValueWidth = std::max(m_nValueWidth, nWidth);
        }
    }
    for (size_t c = 0; c < m_vWidths.size(); ++c) m_nRowWidth += m_vWidths[c] + (c > 0 ? 3 : 0);
    m_bExpanded = style.eExpanded == CliExpanded::eOn ||
                  (style.eExpanded == CliExpanded::eAuto && style.nTerminalWidth > 0 && m_nRowWidth > style.nTerminalWidth);
}

size_t CliTable::width() const { return m_bExpanded ? m_nHeaderWidth + 3 + m_nValueWidth : m_nRowWidth; }

size_t CliTable::lineCount() const {
    const size_t nRows = m_grid.rowCount();
    if (m_vWidths.empty() || nRows == 0) return m_grid.notes().size() + (m_vWidths.empty() || m_bExpanded ? 1 : 3);
    return m_grid.notes().size() + (m_bExpanded ? nRows * (m_vWidths.size() + 1) : nRows + 3);
}

void CliTable::write(std::ostream& out) const {
    for (const std::string& sNote : m_grid.notes()) out << tableText(sNote, 0) << '\n';
    // Rows without a single column (<row/> alone) still count.
    if (m_vWidths.empty() || (m_bExpanded && m_grid.rowCount() == 0)) {
        out << rowCountText(m_grid.rowCount()) << '\n';
    } else if (m_bExpanded) {
        writeRecords(out);
    } else {
        writeRows(out);
    }
}

void CliTable::writeRows(std::ostream& out) const {
    const size_t nColumns = m_vWidths.size();
    const auto writeRow = [&](const auto& text, const auto& rightAligned) {
        for (size_t c = 0; c < nColumns; ++c) {
            const std::string sText = tableText(text(c), m_nMaxWidth);
            const size_t nShown = cliDisplayWidth(sText);
            if (c > 0) out << " | ";
            if (rightAligned(c)) {
                pad(out, m_vWidths[c], nShown);
                out << sText;
            } else {
                out << sText;
                if (c + 1 < nColumns) pad(out, m_vWidths[c], nShown);
            }
        }
        out << '\n';
    };
    writeRow([&](size_t c) { return m_grid.header(c); }, [](size_t) { return false; });
    for (size_t c = 0; c < nColumns; ++c) out << (c > 0 ? "-+-" : "") << std::string(m_vWidths[c], '-');
    out << '\n';
    const size_t nHeaderColumns = m_grid.headerColumnCount();
    for (size_t r = 0; r < m_grid.rowCount(); ++r) {
        std::vector<CliValue> vRow;
        vRow.reserve(nColumns);
        for (size_t c = 0; c < nColumns; ++c) vRow.push_back(m_grid.value(r, c));
        writeRow([&](size_t c) { return vRow[c].sText; },
                 [&](size_t c) { return c >= nHeaderColumns && vRow[c].eKind == CliValue::eNumber; });
    }
    out << rowCountText(m_grid.rowCount()) << '\n';
}

// psql's expanded layout: a rule naming the record, then one "name | value" line per column.
void CliTable::writeRecords(std::ostream& out) const {
    std::vector<std::string> vHeaders;
    for (size_t c = 0; c < m_vWidths.size(); ++c) vHeaders.push_back(tableText(m_grid.header(c), m_nMaxWidth));
    for (size_t r = 0; r < m_grid.rowCount(); ++r) {
        const std::string sRule = "-[ RECORD " + std::to_string(r + 1) + " ]";
        out << sRule;
        if (sRule.size() <= m_nHeaderWidth + 1) {
            pad(out, m_nHeaderWidth + 1, sRule.size(), '-');
            out << '+';
            pad(out, m_nValueWidth + 1, 0, '-');
        } else {
            pad(out, m_nHeaderWidth + 3 + m_nValueWidth, sRule.size(), '-');
        }
        out << '\n';
        for (size_t c = 0; c < vHeaders.size(); ++c) {
            out << vHeaders[c];
            pad(out, m_nHeaderWidth, cliDisplayWidth(vHeaders[c]));
            out << " | " << tableText(m_grid.value(r, c).sText, m_nMaxWidth) << '\n';
        }
    }
}

const std::map<std::string, CliFormat>& cliFormatNames() {
    static const std::map<std::string, CliFormat> s_mNames = {{"table", CliFormat::eTable}, {"csv", CliFormat::eCsv},
                                                             {"tsv", CliFormat::eTsv},     {"json", CliFormat::eJson},
                                                             {"none", CliFormat::eNone}};
    return s_mNames;
}

const std::map<std::string, CliExpanded>& cliExpandedNames() {
    static const std::map<std::string, CliExpanded> s_mNames = {
        {"on", CliExpanded::eOn}, {"off", CliExpanded::eOff}, {"auto", CliExpanded::eAuto}};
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

void writeGrid(const CliGrid& grid, CliFormat eFormat, std::ostream& out, const CliTableStyle& style) {
    switch (eFormat) {
        case CliFormat::eTable: CliTable(grid, style).write(out); break;
        case CliFormat::eCsv: writeDelimited(grid, out, ',', csvField, "\r\n"); break;
        case CliFormat::eTsv: writeDelimited(grid, out, '\t', tsvField, "\n"); break;
        case CliFormat::eJson: writeJson(grid, out); break;
        case CliFormat::eNone: break;
    }
}
