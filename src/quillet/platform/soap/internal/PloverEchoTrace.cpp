/*
 * Keeps an append-only record of an exchange in a file that stays open from constructor to
 * destructor. For a request, expectBody stores a masked copy of the body, sentHeaders writes the
 * masked header block and rewinds the body position, and sent uses only the size of its data to
 * pick the next stretch of that copy. What is received is written as it arrives. Each write ends
 * with a flush, so the blocks noted before a crash are already out of the process.
 */
#include "quillet/platform/soap/internal/PloverEchoTrace.h"

#include "quillet/platform/soap/PloverException.h"
#include "quillet/platform/soap/PloverHeaderList.h"

#include <algorithm>

PloverEchoTrace::PloverEchoTrace(const std::string& sFileName) : m_pFile(std::fopen(sFileName.c_str(), "ab")) {
    // A failed open throws, so no object exists with a null m_pFile and the other methods use it
    // without a check.
    if (m_pFile == nullptr) {
        Brim_THROW(PloverException(PLOVER_BAD_CONFIGURATION,
                                   "PloverEchoTrace: cannot open the echo file '" + sFileName + "' for appending"),
                   "PloverEchoTrace::PloverEchoTrace");
    }
}

PloverEchoTrace::~PloverEchoTrace() { std::fclose(m_pFile); }

void PloverEchoTrace::note(const std::string& sText) noexcept {
    std::fprintf(m_pFile, "=== %s\n", sText.c_str());
    std::fflush(m_pFile);
}

void PloverEchoTrace::expectBody(std::string_view body) noexcept {
    m_nBodySent = 0;
    try {
        m_sMaskedBody = maskSoapHeader(body);
    } catch (...) {
        // Without memory for the masked copy the body is not shown.
        m_sMaskedBody.clear();
    }
}

void PloverEchoTrace::sentHeaders(std::string_view headers) noexcept {
    m_nBodySent = 0;
    try {
        const std::string sMasked = maskCredentials(headers);
        block("sent", sMasked);
    } catch (...) {
        // Without memory for the masked copy nothing is written: never the unmasked text.
    }
}

void PloverEchoTrace::sent(std::string_view data) noexcept {
    // The masked copy is as long as the body, so a running count of sent bytes finds the right
    // stretch: a body of 100 bytes sent as 60 and 40 shows bytes 0 to 59, then 60 to 99. Both
    // limits matter: when expectBody had to clear the copy, nFrom and nShown are 0, and substr
    // can't throw out of this noexcept method.
    const size_t nFrom = std::min(m_nBodySent, m_sMaskedBody.size());
    const size_t nShown = std::min(data.size(), m_sMaskedBody.size() - nFrom);
    block("sent", std::string_view(m_sMaskedBody).substr(nFrom, nShown));
    m_nBodySent += data.size();
}

void PloverEchoTrace::received(std::string_view data) noexcept { block("received", data); }

void PloverEchoTrace::block(const char* psDirection, std::string_view data) noexcept {
    std::fprintf(m_pFile, "\n--- %s %zu bytes\n", psDirection, data.size());
    // The data has no terminating null and may hold null bytes, so it is written by length and not
    // through a format.
    std::fwrite(data.data(), 1, data.size(), m_pFile);
    std::fflush(m_pFile);
}

std::string PloverEchoTrace::maskCredentials(std::string_view headers) {
    std::string sOut;
    sOut.reserve(headers.size());
    while (!headers.empty()) {
        const size_t nNewline = headers.find('\n');
        // The line keeps its newline, so copied lines join up again unchanged; a last line without
        // one runs to the end.
        const size_t nEnd = nNewline == std::string_view::npos ? headers.size() : nNewline + 1;
        const std::string_view line = headers.substr(0, nEnd);
        headers.remove_prefix(nEnd);

        const size_t nColon = line.find(':');
        // A line without a colon, such as the request line or the closing blank line, gets an
        // empty name and is copied as it stands.
        const std::string sName(line.substr(0, nColon == std::string_view::npos ? 0 : nColon));
        if (PloverHeaderList::equalNames(sName, "Authorization") ||
            PloverHeaderList::equalNames(sName, "Proxy-Authorization")) {
            // The line break is kept behind the mask: "Authorization: Basic abc\r\n" becomes
            // "Authorization: ****\r\n".
            const size_t nBreak = line.find_first_of("\r\n");
            sOut.append(sName).append(": ****").append(nBreak == std::string_view::npos ? std::string_view()
                                                                                       : line.substr(nBreak));
        } else {
            sOut.append(line);
        }
    }
    return sOut;
}

std::string PloverEchoTrace::maskSoapHeader(std::string_view body) {
    // Searches run on body and only sOut is overwritten, so the asterisks can't disturb a later
    // search.
    std::string sOut(body);
    for (size_t nAt = body.find('<'); nAt != std::string_view::npos; nAt = body.find('<', nAt + 1)) {
        const size_t nNameEnd = body.find_first_of(" \t\r\n/>", nAt + 1);
        if (nNameEnd == std::string_view::npos) break;
        const std::string_view name = body.substr(nAt + 1, nNameEnd - nAt - 1);
        // Comments, processing instructions and CDATA sections are skipped whole, so a tag
        // written inside one is not taken for a real one.
        const char* psSkipTo = name.rfind("!--", 0) == 0        ? "-->"
                               : name.rfind("![CDATA[", 0) == 0 ? "]]>"
                               : name.rfind("?", 0) == 0        ? "?>"
                                                                : nullptr;
        if (psSkipTo != nullptr) {
            nAt = body.find(psSkipTo, nAt);
            if (nAt == std::string_view::npos) break;
            continue;
        }
        // The namespace prefix is free to choose, so only the part after the colon is compared:
        // "soap:Header" counts as "Header".
        const size_t nColon = name.find(':');
        const std::string_view localName = nColon == std::string_view::npos ? name : name.substr(nColon + 1);
        // The SOAP Header comes before the Body or not at all.
        if (localName == "Body") break;
        if (localName != "Header") continue;
        const size_t nTagEnd = body.find('>', nNameEnd);
        if (nTagEnd == std::string_view::npos || body[nTagEnd - 1] == '/') {
            // Cut off in its start tag (masked from there on), or an empty Header.
            if (nTagEnd == std::string_view::npos) std::fill(sOut.begin() + nNameEnd, sOut.end(), '*');
            break;
        }
        // The end tag must carry the same prefix as the start tag. In "<h:Header>abc</h:Header>"
        // nTagEnd is 9 and nEnd is 13, so bytes 10 to 12 are masked and both tags stay readable.
        // The loop passes over longer names that merely begin alike, such as "</h:HeaderInfo>".
        const std::string sEndTag = "</" + std::string(name);
        size_t nEnd = body.find(sEndTag, nTagEnd);
        while (nEnd != std::string_view::npos && nEnd + sEndTag.size() < body.size() &&
               std::string_view(" \t\r\n>").find(body[nEnd + sEndTag.size()]) == std::string_view::npos) {
            nEnd = body.find(sEndTag, nEnd + 1);
        }
        // Without its end tag the rest of the body is masked.
        std::fill(sOut.begin() + nTagEnd + 1, nEnd == std::string_view::npos ? sOut.end() : sOut.begin() + nEnd, '*');
        break;
    }
    return sOut;
}
