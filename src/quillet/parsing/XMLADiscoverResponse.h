// XMLADiscoverResponseHandler: the SAX2 content handler that reads the answer to a Discover
// (and to a Prepare, whose answer is the same kind of rowset). Each row of the XMLA rowset
// becomes a row of an XMLAResultArray whose columns are named after the row's child elements,
// in the order the names are first met, every value stored as text; the rowset's inline XML
// Schema is passed over. A cell holds its column element's first value; when a row repeats a
// column element, or a column element holds child elements, the array also keeps every value
// with its children (XMLAElementValues), and a value with children also as the XML text of its
// content (XMLAColumnMarkup), which a host reads with markupFromColumnValue: a column that
// holds a whole document, such as DISCOVER_XML_METADATA's METADATA, reads back as that
// document. The command shows such a column as any other, by its values' texts and children.
// Ordinary rowsets, whose columns hold text only, keep nothing more. With a receiver set,
// each row is handed over instead (XMLARowsetHandler). The envelope, the Fault and the
// Messages are read as XMLAAnswerHandler reads them: after the parse the connector calls
// checkForFaults and checkForException, then takes m_pResultArray (setting it to null) for
// its XMLADiscoverQuery.
#pragma once

#include "quillet/parsing/XMLARowsetHandler.h"
#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/QuilletExport.h"
#include "quillet/platform/trace/VexaRequestContext.h"
#include "quillet/results/internal/XMLAElementValues.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class I18NConverter;
class XMLAColumnMarkup;
class XMLAResultRow;

class QUILLET_API XMLADiscoverResponseHandler : public XMLARowsetHandler {
public:
    XMLADiscoverResponseHandler(I18NConverter& converter, REQUEST_CONTEXT* pRequestContext);
    ~XMLADiscoverResponseHandler() override;
    XMLADiscoverResponseHandler(const XMLADiscoverResponseHandler&) = delete;
    XMLADiscoverResponseHandler& operator=(const XMLADiscoverResponseHandler&) = delete;

    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                      const XERCES_CPP_NAMESPACE::Attributes& attributes) override;
    void endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) override;
    void characters(const XMLCh* const chars, const XMLSize_t length) override;
    // A namespace declared inside a column element belongs to the column's markup.
    void startPrefixMapping(const XMLCh* const prefix, const XMLCh* const uri) override;

private:
    enum State { InRowset, InRow, InColumn };

    void startInState(const XMLCh* const localname, const XMLCh* const qname,
                      const XERCES_CPP_NAMESPACE::Attributes& attributes);
    // The column of m_sCurrentTag, added to the array when the tag is new.
    int findColumn();
    void storeColumnValue();
    void startColumnChild(const XMLCh* pLocalName, const XMLCh* pQName,
                          const XERCES_CPP_NAMESPACE::Attributes& attributes);
    // The markup of the column being read, made when a column first holds an element.
    XMLAColumnMarkup& columnMarkup();
    void endColumnChild();
    void addRow(const XMLCh* pLocalName);
    // Notes a value the row's cell cannot hold alone, with its children in m_vKeptChildren.
    void keepValue(size_t nColumn, const char* psText, size_t nFirstChild, size_t nChildCount,
                   const char* psMarkup = nullptr);
    // Hands the row's kept values to the array, then forgets them.
    void keepElementValues(unsigned nRow);
    void forgetKeptValues();

    State m_eState = InRowset;
    // The local name of the column element being read, as the parser reports it: names are
    // compared in UTF-16 and become narrow text only as column names.
    std::u16string m_sCurrentTag;
    BrimByteBuffer m_bufText{256};
    XMLAResultRow* m_pCurrentRow = nullptr;
    // The column of every tag met so far: a row's values find their columns by hash, and only
    // a new tag is converted to a column name and looked up in the array.
    std::unordered_map<std::u16string, int> m_mTagToColumn;
    // The texts of the row being read by column index, already kept by the array; null for a
    // column the row has not set. Reused from row to row.
    std::vector<const char*> m_vRowValues;
    // How deep the parse is inside the column element being read (1 in the element itself).
    unsigned m_nColumnDepth = 0;
    // The row's values that its cells cannot hold: every value of a column the row repeats, and
    // each value with children, in answer order, with the children of all of them. Empty for
    // ordinary rows. A column has its values here once m_vColumnKept says so.
    struct KeptValue {
        unsigned m_nColumn;
        XMLAElementValues::Value m_value;
    };
    std::vector<KeptValue> m_vKeptValues;
    std::vector<XMLAElementValues::Child> m_vKeptChildren;
    std::vector<unsigned char> m_vColumnKept;
    // The values of one column on their way to the array; reused.
    std::vector<XMLAElementValues::Value> m_vColumnValues;
    // The first of the column element's children in m_vKeptChildren, and the name and the
    // start in m_bufText of the child being read.
    size_t m_nFirstChild = 0;
    const char* m_psChildName = nullptr;
    size_t m_nChildTextStart = 0;
    // The XML text of the column being read once it holds an element; null until one does.
    std::unique_ptr<XMLAColumnMarkup> m_pMarkup;
    BrimByteBuffer m_bufScratch{256};
};
