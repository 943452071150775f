// A locale name and its Windows locale identifier (LCID). The connector sends the LCID of the
// host's locale to the server and refuses a locale whose LCID is unknown; the value codec
// builds the default locale for its calendar. The LCID comes from ICU's locale tables; the
// name is canonicalised first, so "en-US", "en_us" and "en_US" all give 1033.
#pragma once

#include <cstdint>
#include <string>

#include "quillet/platform/base/QuilletExport.h"

class QUILLET_API I18NLocale {
public:
    // A null name means ICU's default locale.
    explicit I18NLocale(const char* psName);

    // 0 when ICU knows no LCID for the name (unknown or malformed names, the empty name).
    uint32_t getLCID() const;
    // The name as given (or ICU's default locale name), not canonicalised.
    const std::string& getName() const;

private:
    std::string m_sName;
};
