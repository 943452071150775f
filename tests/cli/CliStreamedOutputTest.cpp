// An Execute answer printed while it is parsed prints, byte for byte, what the command prints
// from the answer's stored dataset, in every format: the saved answers of the other tests, and
// answers whose cells come out of order or twice. A cell that comes after its row was written
// fails the command once the rest is printed.
#include "CliDatasetPrinter.h"
#include "CliResultGrids.h"

#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/parsing/XMLAExecuteResponse.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/platform/base/I18NString.h"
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

class Parse {
public:
    explicit Parse(const std::string& sAnswer)
        : m_sAnswer(sAnswer), m_converter("UTF-8"),
          m_handler(m_converter, sAnswer.find("<T>") != std::string::npos ? 1 : 0, 5, 1, 0, nullptr) {}

    void run() {
        XMLASAXParser parser(&m_handler);
        if (parser.parse(m_sAnswer.data(), static_cast<int>(m_sAnswer.size())) == 0) {
            throw std::runtime_error("rejected: " + std::string(parser.errorString()));
        }
    }
    XMLAExecuteResponseHandler& handler() { return m_handler; }

private:
    std::string m_sAnswer;
    I18NConverter m_converter;
    XMLAExecuteResponseHandler m_handler;
};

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
    std::ostringstream out;
    std::ostringstream err;
    CliResultOutput output(options, out, err);
    writeGrid(*pGrid, output);
    return {out.str(), err.str(), std::string()};
}

Printed printedStreamed(const std::string& sAnswer, CliFormat eFormat) {
    Parse parse(sAnswer);
    const CliOptions options = optionsFor(eFormat);
    std::ostringstream out;
    std::ostringstream err;
    const CliStopwatch stopwatch;
    CliDatasetPrinter printer(options, out, err, nullptr, [] { return size_t(0); }, stopwatch);
    parse.handler().m_pReceiver = &printer;
    Printed printed;
    try {
        printer.run([&] {
            parse.run();
            printer.receiveEnd();
        });
    } catch (const std::exception& failure) {
        printed.sFailure = failure.what();
    }
    printed.sOut = out.str();
    printed.sErr = err.str();
    return printed;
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
            const Printed stored = printedStored(c.sAnswer, eFormat);
            const Printed streamed = printedStreamed(c.sAnswer, eFormat);
            EXPECT_EQ(streamed.sFailure, "") << c.sName;
            EXPECT_EQ(streamed.sOut, stored.sOut) << c.sName << " in format " << static_cast<int>(eFormat);
            EXPECT_EQ(streamed.sErr, stored.sErr) << c.sName << " in format " << static_cast<int>(eFormat);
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
