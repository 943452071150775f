/*
 * Takes over the content stream and the description of one attachment, as PloverMessageReader
 * hands them in.
 */
#include "quillet/platform/soap/PloverAttachmentReader.h"

#include "quillet/platform/base/KivStreams.h"

PloverAttachmentReader::PloverAttachmentReader(std::string sContentId, std::string sContentType, int bGzipped,
                                               std::unique_ptr<KivInputStream> pContent)
    : m_sContentId(std::move(sContentId)),
      m_sContentType(std::move(sContentType)),
      m_bGzipped(bGzipped),
      m_pContent(std::move(pContent)) {}

// Defined here because deleting m_pContent needs the complete KivInputStream.
PloverAttachmentReader::~PloverAttachmentReader() = default;
