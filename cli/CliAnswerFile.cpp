#include "CliAnswerFile.h"

#include "CliInputFile.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace {

// Enough of the body to reach the root element of any answer the library writes or reads.
constexpr size_t SNIFF_BYTES = 64 * 1024;

// The local name of the element whose start tag begins at nAt ('<'), or empty.
std::string elementName(const std::string& sText, size_t nAt) {
    const size_t nEnd = sText.find_first_of(" \t\r\n/>", nAt + 1);
    if (nEnd == std::string::npos) return std::string();
    const std::string sName = sText.substr(nAt + 1, nEnd - nAt - 1);
    const size_t nColon = sName.find(':');
    return nColon == std::string::npos ? sName : sName.substr(nColon + 1);
}

// Where the first start tag named sName (with any prefix) after nFrom begins, or npos.
size_t findElement(const std::string& sText, size_t nFrom, const std::string& sName) {
    for (size_t nAt = sText.find('<', nFrom); nAt != std::string::npos; nAt = sText.find('<', nAt + 1)) {
        if (elementName(sText, nAt) == sName) return nAt;
    }
    return std::string::npos;
}

// Where the next element's start tag begins, past white space, the XML declaration, processing
// instructions, comments and a document type; npos when something else comes first or the
// text ends before it.
size_t nextElement(const std::string& sText, size_t nAt) {
    for (;;) {
        nAt = sText.find_first_not_of(" \t\r\n", nAt);
        if (nAt == std::string::npos || sText[nAt] != '<' || nAt + 1 >= sText.size()) return std::string::npos;
        const char* psEnd = nullptr;
        if (sText.compare(nAt, 4, "<!--") == 0) psEnd = "-->";
        else if (sText[nAt + 1] == '?' || sText[nAt + 1] == '!') psEnd = ">";
        if (psEnd == nullptr) return nAt;
        nAt = sText.find(psEnd, nAt + 2);
        if (nAt == std::string::npos) return nAt;
        nAt += std::char_traits<char>::length(psEnd);
    }
}

}  // namespace

CliAnswerFile::CliAnswerFile(const std::string& sPath) : m_pIn(&std::cin) {
    if (sPath != "-") {
        cliOpenInputFile(m_file, sPath);
        m_pIn = &m_file;
    }
    m_sHead.resize(SNIFF_BYTES);
    m_pIn->read(&m_sHead[0], static_cast<std::streamsize>(m_sHead.size()));
    m_sHead.resize(static_cast<size_t>(m_pIn->gcount()));
    if (m_sHead.compare(0, 5, "HTTP/") == 0) {
        // The status line and headers end at the first empty line.
        for (const char* psEnd : {"\r\n\r\n", "\n\n"}) {
            const size_t nAt = m_sHead.find(psEnd);
            if (nAt != std::string::npos) {
                m_nHeadOffset = nAt + std::char_traits<char>::length(psEnd);
                break;
            }
        }
    }
    checkIsAnswer(sPath == "-" ? "standard input" : sPath);
    m_bExecuteAnswer = m_sHead.find("urn:schemas-microsoft-com:xml-analysis:mddataset", m_nHeadOffset) != std::string::npos;
    m_bTabularAnswer = !m_bExecuteAnswer && m_sHead.find("ExecuteResponse", m_nHeadOffset) != std::string::npos;
}

// Only a body that starts as UTF-8 or ASCII XML is judged; anything else is left to the parser.
void CliAnswerFile::checkIsAnswer(const std::string& sName) const {
    size_t nAt = m_nHeadOffset;
    if (m_sHead.compare(nAt, 3, "\xEF\xBB\xBF") == 0) nAt += 3;
    nAt = m_sHead.find_first_not_of(" \t\r\n", nAt);
    if (nAt == std::string::npos) throw std::runtime_error(sName + " holds no answer: it is empty");
    const unsigned char cFirst = static_cast<unsigned char>(m_sHead[nAt]);
    if (cFirst != '<') {
        if (cFirst >= 0x20 && cFirst < 0x7F) {
            throw std::runtime_error(sName + " holds no XMLA answer: it does not start with an XML element");
        }
        return;
    }
    const size_t nRoot = nextElement(m_sHead, nAt);
    if (nRoot == std::string::npos) return;
    const std::string sRoot = elementName(m_sHead, nRoot);
    if (sRoot != "Envelope") {
        throw std::runtime_error(sName + " holds no XMLA answer: its root element is <" + sRoot +
                                 ">, not a SOAP Envelope");
    }
    // The first element in the Body tells an answer (XResponse or a Fault) from a request.
    const size_t nBody = findElement(m_sHead, nRoot + 1, "Body");
    if (nBody == std::string::npos) return;
    const size_t nBodyEnd = m_sHead.find('>', nBody);
    const size_t nContent = nBodyEnd == std::string::npos ? nBodyEnd : nextElement(m_sHead, nBodyEnd + 1);
    if (nContent == std::string::npos) return;
    const std::string sContent = elementName(m_sHead, nContent);
    const size_t nSuffix = std::char_traits<char>::length("Response");
    const bool bAnswer = sContent == "Fault" || (sContent.size() > nSuffix &&
                                                 sContent.compare(sContent.size() - nSuffix, nSuffix, "Response") == 0);
    if (!bAnswer && !sContent.empty()) {
        throw std::runtime_error(sName + " holds no XMLA answer but a request (" + sContent + ")");
    }
}

int CliAnswerFile::read(BrimByteBuffer& buffer, int nMaximum) {
    if (nMaximum <= 0) return 0;
    size_t nCount = 0;
    if (m_nHeadOffset < m_sHead.size()) {
        nCount = std::min(m_sHead.size() - m_nHeadOffset, static_cast<size_t>(nMaximum));
        buffer.append(m_sHead.data() + m_nHeadOffset, nCount);
        m_nHeadOffset += nCount;
    } else {
        char szChunk[64 * 1024];
        m_pIn->read(szChunk, std::min(static_cast<std::streamsize>(sizeof szChunk), static_cast<std::streamsize>(nMaximum)));
        nCount = static_cast<size_t>(m_pIn->gcount());
        // End of input is -1, while 0 is only the answer to a request for no bytes.
        if (nCount == 0) return -1;
        buffer.append(szChunk, nCount);
    }
    m_nBytesRead += nCount;
    return static_cast<int>(nCount);
}
