// An answer printed while it is parsed prints, byte for byte, what the command prints from the
// answer's stored dataset or rowset, in every format. Execute answers: the saved answers of the
// other tests, and answers whose cells come out of order or twice; a cell that comes after its
// row was written fails the command once the rest is printed. Rowsets (Discover and tabular
// answers): the saved answers, rows that name new columns or leave out later ones, and answers
// of more than one table block; a column named after rows were written fails the command once
// the rest is printed.
#include "CliDatasetPrinter.h"
#include "CliResultGrids.h"
#include "CliRowsetColumns.h"
#include "CliRowsetJson.h"
#include "CliRowsetPrinter.h"

#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/parsing/XMLAExecuteResponse.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/parsing/XMLATabularResponse.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/results/XMLARowset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The cells of a stored dataset, read as the command read them before it printed answers
// while they arrive.
class StoredCells : public CliCells {
public:
    StoredCells(XMLARowset& rowset, bool bFormatted)
        : m_rowset(rowset), m_bFormatted(bFormatted),
          m_nValueColumn(std::max(0, rowset.getColumnIndex(I18NString("VALUE")))),
          m_nFormattedColumn(rowset.getColumnIndex(I18NString("FORMATTED_VALUE"))) {}

    CliValue value(size_t nOrdinal) const override {
        return cliShownValue(property(nOrdinal, m_nValueColumn), property(nOrdinal, m_nFormattedColumn), m_bFormatted);
    }
    std::vector<size_t> ordinals(size_t nLimit) const override {
        std::vector<size_t> vOrdinals;
        for (size_t nOrdinal = 0; nOrdinal < nLimit && nOrdinal < m_rowset.rowCount(); ++nOrdinal) {
            if (row(nOrdinal) != nullptr) vOrdinals.push_back(nOrdinal);
        }
        return vOrdinals;
    }

private:
    XMLAResultRow* row(size_t nOrdinal) const {
        XMLAResultRow* pRow = nullptr;
        return m_rowset.getResultRow(static_cast<unsigned>(nOrdinal), &pRow) != 0 ? pRow : nullptr;
    }
    CliValue property(size_t nOrdinal, int nColumn) const {
        if (nColumn < 0 || row(nOrdinal) == nullptr) return CliValue::null();
        return CliValue::fromCell(m_rowset.getRowColumn(static_cast<unsigned>(nOrdinal), nColumn));
    }

    XMLARowset& m_rowset;
    bool m_bFormatted;
    int m_nValueColumn;
    int m_nFormattedColumn;
};

struct Printed {
    std::string sOut;
    std::string sErr;
    std::string sFailure;
};

CliOptions optionsFor(CliFormat eFormat) {
    CliOptions options;
    options.eFormat = eFormat;
    options.eExpanded = CliExpanded::eOff;
    options.bNoPager = true;
    return options;
}

// A saved answer's body, without the HTTP status line and headers of a captured one.
std::string fixtureBody(const std::string& sName) {
    std::ifstream file(std::string(QUILLET_TEST_FIXTURES) + "/" + sName, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    const std::string sText = text.str();
    if (sText.compare(0, 5, "HTTP/") != 0) return sText;
    return sText.substr(sText.find("\r\n\r\n") + 4);
}

void parseWith(XERCES_CPP_NAMESPACE::DefaultHandler& handler, const std::string& sAnswer) {
    XMLASAXParser parser(&handler);
    if (parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size())) == 0) {
        throw std::runtime_error("rejected: " + std::string(parser.errorString()));
    }
}

class Parse {
public:
    explicit Parse(const std::string& sAnswer)
        : m_sAnswer(sAnswer), m_converter("UTF-8"),
          m_handler(m_converter, sAnswer.find("<T>") != std::string::npos ? 1 : 0, 5, 1, 0, nullptr) {}

    void run() { parseWith(m_handler, m_sAnswer); }
    XMLAExecuteResponseHandler& handler() { return m_handler; }

private:
    std::string m_sAnswer;
    I18NConverter m_converter;
    XMLAExecuteResponseHandler m_handler;
};

Printed printedGrid(const CliGrid& grid, const CliOptions& options) {
    std::ostringstream out;
    std::ostringstream err;
    CliResultOutput output(options, out, err);
    writeGrid(grid, output);
    return {out.str(), err.str(), std::string()};
}

Printed printedStored(const std::string& sAnswer, CliFormat eFormat) {
    Parse parse(sAnswer);
    parse.run();
    XMLADataset dataset;
    dataset.init(&parse.handler(), 0);
    const CliOptions options = optionsFor(eFormat);
    const bool bForPeople = eFormat == CliFormat::eTable;
    const StoredCells cells(*dataset.m_pCellRowset, bForPeople);
    const std::unique_ptr<CliDatasetGrid> pGrid =
        makeDatasetGrid(dataset, cells, bForPeople ? CliLabels::eAuto : CliLabels::eCaption);
    return printedGrid(*pGrid, options);
}

// What the printer printed of an answer handed to it by the parse, and how it failed.
template <typename Printer, typename Run>
Printed printedWhileParsed(Printer& printer, const std::ostringstream& out, const std::ostringstream& err,
                           const Run& parse) {
    Printed printed;
    try {
        printer.run([&] {
            parse();
            printer.receiveEnd();
        });
    } catch (const std::exception& failure) {
        printed.sFailure = failure.what();
    }
    printed.sOut = out.str();
    printed.sErr = err.str();
    return printed;
}

Printed printedStreamed(const std::string& sAnswer, CliFormat eFormat) {
    Parse parse(sAnswer);
    const CliOptions options = optionsFor(eFormat);
    std::ostringstream out;
    std::ostringstream err;
    const CliStopwatch stopwatch;
    CliDatasetPrinter printer(options, out, err, nullptr, [] { return size_t(0); }, stopwatch);
    parse.handler().m_pReceiver = &printer;
    return printedWhileParsed(printer, out, err, [&] { parse.run(); });
}

// The streamed printing succeeded and printed what the stored one printed.
void expectPrintedAlike(const Printed& streamed, const Printed& stored, const std::string& sCase) {
    EXPECT_EQ(streamed.sFailure, "") << sCase;
    EXPECT_EQ(streamed.sOut, stored.sOut) << sCase;
    EXPECT_EQ(streamed.sErr, stored.sErr) << sCase;
}

// An answer of the given axes (AxisInfo and Axis elements of one hierarchy H, captions only)
// and cells (ordinal, value, formatted value; an empty formatted value is left out).
struct Cell {
    unsigned nOrdinal;
    const char* psValue;
    const char* psFormatted;
};

std::string answer(const std::vector<std::vector<std::string>>& vAxes, const std::vector<Cell>& vCells) {
    std::string sInfo;
    std::string sAxes;
    for (size_t a = 0; a < vAxes.size(); ++a) {
        const std::string sName = "Axis" + std::to_string(a);
        const std::string sHierarchy = "H" + std::to_string(a);
        sInfo += "<AxisInfo name=\"" + sName + "\"><HierarchyInfo name=\"" + sHierarchy + "\"><Caption name=\"[" +
                 sHierarchy + "].[MEMBER_CAPTION]\"/></HierarchyInfo></AxisInfo>";
        sAxes += "<Axis name=\"" + sName + "\"><Tuples>";
        for (const std::string& sCaption : vAxes[a]) {
            sAxes += "<Tuple><Member Hierarchy=\"" + sHierarchy + "\"><Caption>" + sCaption + "</Caption></Member></Tuple>";
        }
        sAxes += "</Tuples></Axis>";
    }
    std::string sCells;
    for (const Cell& cell : vCells) {
        sCells += "<Cell CellOrdinal=\"" + std::to_string(cell.nOrdinal) + "\">";
        if (cell.psValue[0] != '\0') sCells += std::string("<Value>") + cell.psValue + "</Value>";
        if (cell.psFormatted[0] != '\0') sCells += std::string("<FmtValue>") + cell.psFormatted + "</FmtValue>";
        sCells += "</Cell>";
    }
    return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<SOAP-ENV:Body><ExecuteResponse xmlns=\"urn:schemas-microsoft-com:xml-analysis\"><return>"
           "<root xmlns=\"urn:schemas-microsoft-com:xml-analysis:mddataset\"><OlapInfo><AxesInfo>" +
           sInfo +
           "</AxesInfo><CellInfo><Value name=\"VALUE\"/><FmtValue name=\"FORMATTED_VALUE\"/></CellInfo></OlapInfo>"
           "<Axes>" +
           sAxes + "</Axes><CellData>" + sCells +
           "</CellData></root></return></ExecuteResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

const std::vector<std::vector<std::string>> g_vTwoByThree = {{"A", "B"}, {"X", "Y", "Z"}};

// A stored rowset read as the command read it before it printed rowsets while they arrive:
// a row that leaves out a later column shows NULL there.
class StoredRowsetGrid : public CliGrid {
public:
    explicit StoredRowsetGrid(XMLARowset& rowset) : m_rowset(rowset) {}
    size_t columnCount() const override { return m_rowset.columnCount(); }
    std::string header(size_t nColumn) const override {
        return m_rowset.getColumnInfo(static_cast<int>(nColumn))->m_sName;
    }
    size_t rowCount() const override { return m_rowset.rowCount(); }
    CliValue value(size_t nRow, size_t nColumn) const override {
        return cliTypedRowsetValue(cliRowsetColumnKind(header(nColumn)), CliValue::fromCell(cell(nRow, nColumn)));
    }
    std::string json(size_t nRow, size_t nColumn) const override {
        return cell(nRow, nColumn) == nullptr ? std::string() : columnValuesJson(m_rowset, static_cast<int>(nColumn));
    }

private:
    // Puts the cursor on the row.
    const XMLACell* cell(size_t nRow, size_t nColumn) const {
        return m_rowset.getRowColumn(static_cast<unsigned>(nRow), static_cast<int>(nColumn));
    }

    XMLARowset& m_rowset;
};

// The handler of a Discover answer, or of a tabular Execute answer.
class RowsetParse {
public:
    RowsetParse(const std::string& sAnswer, bool bTabular) : m_sAnswer(sAnswer), m_converter("UTF-8") {
        if (bTabular) {
            m_pTabular = std::make_unique<XMLATabularResponseHandler>(m_converter, nullptr);
        } else {
            m_pDiscover = std::make_unique<XMLADiscoverResponseHandler>(m_converter, nullptr);
        }
    }

    XMLARowsetHandler& handler() {
        return m_pTabular ? static_cast<XMLARowsetHandler&>(*m_pTabular) : *m_pDiscover;
    }
    void run() {
        if (m_pTabular) {
            parseWith(*m_pTabular, m_sAnswer);
        } else {
            parseWith(*m_pDiscover, m_sAnswer);
        }
        handler().checkForFaults("test", nullptr);
    }

private:
    std::string m_sAnswer;
    I18NConverter m_converter;
    std::unique_ptr<XMLADiscoverResponseHandler> m_pDiscover;
    std::unique_ptr<XMLATabularResponseHandler> m_pTabular;
};

// The summary line with its elapsed time left out, which differs from run to run.
void dropElapsed(Printed& printed) {
    const size_t nAt = printed.sOut.find(" elapsed=");
    if (nAt != std::string::npos) printed.sOut.erase(nAt);
}

Printed printedStoredRowset(const std::string& sAnswer, bool bTabular, CliFormat eFormat) {
    RowsetParse parse(sAnswer, bTabular);
    parse.run();
    XMLARowset rowset(parse.handler().takeResultArray());
    if (eFormat == CliFormat::eNone) {
        Printed printed{summarizeRowset(rowset.rowCount(), rowset.columnCount(), 0, 0.0) + "\n", "", ""};
        dropElapsed(printed);
        return printed;
    }
    return printedGrid(StoredRowsetGrid(rowset), optionsFor(eFormat));
}

Printed printedStreamedRowset(const std::string& sAnswer, bool bTabular, CliFormat eFormat) {
    RowsetParse parse(sAnswer, bTabular);
    const CliOptions options = optionsFor(eFormat);
    std::ostringstream out;
    std::ostringstream err;
    const CliStopwatch stopwatch;
    CliRowsetPrinter printer(options, out, err, nullptr, [] { return size_t(0); }, stopwatch);
    parse.handler().m_pReceiver = &printer;
    return printedWhileParsed(printer, out, err, [&] { parse.run(); });
}

// A Discover answer of these rows, each its elements' names and texts in order.
std::string discoverAnswer(const std::vector<std::vector<std::pair<std::string, std::string>>>& vRows) {
    std::string sRows;
    for (const auto& row : vRows) {
        sRows += "<row>";
        for (const auto& column : row) sRows += "<" + column.first + ">" + column.second + "</" + column.first + ">";
        sRows += "</row>";
    }
    return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<SOAP-ENV:Body><DiscoverResponse xmlns=\"urn:schemas-microsoft-com:xml-analysis\"><return>"
           "<root xmlns=\"urn:schemas-microsoft-com:xml-analysis:rowset\">" +
           sRows + "</root></return></DiscoverResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// nRows rows of CATALOG_NAME and LEVEL_NUMBER, DESCRIPTION named first by row nDescribed.
std::string describedRows(size_t nRows, size_t nDescribed) {
    std::vector<std::vector<std::pair<std::string, std::string>>> vRows;
    for (size_t r = 0; r < nRows; ++r) {
        vRows.push_back({{"CATALOG_NAME", "c" + std::to_string(r)}, {"LEVEL_NUMBER", std::to_string(r % 7)}});
        if (r >= nDescribed && r % 2 == 0) vRows.back().push_back({"DESCRIPTION", "row, " + std::to_string(r)});
    }
    return discoverAnswer(vRows);
}

// A tabular answer of nRows rows of a typed key, a text and an untyped value.
std::string tabularAnswer(size_t nRows) {
    std::string sRows;
    for (size_t r = 0; r < nRows; ++r) {
        sRows += "<row><K>" + std::to_string(r) + "</K><T>name \"" + std::to_string(r * 31 % 1000) + "\"</T>" +
                 (r % 3 == 0 ? std::string() : "<V xsi:type=\"xsd:double\">" + std::to_string(r) + ".5</V>") +
                 "</row>";
    }
    return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<SOAP-ENV:Body><ExecuteResponse xmlns=\"urn:schemas-microsoft-com:xml-analysis\"><return>"
           "<root xmlns=\"urn:schemas-microsoft-com:xml-analysis:rowset\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<xsd:schema><xsd:complexType name=\"row\"><xsd:sequence>"
           "<xsd:element name=\"K\" type=\"xsd:long\"/><xsd:element name=\"T\" type=\"xsd:string\"/>"
           "<xsd:element name=\"V\"/></xsd:sequence></xsd:complexType></xsd:schema>" +
           sRows + "</root></return></ExecuteResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

const CliFormat g_aFormats[] = {CliFormat::eTable, CliFormat::eCsv, CliFormat::eTsv, CliFormat::eJson, CliFormat::eNone};

}  // namespace

TEST(CliStreamedOutputTest, PrintsWhatTheStoredDatasetPrints) {
    QuilletInitialize();
    struct Case {
        std::string sName;
        std::string sAnswer;
    };
    std::vector<Case> vCases;
    for (const char* psFixture :
         {"mondrian/20_execute_md_tuple_2axes_slicer_content_data.http", "mondrian/24_execute_empty_cells_content_data.http",
          "mondrian/29_execute_zero_axes_content_data.http", "mondrian/31_execute_unicode_content_data.http",
          "mondrian/35_execute_non_empty_no_rows_content_data.http",
          "mondrian/38_execute_cdata_statement_content_data.http", "handmade/execute_cells_defaults_errors.xml",
          "handmade/execute_concise.xml", "handmade/execute_names_beyond_latin1.xml", "handmade/execute_numbers.xml",
          "handmade/execute_slicer.xml"}) {
        vCases.push_back({psFixture, fixtureBody(psFixture)});
    }
    vCases.push_back({"in order, with gaps", answer(g_vTwoByThree, {{0, "1", "$1"}, {3, "4", ""}, {5, "6", "$6"}})});
    // Out of order within the rows not yet written: held to the end.
    vCases.push_back({"out of order", answer(g_vTwoByThree, {{0, "1", "$1"}, {1, "2", ""}, {3, "4", ""}, {2, "3", "$3"},
                                                             {5, "6", ""}, {4, "5", "$5"}})});
    // Sent twice, the second time with other values.
    vCases.push_back({"sent twice", answer(g_vTwoByThree, {{0, "1", ""}, {1, "2", "$2"}, {1, "20", "two"}, {2, "3", ""},
                                                           {2, "30", ""}})});
    vCases.push_back({"one axis", answer({{"A", "B", "C"}}, {{2, "3", ""}, {0, "1", "$1"}})});
    // Three axes: a line per cell, known at the end.
    vCases.push_back({"three axes", answer({{"A", "B"}, {"X"}, {"P", "Q"}},
                                           {{3, "4", ""}, {0, "1", "$1"}, {2, "", "fmt"}})});
    for (const Case& c : vCases) {
        for (const CliFormat eFormat : {CliFormat::eTable, CliFormat::eCsv, CliFormat::eTsv, CliFormat::eJson}) {
            expectPrintedAlike(printedStreamed(c.sAnswer, eFormat), printedStored(c.sAnswer, eFormat),
                               c.sName + " in format " + std::to_string(static_cast<int>(eFormat)));
        }
    }
    QuilletTerminate();
}

TEST(CliStreamedOutputTest, ACellAfterItsRowWasWrittenFailsOnceTheRestIsPrinted) {
    QuilletInitialize();
    // Cell 4 passes the first two rows, which are written without cell 1; from cell 1 on, the
    // rest is held, so that cell 6 does not pass the third row, which still shows cell 5.
    const std::vector<std::vector<std::string>> vAxes = {{"A", "B"}, {"X", "Y", "Z", "W"}};
    const Printed printed = printedStreamed(
        answer(vAxes, {{0, "1", ""}, {4, "5", ""}, {1, "2", ""}, {6, "7", ""}, {5, "6", ""}}), CliFormat::eCsv);
    EXPECT_EQ(printed.sOut, "H1,A,B\r\nX,1,\r\nY,,\r\nZ,5,6\r\nW,7,\r\n");
    EXPECT_NE(printed.sFailure.find("cell 1 after its row was printed"), std::string::npos) << printed.sFailure;
    QuilletTerminate();
}

TEST(CliStreamedOutputTest, PrintsWhatTheStoredRowsetPrints) {
    QuilletInitialize();
    struct Case {
        std::string sName;
        std::string sAnswer;
        bool bTabular;
    };
    std::vector<Case> vCases;
    for (const char* psFixture : {"mondrian/01_discover_datasources.http", "mondrian/03_mdschema_cubes.http",
                                  "mondrian/08_mdschema_members_level.http", "mondrian/40_discover_schema_rowsets.http",
                                  "handmade/discover_datasources_provider_types.xml",
                                  "handmade/discover_rows_and_messages.xml", "handmade/discover_xml_metadata.xml",
                                  "handmade/mdschema_functions_parameterinfo.xml"}) {
        vCases.push_back({psFixture, fixtureBody(psFixture), false});
    }
    for (const char* psFixture : {"handmade/execute_tabular_evaluate.xml", "handmade/execute_tabular_types.xml"}) {
        vCases.push_back({psFixture, fixtureBody(psFixture), true});
    }
    vCases.push_back({"no rows", discoverAnswer({}), false});
    vCases.push_back({"rows without columns", discoverAnswer({{}, {}}), false});
    // Later rows name columns the first left out, and leave out columns that earlier rows had.
    vCases.push_back({"columns named later", discoverAnswer({{{"A", "1"}}, {{"B", "x"}}, {{"A", "2"}, {"C", "y"}}}), false});
    vCases.push_back({"a column named in the first block", describedRows(2500, 600), false});
    vCases.push_back({"a large tabular answer", tabularAnswer(3500), true});
    for (const Case& c : vCases) {
        for (const CliFormat eFormat : g_aFormats) {
            Printed streamed = printedStreamedRowset(c.sAnswer, c.bTabular, eFormat);
            if (eFormat == CliFormat::eNone) dropElapsed(streamed);
            expectPrintedAlike(streamed, printedStoredRowset(c.sAnswer, c.bTabular, eFormat),
                               c.sName + " in format " + std::to_string(static_cast<int>(eFormat)));
        }
    }
    QuilletTerminate();
}

TEST(CliStreamedOutputTest, AColumnNamedAfterRowsWereWrittenFailsOnceTheRestIsPrinted) {
    QuilletInitialize();
    // The first block is written before row 1000 names DESCRIPTION, or the row of a tabular
    // answer a column its schema left out.
    const Printed discover = printedStreamedRowset(describedRows(1002, 1000), false, CliFormat::eCsv);
    EXPECT_EQ(discover.sOut.substr(0, 27), "CATALOG_NAME,LEVEL_NUMBER\r\n");
    EXPECT_NE(discover.sOut.find("\r\nc1001,0\r\n"), std::string::npos);
    EXPECT_EQ(discover.sOut.find("DESCRIPTION"), std::string::npos);
    EXPECT_NE(discover.sFailure.find("named column DESCRIPTION after 1000 rows were printed"), std::string::npos)
        << discover.sFailure;
    const std::string sTabular = tabularAnswer(1002);
    const Printed tabular = printedStreamedRowset(
        sTabular.substr(0, sTabular.rfind("</row>")) + "<W>late</W>" + sTabular.substr(sTabular.rfind("</row>")),
        true, CliFormat::eJson);
    EXPECT_NE(tabular.sOut.find("[1001,\"name \\\"31\\\"\",1001.5]]}"), std::string::npos) << tabular.sOut;
    EXPECT_NE(tabular.sFailure.find("named column W after 1001 rows were printed"), std::string::npos)
        << tabular.sFailure;
    // Without output, a later column only counts.
    const Printed counted = printedStreamedRowset(describedRows(1002, 1000), false, CliFormat::eNone);
    EXPECT_EQ(counted.sFailure, "");
    EXPECT_EQ(counted.sOut.substr(0, 19), "rows=1002 columns=3");
    QuilletTerminate();
}

TEST(CliStreamedOutputTest, RowsBeforeAFaultStayPrinted) {
    QuilletInitialize();
    // Rows still held for the first block are not printed.
    const Printed printed = printedStreamedRowset(fixtureBody("handmade/fault_after_rows.xml"), false, CliFormat::eCsv);
    EXPECT_EQ(printed.sOut, "");
    EXPECT_NE(printed.sFailure.find("late failure"), std::string::npos) << printed.sFailure;
    const std::string sTabular = tabularAnswer(1500);
    const Printed tabular = printedStreamedRowset(
        sTabular.substr(0, sTabular.find("</root>")) +
            "</root></return></ExecuteResponse><SOAP-ENV:Fault><faultcode>Server</faultcode>"
            "<faultstring>late failure</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>",
        true, CliFormat::eCsv);
    EXPECT_EQ(tabular.sOut.substr(0, 9), "K,T,V\r\n0,");
    EXPECT_NE(tabular.sOut.find("\r\n1499,"), std::string::npos);
    EXPECT_NE(tabular.sFailure.find("late failure"), std::string::npos) << tabular.sFailure;
    QuilletTerminate();
}

TEST(CliStreamedOutputTest, ALargeTabularAnswerPrintsEveryRow) {
    QuilletInitialize();
    constexpr size_t ROWS = 25000;
    const std::string sAnswer = tabularAnswer(ROWS);
    const Printed csv = printedStreamedRowset(sAnswer, true, CliFormat::eCsv);
    EXPECT_EQ(csv.sFailure, "");
    EXPECT_EQ(static_cast<size_t>(std::count(csv.sOut.begin(), csv.sOut.end(), '\n')), ROWS + 1);
    // Row 24999 leaves V out, as every third row does.
    const std::string sLast = "24998,\"name \"\"" + std::to_string(24998 * 31 % 1000) + "\"\"\",24998.5\r\n" +
                              "24999,\"name \"\"" + std::to_string(24999 * 31 % 1000) + "\"\"\",\r\n";
    EXPECT_EQ(csv.sOut.substr(csv.sOut.size() - sLast.size()), sLast);
    const Printed table = printedStreamedRowset(sAnswer, true, CliFormat::eTable);
    EXPECT_EQ(table.sFailure, "");
    EXPECT_EQ(static_cast<size_t>(std::count(table.sOut.begin(), table.sOut.end(), '\n')), ROWS + 3);
    EXPECT_EQ(table.sOut.substr(table.sOut.size() - 13), "(25000 rows)\n");
    QuilletTerminate();
}
