// Splits a multipart body (SOAP with attachments: multipart/related) into its parts while it
// streams in. The reader pulls the body from a KivInputStream through a window that holds
// only what has not been handed on yet, plus at most one delimiter's length held back (the
// bytes that might begin the next boundary), so a part of any size passes in bounded memory.
// The message reader takes the first part as the SOAP envelope and the others as attachments.
#pragma once

#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/KivStreams.h"
#include "quillet/platform/soap/PloverHeaderList.h"

#include <cstddef>
#include <string>
#include <string_view>

class PloverMultipartReader {
public:
    // The source must outlive the reader; sBoundary is the Content-Type's boundary parameter.
    PloverMultipartReader(KivInputStream& source, std::string sBoundary);

    // Moves to the next part, dropping what is left of the current one; false after the last.
    bool nextPart();
    // Drops what is left of the current part; true when another part follows it.
    bool hasMoreParts();
    // 0 before the first part, then 1, 2, ... for the part nextPart moved to.
    int getPartNumber() const { return m_nPart; }
    const PloverHeaderList& getPartHeaders() const { return m_partHeaders; }
    // Appends up to nMaximum bytes of the current part; -1 at its end.
    int readPart(BrimByteBuffer& buffer, int nMaximum);

    // The boundary parameter of a multipart Content-Type value, or "" when it is not multipart
    // or has none; bMultipart tells which.
    static std::string boundaryOf(const std::string& sContentType, bool& bMultipart);

private:
    enum State { eBeforeFirstPart, eInPart, eAfterDelimiter, eClosed };

    size_t partBytesReady(size_t nMaximum);
    // 1 when the delimiter found at nAt really is one, 0 when it is content, -1 when the bytes
    // that decide have not arrived yet.
    int delimiterAt(std::string_view window, size_t nAt);
    bool fill();
    void need(size_t nBytes, const char* psWhere);
    void readPartHeaders();
    void finishPart();
    [[noreturn]] void malformed(const std::string& sWhy) const;

    KivInputStream& m_source;
    // "\r\n--" and the boundary: what ends every part (and the preamble).
    std::string m_sDelimiter;
    BrimByteBuffer m_window;
    size_t m_nPos = 0;
    // No delimiter begins before this position of the window, so searches start there.
    size_t m_nScanned = 0;
    bool m_bSourceEnded = false;
    State m_eState = eBeforeFirstPart;
    int m_nPart = 0;
    PloverHeaderList m_partHeaders;
};

// A stream over one part of a multipart reader; it reads -1 once the reader has moved past it.
class PloverPartInputStream : public KivInputStream {
public:
    PloverPartInputStream(PloverMultipartReader& reader, int nPart) : m_reader(reader), m_nPart(nPart) {}
    int read(BrimByteBuffer& buffer, int nMaximum) override {
        return m_reader.getPartNumber() == m_nPart ? m_reader.readPart(buffer, nMaximum) : -1;
    }

private:
    PloverMultipartReader& m_reader;
    int m_nPart;
};
