// Tests of the crypto service stand-in: the documents it accepts and refuses, its error blocks,
// and its start and stop counts.
#include "quillet/platform/dom/internal/BrimXercesPlatform.h"
#include "quillet/platform/crypto/internal/ZelmCrypto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Starts and stops the crypto service with XML texts put together from shared pieces, and checks
// the result code, the error block and the counters after the calls. An accepted text is this
// declaration followed directly by the root element and its two identifiers, with nothing in
// between. A refused call hands back an error block, which the caller returns through
// Zelm_CryptoFree. Counters are compared with a snapshot taken at the start of the test, so starts
// and stops made earlier do not matter.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// Joins the parts without a separator, since even one blank between elements is refused. Callers
// pass c_str() of the returned temporary, which lives until the end of the full expression and so
// outlasts the call.
std::string document(const char* psRoot, const std::string& sChildren) {
    return kDeclaration + "<" + psRoot + ">" + sChildren + "</" + psRoot + ">";
}

const std::string kIds = "<serviceID>DRGH_Ianxwy</serviceID><applicationID>Ormet</applicationID>";

// The XML platform is brought up once before the first test and shut down after the last, so all
// service calls fall between the two.
class ZelmCryptoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BrimXercesPlatform::initialize(); }
    static void TearDownTestSuite() { BrimXercesPlatform::terminate(); }
};

// A start raises the active count and the matching stop lowers it again, while the two totals only
// grow. The surplus stop at the end must change nothing but the error pointer.
TEST_F(ZelmCryptoTest, StartsAndStopsOnWellFormedDocuments) {
    const ZelmCryptoCounters before = Zelm_CryptoGetCounters();
    void* pError = nullptr;
    EXPECT_EQ(Zelm_CryptoInitialize(document("initializeDocument", kIds).c_str(), 0, &pError), ZELM_CRYPTO_SUCCESS);
    EXPECT_EQ(pError, nullptr);
    EXPECT_EQ(Zelm_CryptoGetCounters().m_nActiveCount, before.m_nActiveCount + 1);
    EXPECT_EQ(Zelm_CryptoTerminate(document("terminateDocument", kIds).c_str(), 0, &pError), ZELM_CRYPTO_SUCCESS);
    EXPECT_EQ(pError, nullptr);
    const ZelmCryptoCounters after = Zelm_CryptoGetCounters();
    EXPECT_EQ(after.m_nInitializeCount, before.m_nInitializeCount + 1);
    EXPECT_EQ(after.m_nTerminateCount, before.m_nTerminateCount + 1);
    EXPECT_EQ(after.m_nActiveCount, before.m_nActiveCount);

    // One stop too many is refused.
    EXPECT_EQ(Zelm_CryptoTerminate(document("terminateDocument", kIds).c_str(), 0, &pError), ZELM_CRYPTO_NOT_STARTED);
    EXPECT_NE(pError, nullptr);
    Zelm_CryptoFree(pError, 0);
    EXPECT_EQ(Zelm_CryptoGetCounters().m_nTerminateCount, after.m_nTerminateCount);
}

// Each row departs from the accepted text in one way, for example a line break after the
// declaration, or the root of the stop document given to the start call.
TEST_F(ZelmCryptoTest, RefusesDocumentsOfTheWrongShape) {
    const struct {
        const char* psName;
        std::string sDocument;
    } vCases[] = {
        {"two lines", kDeclaration + "\n<initializeDocument>" + kIds + "</initializeDocument>"},
        {"no declaration", "<initializeDocument>" + kIds + "</initializeDocument>"},
        {"other declaration", "<?xml version=\"1.0\"?><initializeDocument>" + kIds + "</initializeDocument>"},
        {"stop document", document("terminateDocument", kIds)},
        {"blank between elements", document("initializeDocument", " " + kIds)},
        {"no serviceID", document("initializeDocument", "<applicationID>Ormet</applicationID>")},
        {"empty applicationID", document("initializeDocument", "<serviceID>s</serviceID><applicationID/>")},
        {"not well-formed", document("initializeDocument", "<serviceID>")},
        {"doctype", kDeclaration + "<!DOCTYPE initializeDocument><initializeDocument>" + kIds + "</initializeDocument>"},
    };
    const ZelmCryptoCounters before = Zelm_CryptoGetCounters();
    for (const auto& testCase : vCases) {
        SCOPED_TRACE(testCase.psName);
        // Reset for each row, so a block seen below comes from this call. The ASSERT that follows
        // also keeps a null pointer out of the std::string constructor.
        void* pError = nullptr;
        EXPECT_EQ(Zelm_CryptoInitialize(testCase.sDocument.c_str(), 0, &pError), ZELM_CRYPTO_BAD_DOCUMENT);
        ASSERT_NE(pError, nullptr);
        EXPECT_FALSE(std::string(static_cast<const char*>(pError)).empty());
        Zelm_CryptoFree(pError, 0);
    }
    void* pError = nullptr;
    // A missing document is an argument error, distinct from a document that is present but badly
    // formed.
    EXPECT_EQ(Zelm_CryptoInitialize(nullptr, 0, &pError), ZELM_CRYPTO_INVALID_ARGUMENT);
    Zelm_CryptoFree(pError, 0);
    // The document is the accepted one, so the refusal comes from the other arguments.
    EXPECT_EQ(Zelm_CryptoInitialize(document("initializeDocument", kIds).c_str(), 1, nullptr), ZELM_CRYPTO_INVALID_ARGUMENT);
    // Refused starts leave the total where it was; it counts successes only.
    EXPECT_EQ(Zelm_CryptoGetCounters().m_nInitializeCount, before.m_nInitializeCount);
}

}  // namespace
