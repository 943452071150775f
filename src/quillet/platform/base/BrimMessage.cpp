/*
 * Builds a message's text by finding its template by catalogue name and number and replacing %1 to
 * %9 in one pass, so percent signs inside a parameter are not expanded again.
 */
#include "quillet/platform/base/BrimMessage.h"

#include "quillet/platform/base/internal/BrimMessageCatalogue.h"

#include <cstdio>

std::string BrimMessageBase::render() const {
    const char* psText = BrimMessageCatalogue::lookup(m_sCatalogue.c_str(), m_nId);
    std::string out;
    if (psText == nullptr) {
        char id[16];
        std::snprintf(id, sizeof id, "0x%08X", static_cast<unsigned>(m_nId));
        out = m_sCatalogue + " message " + id;
        for (size_t i = 0; i < m_vParameters.size(); ++i) out += (i == 0 ? ": " : ", ") + m_vParameters[i].toUTF8();
        return out;
    }
    for (const char* p = psText; *p != '\0'; ++p) {
        if (*p != '%') {
            out += *p;
        } else if (p[1] == '%') {
            out += '%';
            ++p;
        } else if (p[1] >= '1' && p[1] <= '9') {
            // One digit only: "%10" is the first parameter followed by a 0. A number without a
            // parameter adds nothing.
            const size_t index = static_cast<size_t>(p[1] - '1');
            if (index < m_vParameters.size()) out += m_vParameters[index].toUTF8();
            ++p;
        } else {
            out += '%';
        }
    }
    return out;
}
