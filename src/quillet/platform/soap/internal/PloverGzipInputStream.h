// Decodes a compressed stream while it is read: the message reader wraps an answer body, an
// envelope part or an attachment whose Content-Encoding is gzip or deflate in one, so the
// parser sees the content and the compressed bytes are pulled from the network only as fast
// as they are decoded. No read hands out more than a fixed bound, so a small body that
// inflates a thousandfold costs no more memory than any other.
#pragma once

#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/KivStreams.h"

#include <zlib.h>

#include <cstddef>
#include <string>

class PloverGzipInputStream : public KivInputStream {
public:
    // The Content-Encoding that was named. The stream's first bytes tell the wrapper: a gzip
    // header, a zlib header (accepted under either name), or, for deflate only, none at all
    // (raw deflate, which some servers send).
    enum Coding { eGzip, eDeflate };

    // sWhat names the content in error messages; nMaxRead caps the bytes one read appends.
    // The source must outlive the stream.
    PloverGzipInputStream(KivInputStream& source, std::string sWhat, Coding eCoding, size_t nMaxRead);
    ~PloverGzipInputStream() override;
    PloverGzipInputStream(const PloverGzipInputStream&) = delete;
    PloverGzipInputStream& operator=(const PloverGzipInputStream&) = delete;

    // Corrupt data, data that stops before the compressed stream ends and bytes after its end
    // (other than further gzip members) raise PloverException. A source without a single byte
    // reads as empty content, as an empty error body labelled gzip is.
    int read(BrimByteBuffer& buffer, int nMaximum) override;

private:
    bool start();
    // More compressed bytes, or none once the source has ended.
    void refill();
    [[noreturn]] void raise(const std::string& sWhy) const;

    KivInputStream& m_source;
    std::string m_sWhat;
    Coding m_eCoding;
    size_t m_nMaxRead;
    z_stream m_zStream{};
    BrimByteBuffer m_compressed;
    bool m_bStarted = false;
    bool m_bGzipWrapper = false;
    bool m_bSourceEnded = false;
    bool m_bStreamEnded = false;
    bool m_bEnded = false;
};
