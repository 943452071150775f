/*
 * Reads a saved answer from a file or standard input and hands out only its body. The constructor
 * loads up to 64 KB into a head buffer, steps past any HTTP headers and searches the rest for the
 * multidimensional namespace. Reading then drains that buffer before it goes back to the stream,
 * so the inspected bytes are neither lost nor read twice, even on a pipe that cannot seek.
 */
#include "CliAnswerFile.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace {

// Enough of the body to reach the root element of any answer the library writes or reads.
constexpr size_t SNIFF_BYTES = 64 * 1024;

}  // namespace

CliAnswerFile::CliAnswerFile(const std::string& sPath) : m_pIn(&std::cin) {
    if (sPath != "-") {
        m_file.open(sPath, std::ios::binary);
        if (!m_file) throw std::runtime_error("cannot open " + sPath);
        m_pIn = &m_file;
    }
    m_sHead.resize(SNIFF_BYTES);
    m_pIn->read(&m_sHead[0], static_cast<std::streamsize>(m_sHead.size()));
    // A short file fills less than the buffer, so it is cut to what was really read.
    m_sHead.resize(static_cast<size_t>(m_pIn->gcount()));
    if (m_sHead.compare(0, 5, "HTTP/") == 0) {
        // The status line and headers end at the first empty line.
        for (const char* psEnd : {"\r\n\r\n", "\n\n"}) {
            const size_t nAt = m_sHead.find(psEnd);
            if (nAt != std::string::npos) {
                // For "HTTP/1.1 200 OK\r\n\r\n" the empty line is found at 15, and 4 more puts the
                // body at 19.
                m_nHeadOffset = nAt + std::char_traits<char>::length(psEnd);
                break;
            }
        }
    }
    m_bExecuteAnswer = m_sHead.find("urn:schemas-microsoft-com:xml-analysis:mddataset", m_nHeadOffset) != std::string::npos;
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
