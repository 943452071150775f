/*
 * Appends the warning's code, description, source and help file to a buffer as a "Warning" record.
 */
#include "errors/XMLAWarningMessage.h"

#include "errors/XMLAMessageRecordText.h"

void XMLAWarningMessage::appendToBuffer(BrimByteBuffer& buffer) const {
    xmlaAppendMessageRecord(buffer, "Warning", "WarningCode", m_sWarningCode, m_sDescription, m_sSource,
                            m_sHelpFile);
}
