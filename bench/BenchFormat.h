// What the answer generators share: number text (one printf-style format with one unsigned
// argument), and the SOAP envelope around a rowset root as servers write it.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

inline std::string formatNumber(const char* psFormat, uint64_t n) {
    char buffer[64];
    const int nLength = std::snprintf(buffer, sizeof buffer, psFormat, n);
    return std::string(buffer, static_cast<size_t>(nLength));
}

// The envelope, the method's response element (DiscoverResponse, ExecuteResponse) and its
// return, up to the rowset root's start tag; and what closes them after the root's last row.
inline void appendRowsetHead(std::string& sOut, const char* psResponse) {
    sOut += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Header/>"
            "<SOAP-ENV:Body><cxmla:";
    sOut += psResponse;
    sOut += " xmlns:cxmla=\"urn:schemas-microsoft-com:xml-analysis\">"
            "<cxmla:return><root xmlns=\"urn:schemas-microsoft-com:xml-analysis:rowset\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:sql=\"urn:schemas-microsoft-com:xml-sql\">\n";
}

inline void appendRowsetTail(std::string& sOut, const char* psResponse) {
    sOut += "</root></cxmla:return></cxmla:";
    sOut += psResponse;
    sOut += "></SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
}
