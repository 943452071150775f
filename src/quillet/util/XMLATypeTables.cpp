#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/util/XMLAUtils.h"

#include <cstring>

namespace {

struct XsTypeEntry {
    const char* m_psLocalName;
    BrimDBDatatype m_eType;
};

// Searched in order. "float" maps to a double, which holds every float exactly, so a column
// keeps one type whichever of the two names the server uses.
constexpr XsTypeEntry kXsTypes[] = {
    {"boolean", brimDTypeBoolean}, {"int", brimDTypeInt32},     {"short", brimDTypeInt32},
    {"integer", brimDTypeInt32},   {"long", brimDTypeInt64},    {"float", brimDTypeDouble},
    {"double", brimDTypeDouble},   {"decimal", brimDTypeDouble}, {"string", brimDTypeString},
    {"time", brimDTypeTime},       {"date", brimDTypeDate},     {"dateTime", brimDTypeDateTime},
};

// The local name after an XML Schema prefix, or null when the name carries neither prefix.
const char* xsLocalName(const char* xsType) {
    static constexpr const char* kPrefixes[] = {"xs:", "xsd:"};
    for (const char* psPrefix : kPrefixes) {
        const size_t length = std::strlen(psPrefix);
        if (std::strncmp(xsType, psPrefix, length) == 0) return xsType + length;
    }
    return nullptr;
}

}  // namespace

BrimDBDatatype XMLAUtils::xsToBrimDBDatatype(const char* xsType) {
    Brim_ASSERT(nullptr != xsType);
    const char* psLocalName = xsLocalName(xsType);
    if (psLocalName == nullptr) return brimDTypeUnknown;
    for (const XsTypeEntry& entry : kXsTypes) {
        if (std::strcmp(psLocalName, entry.m_psLocalName) == 0) return entry.m_eType;
    }
    return brimDTypeUnknown;
}

int XMLAUtils::xsIsDecimal(const char* xsType) {
    Brim_ASSERT(nullptr != xsType);
    const char* psLocalName = xsLocalName(xsType);
    return psLocalName != nullptr && std::strcmp(psLocalName, "decimal") == 0 ? 1 : 0;
}

BrimDBDatatype XMLAUtils::conciseToBrimDBDatatype(char conciseType) {
    switch (conciseType) {
    case 'd':
    case '.':
        return brimDTypeDouble;
    case 'b':
        return brimDTypeBoolean;
    case 'i':
        return brimDTypeInt32;
    case 'l':
        return brimDTypeInt64;
    case 's':
        return brimDTypeString;
    case 't':
        return brimDTypeTime;
    case 'u':
        return brimDTypeDateTime;
    case 'y':
        return brimDTypeDate;
    default:
        return brimDTypeUnknown;
    }
}
