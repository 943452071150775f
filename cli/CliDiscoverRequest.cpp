/*
 * Turns what the user typed into a Discover query. cliDiscoverQuery lets cliRequestType match the
 * text against the enumerated types, and falls back to a query by upper-cased name when none
 * matches. cliAddRestrictions can then split NAME=VALUE texts with cliNameValue and add them to
 * that query. An unknown number or a text without a name throws std::invalid_argument.
 */
#include "CliDiscoverRequest.h"

#include "quillet/results/XMLADiscoverQuery.h"

#include <cctype>
#include <stdexcept>

namespace {

bool equalsIgnoringCase(const std::string& sLeft, const char* psRight) {
    size_t i = 0;
    for (; i < sLeft.size() && psRight[i] != '\0'; ++i) {
        if (std::toupper(static_cast<unsigned char>(sLeft[i])) != std::toupper(static_cast<unsigned char>(psRight[i]))) {
            return false;
        }
    }
    // Both texts must end together, so that a mere prefix does not match.
    return i == sLeft.size() && psRight[i] == '\0';
}

}  // namespace

XMLADiscoverTypeEnum cliRequestType(const std::string& sType) {
    for (int nType = XMLADiscoverDataSources; nType <= XMLADiscoverFunctions; ++nType) {
        const XMLADiscoverQuery query(static_cast<XMLADiscoverTypeEnum>(nType));
        // The number is compared as text: 07 matches no type and ends in the error below.
        if (equalsIgnoringCase(sType, query.GetRequestType()) || sType == std::to_string(nType)) {
            return static_cast<XMLADiscoverTypeEnum>(nType);
        }
    }
    const bool bNumber = !sType.empty() && sType.find_first_not_of("0123456789") == std::string::npos;
    if (bNumber) throw std::invalid_argument("unknown request type " + sType + " (a number from 1 to 15)");
    return XMLADiscoverNamed;
}

std::unique_ptr<XMLADiscoverQuery> cliDiscoverQuery(const std::string& sType) {
    const XMLADiscoverTypeEnum eType = cliRequestType(sType);
    if (eType != XMLADiscoverNamed) return std::make_unique<XMLADiscoverQuery>(eType);
    std::string sName = sType;
    for (char& c : sName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::make_unique<XMLADiscoverQuery>(sName.c_str());
}

// Splits at the first equals sign, so A=b=c gives A and b=c, and A= gives an empty value.
std::pair<std::string, std::string> cliNameValue(const std::string& sText, const char* psWhat) {
    const size_t nEquals = sText.find('=');
    if (nEquals == std::string::npos || nEquals == 0) {
        throw std::invalid_argument(std::string(psWhat) + " is NAME=VALUE, not " + sText);
    }
    return {sText.substr(0, nEquals), sText.substr(nEquals + 1)};
}

// A bad text throws with the earlier restrictions already added.
void cliAddRestrictions(XMLADiscoverQuery& query, const std::vector<std::string>& vRestrictions) {
    for (const std::string& sRestriction : vRestrictions) {
        const auto restriction = cliNameValue(sRestriction, "a restriction");
        query.addRestriction(restriction.first.c_str(), restriction.second.c_str());
    }
}
