/*
 * Answers configuration requests from two strings, a base directory and a configuration file name,
 * which share one mutex. The setters store into them, while resolvePath and
 * getConfigurationElement fetch a copy through the private getters and work on that, so no lock is
 * held while a file is read or parsed. An element lookup goes from file name to file bytes, to a
 * parsed document, to a scan of the root's children. Nothing parsed is kept between calls.
 */
#include "quillet/platform/config/internal/BrimConfiguration.h"

#include "quillet/platform/dom/BrimIDOM_Document.h"
#include "quillet/platform/dom/internal/BrimIDOM_Parser.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/XMLString.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

XERCES_CPP_NAMESPACE_USE

namespace {

namespace fs = std::filesystem;

const char* const kConfigurationVariable = "QUILLET_CONFIG";

std::string readFile(const std::string& sPath) {
    std::ifstream in(fs::u8path(sPath), std::ios::binary);
    std::string sText;
    if (in.is_open()) sText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        BrimConfigurationException(BRIM_CONFIGURATION_UNREADABLE, "Cannot read the configuration file \"" + sPath + "\".")
            .hurl(BRIM_HERE, "IBrimConfiguration::getConfigurationElement", "Brim_THROW");
    }
    return sText;
}

class BrimFileConfiguration : public IBrimConfiguration {
public:
    I18NString resolvePath(const I18NString& path) override {
        try {
            const fs::path given = fs::u8path(path.toUTF8());
            // An absolute path is answered before the base directory is looked at, so it takes no
            // lock and comes back exactly as given, not normalised.
            if (given.is_absolute()) return path;
            // With base "/srv/app", "../logs" joins to "/srv/app/../logs" and normalises to
            // "/srv/logs". This works on the text alone, so the path need not exist and symbolic
            // links are not followed.
            return I18NString((baseDirectory() / given).lexically_normal().u8string());
        } catch (const std::exception& e) {
            brimRaiseStd(e, BRIM_HERE, "IBrimConfiguration::resolvePath");
        }
    }

    BrimIDOM_Element getConfigurationElement(const char* psName, int nIndex) override {
        const std::string sFile = configurationFile();
        if (sFile.empty() || psName == nullptr || nIndex < 0) return BrimIDOM_Element();
        const std::string sText = readFile(sFile);
        BrimIDOM_Parser parser(0);
        BrimIDOM_Document document;
        if (!parser.parse(sText.data(), sText.size(), document)) {
            BrimConfigurationException(BRIM_CONFIGURATION_MALFORMED, "The configuration file \"" + sFile +
                                                                         "\" is not a well-formed document: " +
                                                                         parser.getErrorText())
                .hurl(BRIM_HERE, "IBrimConfiguration::getConfigurationElement", "Brim_THROW");
        }
        const I18NString name(psName);
        const BrimIDOM_Element root = document.getDocumentElement();
        // A successful parse guarantees a root element, so root is not null here.
        for (DOMNode* pChild = root.get()->getFirstChild(); pChild != nullptr; pChild = pChild->getNextSibling()) {
            if (pChild->getNodeType() != DOMNode::ELEMENT_NODE) continue;
            if (!XMLString::equals(pChild->getNodeName(), name.getBuffer())) continue;
            // Only children with the right name lower nIndex: for index 1 and children a, b, a,
            // the first a takes it from 1 to 0, b is skipped and the second a is returned. The
            // element shares ownership of the document, which therefore outlives the local
            // variable.
            if (nIndex-- == 0) return BrimIDOM_Element(document.getDocument(), static_cast<DOMElement*>(pChild));
        }
        return BrimIDOM_Element();
    }

    void setBaseDirectory(const I18NString& directory) override {
        std::string sBase;
        if (!directory.isEmpty()) {
            try {
                // Worked out before the lock is taken, so a path that cannot be converted leaves
                // the old base directory in force.
                sBase = fs::absolute(fs::u8path(directory.toUTF8())).lexically_normal().u8string();
            } catch (const std::exception& e) {
                brimRaiseStd(e, BRIM_HERE, "IBrimConfiguration::setBaseDirectory");
            }
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sBaseDirectory = sBase;
    }

    void setConfigurationFile(const I18NString& path) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sConfigurationFile = path.toUTF8();
    }

private:
    fs::path baseDirectory() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sBaseDirectory.empty() ? fs::current_path() : fs::u8path(m_sBaseDirectory);
    }

    std::string configurationFile() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_sConfigurationFile.empty()) return m_sConfigurationFile;
        // getenv answers null for an unset variable, which must not reach the std::string
        // constructor; it becomes the empty name that means no file.
        const char* psFromEnvironment = std::getenv(kConfigurationVariable);
        return psFromEnvironment != nullptr ? psFromEnvironment : "";
    }

    // Guards both strings below. It is not recursive, so baseDirectory and configurationFile,
    // which lock it themselves, must not be called while it is held.
    std::mutex m_mutex;
    std::string m_sBaseDirectory;
    std::string m_sConfigurationFile;
};

}  // namespace

IBrimConfiguration::~IBrimConfiguration() = default;

IBrimConfiguration& BrimConfigurationFactory::getInstance() {
    static BrimFileConfiguration configuration;
    return configuration;
}
