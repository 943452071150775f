/*
 * Drives the reading of an Execute answer as a state machine over SAX events. startElement deals
 * with interrupts, inline schemas, attributes and the envelope, then startInState acts on
 * m_eState; characters collects text, and endInState stores it and steps back out. Declarations
 * must come before the tuples and cells that use them, and the axes before the cells, whose number
 * they bound. With a receiver, axes and then cells are handed over during the parse; without one,
 * the hijack methods give the arrays away afterwards. The full and concise forms share the states
 * and differ in their names.
 */
#include "quillet/parsing/XMLAExecuteResponse.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/errors/internal/XMLAInterruptedException.h"
#include "quillet/parsing/internal/XMLAExecuteShared.h"
#include "quillet/parsing/internal/XMLATagColumns.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/util/XMLAUtils.h"

#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax2/Attributes.hpp>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>

XERCES_CPP_NAMESPACE_USE

XMLAExecuteResponseHandler::XMLAExecuteResponseHandler(I18NConverter& converter, int concise, unsigned dictionaryLimit,
                                                       int returnSlicer, unsigned expectedAxisCount,
                                                       REQUEST_CONTEXT* pRequestContext)
    : XMLAAnswerHandler(converter, pRequestContext),
      m_bReturnSlicer(returnSlicer),
      m_nExpectedAxisCount(returnSlicer != 0 ? 0 : expectedAxisCount),
      m_bConcise(concise),
      m_nStringDictionaryLimit(dictionaryLimit) {
    try {
        // The cache comes first because a smart pointer owns it. When a constructor throws, the
        // destructor does not run, so a raw array made before a failing step would be lost.
        m_pTagColumns = std::make_unique<XMLATagColumns>(xmla_execute::kTagColumnCacheSize);
        m_pCellResultArray = new XMLAResultArray(pRequestContext);
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLAExecuteResponseHandler::XMLAExecuteResponseHandler");
    }
}

XMLAExecuteResponseHandler::~XMLAExecuteResponseHandler() {
    try {
        // The row was built with a pointer to the cell array, so it goes before the array does.
        m_pStreamedRow.reset();
        delete m_pCellResultArray;
        m_vAxes.clear();
    } catch (...) {
    }
    m_pCellResultArray = nullptr;
}

// --- Names and attributes -----------------------------------------------------------------

void XMLAExecuteResponseHandler::scanAttributes(const Attributes& attributes) {
    // A slot holds the position of its attribute in the current element, or -1. Slots are cleared
    // only if the last scan filled one, which spares the work for elements without known
    // attributes.
    if (m_bAttributesNoted != 0) {
        for (int& nIndex : m_vAttributeAt) nIndex = -1;
        m_bAttributesNoted = 0;
    }
    const XMLSize_t nCount = attributes.getLength();
    for (XMLSize_t i = 0; i < nCount; ++i) {
        // The local name rules out nearly every attribute before its whole name or its
        // namespace is asked for (the whole name may have to be put together first).
        const XMLCh* pLocalName = attributes.getLocalName(i);
        AttributeSlot eSlot = SlotCount;
        const XMLAAttributeName* pName = nullptr;
        // The nil attribute is tried before the forms part ways because it has the same name in
        // both.
        if (xmlaIsName(pLocalName, m_names.m_nil.m_sLocalUnits)) {
            eSlot = NilSlot;
            pName = &m_names.m_nil;
        } else if (m_bConcise != 0) {
            // Concise names are single letters, and case counts. A longer local name leaves eSlot
            // at SlotCount and is passed over below.
            if (pLocalName[0] != 0 && pLocalName[1] == 0) {
                switch (pLocalName[0]) {
                    case u'n': eSlot = NameSlot; break;
                    case u'H': eSlot = HierarchySlot; break;
                    case u'O': eSlot = OrdinalSlot; break;
                    case u't': eSlot = TypeSlot; break;
                    case u'i': eSlot = IndexSlot; break;
                    default: break;
                }
            }
        } else if (xmlaIsName(pLocalName, m_names.m_type.m_sLocalUnits)) {
            eSlot = TypeSlot;
            pName = &m_names.m_type;
        } else if (xmlaIsName(pLocalName, m_names.m_name.m_sLocalUnits)) {
            eSlot = NameSlot;
            pName = &m_names.m_name;
        } else if (xmlaIsName(pLocalName, m_names.m_hierarchy.m_sLocalUnits)) {
            eSlot = HierarchySlot;
            pName = &m_names.m_hierarchy;
        } else if (xmlaIsName(pLocalName, m_names.m_cellOrdinal.m_sLocalUnits)) {
            eSlot = OrdinalSlot;
            pName = &m_names.m_cellOrdinal;
        }
        // The first attribute that fits a slot keeps it. Testing for SlotCount first also keeps it
        // from being used as an index.
        if (eSlot == SlotCount || m_vAttributeAt[eSlot] >= 0) continue;
        bool bMatch = false;
        // For a name such as "x:n" the second unit of the whole name is the colon and not the end,
        // so it is refused.
        if (pName == nullptr) {
            // A one-letter name of the concise form, which must have no prefix.
            bMatch = attributes.getQName(i)[1] == 0;
        } else if (!pName->m_sNamespace.empty()) {
            // The parser hands out one text per namespace for the whole document, so the text
            // found right once is known again by its address.
            const XMLCh* pUri = attributes.getURI(i);
            bMatch = pUri != nullptr && (pUri == m_vNamespaceSeen[eSlot] || xmlaIsName(pUri, pName->m_sNamespace));
            if (bMatch) m_vNamespaceSeen[eSlot] = pUri;
        } else {
            // An attribute without a prefix has its local name for its whole name.
            const XMLCh* pQName = attributes.getQName(i);
            // Equal lengths mean that the wanted name has no prefix either; the local name has
            // already matched, so the shared address settles it without another comparison.
            bMatch = (pQName == pLocalName && pName->m_sUnits.size() == pName->m_sLocalUnits.size()) ||
                     xmlaIsName(pQName, pName->m_sUnits);
        }
        if (bMatch) {
            m_vAttributeAt[eSlot] = static_cast<int>(i);
            m_bAttributesNoted = 1;
        }
    }
}

// Reads the slot that scanAttributes filled for the current element; null means the attribute is
// absent. It must be called while that element's start is being handled, because m_pAttributes
// belongs to the parser.
const char* XMLAExecuteResponseHandler::getAttribute(AttributeSlot eSlot) {
    const int nIndex = m_vAttributeAt[eSlot];
    if (nIndex < 0) return nullptr;
    return convertAttributeValue(m_pAttributes->getValue(static_cast<XMLSize_t>(nIndex)));
}

const char* XMLAExecuteResponseHandler::convertAttributeValue(const XMLCh* pValue) {
    if (pValue == nullptr) return nullptr;
    try {
        // Conversions share m_bufAttribute, so a caller that needs the text beyond the next
        // conversion copies it, as startElement does with m_sNil.
        return XMLAUtils::encodeString(*m_pConverter, pValue, m_bufAttribute, m_pRequestContext, nullptr);
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, xmla_execute::kStartElement);
    }
}

// In the concise form the first letter decides and sName is not looked at; in the full form the
// whole name must match and cLetter has no part.
bool XMLAExecuteResponseHandler::conciseEquals(const XMLCh* pName, const std::string& sName, char cLetter) const {
    if (m_bConcise != 0) return pName[0] == static_cast<XMLCh>(cLetter);
    return xmlaIsName(pName, sName);
}

// Corrects the configured form by what the answer really uses, judging by the first element that
// should carry a name or an ordinal. If the full form was configured but the first AxisInfo has
// "n" and no full name, reading switches to the concise form. It has to run before that element's
// attributes are used.
void XMLAExecuteResponseHandler::decideForm(const XMLAAttributeName& fullName, XMLCh cLetter) {
    // Set whatever the outcome, so the form is examined at one element and not again.
    m_bFormDecided = 1;
    bool bFull = false;
    bool bConcise = false;
    const XMLSize_t nCount = m_pAttributes->getLength();
    for (XMLSize_t i = 0; i < nCount; ++i) {
        const XMLCh* pQName = m_pAttributes->getQName(i);
        if (pQName[0] == cLetter && pQName[1] == 0) {
            bConcise = true;
        } else if (xmlaIsName(pQName, fullName.m_sUnits)) {
            bFull = true;
        }
    }
    // When both spellings or neither were found, the element proves nothing and the configured
    // form stays.
    if (bFull == bConcise || (bConcise ? 1 : 0) == m_bConcise) return;
    m_bConcise = bConcise ? 1 : 0;
    // The element's attributes were looked for by the other form's names.
    scanAttributes(*m_pAttributes);
}

void XMLAExecuteResponseHandler::errorUnexpectedElement(const char* psElement, const char* psFunction) const {
    Brim_THROW(XMLAException::CreateUnexpectedElementException(psElement, m_pRequestContext, nullptr), psFunction);
}

void XMLAExecuteResponseHandler::errorMissingAttribute(const char* psAttribute, const char* psElement,
                                                       const char* psFunction) const {
    Brim_THROW(XMLAException::CreateMissingAttributeException(psAttribute, psElement, m_pRequestContext, nullptr),
               psFunction);
}

// Error messages and their factories take narrow text. The name is copied out of m_bufScratch,
// which characters uses too.
void XMLAExecuteResponseHandler::setLocalName(const XMLCh* pLocalName) {
    xmlaNarrowName(*m_pConverter, pLocalName, m_bufScratch, m_pRequestContext);
    m_sLocalName.assign(m_bufScratch.getContents(), m_bufScratch.getCount());
}

// Ends in a throw, so the lines after a call in startInState run only for an element that was
// accepted.
void XMLAExecuteResponseHandler::unexpected(const XMLCh* pLocalName) {
    setLocalName(pLocalName);
    errorUnexpectedElement(m_sLocalName.c_str(), xmla_execute::kStartElement);
}

void XMLAExecuteResponseHandler::forgetTagColumns() {
    // The tag in use may lie in a cache entry, so the pointer is moved to m_sCurrentTag before the
    // entries go.
    m_pCurrentTag = &m_sCurrentTag;
    m_pTagColumns->clear();
}

void XMLAExecuteResponseHandler::errorMalformed(const std::string& sText, const char* psFunction) const {
    const int nLine = m_pLocator != nullptr ? static_cast<int>(m_pLocator->getLineNumber()) : 0;
    const int nColumn = m_pLocator != nullptr ? static_cast<int>(m_pLocator->getColumnNumber()) : 0;
    Brim_THROW(
        XMLAException::CreateMalformedResponseException(sText.c_str(), nLine, nColumn, m_pRequestContext, nullptr),
        psFunction);
}

// Gives null for a name that was not declared; startAxis turns that into an error.
XMLAAxisDetail* XMLAExecuteResponseHandler::getAxisByName(const char* psName) {
    const auto it = m_mAxesByName.find(psName);
    return it == m_mAxesByName.end() ? nullptr : it->second;
}

// --- SAX callbacks ------------------------------------------------------------------------

void XMLAExecuteResponseHandler::startDocument() {
    // Texts the parser handed out for the previous document are known by address no longer.
    forgetTagColumns();
    for (const XMLCh*& pSeen : m_vNamespaceSeen) pSeen = nullptr;
    m_pCurrentTagName = nullptr;
    // startInState accepts a cell by the address of its name alone, so an address left from an
    // earlier document could let a different element pass.
    m_pCellName = nullptr;
}

void XMLAExecuteResponseHandler::setDocumentLocator(const Locator* const pLocator) { m_pLocator = pLocator; }

void XMLAExecuteResponseHandler::startElement(const XMLCh* const uri, const XMLCh* const localname,
                                              const XMLCh* const qname, const Attributes& attributes) {
    // Checking at each element start lets another thread stop a long parse. Relaxed order is
    // enough because nothing but the flag itself is read. Throwing is the way out of the parser,
    // and m_bInterrupted remembers the reason after the flag is cleared.
    if (m_pInterruptFlag != nullptr && m_pInterruptFlag->load(std::memory_order_relaxed) != 0) {
        m_bInterrupted = 1;
        throw XMLAInterruptedException();
    }
    if (m_eState == InInlineSchema) {
        // Nothing inside the schema is interpreted; the depth is there to tell its own end tag
        // from those of nested elements.
        ++m_nSchemaDepth;
        return;
    }
    // The parser's attributes are good for this callback alone, so whatever is needed at the end
    // tag must be copied out now.
    m_pAttributes = &attributes;
    m_bNilPresent = 0;
    // Most elements of an answer carry no attribute: nothing to scan, nor to forget.
    if (m_bAttributesNoted != 0 || attributes.getLength() != 0) {
        scanAttributes(attributes);
        const char* psNil = getAttribute(NilSlot);
        if (psNil != nullptr) {
            m_bNilPresent = 1;
            // storeValue reads the nil mark at the property's end tag, by which time
            // m_bufAttribute may hold something else.
            m_sNil = psNil;
        }
    }
    // The envelope is recognised first, and content elements alone go on to the state machine.
    switch (startEnvelopeElement(uri, localname, qname, attributes)) {
        case RootStarted:
            m_eState = InRoot;
            return;
        case EnvelopeElement:
            return;
        case ContentElement:
            break;
    }
    // Inside a slicer that is not wanted the state stays at InAxisInfo or InAxis, so its children
    // must not reach startInState, which would try to declare or store them.
    if (m_bInSlicer != 0 && m_bReturnSlicer == 0) return;
    startInState(uri, localname);
}

// Takes the step that an opening element means in the current state. States with a fixed set of
// children refuse others, a few ignore what they do not know, and those that hold properties
// accept any tag, since the answer itself chooses those names.
void XMLAExecuteResponseHandler::startInState(const XMLCh* const uri, const XMLCh* const localname) {
    const XMLCh* const pName = localname;
    switch (m_eState) {
        case InRoot:
            if (xmlaIsName(pName, m_names.m_sOlapInfo)) {
                m_eState = InOlapInfo;
            } else if (xmlaIsName(pName, m_names.m_sAxes)) {
                // The axes handed over have left with their arrays.
                if (m_pStreamedAxes != nullptr) {
                    errorMalformed("The axes come again after they had ended.", xmla_execute::kStartElement);
                }
                m_eState = InAxes;
            } else if (xmlaIsName(pName, m_names.m_sCellData)) {
                m_eState = InCellData;
                if (m_pReceiver != nullptr) {
                    // The cell space is computed in there, before the axis arrays leave; a second
                    // CellData finds it already set.
                    handOverAxes();
                } else {
                    // startCell drops ordinals at or beyond this number, so the tuples must have
                    // been read by now.
                    m_nCellSpace = coordinateCount(0);
                }
            } else if (xmlaIsName(pName, m_names.m_sMessages)) {
                enterMessages();
            } else if (xmlaIsName(pName, m_names.m_sSchema) && uri != nullptr && m_names.m_sSchemaNamespace == uri) {
                m_eState = InInlineSchema;
                // Starts at 1 for the schema element itself: a schema with one child goes 1, 2, 1,
                // 0, and at 0 the root is current again.
                m_nSchemaDepth = 1;
            } else {
                unexpected(pName);
            }
            break;
        case InOlapInfo:
            if (xmlaIsName(pName, m_names.m_sCubeInfo)) {
                m_eState = InCubeInfo;
            } else if (xmlaIsName(pName, m_names.m_sAxesInfo)) {
                m_eState = InAxesInfo;
            } else if (xmlaIsName(pName, m_names.m_sCellInfo)) {
                m_eState = InCellInfo;
            } else {
                unexpected(pName);
            }
            break;
        case InCubeInfo:
            if (!xmlaIsName(pName, m_names.m_sCube)) unexpected(pName);
            m_eState = InCube;
            break;
        case InCube:
            if (xmlaIsName(pName, m_names.m_sCubeName)) {
                m_eState = InCubeName;
                m_bufText.reset();
            }
            break;
        case InAxesInfo:
            if (!xmlaIsName(pName, m_names.m_sAxisInfo)) unexpected(pName);
            // Must come before declareAxis, which reads the name through the slots that decideForm
            // may fill anew.
            if (m_bFormDecided == 0) decideForm(m_names.m_name, u'n');
            declareAxis();
            break;
        case InAxisInfo:
            if (!xmlaIsName(pName, m_names.m_sHierarchyInfo)) unexpected(pName);
            declareHierarchy();
            break;
        case InHierarchyInfo:
            // The tag is not checked against a list because it is what the answer declares here.
            declareHierarchyProperty(pName);
            break;
        case InHierarchyPropertyDef:
        case InCellPropertyDef:
            if (!xmlaIsName(pName, m_names.m_sDefault)) unexpected(pName);
            // The state does not change for a Default, so text from before it has been collected
            // as well; the reset drops that and leaves the default's own text.
            m_bufText.reset();
            break;
        case InCellInfo:
            // Reached undecided when no AxisInfo came before.
            if (m_bFormDecided == 0) decideForm(m_names.m_name, u'n');
            declareCellProperty(pName);
            break;
        case InAxes:
            if (!xmlaIsName(pName, m_names.m_sAxis)) unexpected(pName);
            startAxis();
            break;
        case InAxis:
            if (!xmlaIsName(pName, m_names.m_sTuples)) unexpected(pName);
            m_eState = InTuples;
            break;
        case InTuples:
            if (!conciseEquals(pName, m_names.m_sTuple, 'T')) unexpected(pName);
            startTuple();
            break;
        case InTuple:
            if (!conciseEquals(pName, m_names.m_sMember, 'M')) unexpected(pName);
            startMember();
            break;
        case InMember:
            // The map is that of the hierarchy startMember selected, so tags are resolved within
            // it.
            startProperty(InMemberProperty, pName, m_pCurrentDim->getTagToColumnMap());
            break;
        case InCellData:
            // The last chance to settle the form, for an answer that declared neither axes nor
            // cell properties; here the ordinal's spelling decides.
            if (m_bFormDecided == 0) decideForm(m_names.m_cellOrdinal, u'O');
            // Cells are numerous, so the name is compared once and then known again by its
            // address.
            if (pName != m_pCellName) {
                if (!conciseEquals(pName, m_names.m_sCell, 'C')) unexpected(pName);
                m_pCellName = pName;
            }
            startCell();
            break;
        case InCell:
            startProperty(InCellProperty, pName, m_mCellTagToColumn);
            m_bIsErrorCell = 0;
            // Has to follow startProperty: the choice of buffer depends on the column found there.
            // With a receiver and the full form, the text is collected right where the row will
            // borrow it from.
            m_pPropertyText = cellPropertyText();
            break;
        case InCellProperty:
            // An Error element marks the cell as failed only inside its value property. The mark
            // outlasts the inner elements and makes storeCellProperty store the error code in
            // place of a value.
            if (xmlaIsName(pName, m_names.m_sError) && conciseEquals(m_pCurrentTag->c_str(), m_names.m_sValue, 'V')) {
                m_eState = InCellError;
                m_bIsErrorCell = 1;
            }
            break;
        case InCellError:
            // Clears m_bufText for each child of Error. What the code and description collect
            // there does not reach the cell, which gets a fixed error code.
            m_bufText.reset();
            if (xmlaIsName(pName, m_names.m_sErrorCode)) {
                m_eState = InCellErrorCode;
            } else if (xmlaIsName(pName, m_names.m_sDescription)) {
                m_eState = InCellErrorDescription;
            }
            break;
        // These states hold text alone, so a child element in them is an error.
        case InCubeName:
        case InMemberProperty:
        case InCellErrorCode:
        case InCellErrorDescription:
            unexpected(pName);
            break;
        default:
            break;
    }
}

void XMLAExecuteResponseHandler::endElement(const XMLCh* const uri, const XMLCh* const localname,
                                            const XMLCh* const qname) {
    if (m_eState == InInlineSchema) {
        if (--m_nSchemaDepth == 0) m_eState = InRoot;
        return;
    }
    if (endEnvelopeElement(uri, localname, qname)) return;
    // In a slicer that is passed over, the end tags of AxisInfo and Axis must still get through:
    // they clear m_bInSlicer, and without that the rest of the answer would be skipped too.
    if (m_bInSlicer != 0 && m_bReturnSlicer == 0 && !xmlaIsName(localname, m_names.m_sAxisInfo) &&
        !xmlaIsName(localname, m_names.m_sAxis)) {
        return;
    }
    endInState(uri, localname, qname);
}

// Mirrors startInState: a state is left on its own end tag, and other end tags are ignored, as
// those of children that were let in without a change of state.
void XMLAExecuteResponseHandler::endInState(const XMLCh* const uri, const XMLCh* const localname,
                                            const XMLCh* const qname) {
    const XMLCh* const pName = localname;
    switch (m_eState) {
        case InRoot:
            if (m_names.m_root.matches(pName, uri, qname)) {
                leaveRoot();
                // Covers an answer with neither Axes nor CellData. The receiver gets its axes
                // once, because handOverAxes does nothing on a later call.
                if (m_pReceiver != nullptr) handOverAxes();
            }
            break;
        case InOlapInfo:
            if (xmlaIsName(pName, m_names.m_sOlapInfo)) m_eState = InRoot;
            break;
        case InCubeInfo:
            if (xmlaIsName(pName, m_names.m_sCubeInfo)) m_eState = InOlapInfo;
            break;
        case InCube:
            if (xmlaIsName(pName, m_names.m_sCube)) m_eState = InCubeInfo;
            break;
        case InCubeName:
            if (xmlaIsName(pName, m_names.m_sCubeName)) m_eState = InCube;
            break;
        case InAxesInfo:
            if (xmlaIsName(pName, m_names.m_sAxesInfo)) m_eState = InOlapInfo;
            break;
        case InAxisInfo:
            if (xmlaIsName(pName, m_names.m_sAxisInfo)) {
                m_eState = InAxesInfo;
                m_bInSlicer = 0;
            }
            break;
        case InHierarchyInfo:
            if (xmlaIsName(pName, m_names.m_sHierarchyInfo)) m_eState = InAxisInfo;
            break;
        case InHierarchyPropertyDef:
            // The end of the property and the end of its Default both arrive in this state, so the
            // tag tells them apart.
            if (xmlaIsName(pName, m_sCurrentTag)) {
                m_eState = InHierarchyInfo;
            } else if (xmlaIsName(pName, m_names.m_sDefault)) {
                storeAxisDefault();
            }
            break;
        case InCellInfo:
            if (xmlaIsName(pName, m_names.m_sCellInfo)) m_eState = InOlapInfo;
            break;
        case InCellPropertyDef:
            if (xmlaIsName(pName, m_sCurrentTag)) {
                m_eState = InCellInfo;
            } else if (xmlaIsName(pName, m_names.m_sDefault)) {
                storeCellDefault();
            }
            break;
        case InAxes:
            if (xmlaIsName(pName, m_names.m_sAxes)) {
                m_eState = InRoot;
                // Hands the axes over as soon as they are complete, so the receiver has them
                // before the first cell.
                if (m_pReceiver != nullptr) handOverAxes();
            }
            break;
        case InAxis:
            if (xmlaIsName(pName, m_names.m_sAxis)) {
                m_eState = InAxes;
                m_bInSlicer = 0;
            }
            break;
        case InTuples:
            if (xmlaIsName(pName, m_names.m_sTuples)) m_eState = InAxis;
            break;
        case InTuple:
            if (conciseEquals(pName, m_names.m_sTuple, 'T')) {
                m_eState = InTuples;
                // The array keeps the row; the pointer is dropped so that nothing later writes
                // into a finished tuple.
                m_pCurrentRow = nullptr;
            }
            break;
        case InMember:
            if (conciseEquals(pName, m_names.m_sMember, 'M')) m_eState = InTuple;
            break;
        case InMemberProperty:
            if (isCurrentTag(pName)) storeMemberProperty();
            break;
        case InCellData:
            if (xmlaIsName(pName, m_names.m_sCellData)) m_eState = InRoot;
            break;
        case InCell:
            if (pName == m_pCellName || conciseEquals(pName, m_names.m_sCell, 'C')) {
                m_eState = InCellData;
                // At this point the row holds the defaults and the properties that were read. The
                // next cell reuses it, so it has to be handed over now.
                if (m_pReceiver != nullptr) handOverCell();
            }
            break;
        case InCellProperty:
            if (isCurrentTag(pName)) storeCellProperty();
            break;
        case InCellError:
            // Back to the property state, so that the end of the property itself still calls
            // storeCellProperty with the error mark set.
            if (xmlaIsName(pName, m_names.m_sError)) m_eState = InCellProperty;
            break;
        case InCellErrorCode:
            if (xmlaIsName(pName, m_names.m_sErrorCode)) m_eState = InCellError;
            break;
        case InCellErrorDescription:
            if (xmlaIsName(pName, m_names.m_sDescription)) m_eState = InCellError;
            break;
        default:
            break;
    }
}

void XMLAExecuteResponseHandler::characters(const XMLCh* const chars, const XMLSize_t length) {
    // Text of the envelope and of a slicer that is passed over is kept out of the property
    // buffers.
    if (envelopeCharacters(chars, length) || (m_bInSlicer != 0 && m_bReturnSlicer == 0)) return;
    // Text counts only in states that hold a value; elsewhere it is mostly white space between
    // elements and is dropped.
    switch (m_eState) {
        case InCubeName:
        case InHierarchyPropertyDef:
        case InCellPropertyDef:
        case InMemberProperty:
        case InCellProperty:
        case InCellErrorCode:
        case InCellErrorDescription:
            break;
        default:
            return;
    }
    try {
        // A parser may deliver one text in several pieces, so each is appended, and the buffer is
        // reset where the element starts and not here.
        xmlaAppendText(*m_pConverter, chars, length, m_eState == InCellProperty ? *m_pPropertyText : m_bufText,
                       m_bufScratch, m_pRequestContext);
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLAExecuteResponseHandler::characters");
    }
}

// --- After the parse ----------------------------------------------------------------------

int XMLAExecuteResponseHandler::isInterrupted() const {
    // A receiver that declined to go on counts as an interrupt too, since stopForReceiver sets the
    // same mark.
    if (m_bInterrupted != 0) return 1;
    return m_pInterruptFlag == nullptr ? 0 : m_pInterruptFlag->load(std::memory_order_relaxed);
}

unsigned XMLAExecuteResponseHandler::getAxisTupleCount(unsigned nAxis) const {
    // Needs an axis number below axisCount and an array that hijackAxisResultArray has not yet
    // taken.
    const XMLAResultArray* pArray = m_vAxes[nAxis]->m_pResultArray;
    Brim_ASSERT(NULL != pArray);
    return pArray->getRowCount();
}

const std::string& XMLAExecuteResponseHandler::getAxisName(unsigned nAxis) const { return m_vAxes[nAxis]->m_sName; }

unsigned XMLAExecuteResponseHandler::getAxisDimensionCount(unsigned nAxis) const {
    return static_cast<unsigned>(m_vAxes[nAxis]->m_vDimensions.size());
}

unsigned XMLAExecuteResponseHandler::getAxisDimensionColumnCount(unsigned nAxis, unsigned nDim) const {
    // Counts the tags that were given a column, so a definition repeating a column name of its
    // hierarchy is left out.
    return static_cast<unsigned>(m_vAxes[nAxis]->m_vDimensions[nDim]->getTagToColumnMap().size());
}

void XMLAExecuteResponseHandler::getAxisDimensionName(unsigned nAxis, unsigned nDim, I18NString& sName) const {
    sName = I18NString(m_vAxes[nAxis]->m_vDimensions[nDim]->m_sName);
}

// Multiplies the tuple counts of the first n axes, or of all of them when n is 0. An axis without
// tuples counts as one, so axes of 3, 0 and 4 tuples span 12 cells. A product too large for 64
// bits is given as the largest value, which callers then see as too many.
uint64_t XMLAExecuteResponseHandler::coordinateCount(unsigned n) const {
    const unsigned nAxes = n == 0 ? axisCount() : n;
    uint64_t nProduct = 1;
    for (unsigned i = 0; i < nAxes; ++i) {
        const uint64_t nTuples = std::max(getAxisTupleCount(i), 1u);
        // Dividing first finds the overflow before the multiplication could wrap.
        if (nProduct > std::numeric_limits<uint64_t>::max() / nTuples) return std::numeric_limits<uint64_t>::max();
        nProduct *= nTuples;
    }
    return nProduct;
}

// The caller becomes the owner. Anything that counts this axis's tuples, coordinateCount included,
// must have run before.
XMLAResultArray* XMLAExecuteResponseHandler::hijackAxisResultArray(unsigned nAxis) {
    XMLAResultArray* pArray = m_vAxes[nAxis]->m_pResultArray;
    m_vAxes[nAxis]->m_pResultArray = nullptr;
    return pArray;
}

XMLAResultArray* XMLAExecuteResponseHandler::hijackDataResultArray(unsigned n) {
    Brim_ASSERT(m_pCellResultArray != NULL);
    // Reads the axis arrays, so the cell array has to be taken before theirs are.
    const uint64_t nCoordinates = coordinateCount(n);
    // Rows are numbered in 32 bits: a larger cell space would wrap and hide every cell.
    if (nCoordinates > std::numeric_limits<unsigned>::max()) {
        const std::string sText = "The axes span " + std::to_string(nCoordinates) +
                                  " cells, more than a cell array can address.";
        Brim_THROW(XMLAException::CreateMalformedResponseException(sText.c_str(), 0, 0, m_pRequestContext, nullptr),
                   "XMLAExecuteResponseHandler::hijackDataResultArray");
    }
    XMLAResultArray* pArray = m_pCellResultArray;
    m_pCellResultArray = nullptr;
    // The row count becomes the whole cell space, whatever number of cells arrived: with axes of 3
    // and 4 tuples and five cells sent it is 12, so cells the answer left out have their place as
    // well.
    pArray->m_nRowCount = static_cast<unsigned>(nCoordinates);
    return pArray;
}

