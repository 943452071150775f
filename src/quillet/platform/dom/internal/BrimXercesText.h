// Xerces text (UTF-16 XMLCh) turned into the library's string types, for the platform units
// that read Xerces documents and error messages. XMLCh is char16_t in Xerces 3.2, so the
// conversion is I18NString's own.
#pragma once

#include "quillet/platform/base/I18NString.h"

#include <xercesc/util/XMLString.hpp>

#include <string>

inline I18NString brimXercesToI18N(const XMLCh* pText) {
    if (pText == nullptr) return I18NString();
    return I18NString(pText, static_cast<int32_t>(XERCES_CPP_NAMESPACE::XMLString::stringLen(pText)));
}

inline std::string brimXercesToUTF8(const XMLCh* pText) {
    return brimXercesToI18N(pText).toUTF8();
}
