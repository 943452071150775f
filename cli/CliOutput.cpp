/*
 * Turns a grid of values into text: an aligned or expanded table, CSV, TSV, JSON or nothing. A
 * writer made for the format gets consecutive row ranges and then one finish call; it writes its
 * header on whichever of these comes first, so a grid without rows still gets one. The table
 * writer leaves measuring and layout to CliTable, which fixes its column widths from the first
 * range. The field functions do the quoting that each text format needs.
 */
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
    // The cut comes last, so it applies to the text as it will be shown. Measuring and writing
    // cells both go through here, which keeps the column widths true to what is printed.
    return cliFitWidth(cliVisibleText(sFlat), nMaxWidth);
}

void pad(std::ostream& out, size_t nWidth, size_t nShown, char cFill = ' ') {
    // The test also guards the unsigned subtraction: a value 12 wide in a column measured at 8
    // gets no padding instead of an enormous count.
    if (nWidth > nShown) out << std::string(nWidth - nShown, cFill);
}

std::string rowCountText(size_t nRows) { return "(" + std::to_string(nRows) + (nRows == 1 ? " row)" : " rows)"); }

// JSON has no infinities, NaN or digit groups, and a decimal is written as the server sent it
// ("+.5", "007"): only a text of JSON's own number form is written bare, the others stay texts.
bool isJsonNumber(const std::string& sText) {
    // Moves n past a run of digits and tells whether there was at least one.
    const auto digits = [&](size_t& n) {
        const size_t nStart = n;
        while (n < sText.size() && sText[n] >= '0' && sText[n] <= '9') ++n;
        return n > nStart;
    };
    size_t n = sText.size() > 0 && sText[0] == '-' ? 1 : 0;
    const size_t nInteger = n;
    // A leading zero may only stand alone: "0" and "-0.5" pass, "007" has three digits starting
    // with 0 and fails. An empty text and "+.5" fail because no digit is found at the start.
    if (!digits(n) || (sText[nInteger] == '0' && n - nInteger > 1)) return false;
    // The point is stepped over only when there is one, and a digit must follow it, so "1." is
    // refused.
    if (n < sText.size() && sText[n] == '.' && !digits(++n)) return false;
    if (n < sText.size() && (sText[n] == 'e' || sText[n] == 'E')) {
        ++n;
        if (n < sText.size() && (sText[n] == '+' || sText[n] == '-')) ++n;
        if (!digits(n)) return false;
    }
    // Anything left over refuses the text: "1,234" stops at the comma with n at 1 of 5.
    return n == sText.size();
}

std::string jsonValue(const CliValue& value) {
    switch (value.eKind) {
        case CliValue::eNull:
            return "null";
        case CliValue::eError:
            // An object, so that a reader can tell an error from a plain number or text.
            return "{\"error\":" + std::to_string(value.nErrorCode) + "}";
        case CliValue::eNumber:
            if (isJsonNumber(value.sText)) return value.sText;
            return jsonString(value.sText);
        case CliValue::eBoolean:
            // Written without quotes, so the text must already be a JSON literal for the output to
            // stay valid.
            return value.sText;
        case CliValue::eText:
            break;
    }
    return jsonString(value.sText);
}

// The rows a table measures and writes at once: psql's FETCH_COUNT, fewer for wide rows.
constexpr size_t TABLE_BLOCK_ROWS = 1000;
constexpr size_t TABLE_BLOCK_CELLS = 100000;

// CSV and TSV differ only in separator, field function and line end. Cells are written from their
// text alone, whatever their kind.
class CliDelimitedWriter : public CliGridWriter {
public:
    CliDelimitedWriter(std::ostream& out, char cSeparator, std::string (*field)(const std::string&), const char* psLineEnd)
        : m_out(out), m_cSeparator(cSeparator), m_field(field), m_psLineEnd(psLineEnd) {}

    void writeRows(const CliGrid& grid, size_t nFrom, size_t nTo) override {
        writeHeader(grid);
        for (size_t r = nFrom; r < nTo; ++r) {
            for (size_t c = 0; c < grid.columnCount(); ++c) {
                if (c > 0) m_out << m_cSeparator;
                m_out << m_field(grid.value(r, c).sText);
            }
            m_out << m_psLineEnd;
        }
    }
    // Writes the header if no row came before; otherwise there is nothing left to do.
    void finish(const CliGrid& grid) override { writeHeader(grid); }

private:
    void writeHeader(const CliGrid& grid) {
        if (m_bHeaderWritten) return;
        m_bHeaderWritten = true;
        for (size_t c = 0; c < grid.columnCount(); ++c) {
            m_out << (c > 0 ? std::string(1, m_cSeparator) : "") << m_field(grid.header(c));
        }
        m_out << m_psLineEnd;
    }

    std::ostream& m_out;
    char m_cSeparator;
    std::string (*m_field)(const std::string&);
    const char* m_psLineEnd;
    bool m_bHeaderWritten = false;
};

class CliJsonWriter : public CliGridWriter {
public:
    explicit CliJsonWriter(std::ostream& out) : m_out(out) {}

    void writeRows(const CliGrid& grid, size_t nFrom, size_t nTo) override {
        writeHeader(grid);
        for (size_t r = nFrom; r < nTo; ++r) {
            // The comma depends on the row number, not on a flag, so the first range has to start
            // at row 0 and the next ones must follow on.
            m_out << (r > 0 ? ",\n[" : "\n[");
            for (size_t c = 0; c < grid.columnCount(); ++c) {
                const std::string sJson = grid.json(r, c);
                // A cell for which the grid supplies its own JSON is written as that JSON, without
                // quoting; the others are converted from their value.
                m_out << (c > 0 ? "," : "") << (sJson.empty() ? jsonValue(grid.value(r, c)) : sJson);
            }
            m_out << ']';
        }
    }
    void finish(const CliGrid& grid) override {
        writeHeader(grid);
        m_out << "]}\n";
    }

private:
    void writeHeader(const CliGrid& grid) {
        if (m_bHeaderWritten) return;
        m_bHeaderWritten = true;
        m_out << "{\"notes\":[";
        // The notes are read once, when the header is written; a note the grid gains later does
        // not reach the output.
        const std::vector<std::string> vNotes = grid.notes();
        for (size_t i = 0; i < vNotes.size(); ++i) m_out << (i > 0 ? "," : "") << jsonString(vNotes[i]);
        m_out << "],\n\"columns\":[";
        for (size_t c = 0; c < grid.columnCount(); ++c) m_out << (c > 0 ? "," : "") << jsonString(grid.header(c));
        m_out << "],\n\"rows\":[";
    }

    std::ostream& m_out;
    bool m_bHeaderWritten = false;
};

// The first block sets the widths of every later one.
class CliTableWriter : public CliGridWriter {
public:
    CliTableWriter(std::ostream& out, const CliTableStyle& style, CliTableStart start)
        : m_out(out), m_style(style), m_start(std::move(start)) {}

    size_t blockRows(const CliGrid& grid) const override {
        return cliTableBlockRows(grid.columnCount());
    }
    void writeRows(const CliGrid& grid, size_t nFrom, size_t nTo) override {
        begin(grid, nFrom, nTo);
        m_pTable->writeRows(m_out, nFrom, nTo);
        // Ranges follow on from row 0, so the end of the last one is also the total that finish
        // reports.
        m_nRows = nTo;
    }
    void finish(const CliGrid& grid) override {
        // When no row was written this makes a table over an empty range, so the header alone sets
        // the widths. Otherwise the table exists and the call does nothing.
        begin(grid, m_nRows, m_nRows);
        m_pTable->writeEnd(m_out, m_nRows);
    }

private:
    // Makes the table on the first call only; later ranges are ignored here. The table keeps a
    // reference to this grid, so the same grid must live on and be passed until finish. The start
    // callback runs before the first output, while the caller can still redirect the stream.
    void begin(const CliGrid& grid, size_t nFrom, size_t nTo) {
        if (m_pTable) return;
        m_pTable = std::make_unique<CliTable>(grid, m_style, nFrom, nTo);
        if (m_start) m_start(*m_pTable);
        m_pTable->writeTop(m_out);
    }

    std::ostream& m_out;
    CliTableStyle m_style;
    CliTableStart m_start;
    std::unique_ptr<CliTable> m_pTable;
    size_t m_nRows = 0;
};

class CliNoWriter : public CliGridWriter {
public:
    void writeRows(const CliGrid&, size_t, size_t) override {}
    void finish(const CliGrid&) override {}
};

}  // namespace

CliTable::CliTable(const CliGrid& grid, const CliTableStyle& style) : CliTable(grid, style, 0, grid.rowCount()) {}

CliTable::CliTable(const CliGrid& grid, const CliTableStyle& style, size_t nFrom, size_t nTo)
    : m_grid(grid), m_nMaxWidth(style.nMaxWidth), m_nMeasuredRows(nTo - nFrom), m_vWidths(grid.columnCount()) {
    for (size_t c = 0; c < m_vWidths.size(); ++c) {
        m_vWidths[c] = cliDisplayWidth(tableText(grid.header(c), m_nMaxWidth));
        m_nHeaderWidth = std::max(m_nHeaderWidth, m_vWidths[c]);
    }
    for (size_t r = nFrom; r < nTo; ++r) {
        for (size_t c = 0; c < m_vWidths.size(); ++c) {
            const size_t nWidth = cliDisplayWidth(tableText(grid.value(r, c).sText, m_nMaxWidth));
            m_vWidths[c] = std::max(m_vWidths[c], nWidth);
            m_nValueWidth = std::max(m_nValueWidth, nWidth);
        }
    }
    // Three columns go to each " | " between cells: widths 5, 8 and 3 make 5 + 11 + 6 = 22.
    // Automatic display then expands on a terminal 20 wide, but not on one 22 wide.
    for (size_t c = 0; c < m_vWidths.size(); ++c) m_nRowWidth += m_vWidths[c] + (c > 0 ? 3 : 0);
    m_bExpanded = style.eExpanded == CliExpanded::eOn ||
                  (style.eExpanded == CliExpanded::eAuto && style.nTerminalWidth > 0 && m_nRowWidth > style.nTerminalWidth);
}

size_t CliTable::width() const { return m_bExpanded ? m_nHeaderWidth + 3 + m_nValueWidth : m_nRowWidth; }

size_t CliTable::lineCount() const {
    const size_t nRows = m_nMeasuredRows;
    // Without rows, a table with columns still has its header, rule and count, hence 3; expanded
    // display or a grid without columns has the count alone, hence 1.
    if (m_vWidths.empty() || nRows == 0) return m_grid.notes().size() + (m_vWidths.empty() || m_bExpanded ? 1 : 3);
    // An expanded record takes its rule and one line per column: 10 rows of 4 columns make 50
    // lines, against 13 in the aligned layout.
    return m_grid.notes().size() + (m_bExpanded ? nRows * (m_vWidths.size() + 1) : nRows + 3);
}

void CliTable::write(std::ostream& out) const {
    writeTop(out);
    // Starts at row 0 whatever range was measured, so this suits only a table measured from row 0.
    writeRows(out, 0, m_nMeasuredRows);
    writeEnd(out, m_nMeasuredRows);
}

void CliTable::writeTop(std::ostream& out) const {
    for (const std::string& sNote : m_grid.notes()) out << tableText(sNote, 0) << '\n';
    if (m_vWidths.empty() || m_bExpanded) return;
    std::vector<CliValue> vHeaders;
    for (size_t c = 0; c < m_vWidths.size(); ++c) vHeaders.push_back(CliValue::text(m_grid.header(c)));
    // Counting every column as a row header keeps the titles aligned left, even above numbers.
    writeLine(out, vHeaders, vHeaders.size());
    for (size_t c = 0; c < m_vWidths.size(); ++c) out << (c > 0 ? "-+-" : "") << std::string(m_vWidths[c], '-');
    out << '\n';
}

void CliTable::writeRows(std::ostream& out, size_t nFrom, size_t nTo) const {
    // Rows without a single column (<row/> alone) are only counted.
    if (m_vWidths.empty()) return;
    const size_t nHeaderColumns = m_grid.headerColumnCount();
    std::vector<CliValue> vRow(m_vWidths.size());
    for (size_t r = nFrom; r < nTo; ++r) {
        if (m_bExpanded) {
            writeRecord(out, r);
            continue;
        }
        for (size_t c = 0; c < vRow.size(); ++c) vRow[c] = m_grid.value(r, c);
        writeLine(out, vRow, nHeaderColumns);
    }
}

void CliTable::writeEnd(std::ostream& out, size_t nRows) const {
    // Expanded records carry their own numbers, so the count is left out after them; with no rows
    // it is the only sign of an empty result.
    if (m_vWidths.empty() || !m_bExpanded || nRows == 0) out << rowCountText(nRows) << '\n';
}

// Numbers are aligned right, except in the row header columns.
void CliTable::writeLine(std::ostream& out, const std::vector<CliValue>& vValues, size_t nHeaderColumns) const {
    for (size_t c = 0; c < vValues.size(); ++c) {
        const std::string sText = tableText(vValues[c].sText, m_nMaxWidth);
        const size_t nShown = cliDisplayWidth(sText);
        if (c > 0) out << " | ";
        if (c >= nHeaderColumns && vValues[c].eKind == CliValue::eNumber) {
            pad(out, m_vWidths[c], nShown);
            out << sText;
        } else {
            out << sText;
            // The last cell is not padded, so a line that ends in text has no trailing blanks.
            if (c + 1 < vValues.size()) pad(out, m_vWidths[c], nShown);
        }
    }
    out << '\n';
}

// psql's expanded layout: a rule naming the record, then one "name | value" line per column.
void CliTable::writeRecord(std::ostream& out, size_t nRow) const {
    const std::string sRule = "-[ RECORD " + std::to_string(nRow + 1) + " ]";
    out << sRule;
    // The plus must stand above the bars of the lines below. With names 15 wide, "-[ RECORD 1 ]"
    // (13) is filled to 16 and the plus comes 17th, as the bar does after a name and a blank. A
    // rule too long for that is only filled to the full width.
    if (sRule.size() <= m_nHeaderWidth + 1) {
        pad(out, m_nHeaderWidth + 1, sRule.size(), '-');
        out << '+';
        pad(out, m_nValueWidth + 1, 0, '-');
    } else {
        pad(out, m_nHeaderWidth + 3 + m_nValueWidth, sRule.size(), '-');
    }
    out << '\n';
    for (size_t c = 0; c < m_vWidths.size(); ++c) {
        const std::string sHeader = tableText(m_grid.header(c), m_nMaxWidth);
        out << sHeader;
        pad(out, m_nHeaderWidth, cliDisplayWidth(sHeader));
        out << " | " << tableText(m_grid.value(nRow, c).sText, m_nMaxWidth) << '\n';
    }
}

size_t CliGridWriter::blockRows(const CliGrid&) const { return 1; }

size_t cliTableBlockRows(size_t nColumns) {
    // 20 columns allow 5000 rows and are held to 1000; 250 columns give 400. The inner maximum
    // avoids dividing by zero, the outer one keeps a very wide grid from getting a block of 0,
    // with which writeGrid would never advance.
    return std::max<size_t>(1, std::min(TABLE_BLOCK_ROWS, TABLE_BLOCK_CELLS / std::max<size_t>(1, nColumns)));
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
    // Only a field holding a comma, quote or line break is quoted, and its quotes are doubled: a"b
    // becomes "a""b".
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
            // The backslash is escaped too, so a backslash followed by n in the data stays
            // distinct from an escaped line break.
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

std::unique_ptr<CliGridWriter> makeGridWriter(CliFormat eFormat, std::ostream& out, const CliTableStyle& style,
                                              CliTableStart start) {
    switch (eFormat) {
        // The writers keep a reference to the stream, so it must outlive them. Only the table uses
        // the style and the start callback.
        case CliFormat::eTable: return std::make_unique<CliTableWriter>(out, style, std::move(start));
        case CliFormat::eCsv: return std::make_unique<CliDelimitedWriter>(out, ',', csvField, "\r\n");
        case CliFormat::eTsv: return std::make_unique<CliDelimitedWriter>(out, '\t', tsvField, "\n");
        case CliFormat::eJson: return std::make_unique<CliJsonWriter>(out);
        case CliFormat::eNone: break;
    }
    return std::make_unique<CliNoWriter>();
}

void writeGrid(const CliGrid& grid, CliGridWriter& writer) {
    const size_t nRows = grid.rowCount();
    const size_t nBlock = writer.blockRows(grid);
    // With 2500 rows and blocks of 1000 the ranges are 0-1000, 1000-2000 and 2000-2500. A grid
    // without rows goes straight to finish.
    for (size_t nFrom = 0; nFrom < nRows; nFrom += nBlock) writer.writeRows(grid, nFrom, std::min(nRows, nFrom + nBlock));
    writer.finish(grid);
}

void writeGrid(const CliGrid& grid, CliFormat eFormat, std::ostream& out, const CliTableStyle& style) {
    writeGrid(grid, *makeGridWriter(eFormat, out, style));
}
