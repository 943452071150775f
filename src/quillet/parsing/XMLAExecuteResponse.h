// XMLAExecuteResponseHandler: the SAX2 content handler that reads the answer to an Execute, an
// XMLA MDDataSet written out in full or in the concise form (one-letter Tuple, Member, Cell and
// Value names and attributes, repeated strings replaced by base-62 indices into a string
// dictionary). From the schema section (OlapInfo) it declares one XMLAAxisDetail per axis, with
// a result array of one column per hierarchy property, and the columns of the cell array; from
// Axes it makes one row per tuple; from CellData one cell-array row per cell, by cell ordinal,
// error cells included. The slicer axis is returned as an ordinary axis or left out by the
// returnSlicer and expectedAxisCount rules. An inline XML Schema in the root is passed over.
//
// The connector makes one handler per Execute and points m_pInterruptFlag at its cancel flag,
// which is tested at every element start. After the parse it calls checkForFaults and
// checkForException, and XMLADataset::init takes the cell array and the axis arrays. With a
// dataset receiver set, the axes go to it once Axes has ended and each cell once it has ended,
// read into one reused row instead of the cell array, so memory stays that of one cell.
//
// Every element and cell goes through here, so element names are compared, in the parser's
// UTF-16, with texts taken from the catalogue once at construction; only the attributes the
// handler needs are read and converted; names, values and text go into members that are
// reused from element to element.
//
// Sources: XMLAExecuteResponse.cpp (the state machine), XMLAExecuteOlapInfo.cpp (the schema
// section), XMLAExecuteAxes.cpp (tuples, members, the dictionary), XMLAExecuteCells.cpp (cells).
#pragma once

#include "quillet/parsing/XMLAAnswerHandler.h"
#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/BrimDBDatatype.h"
#include "quillet/platform/base/QuilletExport.h"
#include "quillet/platform/trace/VexaRequestContext.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class I18NConverter;
class I18NString;
class XMLADataset;
class XMLADatasetReceiver;
class XMLAResultArray;
class XMLAResultRow;
class XMLATagColumns;

// Property tags as the parser reports them (UTF-16), so that names beyond ASCII are matched
// exactly and stay distinct.
using XMLATagToColumnMap = std::map<std::u16string, int>;
// Copies of concise-form dictionary entries that one result array keeps for its cells to share,
// by dictionary index.
using XMLASharedEntryMap = std::unordered_map<int32_t, const char*>;

// One hierarchy of an axis: its name and, for each property tag it declared (UName, Caption,
// ...), the column of the axis' result array that holds the property.
class QUILLET_API XMLADimensionDetail {
public:
    explicit XMLADimensionDetail(const char* psName) : m_sName(psName) {}

    XMLATagToColumnMap& getTagToColumnMap() { return m_mTagToColumn; }
    const XMLATagToColumnMap& getTagToColumnMap() const { return m_mTagToColumn; }

    std::string m_sName;
    XMLATagToColumnMap m_mTagToColumn;
};

// One axis: its name, its tuple table (one row per tuple, one column per hierarchy property,
// owned until handed over), its hierarchies in declaration order and the column defaults that
// every new tuple row starts with, texts the tuple table keeps for its rows to share.
class QUILLET_API XMLAAxisDetail {
public:
    XMLAAxisDetail(const char* psName, REQUEST_CONTEXT* pRequestContext);
    ~XMLAAxisDetail();
    XMLAAxisDetail(const XMLAAxisDetail&) = delete;
    XMLAAxisDetail& operator=(const XMLAAxisDetail&) = delete;

    // The first hierarchy of that exact name, or null.
    XMLADimensionDetail* findDimension(const char* psName);

    std::string m_sName;
    XMLAResultArray* m_pResultArray = nullptr;
    std::vector<std::unique_ptr<XMLADimensionDetail>> m_vDimensions;
    std::map<int, const char*> m_mDefaults;
    XMLASharedEntryMap m_mSharedEntries;
    REQUEST_CONTEXT* m_pRequestContext;
};

class QUILLET_API XMLAExecuteResponseHandler : public XMLAAnswerHandler {
public:
    enum State {
        InRoot = 2,
        InOlapInfo = 4,
        InCubeInfo = 5,
        InCube = 6,
        InCubeName = 7,
        InAxesInfo = 8,
        InAxisInfo = 9,
        InHierarchyInfo = 10,
        InHierarchyPropertyDef = 11,
        InCellInfo = 12,
        InCellPropertyDef = 13,
        InAxes = 14,
        InAxis = 15,
        InTuples = 16,
        InTuple = 17,
        InMember = 18,
        InMemberProperty = 19,
        InCellData = 20,
        InCell = 21,
        InCellProperty = 22,
        InCellError = 23,
        InCellErrorCode = 24,
        InCellErrorDescription = 25,
        // Inside an inline XML Schema of the root, which is passed over whole.
        InInlineSchema = 26
    };

    // With returnSlicer non-zero the slicer is always an ordinary (last) axis and
    // expectedAxisCount is not used; otherwise the slicer is returned only when
    // expectedAxisCount is 0 or counts it. dictionaryLimit bounds the concise form's dictionary.
    XMLAExecuteResponseHandler(I18NConverter& converter, int concise, unsigned dictionaryLimit, int returnSlicer,
                               unsigned expectedAxisCount, REQUEST_CONTEXT* pRequestContext);
    ~XMLAExecuteResponseHandler() override;
    XMLAExecuteResponseHandler(const XMLAExecuteResponseHandler&) = delete;
    XMLAExecuteResponseHandler& operator=(const XMLAExecuteResponseHandler&) = delete;

    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                      const XERCES_CPP_NAMESPACE::Attributes& attributes) override;
    void endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) override;
    void characters(const XMLCh* const chars, const XMLSize_t length) override;
    void startDocument() override;
    void setDocumentLocator(const XERCES_CPP_NAMESPACE::Locator* const pLocator) override;

    // 1 once the parse stopped at the cancel flag, even when the flag was cleared since: what
    // was read is then incomplete. Otherwise the value behind m_pInterruptFlag, 0 without one.
    int isInterrupted() const;

    // After the parse. Indices are the caller's to keep in range; the tuple counts read the axis
    // arrays, so they are asked before the arrays are handed over.
    unsigned axisCount() const { return static_cast<unsigned>(m_vAxes.size()); }
    unsigned getAxisTupleCount(unsigned nAxis) const;
    // The name the answer declared the axis with ("Axis0", ..., "SlicerAxis").
    const std::string& getAxisName(unsigned nAxis) const;
    unsigned getAxisDimensionCount(unsigned nAxis) const;
    // The columns the hierarchy added to the axis' tuple rows.
    unsigned getAxisDimensionColumnCount(unsigned nAxis, unsigned nDim) const;
    void getAxisDimensionName(unsigned nAxis, unsigned nDim, I18NString& sName) const;
    // The product of the tuple counts of the first n axes (all when n is 0), an axis without
    // tuples counting 1; 1 without axes. Computed in 64 bits, the largest value standing for
    // any product beyond them.
    uint64_t coordinateCount(unsigned n) const;
    // The axis' tuple array, now the caller's; null when it was taken before.
    XMLAResultArray* hijackAxisResultArray(unsigned nAxis);
    // The cell array, now the caller's, its row count set to coordinateCount(n); only once. A
    // count beyond 32 bits raises the malformed-response error and leaves the array here.
    XMLAResultArray* hijackDataResultArray(unsigned n);

    const std::vector<std::string>& getStringDictionary() const { return m_vStringDictionary; }

    // The connector's cancel flag; a non-zero value stops the parse at the next element start
    // with XMLAInterruptedException. Not owned; null after construction.
    const std::atomic<int>* m_pInterruptFlag = nullptr;
    // A slicer axis was declared and left out; the dataset reports it.
    int m_bSlicerOmitted = 0;
    // Set before the parse to hand the answer over as it is read (XMLADatasetReceiver.h says
    // when each call comes); the cell array then stays without rows. A receiver that answers
    // false stops the parse as the cancel flag does. Not owned; null after construction.
    XMLADatasetReceiver* m_pReceiver = nullptr;

private:
    // The attributes the handler reads. The nil attribute and the full form's type are matched
    // by namespace and local name, the others by their whole name: in the concise form a
    // letter (n, H, O, t, i), else the catalogue's name.
    enum AttributeSlot { NilSlot, TypeSlot, NameSlot, HierarchySlot, OrdinalSlot, IndexSlot, SlotCount };
    // One pass over the element's attributes notes where each slot's attribute stands (the
    // first that matches, as a look-up by name would find it); nothing is converted yet.
    void scanAttributes(const XERCES_CPP_NAMESPACE::Attributes& attributes);
    // The attribute of the element being started, converted; null when absent. The text stays
    // valid until the next attribute is read.
    const char* getAttribute(AttributeSlot eSlot);
    const char* convertAttributeValue(const XMLCh* pValue);
    bool conciseEquals(const XMLCh* pName, const std::string& sName, char cLetter) const;
    // The form of the answer, known by the first element that declares an axis or a cell
    // property (by its name attribute, full or one letter) or that numbers a cell: a server may
    // answer in the full form when the concise one was asked for. An element carrying both
    // names, or neither, leaves the form asked for.
    void decideForm(const XMLAAttributeName& fullName, XMLCh cLetter);
    [[noreturn]] void errorUnexpectedElement(const char* psElement, const char* psFunction) const;
    [[noreturn]] void errorMissingAttribute(const char* psAttribute, const char* psElement,
                                            const char* psFunction) const;
    // The malformed-response error for an answer that is well-formed XML but no sound dataset
    // (it names what it never declared or a dictionary entry it never sent, or contradicts
    // itself), with the reader's position.
    [[noreturn]] void errorMalformed(const std::string& sText, const char* psFunction) const;
    XMLAAxisDetail* getAxisByName(const char* psName);
    void setLocalName(const XMLCh* pLocalName);
    // The unexpected-element error for the element being started.
    [[noreturn]] void unexpected(const XMLCh* pLocalName);

    void startInState(const XMLCh* const uri, const XMLCh* const localname);
    void endInState(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname);

    void declareAxis();
    void declareHierarchy();
    void declareHierarchyProperty(const XMLCh* pLocalName);
    void declareCellProperty(const XMLCh* pLocalName);
    void storeAxisDefault();
    void storeCellDefault();
    void startAxis();
    void startTuple();
    void startMember();
    void startProperty(State eState, const XMLCh* pLocalName, const XMLATagToColumnMap& mTagToColumn);
    // Points m_pCurrentTag at the tag and answers its column in the map (-1 for none).
    int findTagColumn(const XMLCh* pLocalName, const XMLATagToColumnMap& mTagToColumn);
    // The index attribute's value as XMLAUtils::decodeBase62 decodes its text.
    int32_t decodeDictionaryIndex(const XMLCh* pIndex);
    // Whether the element ending is named as the property being read: the parser reports an
    // element's end tag in the same text as its start, so most ends need no compare.
    bool isCurrentTag(const XMLCh* pLocalName) const {
        return pLocalName == m_pCurrentTagName || xmlaIsName(pLocalName, *m_pCurrentTag);
    }
    void forgetTagColumns();
    void startCell();
    // For a receiver: the axes once, with the cell space counted first, as the axis arrays
    // leave with them.
    void handOverAxes();
    // For a receiver: the row the cell of that ordinal is read into, emptied and given the
    // defaults; the same row for every cell.
    XMLAResultRow* streamedRow(unsigned nOrdinal);
    void handOverCell();
    // The buffer the text of the cell property just started is collected in, emptied.
    BrimByteBuffer* cellPropertyText();
    [[noreturn]] void stopForReceiver();
    // A text for a cell of the array's column to borrow: kept by the array, or, for cells read
    // into the receiver's row, held until the column's next cell.
    const char* keepCellText(int nColumn, const char* psText, size_t nLength, XMLAResultArray* pArray);
    void storeMemberProperty();
    void storeCellProperty();
    // The property's value (its length in *pnLength): the collected text, or in the concise
    // form the dictionary entry its index names. A text value enters the dictionary while there
    // is room, except a cell property whose tag begins with A.
    const char* resolveValue(bool bMemberProperty, size_t* pnLength);
    // NULL when the property's nil attribute is true, else the value parsed by datatype. A text
    // value is kept by the array and borrowed by the cell, once for all the cells that hold it
    // while the column's texts repeat (format strings); one named by dictionary index is found
    // by its index, since a few bytes of index may name a long entry again and again.
    void storeValue(int nColumn, const char* psPropValue, size_t nLength, XMLAResultArray* pArray,
                    XMLASharedEntryMap& mSharedEntries);

    int m_eState = InRoot;
    int m_bReturnSlicer;
    int m_bInSlicer = 0;
    // The parse stopped at the cancel flag.
    int m_bInterrupted = 0;
    unsigned m_nExpectedAxisCount;
    unsigned m_nSchemaDepth = 0;
    // The local name of the property element being read, as the parser reports it.
    std::u16string m_sCurrentTag;
    // The columns of the property tags seen so far, per tag map; emptied whenever a map grows,
    // which happens only outside property elements.
    std::unique_ptr<XMLATagColumns> m_pTagColumns;
    // The tag of the property being read: an entry's tag, or m_sCurrentTag for a tag beyond
    // the bound.
    const std::u16string* m_pCurrentTag = &m_sCurrentTag;
    // The name of the property being read as the parser reported its start.
    const XMLCh* m_pCurrentTagName = nullptr;
    // The text of the last Cell name the parser reported: it reports every Cell of a document
    // in the same text, so the next one is known by its address.
    const XMLCh* m_pCellName = nullptr;
    // The column of the property being read; -1 when its tag added none.
    int m_nCurrentColumn = -1;
    BrimByteBuffer m_bufText{256};
    int m_bIsErrorCell = 0;
    // Names are compared in the parser's UTF-16; m_sLocalName holds one converted where a
    // narrow name is needed (error messages).
    std::string m_sLocalName;
    // The attributes of the element being started, valid only inside startElement.
    const XERCES_CPP_NAMESPACE::Attributes* m_pAttributes = nullptr;
    // The reader's position in the answer, which the reader hands over as each parse starts;
    // null before the first.
    const XERCES_CPP_NAMESPACE::Locator* m_pLocator = nullptr;
    // Where scanAttributes found each slot's attribute; -1 when the element has none.
    int m_vAttributeAt[SlotCount] = {-1, -1, -1, -1, -1, -1};
    // For the slots matched by namespace, the parser's text of that namespace once it was
    // found; null before, and again at each document's start.
    const XMLCh* m_vNamespaceSeen[SlotCount] = {};
    int m_bAttributesNoted = 0;
    // The attribute value converted last; used for nothing else, so that it stays readable
    // while names and text are converted.
    BrimByteBuffer m_bufAttribute{64};
    // The nil attribute of the element started last, which a property's end reads.
    int m_bNilPresent = 0;
    std::string m_sNil;
    XMLADimensionDetail* m_pCurrentDim = nullptr;
    XMLAAxisDetail* m_pCurrentAxis = nullptr;
    XMLAResultRow* m_pCurrentRow = nullptr;
    std::vector<std::unique_ptr<XMLAAxisDetail>> m_vAxes;
    // The first axis declared under each name: an answer of thousands of axes must not pay a
    // search through all of them for every Axis element.
    std::unordered_map<std::string, XMLAAxisDetail*> m_mAxesByName;
    XMLAResultArray* m_pCellResultArray = nullptr;
    // For a receiver: the axes handed over (null before), the reused cell row, the ordinal of
    // the cell in it and, per cell column, the text its cell borrows, in the full form
    // collected there in the first place.
    std::unique_ptr<XMLADataset> m_pStreamedAxes;
    std::unique_ptr<XMLAResultRow> m_pStreamedRow;
    unsigned m_nStreamedOrdinal = 0;
    std::vector<BrimByteBuffer> m_vStreamedTexts;
    // Where the character data of the cell property being read goes: m_bufText, or for a
    // receiver in the full form the column's text.
    BrimByteBuffer* m_pPropertyText = &m_bufText;
    int m_nNextCellOrdinal = 0;
    BrimDBDatatype m_eCurrentDatatype = brimDTypeUnknown;
    // The property's type is the XML Schema decimal.
    int m_bCurrentDecimal = 0;
    // Type attribute texts met so far, as the parser reported them, with the datatype each
    // gave (never brimDTypeUnknown, which raises); bounded.
    struct XMLATypeText {
        std::u16string m_sUnits;
        BrimDBDatatype m_eDatatype;
        int m_bDecimal;
    };
    std::vector<XMLATypeText> m_vTypeTexts;
    XMLATagToColumnMap m_mCellTagToColumn;
    // Texts the cell array keeps for its rows to share.
    std::map<int, const char*> m_mCellDefaults;
    XMLASharedEntryMap m_mCellSharedEntries;
    // Cells at or beyond this ordinal lie outside the axes' cell space, which no reader can
    // reach, and are not kept; counted when CellData starts.
    uint64_t m_nCellSpace = 0;
    // The answer's form: at first the form asked for, then the one decideForm found.
    int m_bConcise;
    int m_bFormDecided = 0;
    std::vector<std::string> m_vStringDictionary;
    unsigned m_nStringDictionaryLimit;
    // The property being read named a dictionary entry, decoded at its start (negative for an
    // index that does not decode).
    int m_bDictionaryIndex = 0;
    int32_t m_nDictionaryIndex = 0;
    // The dictionary index of the value resolveValue gave last; -1 for a value sent as text.
    int32_t m_nResolvedIndex = -1;
    BrimByteBuffer m_bufScratch{256};
};
