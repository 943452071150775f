#include "quillet/parsing/internal/XMLAResponseNames.h"

#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/util/XMLAUtils.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Catalogue texts of namespaces and names are ASCII, so widening is the UTF-16 form.
std::u16string widened(const char* psText) {
    return std::u16string(psText, psText + std::strlen(psText));
}

std::string localPart(const std::string& sQName) {
    const size_t nColon = sQName.rfind(':');
    return nColon == std::string::npos ? sQName : sQName.substr(nColon + 1);
}

// Character data up to this many units is converted straight into its text; a conversion's
// target is counted in 32 bits.
constexpr size_t kLargestDirectUnits = 64 * 1024 * 1024;

// The local name of the XML Schema's root element; XML Schema fixes it, the catalogue has no entry.
const char g_sSchemaLocalName[] = "schema";

}  // namespace

const char* xmlaNarrowName(I18NConverter& converter, const XMLCh* pName, BrimByteBuffer& scratch,
                           REQUEST_CONTEXT* pRequestContext) {
    size_t nLength = 0;
    bool bAscii = true;
    for (; pName[nLength] != 0; ++nLength) bAscii = bAscii && pName[nLength] < 0x80;
    if (!bAscii) return XMLAUtils::encodeString(converter, pName, scratch, pRequestContext, nullptr);
    return XMLAUtils::fastXMLChToAscii(pName, scratch);
}

void xmlaAppendText(I18NConverter& converter, const XMLCh* pChars, size_t nLength, BrimByteBuffer& text,
                    BrimByteBuffer& scratch, REQUEST_CONTEXT* pRequestContext) {
    // Nearly every text of an answer is a short run of ASCII, which is its own UTF-8: the run
    // that fits the buffer is copied here, and only what follows it goes to the converter.
    if (converter.isUtf8()) {
        char* pTarget = text.getData() + text.getCount();
        const size_t nRoom = text.capacity() - text.getCount();
        const size_t nRun = I18NConverter::copyAsciiRun(pTarget, pChars, std::min(nLength, nRoom));
        text.setCount(text.getCount() + nRun);
        pChars += nRun;
        nLength -= nRun;
        if (nLength == 0) return;
    }
    const size_t nCount = text.getCount();
    // Three bytes hold any UTF-16 unit in UTF-8; a conversion that needs more, or fails, is done
    // again the general way, which grows its buffer or raises.
    const size_t nRoom = 3 * nLength + 1;
    if (nLength < kLargestDirectUnits) {
        text.reserve(nCount + nRoom);
        I18NErrorCodes status = I18N_SUCCESS;
        const size_t nCapacity = std::min<size_t>(text.capacity() - nCount + 1, std::numeric_limits<int32_t>::max());
        const int32_t nWritten = converter.fromUnicode(text.getData() + nCount, static_cast<int32_t>(nCapacity), pChars,
                                                       static_cast<int32_t>(nLength), &status);
        if (status == I18N_SUCCESS) {
            text.setCount(nCount + static_cast<size_t>(nWritten));
            return;
        }
        text.setCount(nCount);
    }
    XMLAUtils::encodeString(converter, pChars, static_cast<unsigned int>(nLength), scratch, pRequestContext, nullptr);
    text.append(scratch.getContents(), scratch.getCount());
}

XMLAEnvelopeElement::XMLAEnvelopeElement(long nNameEntry, long nNamespaceEntry, NamespaceRule eRule)
    : m_sQName(OrmetI18Nres::getChar(nNameEntry)),
      m_sLocalName(localPart(m_sQName)),
      m_sNamespace(widened(OrmetI18Nres::getChar(nNamespaceEntry))),
      m_eRule(eRule) {}

bool XMLAEnvelopeElement::matches(const XMLCh* pLocalName, const XMLCh* pUri, const XMLCh* pQName) const {
    // A qualified name that equals the catalogue's ends in its local part, so a local name that
    // differs rules out both ways of matching at the cost of one compare.
    if (!xmlaIsName(pLocalName, m_sLocalName)) return false;
    return namespaceMatches(pUri) || xmlaIsName(pQName, m_sQName);
}

bool XMLAEnvelopeElement::namespaceMatches(const XMLCh* pUri) const {
    if (pUri == nullptr) return false;
    const size_t nLength = m_sNamespace.size();
    // A shorter URI stops the loop at its terminator, which differs from every namespace unit.
    for (size_t i = 0; i < nLength; ++i) {
        if (pUri[i] != m_sNamespace[i]) return false;
    }
    return pUri[nLength] == 0 || (m_eRule == NamespaceFamily && pUri[nLength] == u':');
}

XMLAAttributeName::XMLAAttributeName(const char* psName)
    : m_sText(psName), m_sUnits(widened(psName)), m_sLocalUnits(widened(localPart(psName).c_str())) {}

XMLAAttributeName::XMLAAttributeName(const char* psName, const char* psNamespace)
    : m_sText(psName),
      m_sUnits(widened(psName)),
      m_sNamespace(widened(psNamespace)),
      m_sLocalUnits(widened(localPart(psName).c_str())) {}

XMLAResponseNames::XMLAResponseNames()
    : m_fault(2038, 2110, XMLAEnvelopeElement::ExactNamespace),
      m_header(2036, 2110, XMLAEnvelopeElement::ExactNamespace),
      m_root(2077, 2034, XMLAEnvelopeElement::NamespaceFamily),
      m_sFaultCode(OrmetI18Nres::getChar(2067)),
      m_sFaultString(OrmetI18Nres::getChar(2068)),
      m_sFaultActor(OrmetI18Nres::getChar(2069)),
      m_sError(OrmetI18Nres::getChar(2070)),
      m_sErrorCode(OrmetI18Nres::getChar(2073)),
      m_sSource(OrmetI18Nres::getChar(2074)),
      m_sDescription(OrmetI18Nres::getChar(2075)),
      m_sHelpFile(OrmetI18Nres::getChar(2076)),
      m_sException(OrmetI18Nres::getChar(2100)),
      m_sMessages(OrmetI18Nres::getChar(2101)),
      m_sDetail(OrmetI18Nres::getChar(2290)),
      m_sDetailDescription(OrmetI18Nres::getChar(2291)),
      m_sRow(OrmetI18Nres::getChar(2078)),
      m_sOlapInfo(OrmetI18Nres::getChar(2079)),
      m_sCubeInfo(OrmetI18Nres::getChar(2080)),
      m_sCube(OrmetI18Nres::getChar(2081)),
      m_sCubeName(OrmetI18Nres::getChar(2082)),
      m_sAxesInfo(OrmetI18Nres::getChar(2083)),
      m_sAxisInfo(OrmetI18Nres::getChar(2084)),
      m_sHierarchyInfo(OrmetI18Nres::getChar(2085)),
      m_sCellInfo(OrmetI18Nres::getChar(2086)),
      m_sValue(OrmetI18Nres::getChar(2087)),
      m_sAxes(OrmetI18Nres::getChar(2090)),
      m_sAxis(OrmetI18Nres::getChar(2091)),
      m_sTuples(OrmetI18Nres::getChar(2092)),
      m_sTuple(OrmetI18Nres::getChar(2093)),
      m_sMember(OrmetI18Nres::getChar(2094)),
      m_sCellData(OrmetI18Nres::getChar(2095)),
      m_sCell(OrmetI18Nres::getChar(2096)),
      m_sDefault(OrmetI18Nres::getChar(2097)),
      m_name(OrmetI18Nres::getChar(2051)),
      m_hierarchy(OrmetI18Nres::getChar(2108)),
      m_cellOrdinal(OrmetI18Nres::getChar(2109)),
      m_nil(OrmetI18Nres::getChar(1250), OrmetI18Nres::getChar(1266)),
      m_type(OrmetI18Nres::getChar(1251), OrmetI18Nres::getChar(1266)),
      m_sSchema(g_sSchemaLocalName),
      m_sSchemaNamespace(widened(OrmetI18Nres::getChar(2112))) {}
