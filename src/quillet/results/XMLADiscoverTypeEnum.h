// XMLADiscoverTypeEnum: the kinds of XMLA Discover request a host can run through
// XMLADiscoverQuery, and the table that gives each kind its two catalogue entries: the text of
// the request's RequestType element and the word that names the request in log-file names.
// The request writer and the connector's logging read the texts through XMLADiscoverQuery.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

enum XMLADiscoverTypeEnum : int {
    XMLADiscoverDataSources = 1,
    XMLADiscoverProviderProperties = 2,
    XMLADiscoverEnumerators = 3,
    XMLADiscoverCatalogs = 4,
    XMLADiscoverSchemata = 5,
    XMLADiscoverCubes = 6,
    XMLADiscoverDimensions = 7,
    XMLADiscoverHierarchies = 8,
    XMLADiscoverLevels = 9,
    XMLADiscoverMembers = 10,
    XMLADiscoverMeasures = 11,
    XMLADiscoverSets = 12,
    XMLADiscoverProperties = 13,
    XMLADiscoverActions = 14,
    XMLADiscoverFunctions = 15,
    // Any other rowset, named by the query (XMLADiscoverQuery's constructor from a name).
    XMLADiscoverNamed = 100
};

// The catalogue entries of one request type.
struct XMLADiscoverTypeEntries {
    long m_nRequestTypeEntry;
    long m_nLogDetailEntry;
};

// The entries of a request type, or null for a value outside the enumeration.
QUILLET_API const XMLADiscoverTypeEntries* findDiscoverTypeEntries(XMLADiscoverTypeEnum eType);
