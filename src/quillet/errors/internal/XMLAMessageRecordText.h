// The one-line trace rendering shared by the server's Error and Warning records, which differ
// only in the element name and the name of their code attribute.
#pragma once

#include <string>

class BrimByteBuffer;

void xmlaAppendMessageRecord(BrimByteBuffer& buffer, const char* psElement, const char* psCodeAttribute,
                             const std::string& sCode, const std::string& sDescription,
                             const std::string& sSource, const std::string& sHelpFile);
