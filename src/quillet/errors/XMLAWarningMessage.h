// One Warning record of an XMLA server's Messages section. The library's handlers do not
// collect warnings; the record is offered to hosts that read them themselves and want the same
// trace rendering as XMLAErrorMessage.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

#include <string>

class BrimByteBuffer;

class QUILLET_API XMLAWarningMessage {
public:
    // One line, e.g. <Warning WarningCode="1",  Description="d",  Source="s",  HelpFile="h" />,
    // texts written as they are.
    void appendToBuffer(BrimByteBuffer& buffer) const;

    std::string m_sWarningCode;
    std::string m_sDescription;
    std::string m_sSource;
    std::string m_sHelpFile;
};
