/*
 * Appends a connection's traffic to an echo file, as notes and as blocks headed by direction and
 * byte count. Outgoing headers pass through a masking copy first, while other data is written byte
 * for byte. Each entry is flushed at once, so the file stays current if the process dies. Write
 * errors are ignored, so tracing does not stop a request.
 */
#include "platform/PloverEchoTrace.h"

#include "platform/PloverException.h"
#include "platform/PloverHeaderList.h"

PloverEchoTrace::PloverEchoTrace(const std::string& sFileName) : m_pFile(std::fopen(sFileName.c_str(), "ab")) {
    if (m_pFile == nullptr) {
        Brim_THROW(PloverException(PLOVER_BAD_CONFIGURATION,
                                   "PloverEchoTrace: cannot open the echo file '" + sFileName + "' for appending"),
                   "PloverEchoTrace::PloverEchoTrace");
    }
}

// The constructor throws when the file cannot be opened, so the handle here is never null.
PloverEchoTrace::~PloverEchoTrace() { std::fclose(m_pFile); }

void PloverEchoTrace::note(const std::string& sText) noexcept {
    std::fprintf(m_pFile, "=== %s\n", sText.c_str());
    std::fflush(m_pFile);
}

void PloverEchoTrace::sentHeaders(std::string_view headers) noexcept {
    try {
        const std::string sMasked = maskCredentials(headers);
        block("sent", sMasked);
    } catch (...) {
        // Without memory for the masked copy nothing is written: never the unmasked text.
    }
}

// Nothing is masked on this path, so headers with credentials must go through sentHeaders.
void PloverEchoTrace::sent(std::string_view data) noexcept { block("sent", data); }

void PloverEchoTrace::received(std::string_view data) noexcept { block("received", data); }

// The count is of the bytes written here, which for headers is the masked length.
void PloverEchoTrace::block(const char* psDirection, std::string_view data) noexcept {
    std::fprintf(m_pFile, "\n--- %s %zu bytes\n", psDirection, data.size());
    std::fwrite(data.data(), 1, data.size(), m_pFile);
    std::fflush(m_pFile);
}

std::string PloverEchoTrace::maskCredentials(std::string_view headers) {
    std::string sOut;
    sOut.reserve(headers.size());
    while (!headers.empty()) {
        const size_t nNewline = headers.find('\n');
        const size_t nEnd = nNewline == std::string_view::npos ? headers.size() : nNewline + 1;
        const std::string_view line = headers.substr(0, nEnd);
        headers.remove_prefix(nEnd);

        const size_t nColon = line.find(':');
        // A line without a colon, such as the request line "POST /x HTTP/1.1", gets an empty name
        // and is copied unchanged.
        const std::string sName(line.substr(0, nColon == std::string_view::npos ? 0 : nColon));
        if (PloverHeaderList::equalNames(sName, "Authorization") ||
            PloverHeaderList::equalNames(sName, "Proxy-Authorization")) {
            // The line's own ending is kept: "Authorization: Basic abc\r\n" becomes
            // "Authorization: ****\r\n", and a last line without a break gains none.
            const size_t nBreak = line.find_first_of("\r\n");
            sOut.append(sName).append(": ****").append(nBreak == std::string_view::npos ? std::string_view()
                                                                                       : line.substr(nBreak));
        } else {
            sOut.append(line);
        }
    }
    return sOut;
}
