#include "quillet/platform/dom/internal/BrimXercesPlatform.h"

#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/dom/internal/BrimXercesText.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLNetAccessor.hpp>

#include <mutex>

namespace {

std::mutex g_mutex;
int g_nInitCount = 0;      // start-ups not yet matched by terminate
int g_nDocumentCount = 0;  // DOM documents not yet released

// Called with g_mutex held, once nothing needs Xerces any more.
void stopWhenUnused() {
    if (g_nInitCount == 0 && g_nDocumentCount == 0) XERCES_CPP_NAMESPACE::XMLPlatformUtils::Terminate();
}

}  // namespace

void BrimXercesPlatform::initialize() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_nInitCount == 0 && g_nDocumentCount == 0) {
        try {
            XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
        } catch (const XERCES_CPP_NAMESPACE::XMLException& e) {
            BrimThrowable(0, "Xerces-C could not be initialised: " + brimXercesToUTF8(e.getMessage()))
                .hurl(BRIM_HERE, "BrimXercesPlatform::initialize", "Brim_THROW");
        }
        // Debian's Xerces fetches http:// system ids through its own net accessor; without one
        // any such reference fails instead of reaching the network.
        delete XERCES_CPP_NAMESPACE::XMLPlatformUtils::fgNetAccessor;
        XERCES_CPP_NAMESPACE::XMLPlatformUtils::fgNetAccessor = nullptr;
    }
    ++g_nInitCount;
}

void BrimXercesPlatform::terminate() {
    std::lock_guard<std::mutex> lock(g_mutex);
    Brim_ASSERT(g_nInitCount > 0);
    --g_nInitCount;
    stopWhenUnused();
}

void BrimXercesPlatform::retainForDocument() {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_nDocumentCount;
}

void BrimXercesPlatform::releaseForDocument() {
    std::lock_guard<std::mutex> lock(g_mutex);
    --g_nDocumentCount;
    stopWhenUnused();
}

bool BrimXercesPlatform::isInitialized() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_nInitCount > 0;
}
