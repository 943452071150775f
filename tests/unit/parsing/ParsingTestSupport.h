// Shared by the response-parsing suites: fixture files (the captured answers keep their HTTP
// status line and headers, which bodyOf strips), a Kiv stream that hands its bytes over in
// chunks of chosen sizes, the shared error checks, and the fixture of the rowset handlers' suites.
#pragma once

#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/platform/base/KivStreams.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLAResultArray.h"
#include "support/ExpectErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

inline std::string readFixture(const std::string& sRelativePath) {
    const std::string sPath = std::string(QUILLET_TEST_FIXTURES) + "/" + sRelativePath;
    std::ifstream file(sPath, std::ios::binary);
    EXPECT_TRUE(file.is_open()) << sPath;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The body of an HTTP message: everything after the blank line that ends the headers.
inline std::string bodyOf(const std::string& sMessage) {
    for (const char* psEnd : {"\r\n\r\n", "\n\n"}) {
        const size_t nAt = sMessage.find(psEnd);
        if (nAt != std::string::npos) return sMessage.substr(nAt + std::char_traits<char>::length(psEnd));
    }
    return sMessage;
}

inline std::string readAnswer(const std::string& sRelativePath) {
    return bodyOf(readFixture(sRelativePath));
}

// Delivers its text in chunks of the given sizes (the last size repeats), then -1.
class ChunkedKivStream : public KivInputStream {
public:
    ChunkedKivStream(std::string sText, std::vector<int> vChunks)
        : m_sText(std::move(sText)), m_vChunks(std::move(vChunks)) {}

    int read(BrimByteBuffer& buffer, int nMaximum) override {
        if (m_nOffset >= m_sText.size()) return -1;
        const int nChunk = m_vChunks[std::min(m_nReads++, m_vChunks.size() - 1)];
        const size_t nCount =
            std::min({static_cast<size_t>(nChunk), static_cast<size_t>(nMaximum), m_sText.size() - m_nOffset});
        buffer.append(m_sText.data() + m_nOffset, nCount);
        m_nOffset += nCount;
        return static_cast<int>(nCount);
    }

private:
    std::string m_sText;
    std::vector<int> m_vChunks;
    size_t m_nOffset = 0;
    size_t m_nReads = 0;
};


// A suite over a rowset handler (Discover, tabular Execute): an answer parsed into the handler,
// then its table read.
template <typename Handler>
class RowsetHandlerTest : public ::testing::Test {
protected:
    void parse(const std::string& sAnswer) {
        XMLASAXParser parser(&m_handler);
        ASSERT_EQ(parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size())), 1) << parser.errorString();
    }

    XMLAResultArray& table() { return *m_handler.m_pResultArray; }

    std::vector<std::string> columnNames() {
        std::vector<std::string> vNames;
        for (unsigned i = 0; i < table().columnCount(); ++i) vNames.push_back(table().getColumnInfo(i)->m_sName);
        return vNames;
    }

    I18NConverter m_converter{"UTF-8"};
    Handler m_handler{m_converter, nullptr};
};
