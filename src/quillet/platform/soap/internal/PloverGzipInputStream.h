// Decodes a gzip-encoded stream while it is read: the multipart reader wraps an attachment
// (or an envelope part) whose Content-Encoding is gzip in one, so the parser sees the content
// and the compressed bytes are pulled from the network only as fast as they are decoded.
#pragma once

#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/KivStreams.h"

#include <zlib.h>

#include <string>

class PloverGzipInputStream : public KivInputStream {
public:
    // sWhat names the content in error messages. The source must outlive the stream.
    PloverGzipInputStream(KivInputStream& source, std::string sWhat);
    ~PloverGzipInputStream() override;
    PloverGzipInputStream(const PloverGzipInputStream&) = delete;
    PloverGzipInputStream& operator=(const PloverGzipInputStream&) = delete;

    // Corrupt or truncated data raises PloverException.
    int read(BrimByteBuffer& buffer, int nMaximum) override;

private:
    [[noreturn]] void raise(const std::string& sWhy) const;

    KivInputStream& m_source;
    std::string m_sWhat;
    z_stream m_zStream{};
    BrimByteBuffer m_compressed;
    bool m_bSourceEnded = false;
    bool m_bEnded = false;
};
