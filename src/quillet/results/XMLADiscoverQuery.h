// XMLADiscoverQuery: what a host hands to XMLAConnector::discover and prepare: the kind of XMLA
// Discover request (one of the enumerated rowsets, or any rowset by name) and its restrictions. After a run it also holds the result: the connector
// passes the parsed result array to createRowset, and the query keeps that XMLARowset until it
// is destroyed or runs again, so the rowset discover returns belongs to the query and the host
// must neither delete it nor use it after the query is gone.
#pragma once

#include "quillet/platform/base/QuilletExport.h"
#include "quillet/results/XMLADiscoverTypeEnum.h"
#include "quillet/results/XMLARestrictions.h"

#include <memory>
#include <string>

class I18NString;
class XMLAResultArray;
class XMLARowset;

class QUILLET_API XMLADiscoverQuery {
public:
    explicit XMLADiscoverQuery(XMLADiscoverTypeEnum eRequestType);
    // The rowset of that RequestType name ("DBSCHEMA_TABLES", "MDSCHEMA_KPIS", ...): one of the
    // enumeration's names gives its type, as the constructor above does; any other is
    // XMLADiscoverNamed and is sent as given, with the Catalog property when one is set but no
    // restriction the host does not add. A name that is empty or holds other than ASCII letters,
    // digits and underscores raises the invalid-name error.
    explicit XMLADiscoverQuery(const char* psRequestType);
    ~XMLADiscoverQuery();
    XMLADiscoverQuery(const XMLADiscoverQuery&) = delete;
    XMLADiscoverQuery& operator=(const XMLADiscoverQuery&) = delete;

    // The catalogue texts of the request type: the RequestType element's text and the log-file
    // detail word, both the name for a named rowset; null for a value outside the enumeration.
    const char* GetRequestType() const;
    const char* GetLogRequestDetail() const;

    // A restriction with an empty name or an empty value is ignored; names must be non-null,
    // and so must the text value.
    void addRestriction(const char* psName, const I18NString& value);
    void addRestriction(const char* psName, const char* psValue);
    void addRestriction(const char* psName, int value);

    // Replaces the rowset of the previous run by one over pResultArray, which the query owns
    // from the call on (also when the call fails), and answers it.
    XMLARowset* createRowset(XMLAResultArray* pResultArray);
    XMLARowset* getRowset() const { return m_pRowset.get(); }

    XMLARestrictions m_restrictions;
    const XMLADiscoverTypeEnum m_eRequestType;

private:
    // The RequestType name of an XMLADiscoverNamed query; empty otherwise.
    std::string m_sRequestTypeName;
    std::unique_ptr<XMLARowset> m_pRowset;
};
