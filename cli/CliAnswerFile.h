// A saved XMLA answer read back as a stream: a response log file the library wrote, or a body
// captured with or without its HTTP status line and headers, from a file or standard input.
// The headers are skipped; the first bytes of the body are looked at to tell an Execute answer
// (a multidimensional dataset), an Execute answer in the tabular form (a rowset inside an
// ExecuteResponse) and a Discover one apart, then handed to the parser with the rest.
#pragma once

#include "quillet/platform/base/KivStreams.h"

#include <cstddef>
#include <fstream>
#include <istream>
#include <string>

class CliAnswerFile : public KivInputStream {
public:
    // "-" reads standard input. A file that cannot be opened, or whose first bytes show that it
    // holds no answer (empty, no SOAP envelope, a request), raises std::runtime_error.
    explicit CliAnswerFile(const std::string& sPath);

    bool isExecuteAnswer() const { return m_bExecuteAnswer; }
    bool isTabularAnswer() const { return m_bTabularAnswer; }
    // Bytes handed to the parser so far.
    size_t bytesRead() const { return m_nBytesRead; }
    int read(BrimByteBuffer& buffer, int nMaximum) override;

private:
    void checkIsAnswer(const std::string& sPath) const;

    std::ifstream m_file;
    std::istream* m_pIn;
    std::string m_sHead;
    size_t m_nHeadOffset = 0;
    bool m_bExecuteAnswer = false;
    bool m_bTabularAnswer = false;
    size_t m_nBytesRead = 0;
};
