/*
 * Renders one server error record as trace text by handing its fields to xmlaAppendMessageRecord.
 */
#include "quillet/errors/XMLAErrorMessage.h"

#include "quillet/errors/internal/XMLAMessageRecordText.h"

void XMLAErrorMessage::appendToBuffer(BrimByteBuffer& buffer) const {
    xmlaAppendMessageRecord(buffer, "Error", "ErrorCode", m_sErrorCode, m_sDescription, m_sSource, m_sHelpFile);
}
