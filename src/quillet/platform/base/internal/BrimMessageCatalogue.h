// The registry of message catalogues: texts by catalogue name and message id, from which
// BrimMessage renders what an error says. Catalogues register themselves when the library is
// loaded; lookups afterwards only read, so they are safe from any thread.
//
// A text's placeholders %1 .. %9 stand for the message's parameters in order; %% is a percent sign.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

#include <cstddef>
#include <cstdint>

struct BrimMessageText {
    uint32_t m_nId;
    const char* m_psText;
};

class QUILLET_API BrimMessageCatalogue {
public:
    // The entries must stay valid for the life of the process (static tables).
    static void registerCatalogue(const char* psName, const BrimMessageText* pEntries, size_t nCount);
    // The text of a message, or null when the catalogue or the id is unknown.
    static const char* lookup(const char* psName, uint32_t nId);
};
