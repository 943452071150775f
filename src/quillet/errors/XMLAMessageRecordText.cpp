/*
 * Appends one server record to the caller's buffer as a single line: the code attribute first,
 * under the name the caller gives, then three attributes with fixed names.
 */
#include "quillet/errors/internal/XMLAMessageRecordText.h"

#include "quillet/platform/base/BrimByteBuffer.h"

namespace {

// The leading space parts the first attribute from the element name; after the caller's ", " it
// makes two spaces. An empty value still gives name="".
void appendField(BrimByteBuffer& buffer, const char* psAttribute, const std::string& sValue) {
    buffer.append(' ');
    buffer.append(psAttribute);
    buffer.append("=\"");
    buffer.append(sValue.data(), sValue.size());
    buffer.append('"');
}

}  // namespace

void xmlaAppendMessageRecord(BrimByteBuffer& buffer, const char* psElement, const char* psCodeAttribute,
                             const std::string& sCode, const std::string& sDescription,
                             const std::string& sSource, const std::string& sHelpFile) {
    buffer.append('<');
    buffer.append(psElement);
    appendField(buffer, psCodeAttribute, sCode);
    buffer.append(", ");
    appendField(buffer, "Description", sDescription);
    buffer.append(", ");
    appendField(buffer, "Source", sSource);
    buffer.append(", ");
    appendField(buffer, "HelpFile", sHelpFile);
    buffer.append(" />");
}
