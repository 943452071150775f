/*
 * Builds exceptions from a bare code and appends messages through operator<<, so render prints
 * them in the order they were added.
 */
#include "quillet/platform/trace/VexException.h"

VexException::VexException(int nCode) : BrimThrowable(nCode, std::string()) {}

VexException VexException::CreateException(int nCode, BrimMessageComponents& message) {
    VexException exception(nCode);
    exception << message;
    return exception;
}

VexException VexException::CreateException(int nCode, const char* psCatalogue, unsigned nId) {
    VexException exception(nCode);
    exception << BrimMessage(I18NString(psCatalogue), nId);
    return exception;
}

VexException& VexException::operator<<(const BrimMessageBase& message) {
    m_vMessages.push_back(message);
    return *this;
}

std::string VexException::render() const {
    // With code 7 and no messages the text is "error 7".
    if (m_vMessages.empty()) return "error " + std::to_string(getCode());
    std::string text;
    for (const BrimMessageBase& message : m_vMessages) {
        // The separator depends on text already collected, so a leading message that renders empty
        // adds no blank line.
        if (!text.empty()) text += '\n';
        text += message.render();
    }
    return text;
}
