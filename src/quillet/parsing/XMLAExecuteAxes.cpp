// The Execute handler reading Axes: tuples and members become rows of the axis arrays, member
// properties their values; the concise form's string dictionary resolves repeated texts.
#include "quillet/parsing/XMLAExecuteResponse.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/parsing/internal/XMLADecimalText.h"
#include "quillet/parsing/internal/XMLAExecuteShared.h"
#include "quillet/parsing/internal/XMLATagColumns.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/util/XMLAUtils.h"

#include <xercesc/sax2/Attributes.hpp>

#include <cstring>
#include <exception>
#include <string>

XMLAAxisDetail::XMLAAxisDetail(const char* psName, REQUEST_CONTEXT* pRequestContext)
    : m_sName(psName), m_pRequestContext(pRequestContext) {
    m_pResultArray = new XMLAResultArray(pRequestContext);
}

// Once hijackAxisResultArray has taken the array the pointer is null, and the delete does nothing.
XMLAAxisDetail::~XMLAAxisDetail() {
    delete m_pResultArray;
}

// Compares names exactly and gives the first match in order of declaration. The result stays owned
// by m_vDimensions.
XMLADimensionDetail* XMLAAxisDetail::findDimension(const char* psName) {
    for (const auto& pDimension : m_vDimensions) {
        if (pDimension->m_sName == psName) return pDimension.get();
    }
    return nullptr;
}

// Selects the axis that declareAxis made under this name, so that the tuples that follow become
// rows of its array.
void XMLAExecuteResponseHandler::startAxis() {
    m_eState = InAxis;
    const char* psName = getAttribute(NameSlot);
    if (psName == nullptr)
        errorMissingAttribute(m_names.m_name.m_sText.c_str(), m_names.m_sAxis.c_str(), xmla_execute::kStartElement);
    if (std::strcmp(psName, xmla_execute::kSlicerAxis) == 0) {
        m_bInSlicer = 1;
        // For a slicer that is not wanted, m_bInSlicer makes the SAX callbacks pass over the
        // content until the end of the Axis element clears it.
        if (m_bReturnSlicer == 0) return;
    }
    m_pCurrentAxis = getAxisByName(psName);
    if (m_pCurrentAxis == nullptr) {
        errorMalformed(std::string("Axis ") + psName + " was not declared in AxesInfo.", xmla_execute::kStartElement);
    }
}

void XMLAExecuteResponseHandler::startTuple() {
    m_eState = InTuple;
    m_pCurrentRow = m_pCurrentAxis->m_pResultArray->newRow();
    // Defaults go in before the members are read, so a property the answer does give replaces its
    // default.
    xmla_execute::applyDefaults(m_pCurrentRow, m_pCurrentAxis->m_mDefaults);
}

// Finds the member's hierarchy among those of the current axis. Its tag map then serves the
// properties inside, because the same tag may stand for different columns in different
// hierarchies.
void XMLAExecuteResponseHandler::startMember() {
    m_eState = InMember;
    const char* psHierarchy = getAttribute(HierarchySlot);
    if (psHierarchy == nullptr) {
        errorMissingAttribute(m_names.m_hierarchy.m_sText.c_str(), m_names.m_sMember.c_str(), xmla_execute::kStartElement);
    }
    m_pCurrentDim = m_pCurrentAxis->findDimension(psHierarchy);
    if (m_pCurrentDim == nullptr) {
        errorMalformed(std::string("Member of hierarchy ") + psHierarchy + ", which axis " + m_pCurrentAxis->m_sName +
                           " did not declare.",
                       xmla_execute::kStartElement);
    }
}

// The start of a member or cell property: its tag, its datatype and, in the concise form, its
// dictionary index.
void XMLAExecuteResponseHandler::startProperty(State eState, const XMLCh* pLocalName,
                                               const XMLATagToColumnMap& mTagToColumn) {
    m_eState = eState;
    // A property that added no column (never declared, or declared under a column name its
    // hierarchy already had) gets none and is not stored.
    m_nCurrentColumn = findTagColumn(pLocalName, mTagToColumn);
    // Everything the previous property left is cleared here. A property without a type keeps the
    // unknown datatype, which storeValue treats as a string.
    m_eCurrentDatatype = brimDTypeUnknown;
    m_bCurrentDecimal = 0;
    m_bufText.reset();
    m_bDictionaryIndex = 0;
    if (m_bConcise != 0 && m_vAttributeAt[IndexSlot] >= 0) {
        const XMLCh* pIndex = m_pAttributes->getValue(static_cast<XMLSize_t>(m_vAttributeAt[IndexSlot]));
        // An empty index names no entry.
        if (pIndex[0] != 0) {
            m_bDictionaryIndex = 1;
            m_nDictionaryIndex = decodeDictionaryIndex(pIndex);
        }
    }
    const int nTypeAt = m_vAttributeAt[TypeSlot];
    if (nTypeAt < 0) return;
    // An answer uses a few type texts again and again; each maps to its datatype once.
    const XMLCh* pTypeUnits = m_pAttributes->getValue(static_cast<XMLSize_t>(nTypeAt));
    // The comparison works on the parser's own UTF-16 text, so a known type needs no conversion.
    for (const XMLATypeText& known : m_vTypeTexts) {
        if (xmlaIsName(pTypeUnits, known.m_sUnits)) {
            m_eCurrentDatatype = known.m_eDatatype;
            m_bCurrentDecimal = known.m_bDecimal;
            return;
        }
    }
    const char* psType = convertAttributeValue(pTypeUnits);
    // The concise form gives the type by its first character alone, the full form by its whole
    // name.
    m_eCurrentDatatype =
        m_bConcise != 0 ? XMLAUtils::conciseToBrimDBDatatype(psType[0]) : XMLAUtils::xsToBrimDBDatatype(psType);
    if (m_eCurrentDatatype == brimDTypeUnknown) {
        Brim_THROW(XMLAException::CreateUnsupportedDatatypeException(psType, m_pRequestContext, nullptr),
                   xmla_execute::kStartElement);
    }
    // The decimal mark can be set in the full form alone; in the concise form it keeps the zero
    // from above and is remembered that way.
    if (m_bConcise == 0) m_bCurrentDecimal = XMLAUtils::xsIsDecimal(psType);
    // With the list full, further types still work but are converted anew at each use.
    if (m_vTypeTexts.size() == xmla_execute::kTypeTextCount) return;
    try {
        m_vTypeTexts.push_back(XMLATypeText{std::u16string(pTypeUnits), m_eCurrentDatatype, m_bCurrentDecimal});
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, xmla_execute::kStartElement);
    }
}

int32_t XMLAExecuteResponseHandler::decodeDictionaryIndex(const XMLCh* pIndex) {
    // Indices are a few base-62 digits, decoded from the parser's text where it is that short
    // and ASCII; a longer text, too long for any index, decodes the same way once converted.
    constexpr size_t kShortIndex = 16;
    char vDigits[kShortIndex + 1];
    size_t n = 0;
    for (; n < kShortIndex && pIndex[n] != 0 && pIndex[n] < 0x80; ++n) vDigits[n] = static_cast<char>(pIndex[n]);
    // A unit left over here means the text was longer than 16 units or held a non-ASCII one. An
    // index of exactly 16 ASCII units ends on the terminator and stays on the short path.
    if (pIndex[n] != 0) return XMLAUtils::decodeBase62(convertAttributeValue(pIndex));
    vDigits[n] = '\0';
    return XMLAUtils::decodeBase62(vDigits);
}

// Asks the cache first, by map and element name, and falls back to a search of the map whose
// outcome is cached as well, even when it is "no column". On both paths m_pCurrentTag ends up on a
// stored copy of the tag, which resolveValue and the test for error cells read later.
int XMLAExecuteResponseHandler::findTagColumn(const XMLCh* pLocalName, const XMLATagToColumnMap& mTagToColumn) {
    m_pCurrentTagName = pLocalName;
    if (const XMLATagColumns::Entry* pEntry = m_pTagColumns->findElementName(&mTagToColumn, pLocalName)) {
        m_pCurrentTag = &pEntry->m_sTag;
        return pEntry->m_nColumn;
    }
    m_sCurrentTag.assign(pLocalName);
    m_pCurrentTag = &m_sCurrentTag;
    const int nColumn = xmla_execute::findColumn(mTagToColumn, m_sCurrentTag);
    try {
        // When add gives no entry, m_pCurrentTag stays on m_sCurrentTag, which holds the same
        // text.
        if (const XMLATagColumns::Entry* pEntry = m_pTagColumns->add(&mTagToColumn, m_sCurrentTag, nColumn)) {
            m_pCurrentTag = &pEntry->m_sTag;
        }
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, xmla_execute::kStartElement);
    }
    return nColumn;
}

void XMLAExecuteResponseHandler::storeMemberProperty() {
    m_eState = InMember;
    size_t nLength = m_bufText.getCount();
    // In the concise form the value is resolved even when there is no column for it: its text may
    // have to take a place in the dictionary, or later indices would point at the wrong entries.
    const char* psPropValue = m_bConcise != 0 ? resolveValue(true, &nLength) : m_bufText.getContents();
    if (m_nCurrentColumn >= 0) {
        storeValue(m_nCurrentColumn, psPropValue, nLength, m_pCurrentAxis->m_pResultArray,
                   m_pCurrentAxis->m_mSharedEntries);
    }
}

// Gives the text of a concise property. One without an index is entered in the dictionary in order
// of arrival, and one with an index is read from there: after "a", "b" and "c", index 2 gives "c".
// The result points into m_bufText or the dictionary entry, so it has to be used before the buffer
// is reset.
const char* XMLAExecuteResponseHandler::resolveValue(bool bMemberProperty, size_t* pnLength) {
    // A value of -1 tells storeValue that the text did not come from the dictionary.
    m_nResolvedIndex = -1;
    if (m_bDictionaryIndex == 0) {
        // A cell property whose tag begins with 'A' takes no place in the dictionary. Changing
        // which texts enter would shift the indices of those after them.
        const bool bMayEnter = bMemberProperty || m_pCurrentTag->empty() || (*m_pCurrentTag)[0] != u'A';
        // At the limit the dictionary stops growing, but the entries it holds can still be
        // referred to.
        if (bMayEnter && m_vStringDictionary.size() < m_nStringDictionaryLimit) {
            m_vStringDictionary.emplace_back(m_bufText.getContents(), m_bufText.getCount());
        }
        return m_bufText.getContents();
    }
    if (m_bufText.getCount() != 0) {
        errorMalformed(bMemberProperty ? "Member element should not have a text value when a string dictionary index "
                                         "attribute is specified."
                                       : "Cell tag should not have a text value when a string dictionary index "
                                         "attribute is specified.",
                       xmla_execute::kEndElement);
    }
    const int32_t nIndex = m_nDictionaryIndex;
    // A negative index must be caught before the cast below, which would turn it into a huge
    // number and report the wrong error.
    if (nIndex < 0) errorMalformed("String dictionary index failed to decode.", xmla_execute::kEndElement);
    if (static_cast<size_t>(nIndex) >= m_vStringDictionary.size()) {
        errorMalformed("String dictionary index is out of bounds.", xmla_execute::kEndElement);
    }
    m_bDictionaryIndex = 0;
    m_nResolvedIndex = nIndex;
    const std::string& sEntry = m_vStringDictionary[static_cast<size_t>(nIndex)];
    *pnLength = sEntry.size();
    return sEntry.c_str();
}

// Writes one value into the current row in one of three ways: null for a nil mark, shared text for
// strings and untyped values, and a converted value for the other datatypes.
void XMLAExecuteResponseHandler::storeValue(int nColumn, const char* psPropValue, size_t nLength,
                                            XMLAResultArray* pArray, XMLASharedEntryMap& mSharedEntries) {
    if (m_bNilPresent != 0 && XMLAUtils::parseBool(m_sNil.c_str(), m_pRequestContext) != 0) {
        if (nLength != 0) errorMalformed("A value marked nil holds text.", xmla_execute::kEndElement);
        m_pCurrentRow->setColumnNull(static_cast<unsigned>(nColumn));
        return;
    }
    if (m_eCurrentDatatype == brimDTypeUnknown || m_eCurrentDatatype == brimDTypeString) {
        const char* psShared = nullptr;
        if (m_nResolvedIndex >= 0) {
            // A new index gets a null entry, which is filled on first use. A dictionary text that
            // 1000 rows of the array refer to is thus passed to shareText once, and the rows use
            // the same pointer.
            const char*& psEntry = mSharedEntries[m_nResolvedIndex];
            if (psEntry == nullptr) psEntry = pArray->shareText(psPropValue, nLength);
            psShared = psEntry;
        } else {
            // Text from outside the dictionary goes through keepCellText, which knows whether the
            // row belongs to the array or is the one reused for a receiver.
            psShared = keepCellText(nColumn, psPropValue, nLength, pArray);
        }
        m_pCurrentRow->setColumnSharedText(static_cast<unsigned>(nColumn), psShared);
        return;
    }
    m_pCurrentRow->setColumnValue(static_cast<unsigned>(nColumn), psPropValue, m_eCurrentDatatype, m_pRequestContext);
    if (m_bCurrentDecimal != 0) {
        // The converted number may not be enough for a decimal; where xmlaDecimalNeedsText says
        // so, the text as received is kept with the cell too.
        XMLACell* pCell = m_pCurrentRow->getColumn(static_cast<unsigned>(nColumn));
        if (pCell != nullptr && xmlaDecimalNeedsText(*pCell, psPropValue, nLength)) {
            pCell->keepDecimalText(keepCellText(nColumn, psPropValue, nLength, pArray));
        }
    }
}

