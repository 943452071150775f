// The error of the DOM helpers: a DOM operation that Xerces refused (for example a document
// created with a name that is not a valid XML name). The code is Xerces's DOMException code, so
// the connector's configuration lookups can log it.
#pragma once

#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/QuilletExport.h"

#include <string>

class QUILLET_API BrimIDOM_DOMException : public BrimThrowable {
public:
    BrimIDOM_DOMException(int nCode, std::string sText) : BrimThrowable(nCode, std::move(sText)) {}
    BRIM_DECLARE_HURL
};
