// One Error record that an XMLA server sends inside a SOAP fault's detail or a Messages section.
// The response handlers collect these records while they parse and hand them, in a vector, to
// the exception factory, which turns each into a catalogue message of the raised exception.
// Hosts may render a record for their own traces with appendToBuffer.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

#include <string>

class BrimByteBuffer;

class QUILLET_API XMLAErrorMessage {
public:
    // One line, e.g. <Error ErrorCode="1",  Description="d",  Source="s",  HelpFile="h" />. The
    // texts are written as they are: this is a trace rendering, not well-formed XML.
    void appendToBuffer(BrimByteBuffer& buffer) const;

    std::string m_sErrorCode;
    std::string m_sDescription;
    std::string m_sSource;
    std::string m_sHelpFile;
};
