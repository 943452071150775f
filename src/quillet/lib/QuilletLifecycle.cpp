#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/lib/internal/QuilletLogsDirectory.h"

#include "quillet/platform/config/internal/BrimConfiguration.h"
#include "quillet/platform/base/internal/BrimThread.h"
#include "quillet/platform/dom/internal/BrimXercesPlatform.h"
#include "quillet/platform/soap/Plover.h"
#include "quillet/platform/crypto/internal/ZelmCrypto.h"

#include <cstdint>

namespace {

BrimThreadCriticalSection s_libLock;
int32_t s_initCount = 0;
I18NString s_logsDirectory;

const char* const kCryptoStartDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<initializeDocument><serviceID>DRGH_Ianxwy</serviceID><applicationID>Ormet</applicationID></initializeDocument>";
const char* const kCryptoStopDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<terminateDocument><serviceID>DRGH_Ianxwy</serviceID><applicationID>Ormet</applicationID></terminateDocument>";

// The crypto service's refusals are not the host's concern; only its error block is released.
void releaseCryptoError(int nStatus, void* pError) {
    if (nStatus < 0 && pError != nullptr) Zelm_CryptoFree(pError, 0);
}

}  // namespace

int QuilletInitialize() {
    BrimThreadGuard guard(s_libLock);
    const int32_t nOldCount = s_initCount++;
    if (nOldCount == 0) {
        // Xerces first: the toolkit, the configuration service and the crypto service all read XML.
        BrimXercesPlatform::initialize();
        PloverInitialize();
        IBrimConfiguration& configuration = BrimConfigurationFactory::getInstance();
        s_logsDirectory = configuration.resolvePath(I18NString("../logs"));
        void* pError = nullptr;
        const int nStatus = Zelm_CryptoInitialize(kCryptoStartDocument, 0, &pError);
        releaseCryptoError(nStatus, pError);
    }
    return 1;
}

int QuilletTerminate() {
    BrimThreadGuard guard(s_libLock);
    if (s_initCount == 0) return 0;
    if (--s_initCount == 0) {
        void* pError = nullptr;
        const int nStatus = Zelm_CryptoTerminate(kCryptoStopDocument, 0, &pError);
        releaseCryptoError(nStatus, pError);
        PloverTerminate();
        // A first start-up whose Xerces start failed still counts (the host matches it with
        // this call), but there is no Xerces start of ours to undo.
        if (BrimXercesPlatform::isInitialized()) BrimXercesPlatform::terminate();
    }
    return 1;
}

void QuilletSetLogsDirectory(const char* psDirectory) {
    BrimThreadGuard guard(s_libLock);
    s_logsDirectory = I18NString(psDirectory != nullptr ? psDirectory : "");
}

const I18NString& quilletLogsDirectory() {
    return s_logsDirectory;
}
