// Tests of the library's reference-counted start-up and shut-down: only the first start-up
// and the last shut-down reach the outside services (seen through the crypto service's counts
// and Xerces's state), a shut-down without start-up does nothing, every first start-up
// resolves the logs directory again, and a server's DOM that a host keeps in an exception may
// outlive the last shut-down.
#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/lib/internal/QuilletLogsDirectory.h"
#include "quillet/platform/config/internal/BrimConfiguration.h"
#include "quillet/platform/dom/BrimIDOM_Helper.h"
#include "quillet/platform/dom/internal/BrimIDOM_Parser.h"
#include "quillet/platform/dom/internal/BrimXercesPlatform.h"
#include "quillet/platform/crypto/internal/ZelmCrypto.h"
#include "quillet/platform/trace/VexException.h"

#include <gtest/gtest.h>

#include <xercesc/util/PlatformUtils.hpp>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Each test starts and ends with the library not initialised.
class QuilletLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(BrimXercesPlatform::isInitialized());
        m_start = Zelm_CryptoGetCounters();
    }
    void TearDown() override {
        while (QuilletTerminate() != 0) {
        }
        BrimConfigurationFactory::getInstance().setBaseDirectory("");
    }

    int startsSinceSetUp() const { return Zelm_CryptoGetCounters().m_nInitializeCount - m_start.m_nInitializeCount; }
    int stopsSinceSetUp() const { return Zelm_CryptoGetCounters().m_nTerminateCount - m_start.m_nTerminateCount; }

    ZelmCryptoCounters m_start{};
};

TEST_F(QuilletLifecycleTest, NestedCallsStartOnceAndStopOnce) {
    EXPECT_EQ(QuilletInitialize(), 1);
    EXPECT_EQ(QuilletInitialize(), 1);
    EXPECT_EQ(startsSinceSetUp(), 1);  // the start-up document was accepted, once
    EXPECT_TRUE(BrimXercesPlatform::isInitialized());
    EXPECT_EQ(XERCES_CPP_NAMESPACE::XMLPlatformUtils::fgNetAccessor, nullptr);  // Xerces never goes online

    EXPECT_EQ(QuilletTerminate(), 1);
    EXPECT_EQ(stopsSinceSetUp(), 0);
    EXPECT_TRUE(BrimXercesPlatform::isInitialized());

    EXPECT_EQ(QuilletTerminate(), 1);
    EXPECT_EQ(stopsSinceSetUp(), 1);  // the shut-down document was accepted
    EXPECT_EQ(Zelm_CryptoGetCounters().m_nActiveCount, m_start.m_nActiveCount);
    EXPECT_FALSE(BrimXercesPlatform::isInitialized());
}

TEST_F(QuilletLifecycleTest, TerminateWithoutInitializeDoesNothing) {
    const I18NString logsBefore = quilletLogsDirectory();
    EXPECT_EQ(QuilletTerminate(), 0);
    EXPECT_EQ(startsSinceSetUp(), 0);
    EXPECT_EQ(stopsSinceSetUp(), 0);
    EXPECT_FALSE(BrimXercesPlatform::isInitialized());
    EXPECT_EQ(quilletLogsDirectory(), logsBefore);
}

TEST_F(QuilletLifecycleTest, EachFirstStartUpResolvesTheLogsDirectoryAgain) {
    IBrimConfiguration& configuration = BrimConfigurationFactory::getInstance();
    configuration.setBaseDirectory("/opt/first/bin");
    EXPECT_EQ(QuilletInitialize(), 1);
    EXPECT_EQ(quilletLogsDirectory().toUTF8(), "/opt/first/logs");

    // Only a first start-up looks again.
    configuration.setBaseDirectory("/opt/second/bin");
    EXPECT_EQ(QuilletInitialize(), 1);
    EXPECT_EQ(quilletLogsDirectory().toUTF8(), "/opt/first/logs");
    EXPECT_EQ(QuilletTerminate(), 1);
    EXPECT_EQ(QuilletTerminate(), 1);
    EXPECT_EQ(quilletLogsDirectory().toUTF8(), "/opt/first/logs");  // shut-down keeps it

    EXPECT_EQ(QuilletInitialize(), 1);
    EXPECT_EQ(quilletLogsDirectory().toUTF8(), "/opt/second/logs");
    EXPECT_EQ(startsSinceSetUp(), 2);
    EXPECT_EQ(QuilletTerminate(), 1);
    EXPECT_EQ(stopsSinceSetUp(), 2);
}

// An exception carrying a server's own document, as a native fault does.
VexException faultWithDOM() {
    const std::string sText = "<Fault><faultstring>kept by the host</faultstring></Fault>";
    BrimIDOM_Parser parser(0);
    BrimIDOM_Document document;
    EXPECT_NE(parser.parse(sText.data(), sText.size(), document), 0) << parser.getErrorText();
    VexException e(-1);
    e.SetDOM(document.getDocumentElement());
    return e;
}

bool xercesRunning() {
    return XERCES_CPP_NAMESPACE::XMLPlatformUtils::fgMemoryManager != nullptr;
}

TEST_F(QuilletLifecycleTest, ExceptionsDOMOutlivesTheLastShutDown) {
    // Xerces keeps running for the document alone, but the library counts as shut down: no new
    // parser or document can be made.
    QuilletInitialize();
    auto pKept = std::make_unique<VexException>(faultWithDOM());
    EXPECT_EQ(QuilletTerminate(), 1);
    EXPECT_FALSE(BrimXercesPlatform::isInitialized());
    EXPECT_TRUE(xercesRunning());
    EXPECT_THROW(BrimIDOM_Parser(0), BrimAssertError);
    // A start-up and shut-down in between neither start nor stop Xerces a second time.
    QuilletInitialize();
    EXPECT_EQ(QuilletTerminate(), 1);
    EXPECT_TRUE(xercesRunning());
    pKept.reset();
    EXPECT_FALSE(xercesRunning());

    // A host that shuts down in its catch block, and one that keeps the last error in a static
    // until the process ends.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QuilletInitialize();
            try {
                throw faultWithDOM();
            } catch (const VexException&) {
                QuilletTerminate();
            }
            std::exit(xercesRunning() ? 2 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            QuilletInitialize();
            static const VexException s_lastError = faultWithDOM();
            QuilletTerminate();
            std::exit(BrimIDOM_Helper::getText(s_lastError.getDOM()).toUTF8() == "kept by the host" ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
