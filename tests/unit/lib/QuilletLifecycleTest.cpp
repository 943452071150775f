// Tests of the library's reference-counted start-up and shut-down: only the first start-up
// and the last shut-down reach the outside services (seen through the crypto service's counts
// and Xerces's state), a shut-down without start-up does nothing, and every first start-up
// resolves the logs directory again.
#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/platform/config/internal/BrimConfiguration.h"
#include "quillet/platform/dom/internal/BrimXercesPlatform.h"
#include "quillet/platform/crypto/internal/ZelmCrypto.h"

#include <gtest/gtest.h>

#include <xercesc/util/PlatformUtils.hpp>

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

}  // namespace
