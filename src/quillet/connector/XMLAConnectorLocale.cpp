/*
 * Stores the locale name and, when resolveLcid is exactly 1, the numeric identifier found for it;
 * the old identifier is cleared first, so an unknown locale throws with the new name stored and
 * the identifier empty.
 */
#include "quillet/connector/XMLAConnector.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/platform/base/I18NLocale.h"

#include <cstdint>
#include <string>

void XMLAConnector::setLocale(const I18NString& locale, int resolveLcid) {
    m_sLocale = locale;
    m_sLCID = I18NString();
    if (resolveLcid != 1) return;
    const uint32_t nLcid = I18NLocale(locale.toUTF8().c_str()).getLCID();
    if (nLcid == 0) {
        Brim_THROW(XMLAException::CreateInvalidLocaleException(locale.toUTF8().c_str(), m_pRequestContext,
                                                               m_pTraceLogger),
                   "XMLAConnector::setLocale");
    }
    // Locale identifiers are 16-bit numbers on the wire.
    m_sLCID = I18NString(std::to_string(static_cast<int16_t>(nLcid)));
}
