/*
 * Reads a tabular answer as SAX events and turns it into rows of m_pResultArray. The base class
 * sees each event first, and what it leaves over goes to a state machine that moves between
 * rowset, schema, row and column. Schema elements declare columns ahead of the rows; a row element
 * the schema did not name declares its column on the spot. Values are gathered as text while a row
 * is open, and converted and stored together when it ends. The per-column vectors are all indexed
 * by the column number the result array gives out.
 */
#include "quillet/parsing/XMLATabularResponse.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/errors/internal/XMLAInterruptedException.h"
#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/parsing/internal/XMLADecimalText.h"
#include "quillet/results/XMLACell.h"
#include "quillet/parsing/internal/XMLAEncodedNames.h"
#include "quillet/parsing/internal/XMLATagColumns.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/util/XMLAUtils.h"

#include <xercesc/sax2/Attributes.hpp>

#include <algorithm>
#include <exception>

XERCES_CPP_NAMESPACE_USE

namespace {

// The schema's names: the row type is the complex type named as the rowset's row element.
const XMLCh g_sComplexType[] = u"complexType";
const XMLCh g_sElement[] = u"element";
const XMLCh g_sNameAttribute[] = u"name";
const XMLCh g_sTypeAttribute[] = u"type";

// Whether the error is a value's type refusing the server's text. The type is the column's,
// declared once for every row (or the value's own xsi:type), and servers write values it does
// not hold (Mondrian's drill-through count row puts the count in every column): such a value
// is the server's and is kept as its text; any other error ends the parse.
bool isUnreadableValue(const BrimThrowable& e) {
    return e.getCode() == QUILLET_ERROR_BAD_NUMERIC_PARSE || e.getCode() == QUILLET_ERROR_BAD_DATETIME_PARSE;
}

}  // namespace

XMLATabularResponseHandler::XMLATabularResponseHandler(I18NConverter& converter, REQUEST_CONTEXT* pRequestContext)
    : XMLARowsetHandler(converter, pRequestContext) {}

XMLATabularResponseHandler::~XMLATabularResponseHandler() = default;

void XMLATabularResponseHandler::startElement(const XMLCh* const uri, const XMLCh* const localname,
                                              const XMLCh* const qname, const Attributes& attributes) {
    // A relaxed load is enough to notice a stop request. It orders no other memory, so the flag
    // cannot also serve to hand data to the parsing thread.
    if (m_pInterruptFlag != nullptr && m_pInterruptFlag->load(std::memory_order_relaxed) != 0) {
        throw XMLAInterruptedException();
    }
    switch (startEnvelopeElement(uri, localname, qname, attributes)) {
        case RootStarted:
            m_eState = InRowset;
            break;
        case ContentElement:
            startInState(uri, localname, attributes);
            break;
        case EnvelopeElement:
            break;
    }
}

// In InRowset an element that matches none of the three names leaves the state alone, so its
// children are tested against the same names.
void XMLATabularResponseHandler::startInState(const XMLCh* uri, const XMLCh* localname, const Attributes& attributes) {
    switch (m_eState) {
        case InRowset:
            if (xmlaIsName(localname, m_names.m_sRow)) {
                m_eState = InRow;
                beginRowsetRow();
                m_vRowValues.clear();
                m_sRowTexts.clear();
            } else if (xmlaIsName(localname, m_names.m_sMessages)) {
                enterMessages();
            } else if (xmlaIsName(localname, m_names.m_sSchema) && uri != nullptr && m_names.m_sSchemaNamespace == uri) {
                m_eState = InSchema;
                // Counts the schema element itself, so that its own end tag brings the depth back
                // to 0 and the state to InRowset.
                m_nSchemaDepth = 1;
            }
            break;
        case InSchema:
            // Must come before startSchemaElement, which records this depth for the row type;
            // endElement compares before it decrements, so start and end tag see the same number.
            ++m_nSchemaDepth;
            startSchemaElement(localname, attributes);
            break;
        case InRow:
            startColumn(localname, attributes);
            break;
        case InColumn:
            ++m_nColumnDepth;
            break;
    }
}

// Ignores declarations until the row's complexType opens, then takes each named element inside it,
// at whatever depth, as a column. With the schema at depth 1 and the complexType at 2,
// m_nRowTypeDepth becomes 2; a sequence at 3 is passed over and an element at 4 declares a column.
void XMLATabularResponseHandler::startSchemaElement(const XMLCh* localname, const Attributes& attributes) {
    const XMLCh* pName = attributes.getValue(g_sNameAttribute);
    if (m_nRowTypeDepth == 0) {
        if (xmlaIsName(localname, std::u16string(g_sComplexType)) && pName != nullptr &&
            xmlaIsName(pName, m_names.m_sRow)) {
            m_nRowTypeDepth = m_nSchemaDepth;
        }
        return;
    }
    if (!xmlaIsName(localname, std::u16string(g_sElement)) || pName == nullptr) return;
    BrimDBDatatype eType = brimDTypeUnknown;
    bool bDecimal = false;
    if (const XMLCh* pType = attributes.getValue(g_sTypeAttribute)) {
        // The narrowing works with m_bufScratch, which declareColumn uses again, so both the type
        // and the decimal flag are taken from psType before that call.
        const char* psType = xmlaNarrowName(*m_pConverter, pType, m_bufScratch, m_pRequestContext);
        eType = XMLAUtils::xsToBrimDBDatatype(psType);
        bDecimal = XMLAUtils::xsIsDecimal(psType) != 0;
    }
    // A name declared twice keeps its first column and type.
    if (findColumn(pName) < 0) declareColumn(pName, eType, bDecimal);
}

// Asks the small tag table first and the map second, which holds each declared tag and so decides
// whether a column exists; -1 means none does.
int XMLATabularResponseHandler::findColumn(const XMLCh* pTag) {
    if (const XMLATagColumns::Entry* pEntry = m_pTagColumns->find(nullptr, pTag)) return pEntry->m_nColumn;
    const auto itTag = m_mTagToColumn.find(std::u16string(pTag));
    if (itTag == m_mTagToColumn.end()) return -1;
    // Passes the map's own key, not pTag: the parser's string lasts only for the callback, while a
    // key in an unordered_map keeps its address through rehashing.
    m_pTagColumns->add(nullptr, itTag->first, itTag->second);
    return itTag->second;
}

int XMLATabularResponseHandler::declareColumn(const XMLCh* pTag, BrimDBDatatype eType, bool bDecimal) {
    try {
        const std::u16string sName = xmlaDecodeName(pTag);
        const int nColumn = static_cast<int>(m_pResultArray->addColumn(
            xmlaNarrowName(*m_pConverter, sName.c_str(), m_bufScratch, m_pRequestContext)));
        // A typed column tells its type before any value comes, also when none comes; booleans
        // are stored as Int32 cells.
        if (eType != brimDTypeUnknown) {
            m_pResultArray->getColumnInfo(static_cast<unsigned>(nColumn))
                ->updateDatatype(eType == brimDTypeBoolean ? brimDTypeInt32 : eType);
        }
        // Each call adds one entry to all three vectors, so that the number from addColumn indexes
        // them. The type is stored as declared: a boolean column still reads its values as
        // brimDTypeBoolean, although its column info says Int32.
        m_vColumnTypes.push_back(eType);
        m_vColumnDecimal.push_back(bDecimal ? 1 : 0);
        m_vColumnSet.push_back(0);
        const auto itTag = m_mTagToColumn.emplace(std::u16string(pTag), nColumn).first;
        m_pTagColumns->add(nullptr, itTag->first, nColumn);
        return nColumn;
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLATabularResponseHandler::declareColumn");
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLATabularResponseHandler::declareColumn");
    }
}

void XMLATabularResponseHandler::startColumn(const XMLCh* pTag, const Attributes& attributes) {
    m_eState = InColumn;
    m_nColumnDepth = 1;
    m_bufText.reset();
    m_nColumn = findColumn(pTag);
    if (m_nColumn < 0) m_nColumn = declareColumn(pTag, brimDTypeUnknown, false);
    // The reader's look-up by namespace and name allocates a buffer on every call, even for an
    // element without attributes, as nearly every value is: one pass finds both instead.
    const XMLCh* pNil = nullptr;
    const XMLCh* pType = nullptr;
    for (XMLSize_t i = 0, nCount = attributes.getLength(); i < nCount; ++i) {
        const auto isAttribute = [&](const XMLAAttributeName& name) {
            const XMLCh* pUri = attributes.getURI(i);
            return xmlaIsName(attributes.getLocalName(i), name.m_sLocalUnits) && pUri != nullptr &&
                   xmlaIsName(pUri, name.m_sNamespace);
        };
        if (pNil == nullptr && isAttribute(m_names.m_nil)) pNil = attributes.getValue(i);
        if (pType == nullptr && isAttribute(m_names.m_type)) pType = attributes.getValue(i);
    }
    m_bNil = pNil != nullptr && (xmlaIsName(pNil, std::string(OrmetI18Nres::getChar(0))) || xmlaIsName(pNil, std::string("1")));
    m_eValueType = m_vColumnTypes[static_cast<size_t>(m_nColumn)];
    m_bValueDecimal = m_vColumnDecimal[static_cast<size_t>(m_nColumn)] != 0;
    // The schema's type wins over the value's xsi:type. In an untyped column, a value marked
    // xsd:int is read as that type, and one with a missing or unknown xsi:type as a string.
    if (m_eValueType != brimDTypeUnknown) return;
    m_eValueType = brimDTypeString;
    if (pType == nullptr) return;
    const char* psType = xmlaNarrowName(*m_pConverter, pType, m_bufScratch, m_pRequestContext);
    const BrimDBDatatype eType = XMLAUtils::xsToBrimDBDatatype(psType);
    if (eType == brimDTypeUnknown) return;
    m_eValueType = eType;
    m_bValueDecimal = XMLAUtils::xsIsDecimal(psType) != 0;
}

void XMLATabularResponseHandler::endColumn() {
    m_eState = InRow;
    const size_t nColumn = static_cast<size_t>(m_nColumn);
    // A nil element does not mark the column as set, so a later element of the same column in this
    // row can still supply the value.
    if (m_bNil || m_vColumnSet[nColumn] != 0) return;
    try {
        m_vColumnSet[nColumn] = 1;
        // Keeps an offset, not a pointer, because m_sRowTexts may move as it grows. The texts "12"
        // and "abc" get offsets 0 and 3, the NUL taking one place.
        m_vRowValues.push_back(
            RowValue{m_nColumn, m_eValueType, m_bValueDecimal, m_sRowTexts.size(), m_bufText.getCount()});
        m_sRowTexts.append(m_bufText.getContents(), m_bufText.getCount());
        m_sRowTexts.push_back('\0');
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLATabularResponseHandler::endColumn");
    }
}

void XMLATabularResponseHandler::addRow() {
    m_eState = InRowset;
    unsigned nWidth = 0;
    // The row is as wide as its highest column needs: values in columns 0 and 4 give a width of 5,
    // and a row without values gives 0.
    for (const RowValue& value : m_vRowValues) nWidth = std::max(nWidth, static_cast<unsigned>(value.m_nColumn) + 1);
    unsigned nRow = 0;
    XMLAResultRow* pRow = newRowsetRow(nWidth, nRow);
    for (const RowValue& value : m_vRowValues) {
        // Clears just the flags this row set, so the cost follows the row's values and not the
        // number of columns.
        m_vColumnSet[static_cast<size_t>(value.m_nColumn)] = 0;
        const char* psText = m_sRowTexts.data() + value.m_nOffset;
        const unsigned nColumn = static_cast<unsigned>(value.m_nColumn);
        bool bText = value.m_eType == brimDTypeString;
        if (!bText) {
            try {
                pRow->setColumnValue(nColumn, psText, value.m_eType, m_pRequestContext);
            } catch (BrimThrowable& e) {
                if (!isUnreadableValue(e)) Brim_RETHROW(e, "XMLATabularResponseHandler::addRow");
                // Falls through to the text branch below, so a refused value is stored the same
                // way as an ordinary string.
                bText = true;
            }
        }
        if (bText) {
            // Captions and keys repeat from row to row, so the array keeps each text once.
            pRow->setColumnSharedText(nColumn, keepRowText(psText, value.m_nLength, nColumn));
            m_pResultArray->getColumnInfo(nColumn)->updateDatatype(brimDTypeString);
        } else if (value.m_bDecimal) {
            XMLACell* pCell = pRow->getColumn(nColumn);
            // Runs after setColumnValue because it compares the finished double with the server's
            // text: "1.10" would print back as 1.1, so its text is kept.
            if (pCell != nullptr && xmlaDecimalNeedsText(*pCell, psText, value.m_nLength)) {
                pCell->keepDecimalText(keepRowText(psText, value.m_nLength, nColumn));
            }
        }
    }
    endRowsetRow();
}

void XMLATabularResponseHandler::endElement(const XMLCh* const uri, const XMLCh* const localname,
                                            const XMLCh* const qname) {
    if (endEnvelopeElement(uri, localname, qname)) return;
    switch (m_eState) {
        case InRowset:
            // End tags of unmatched elements arrive in this state too, so the name is checked
            // before the rowset is closed.
            if (m_names.m_root.matches(localname, uri, qname)) endRowset();
            break;
        case InSchema:
            if (m_nSchemaDepth == m_nRowTypeDepth) m_nRowTypeDepth = 0;
            if (--m_nSchemaDepth == 0) m_eState = InRowset;
            break;
        case InRow:
            addRow();
            break;
        case InColumn:
            // End tags of elements nested in the value only lower the depth; the column's own tag
            // brings it to 0 and stores the text.
            if (--m_nColumnDepth == 0) endColumn();
            break;
    }
}

// Appends, because the parser may deliver one text in several calls. Text of nested elements joins
// the column's: 1 followed by a child holding 2 reads as "12".
void XMLATabularResponseHandler::characters(const XMLCh* const chars, const XMLSize_t length) {
    if (envelopeCharacters(chars, length) || m_eState != InColumn) return;
    try {
        xmlaAppendText(*m_pConverter, chars, length, m_bufText, m_bufScratch, m_pRequestContext);
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLATabularResponseHandler::characters");
    }
}
