// One SOAP attachment of a multipart/related answer: its Content-ID and Content-Type as the
// server sent them, whether it came compressed (gzip or deflate), and a stream of its content,
// already decoded, that reads the part incrementally as it arrives. Made by
// PloverMessageReader::nextAttachment and given back with releaseAttachment; it is only valid
// until the reader moves on to the next attachment or is released.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

#include <memory>
#include <string>

class KivInputStream;

class QUILLET_API PloverAttachmentReader {
public:
    ~PloverAttachmentReader();
    PloverAttachmentReader(const PloverAttachmentReader&) = delete;
    PloverAttachmentReader& operator=(const PloverAttachmentReader&) = delete;

    const char* getContentId() const { return m_sContentId.c_str(); }
    const char* getContentType() const { return m_sContentType.c_str(); }
    int isGzipped() const { return m_bGzipped; }
    KivInputStream* getInputStream() { return m_pContent.get(); }

private:
    friend class PloverMessageReader;
    PloverAttachmentReader(std::string sContentId, std::string sContentType, int bGzipped,
                           std::unique_ptr<KivInputStream> pContent);

    std::string m_sContentId;
    std::string m_sContentType;
    int m_bGzipped;
    std::unique_ptr<KivInputStream> m_pContent;
};
