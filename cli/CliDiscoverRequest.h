// How the command names a Discover: the request type by its name (MDSCHEMA_CUBES, in any case)
// or number, and restrictions as NAME=VALUE texts. Bad input raises std::invalid_argument,
// which the command reports as a usage error.
#pragma once

#include "quillet/results/XMLADiscoverTypeEnum.h"

#include <string>
#include <vector>

class XMLADiscoverQuery;

XMLADiscoverTypeEnum cliRequestType(const std::string& sType);
void cliAddRestrictions(XMLADiscoverQuery& query, const std::vector<std::string>& vRestrictions);
