#include "MDDataSetGenerator.h"

#include <cstdio>

namespace {

void appendf(std::string& sOut, const char* psFormat, size_t a, size_t b = 0) {
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, psFormat, a, b);
    sOut.append(buffer, static_cast<size_t>(n));
}

void appendAxis(std::string& sOut, const char* psAxis, size_t nTuples) {
    sOut += "<Axis name=\"";
    sOut += psAxis;
    sOut += "\"><Tuples>";
    for (size_t i = 0; i < nTuples; ++i) {
        sOut += "<Tuple><Member Hierarchy=\"H";
        sOut += psAxis;
        appendf(sOut, "\"><UName>[H].[All].[M%zu]</UName><Caption>M%zu</Caption>", i, i);
        sOut += "<LName>[H].[L]</LName><LNum>1</LNum><DisplayInfo>0</DisplayInfo></Member></Tuple>\n";
    }
    sOut += "</Tuples></Axis>";
}

}  // namespace

std::string makeMDDataSetAnswer(size_t nColumns, size_t nRows) {
    std::string sOut;
    sOut.reserve(nColumns * nRows * 150 + 4096);
    sOut += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Header/>"
            "<SOAP-ENV:Body><cxmla:ExecuteResponse xmlns:cxmla=\"urn:schemas-microsoft-com:xml-analysis\">"
            "<cxmla:return><root xmlns=\"urn:schemas-microsoft-com:xml-analysis:mddataset\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
            "<OlapInfo><CubeInfo><Cube><CubeName>Sales</CubeName></Cube></CubeInfo><AxesInfo>";
    for (const char* psAxis : {"Axis0", "Axis1"}) {
        sOut += "<AxisInfo name=\"";
        sOut += psAxis;
        sOut += "\"><HierarchyInfo name=\"H";
        sOut += psAxis;
        sOut += "\"><UName name=\"[H].[MEMBER_UNIQUE_NAME]\"/><Caption name=\"[H].[MEMBER_CAPTION]\"/>"
                "<LName name=\"[H].[LEVEL_UNIQUE_NAME]\"/><LNum name=\"[H].[LEVEL_NUMBER]\"/>"
                "<DisplayInfo name=\"[H].[DISPLAY_INFO]\"/></HierarchyInfo></AxisInfo>";
    }
    sOut += "</AxesInfo><CellInfo><Value name=\"VALUE\"/><FmtValue name=\"FORMATTED_VALUE\"/>"
            "<FormatString name=\"FORMAT_STRING\"/></CellInfo></OlapInfo><Axes>\n";
    appendAxis(sOut, "Axis0", nColumns);
    appendAxis(sOut, "Axis1", nRows);
    sOut += "</Axes><CellData>\n";
    for (size_t nOrdinal = 0; nOrdinal < nColumns * nRows; ++nOrdinal) {
        const size_t nValue = nOrdinal * 7919 % 100000;
        appendf(sOut, "<Cell CellOrdinal=\"%zu\"><Value xsi:type=\"xsd:double\">%zu.25</Value>", nOrdinal, nValue);
        appendf(sOut, "<FmtValue>%zu.25</FmtValue><FormatString>Standard</FormatString></Cell>\n", nValue);
    }
    sOut += "</CellData></root></cxmla:return></cxmla:ExecuteResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
    return sOut;
}
