// XMLADiscoverQuery: what a host hands to XMLAConnector::discover and prepare: the kind of XMLA
// Discover request and its restrictions. After a run it also holds the result: the connector
// passes the parsed result array to createRowset, and the query keeps that XMLARowset until it
// is destroyed or runs again, so the rowset discover returns belongs to the query and the host
// must neither delete it nor use it after the query is gone.
#pragma once

#include "quillet/platform/base/QuilletExport.h"
#include "quillet/results/XMLADiscoverTypeEnum.h"
#include "quillet/results/XMLARestrictions.h"

#include <memory>

class I18NString;
class XMLAResultArray;
class XMLARowset;

class QUILLET_API XMLADiscoverQuery {
public:
    explicit XMLADiscoverQuery(XMLADiscoverTypeEnum eRequestType);
    ~XMLADiscoverQuery();
    XMLADiscoverQuery(const XMLADiscoverQuery&) = delete;
    XMLADiscoverQuery& operator=(const XMLADiscoverQuery&) = delete;

    // The catalogue texts of the request type: the RequestType element's text and the log-file
    // detail word; null for a value outside the enumeration.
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
    std::unique_ptr<XMLARowset> m_pRowset;
};
