/*
 * Renders a warning by handing its four texts to the shared record writer with the
 * warning-specific names.
 */
#include "quillet/errors/XMLAWarningMessage.h"

#include "quillet/errors/internal/XMLAMessageRecordText.h"

void XMLAWarningMessage::appendToBuffer(BrimByteBuffer& buffer) const {
    xmlaAppendMessageRecord(buffer, "Warning", "WarningCode", m_sWarningCode, m_sDescription, m_sSource,
                            m_sHelpFile);
}
