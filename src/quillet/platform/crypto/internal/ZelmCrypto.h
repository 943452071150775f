// Stand-in for the access manager's crypto service, which the library starts in its first
// start-up and stops in its last shut-down. It does what the library relies on: it checks the
// document it is handed (a one-line XML text with the declaration version "1.0", encoding
// "UTF-8", standalone "yes", the expected root element and non-empty serviceID and
// applicationID children), keeps count of its starts and stops, and reports a refusal through
// an error block that the caller releases with Zelm_CryptoFree.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

enum ZelmCryptoStatus : int {
    ZELM_CRYPTO_SUCCESS = 0,
    ZELM_CRYPTO_INVALID_ARGUMENT = -1,
    ZELM_CRYPTO_BAD_DOCUMENT = -2,
    ZELM_CRYPTO_NOT_STARTED = -3
};

// psDocument has the root initializeDocument (start) or terminateDocument (stop); nFlags must
// be 0. On a negative result *ppError (when ppError is not null) receives an error block, a
// NUL-terminated text saying what was wrong; on success it is left alone. Stopping more often
// than started is refused with ZELM_CRYPTO_NOT_STARTED. Never throws.
QUILLET_API int Zelm_CryptoInitialize(const char* psDocument, int nFlags, void** ppError);
QUILLET_API int Zelm_CryptoTerminate(const char* psDocument, int nFlags, void** ppError);
// Releases an error block of the two calls above; null is ignored.
QUILLET_API void Zelm_CryptoFree(void* pError, int nFlags);

// How often the service was started and stopped successfully in this process, and how many
// starts are not yet matched by a stop: lets tests see whether start-up and shut-down reached it.
struct ZelmCryptoCounters {
    int m_nInitializeCount;
    int m_nTerminateCount;
    int m_nActiveCount;
};
QUILLET_API ZelmCryptoCounters Zelm_CryptoGetCounters();
