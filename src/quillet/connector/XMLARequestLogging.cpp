// Request and response log files under the library's logs directory. Log writing never fails a
// request: a file that cannot be written is skipped.
#include "quillet/connector/XMLAConnector.h"

#include "quillet/lib/internal/QuilletLogsDirectory.h"
#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/internal/BrimFmDir.h"
#include "quillet/platform/soap/PloverAttachmentReader.h"
#include "quillet/util/XMLAUtils.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t g_nNameBufferSize = 512;
constexpr size_t g_nMaximumRequestIdDirectory = 128;
const char g_sPassportMask[] = "********";

// A request id names a subdirectory only when it is one plain name, so that no id can place a
// log file outside the logs directory or in a directory of an unexpected name.
bool isPlainDirectoryName(const std::string& sName) {
    if (sName.empty() || sName.size() > g_nMaximumRequestIdDirectory || sName == "." || sName == "..") return false;
    for (const char c : sName) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

// A header value the server chose, written into a comment line of the saved attachment: no two
// hyphens may meet there, nor may one end the text before the closing "-->", so that the
// comment holds the whole value and the file stays readable as XML. A space goes after each
// hyphen that another hyphen or the end would follow.
void appendCommentText(BrimByteBuffer& buffer, const char* psText) {
    if (psText == nullptr) return;
    for (const char* p = psText; *p != '\0'; ++p) {
        buffer.append(*p);
        if (*p == '-' && (p[1] == '-' || p[1] == '\0')) buffer.append(' ');
    }
}

// The format entries of one action: request, answer, attachment (0 for none).
struct LogFormats {
    long nRequest;
    long nResponse;
    long nAttachment;
};

LogFormats formatsOf(int action, bool bDetail) {
    switch (action) {
        case XMLASOAPActionDiscover: return bDetail ? LogFormats{2214, 2220, 2225} : LogFormats{2213, 2219, 2225};
        case XMLASOAPActionExecute: return {2215, 2221, 2226};
        case XMLASOAPActionPrepare: return {2216, 2222, 2227};
        case XMLASOAPActionCancel: return {2217, 2223, 0};
        default: return {2218, 2224, 0};
    }
}

// The file name from a catalogue format; empty when it does not fit the name buffer, or when
// the library has no logs directory (it was not started), which would put the files at the root.
std::string fileName(long nFormat, const std::string& sDirectory, long nStartClock, int nCounter, const char* detail,
                     int number) {
    if (sDirectory.empty()) return std::string();
    char sName[g_nNameBufferSize];
    const char* psFormat = OrmetI18Nres::getChar(nFormat);
    int nLength;
    if (detail != nullptr) {
        nLength = std::snprintf(sName, sizeof(sName), psFormat, sDirectory.c_str(), nStartClock, nCounter, detail);
    } else {
        nLength = std::snprintf(sName, sizeof(sName), psFormat, sDirectory.c_str(), nStartClock, nCounter, number);
    }
    if (nLength < 0 || static_cast<size_t>(nLength) >= sizeof(sName)) return std::string();
    return std::string(sName, static_cast<size_t>(nLength));
}

void writeFile(const std::string& sName, const char* pText, size_t nLength) {
    if (!sName.empty()) XMLAUtils::writeTextToFile(pText, nLength, sName.c_str());
}

// The file beside an answer's that tells why its request failed: the answer file itself keeps
// the server's bytes, so that it can be read again as the answer it was.
std::string failureFileName(const std::string& sResponseName) {
    if (sResponseName.empty()) return sResponseName;
    const std::string sXml = ".xml";
    const bool bXml = sResponseName.size() > sXml.size() &&
                      sResponseName.compare(sResponseName.size() - sXml.size(), sXml.size(), sXml) == 0;
    return (bXml ? sResponseName.substr(0, sResponseName.size() - sXml.size()) : sResponseName) + ".failure.txt";
}

bool hasDetail(int action, const char* detail) {
    return action == XMLASOAPActionDiscover && detail != nullptr && *detail != '\0';
}

}  // namespace

int XMLAConnector::isLogged(int action) const {
    switch (action) {
        case XMLASOAPActionDiscover: return m_bLogDiscover != 0;
        case XMLASOAPActionExecute:
        case XMLASOAPActionPrepare: return m_bLogExecute != 0;
        default: return m_bLogDiscover != 0 || m_bLogExecute != 0;
    }
}

std::string XMLAConnector::logDirectory(bool bRequestDirectory) const {
    std::string sDirectory = quilletLogsDirectory().toUTF8();
    if (sDirectory.empty()) return sDirectory;
    if (bRequestDirectory && isPlainDirectoryName(m_sRequestId)) sDirectory += "/" + m_sRequestId;
    // The logs directory itself is made as well: a request id's subdirectory brings it along,
    // and logging without a request id must not depend on that having happened before.
    BrimFmDir::createDir(sDirectory.c_str());
    return sDirectory;
}

BrimByteBuffer& XMLAConnector::responseBuffer() {
    if (m_pSOAPResponseBuffer == nullptr) m_pSOAPResponseBuffer = new BrimByteBuffer(2097152);
    return *m_pSOAPResponseBuffer;
}

void XMLAConnector::logRequest(int action, const char* detail) {
    if (!isLogged(action)) return;
    ++m_nRequestCounter;
    const bool bDetail = hasDetail(action, detail);
    const std::string sName = fileName(formatsOf(action, bDetail).nRequest, logDirectory(true),
                                       static_cast<long>(m_nStartClock), m_nRequestCounter, bDetail ? detail : nullptr, 0);
    std::string sText(m_requestStream.getContents(), m_requestStream.getCount());
    if (m_nPassportLength != 0 && m_nPassportOffset + m_nPassportLength <= sText.size()) {
        sText.replace(m_nPassportOffset, m_nPassportLength, g_sPassportMask);
    }
    writeFile(sName, sText.data(), sText.size());
}

std::string XMLAConnector::responseFileName(int action, const char* detail) const {
    const bool bDetail = hasDetail(action, detail);
    return fileName(formatsOf(action, bDetail).nResponse, logDirectory(true), static_cast<long>(m_nStartClock),
                    m_nRequestCounter, bDetail ? detail : nullptr, 0);
}

void XMLAConnector::logResponse(int action, const char* detail) {
    if (!isLogged(action)) return;
    Brim_ASSERT(NULL != m_pSOAPResponseBuffer);
    writeFile(responseFileName(action, detail), m_pSOAPResponseBuffer->getContents(),
              m_pSOAPResponseBuffer->getCount());
    m_nLoggedAnswerCounter = m_nRequestCounter;
}

void XMLAConnector::logResponseAtt(int action, PloverAttachmentReader* attachment, int number) {
    if (!isLogged(action)) return;
    Brim_ASSERT(NULL != m_pSOAPResponseBuffer);
    const long nFormat = formatsOf(action, false).nAttachment;
    if (nFormat == 0) brimAssertFailed(BRIM_HERE, "Brim_ASSERT(FALSE);");
    // The comment lines go to the file only: the buffer is parsed next, and must hold exactly
    // what the server sent, whatever its encoding and whatever the header values hold.
    BrimByteBuffer& buffer = *m_pSOAPResponseBuffer;
    const size_t nReceived = buffer.getCount();
    buffer.append("\n<!--Content-id: ");
    appendCommentText(buffer, attachment->getContentId());
    buffer.append("-->\n<!--Content-type: ");
    appendCommentText(buffer, attachment->getContentType());
    buffer.append("-->\n<!--isGzipped: ");
    buffer.append(std::to_string(attachment->isGzipped()).c_str());
    buffer.append("-->\n<!--Content-length-received : ");
    buffer.append(std::to_string(nReceived).c_str());
    buffer.append(" bytes-->\n");
    try {
        writeFile(fileName(nFormat, logDirectory(false), static_cast<long>(m_nStartClock), m_nRequestCounter, nullptr,
                           number),
                  buffer.getContents(), buffer.getCount());
    } catch (...) {
        buffer.setCount(nReceived);
        throw;
    }
    buffer.setCount(nReceived);
}

void XMLAConnector::logFailureResponse(int action, const char* detail, const char* psMessage) {
    if (m_bLogDiscover == 0 && m_bLogExecute == 0) return;
    if (m_nRequestCounter == m_nRequestCounterAtStart) return;
    const char* psText = psMessage != nullptr && *psMessage != '\0' ? psMessage : "Unknown internal exception";
    if (m_nLoggedAnswerCounter == m_nRequestCounter) {
        // The server's answer (a fault, an error page, or as much as came) is already saved.
        const std::string sName = failureFileName(responseFileName(action, detail));
        writeFile(sName, psText, std::strlen(psText));
        return;
    }
    BrimByteBuffer& buffer = responseBuffer();
    buffer.reset();
    buffer.append(psText);
    logResponse(action, detail);
}
