#include "quillet/platform/base/I18NLocale.h"

#include <unicode/uloc.h>

I18NLocale::I18NLocale(const char* psName) : m_sName(psName != nullptr ? psName : uloc_getDefault()) {}

uint32_t I18NLocale::getLCID() const {
    // uloc_getLCID reads only ICU's own spelling; "en-US" would come back as plain "en" (9).
    char canonical[ULOC_FULLNAME_CAPACITY];
    UErrorCode error = U_ZERO_ERROR;
    uloc_canonicalize(m_sName.c_str(), canonical, sizeof canonical, &error);
    if (U_FAILURE(error) || error == U_STRING_NOT_TERMINATED_WARNING) {
        return 0;
    }
    return uloc_getLCID(canonical);
}

const std::string& I18NLocale::getName() const { return m_sName; }
