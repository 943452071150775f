// How the command names a Discover: the request type by its name (MDSCHEMA_CUBES or any other
// rowset such as DBSCHEMA_TABLES, in any case) or number, and restrictions (and the
// connection's XMLA properties and statement parameters) as NAME=VALUE texts. Bad input raises std::invalid_argument,
// which the command reports as a usage error.
#pragma once

#include "quillet/results/XMLADiscoverTypeEnum.h"

#include <string>
#include <utility>
#include <vector>

class XMLADiscoverQuery;

#include <memory>

// One of the enumerated types, or XMLADiscoverNamed for any other name.
XMLADiscoverTypeEnum cliRequestType(const std::string& sType);
// The query of that type; a named rowset is sent in upper case, as servers spell rowset names.
std::unique_ptr<XMLADiscoverQuery> cliDiscoverQuery(const std::string& sType);
// "NAME=VALUE" as its two parts; psWhat names the option in the error ("a restriction").
std::pair<std::string, std::string> cliNameValue(const std::string& sText, const char* psWhat);
void cliAddRestrictions(XMLADiscoverQuery& query, const std::vector<std::string>& vRestrictions);
