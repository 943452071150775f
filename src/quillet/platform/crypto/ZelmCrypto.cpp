/*
 * Checks a start or stop document and, if it is acceptable, moves a set of process-wide counters.
 * Both entry points go through run, differing only in the root element they expect and the
 * direction they count. Checking comes first and needs no lock; the mutex covers only the
 * counters. Each refusal passes through refuse, which pairs the status with a text block the
 * caller must release with Zelm_CryptoFree.
 */
#include "quillet/platform/crypto/internal/ZelmCrypto.h"

#include "quillet/platform/dom/BrimIDOM_Helper.h"
#include "quillet/platform/dom/internal/BrimIDOM_Parser.h"
#include "quillet/platform/base/BrimThrowable.h"

#include <xercesc/dom/DOMNode.hpp>

#include <cstring>
#include <mutex>
#include <new>
#include <string>

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

std::mutex g_mutex;
ZelmCryptoCounters g_counters{0, 0, 0};

// The block comes from new char[], so it has to be released by the matching delete[] in
// Zelm_CryptoFree. If the allocation fails, *ppError is set to null and the status alone tells of
// the refusal.
int refuse(int nStatus, const std::string& sReason, void** ppError) {
    if (ppError != nullptr) {
        char* pBlock = new (std::nothrow) char[sReason.size() + 1];
        if (pBlock != nullptr) std::memcpy(pBlock, sReason.c_str(), sReason.size() + 1);
        *ppError = pBlock;
    }
    return nStatus;
}

// Empty when the document is acceptable, else what is wrong with it.
std::string checkDocument(const char* psDocument, const char* psRoot) {
    if (std::strpbrk(psDocument, "\r\n") != nullptr) return "the document is not one line";
    // The size less 1 leaves out the terminating NUL, so this compares a prefix and the rest of
    // the document may follow.
    if (std::strncmp(psDocument, kDeclaration, sizeof kDeclaration - 1) != 0) {
        return "the document does not begin with the expected XML declaration";
    }
    BrimIDOM_Parser parser(0);
    BrimIDOM_Document document;
    if (!parser.parse(psDocument, std::strlen(psDocument), document)) {
        return "the document is not well-formed: " + parser.getErrorText();
    }
    const BrimIDOM_Element root = document.getDocumentElement();
    if (BrimIDOM_Helper::getName(root) != I18NString(psRoot)) return std::string("the root element is not ") + psRoot;
    bool bServiceID = false;
    bool bApplicationID = false;
    for (BrimIDOM_Node child = BrimIDOM_Helper::getFirstChild(root); !child.isNull();
         child = BrimIDOM_Helper::getNextSibling(child)) {
        // Any child that is not an element ends the check, so even blanks between the elements are
        // refused, and so is an XML comment.
        if (child.get()->getNodeType() != XERCES_CPP_NAMESPACE::DOMNode::ELEMENT_NODE) {
            return "the document has text between its elements";
        }
        // An element counts as filled when it holds any text, nested or CDATA included. Unknown
        // elements are let through, and if a name is repeated the last one decides.
        const bool bFilled = !BrimIDOM_Helper::getText(child).isEmpty();
        const I18NString name = BrimIDOM_Helper::getName(child);
        if (name == I18NString("serviceID")) bServiceID = bFilled;
        if (name == I18NString("applicationID")) bApplicationID = bFilled;
    }
    if (!bServiceID) return "the document has no serviceID";
    if (!bApplicationID) return "the document has no applicationID";
    return std::string();
}

int run(const char* psDocument, int nFlags, void** ppError, const char* psRoot, bool bStart) {
    if (psDocument == nullptr || nFlags != 0) return refuse(ZELM_CRYPTO_INVALID_ARGUMENT, "invalid argument", ppError);
    try {
        // The document is checked before the counters, so a malformed stop document gives
        // ZELM_CRYPTO_BAD_DOCUMENT even when nothing is started.
        const std::string sProblem = checkDocument(psDocument, psRoot);
        if (!sProblem.empty()) return refuse(ZELM_CRYPTO_BAD_DOCUMENT, sProblem, ppError);
    } catch (const std::exception& e) {
        return refuse(ZELM_CRYPTO_BAD_DOCUMENT, e.what(), ppError);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    if (bStart) {
        ++g_counters.m_nInitializeCount;
        ++g_counters.m_nActiveCount;
    } else {
        // Test and decrement happen under one lock, so two racing stops cannot both use up the
        // last start. The active count stays equal to starts minus stops and never goes below 0:
        // two starts and one stop leave 2, 1 and 1.
        if (g_counters.m_nActiveCount == 0) return refuse(ZELM_CRYPTO_NOT_STARTED, "the service is not started", ppError);
        ++g_counters.m_nTerminateCount;
        --g_counters.m_nActiveCount;
    }
    return ZELM_CRYPTO_SUCCESS;
}

}  // namespace

int Zelm_CryptoInitialize(const char* psDocument, int nFlags, void** ppError) {
    return run(psDocument, nFlags, ppError, "initializeDocument", true);
}

int Zelm_CryptoTerminate(const char* psDocument, int nFlags, void** ppError) {
    return run(psDocument, nFlags, ppError, "terminateDocument", false);
}

void Zelm_CryptoFree(void* pError, int) {
    delete[] static_cast<char*>(pError);
}

ZelmCryptoCounters Zelm_CryptoGetCounters() {
    // The lock makes the three numbers a consistent snapshot rather than a mix from before and
    // after a concurrent start.
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_counters;
}
