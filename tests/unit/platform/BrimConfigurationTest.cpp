// Tests of the configuration service: path resolution against the base directory, top-level
// elements from the configuration file (named by the host or by QUILLET_CONFIG), nothing when
// nothing is configured, and errors for a file that cannot be read or parsed.
#include "quillet/platform/config/internal/BrimConfiguration.h"
#include "quillet/platform/dom/BrimIDOM_Helper.h"
#include "quillet/platform/dom/internal/BrimXercesPlatform.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Drives the shared configuration service through its setters and reads the outcome back through
// resolvePath and getConfigurationElement. The fixture starts the XML platform once for the suite,
// because the service parses its file, and gives the test a directory of its own for the files it
// writes. The service object outlives a test, so its settings and QUILLET_CONFIG are state that
// one test could pass to the next. SetUp and TearDown therefore bracket the test: the variable is
// cleared before it, and settings, variable and files are cleared after it.
class BrimConfigurationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BrimXercesPlatform::initialize(); }
    static void TearDownTestSuite() { BrimXercesPlatform::terminate(); }

    void SetUp() override {
        // The process id keeps runs in parallel processes apart: process 4242 works in
        // brimconfig-4242. Tests within one process share the name, which works because TearDown
        // removes the directory before the next SetUp creates it.
        m_directory = fs::temp_directory_path() / ("brimconfig-" + std::to_string(getpid()));
        fs::create_directories(m_directory);
        // A value inherited from the shell would name a real file and break the check that nothing
        // is found when nothing is configured.
        unsetenv("QUILLET_CONFIG");
    }
    void TearDown() override {
        // Without this the next test would resolve paths against this test's base directory, or
        // look for a file that is deleted below.
        configuration().setBaseDirectory("");
        configuration().setConfigurationFile("");
        unsetenv("QUILLET_CONFIG");
        fs::remove_all(m_directory);
    }

    static IBrimConfiguration& configuration() { return BrimConfigurationFactory::getInstance(); }

    std::string writeFile(const char* psName, const std::string& sText) const {
        const std::string sPath = (m_directory / psName).string();
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file, so a lookup right after the return sees the full text. Opening also truncates,
        // so writing the same name again replaces the content.
        std::ofstream(sPath, std::ios::binary) << sText;
        return sPath;
    }

    static std::string elementText(const char* psName, int nIndex) {
        // The null element of a failed lookup yields empty text here, so tests that expect a
        // missing element check isNull() on the lookup itself.
        return BrimIDOM_Helper::getText(configuration().getConfigurationElement(psName, nIndex)).toUTF8();
    }

    fs::path m_directory;
};

TEST_F(BrimConfigurationTest, ResolvesRelativePathsAgainstTheBaseDirectory) {
    // lexically_normal works on the text alone, so no logs directory has to exist: from
    // /work/build the expected path is /work/logs.
    EXPECT_EQ(configuration().resolvePath("../logs").toUTF8(),
              (fs::current_path() / "../logs").lexically_normal().string());

    // The trailing slash must not show in the results: "../logs" steps out of bin and gives
    // /opt/quillet/logs. "../../../../up" climbs four levels from a base three deep, and the
    // surplus step stops at the root.
    configuration().setBaseDirectory("/opt/quillet/bin/");
    const struct {
        const char* psPath;
        const char* psResolved;
    } vCases[] = {
        {"../logs", "/opt/quillet/logs"},
        {"./a/./b/../c", "/opt/quillet/bin/a/c"},
        {"../../../../up", "/up"},
        {"/var/log/../tmp", "/var/log/../tmp"},  // absolute: unchanged
    };
    for (const auto& testCase : vCases) {
        EXPECT_EQ(configuration().resolvePath(testCase.psPath).toUTF8(), testCase.psResolved) << testCase.psPath;
    }

    // A relative base directory is fixed against the current directory when it is set.
    configuration().setBaseDirectory("rel/base");
    EXPECT_EQ(configuration().resolvePath("x").toUTF8(), (fs::current_path() / "rel/base/x").lexically_normal().string());
}

TEST_F(BrimConfigurationTest, ElementsComeFromTheNamedFile) {
    // The index counts elements of the same name, not children: "second" is the third child of the
    // root but has index 1.
    const std::string sFile = writeFile("quillet.xml",
                                        "<configuration>"
                                        "<internalDispatcher>http://127.0.0.1:8080/xmla</internalDispatcher>"
                                        "<logs><property name=\"dir\"><value>/var/q</value></property></logs>"
                                        "<internalDispatcher>second</internalDispatcher>"
                                        "<nested><internalDispatcher>not top-level</internalDispatcher></nested>"
                                        "</configuration>");
    // The file already exists on disk, but neither the host nor the environment has named it yet.
    EXPECT_TRUE(configuration().getConfigurationElement("internalDispatcher", 0).isNull());  // nothing configured

    configuration().setConfigurationFile(sFile.c_str());
    EXPECT_EQ(elementText("internalDispatcher", 0), "http://127.0.0.1:8080/xmla");
    EXPECT_EQ(elementText("internalDispatcher", 1), "second");
    // A search that went below the root's children would find the nested internalDispatcher at
    // index 2.
    EXPECT_TRUE(configuration().getConfigurationElement("internalDispatcher", 2).isNull());
    // An element called nested does exist, so the null answer comes from the negative index and
    // not from the name.
    EXPECT_TRUE(configuration().getConfigurationElement("nested", -1).isNull());
    EXPECT_TRUE(configuration().getConfigurationElement("missing", 0).isNull());
    EXPECT_TRUE(configuration().getConfigurationElement(nullptr, 0).isNull());

    // The connector's walk: a property child by name, then its value.
    const BrimIDOM_Element logs = configuration().getConfigurationElement("logs", 0);
    const BrimIDOM_Element property = BrimIDOM_Helper::findChildElementWithAttribute(logs, "property", "name", "dir");
    EXPECT_EQ(BrimIDOM_Helper::getText(BrimIDOM_Helper::findFirstElement(property, "value")).toUTF8(), "/var/q");

    // The file is read at each lookup.
    writeFile("quillet.xml", "<configuration><internalDispatcher>changed</internalDispatcher></configuration>");
    // The configured path was not set again; only the content behind it changed, so a cached
    // document would still answer with the old address.
    EXPECT_EQ(elementText("internalDispatcher", 0), "changed");
}

TEST_F(BrimConfigurationTest, TheEnvironmentNamesTheFileUnlessTheHostDoes) {
    const std::string sFromEnvironment = writeFile("env.xml", "<c><item>environment</item></c>");
    const std::string sFromHost = writeFile("host.xml", "<c><item>host</item></c>");
    setenv("QUILLET_CONFIG", sFromEnvironment.c_str(), 1);
    EXPECT_EQ(elementText("item", 0), "environment");
    configuration().setConfigurationFile(sFromHost.c_str());
    // QUILLET_CONFIG is still set at this point, so the answer shows precedence and not merely a
    // missing variable.
    EXPECT_EQ(elementText("item", 0), "host");
    configuration().setConfigurationFile("");
    EXPECT_EQ(elementText("item", 0), "environment");
}

TEST_F(BrimConfigurationTest, UnreadableOrMalformedFilesRaise) {
    const struct {
        std::string sPath;
        int nCode;
    } vCases[] = {
        {(m_directory / "absent.xml").string(), BRIM_CONFIGURATION_UNREADABLE},
        {writeFile("broken.xml", "<configuration><item>"), BRIM_CONFIGURATION_MALFORMED},
        {writeFile("doctype.xml", "<!DOCTYPE c [<!ENTITY e \"x\">]><c><item>&e;</item></c>"), BRIM_CONFIGURATION_MALFORMED},
    };
    for (const auto& testCase : vCases) {
        SCOPED_TRACE(testCase.sPath);
        // Naming the file is expected to succeed even when it is absent or broken. The call stands
        // outside the try block, so the error has to come from the lookup.
        configuration().setConfigurationFile(testCase.sPath.c_str());
        try {
            configuration().getConfigurationElement("item", 0);
            // ADD_FAILURE records the failure and lets the loop go on to the remaining files,
            // where FAIL would leave the test.
            ADD_FAILURE() << "no exception";
        } catch (const BrimConfigurationException& e) {
            EXPECT_EQ(e.getCode(), testCase.nCode);
            // The message has to contain the path, so that whoever reads it knows which file to
            // look at.
            EXPECT_NE(e.getText().find(testCase.sPath), std::string::npos) << e.getText();
        }
    }
}

}  // namespace
