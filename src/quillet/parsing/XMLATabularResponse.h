// XMLATabularResponseHandler: the SAX2 content handler that reads the answer to an Execute sent
// in the tabular form, a rowset with its inline XML Schema (the answer to an MDX SELECT or a
// DRILLTHROUGH asked for as a table, to an EVALUATE or to a query of the server's own tables).
// The schema's row type gives the columns, in its order, and their types; each row of the
// rowset becomes a row of an XMLAResultArray whose cells hold values of those types.
//
// - Column names are the schema's element names decoded from their XML encoding
//   ("_x005b_Measures_x005d_" is "[Measures]"); the encoded name is the tag of the row's column
//   element. A column element the schema did not declare adds a column at the end.
// - A column the schema types (xsd:int, xsd:double, xsd:dateTime, ...) reads every value as that
//   type (a decimal as a double that keeps the server's text where the double would not give
//   it back); an untyped column (or one of a type the library has no cells for) reads each value as
//   its own xsi:type says, and as text without one.
// - A value that type cannot read ("37" in a date column: Mondrian's drill-through count row
//   puts the count in every column) is a string cell holding the server's text, in that row
//   only; the column, holding cells of more than one type, then reads as brimDTypeMixed.
// - A column a row leaves out, and a value marked xsi:nil, is NULL in that row; a column element
//   the row repeats keeps its first value.
// With a receiver set, each row is handed over instead (XMLARowsetHandler). The envelope, the
// Fault and the Messages are read as XMLAAnswerHandler reads them; the connector calls
// checkForFaults and checkForException after the parse, then takes m_pResultArray (setting it
// to null). With
// m_pInterruptFlag set, a non-zero flag stops the parse at the next element with
// XMLAInterruptedException, as the Execute handler does.
#pragma once

#include "quillet/parsing/XMLARowsetHandler.h"
#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/BrimDBDatatype.h"
#include "quillet/platform/base/QuilletExport.h"
#include "quillet/platform/trace/VexaRequestContext.h"

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class I18NConverter;

class QUILLET_API XMLATabularResponseHandler : public XMLARowsetHandler {
public:
    XMLATabularResponseHandler(I18NConverter& converter, REQUEST_CONTEXT* pRequestContext);
    ~XMLATabularResponseHandler() override;
    XMLATabularResponseHandler(const XMLATabularResponseHandler&) = delete;
    XMLATabularResponseHandler& operator=(const XMLATabularResponseHandler&) = delete;

    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                      const XERCES_CPP_NAMESPACE::Attributes& attributes) override;
    void endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) override;
    void characters(const XMLCh* const chars, const XMLSize_t length) override;

    // Not owned; null after construction.
    const std::atomic<int>* m_pInterruptFlag = nullptr;

private:
    enum State { InRowset, InSchema, InRow, InColumn };

    void startInState(const XMLCh* uri, const XMLCh* localname, const XERCES_CPP_NAMESPACE::Attributes& attributes);
    void startSchemaElement(const XMLCh* localname, const XERCES_CPP_NAMESPACE::Attributes& attributes);
    // A column of the schema's row type, or of a row's element the schema did not declare.
    int declareColumn(const XMLCh* pTag, BrimDBDatatype eType, bool bDecimal);
    int findColumn(const XMLCh* pTag);
    void startColumn(const XMLCh* pTag, const XERCES_CPP_NAMESPACE::Attributes& attributes);
    void endColumn();
    void addRow();

    State m_eState = InRowset;
    BrimByteBuffer m_bufText{256};
    BrimByteBuffer m_bufScratch{256};
    // How deep the parse is inside the schema (1 in its root) and, inside the row type's
    // declaration, the depth of that declaration (0 outside it).
    unsigned m_nSchemaDepth = 0;
    unsigned m_nRowTypeDepth = 0;
    // The column of every tag, and the type its schema declaration gives (brimDTypeUnknown for
    // an untyped column).
    std::unordered_map<std::u16string, int> m_mTagToColumn;
    std::vector<BrimDBDatatype> m_vColumnTypes;
    // Per column, whether the schema declares it xsd:decimal: its values keep their text where a
    // double would not give it back.
    std::vector<unsigned char> m_vColumnDecimal;
    // The column element being read: its column, the type of its value, and how deep the parse
    // is inside it (1 in the element itself); a nil value is not stored.
    int m_nColumn = -1;
    BrimDBDatatype m_eValueType = brimDTypeUnknown;
    bool m_bValueDecimal = false;
    bool m_bNil = false;
    unsigned m_nColumnDepth = 0;
    // The row being read: each value's column, type and place in m_sRowTexts (NUL-terminated
    // texts back to back), stored in the array when the row ends. Reused from row to row.
    struct RowValue {
        int m_nColumn;
        BrimDBDatatype m_eType;
        bool m_bDecimal;
        size_t m_nOffset;
        size_t m_nLength;
    };
    std::vector<RowValue> m_vRowValues;
    std::string m_sRowTexts;
    // Per column, whether the row being read has set it.
    std::vector<unsigned char> m_vColumnSet;
};
