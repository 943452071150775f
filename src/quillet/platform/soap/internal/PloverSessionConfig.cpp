/*
 * Turns the text of a session configuration document into a settings struct that starts from its
 * defaults. The parse checks the document and its root name, then walks the root's direct children
 * once and copies each recognised element's text into one field. Any problem leaves through refuse
 * as an exception, so a caller gets a complete struct or none. An element that is absent keeps its
 * default, and one that occurs twice takes the later text.
 */
#include "quillet/platform/soap/internal/PloverSessionConfig.h"

#include "quillet/platform/base/internal/BrimNumberText.h"
#include "quillet/platform/dom/BrimIDOM_Helper.h"
#include "quillet/platform/dom/internal/BrimIDOM_Parser.h"
#include "quillet/platform/soap/PloverException.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

const char* const FUNCTION = "PloverSessionConfig::parse";

[[noreturn]] void refuse(const std::string& sWhy) {
    Brim_THROW(PloverException(PLOVER_BAD_CONFIGURATION, "PloverSessionConfig::parse: " + sWhy), FUNCTION);
}

// A whole decimal number of seconds; anything else is refused rather than read as no limit.
int parseSeconds(const std::string& sText) {
    int32_t nSeconds = 0;
    // A result of 0 marks text that could not be converted; the number itself arrives through the
    // pointer, so a configured 0 is accepted.
    if (asciiToInt32(sText.c_str(), &nSeconds) == 0) {
        refuse("connecttimeout must be a whole number of seconds, not '" + sText + "'");
    }
    return nSeconds;
}

}  // namespace

PloverSessionConfig PloverSessionConfig::parse(const char* psDocument) {
    PloverSessionConfig config;
    // This test comes before the parser, which would otherwise be handed a document without a root
    // element.
    if (psDocument == nullptr || *psDocument == '\0') return config;

    BrimIDOM_Parser parser(0);
    BrimIDOM_Document document;
    if (parser.parse(psDocument, std::strlen(psDocument), document) == 0) refuse(parser.getErrorText());
    const BrimIDOM_Element root = document.getDocumentElement();
    if (BrimIDOM_Helper::getName(root) != I18NString("sessionConfigDocument")) {
        refuse("the root element must be sessionConfigDocument");
    }
    // Unknown children are left alone, so the document can carry settings of other components.
    for (BrimIDOM_Node child = BrimIDOM_Helper::getFirstChild(root); !child.isNull();
         child = BrimIDOM_Helper::getNextSibling(child)) {
        // Line breaks and indentation between the elements arrive as text nodes of the root; they
        // are skipped because they carry no setting.
        if (BrimIDOM_Helper::isTextNode(child)) continue;
        const std::string sName = BrimIDOM_Helper::getName(child).toUTF8();
        const std::string sText = BrimIDOM_Helper::getText(child).toUTF8();
        if (sName == "serviceID") {
            config.m_sServiceId = sText;
        } else if (sName == "applicationID") {
            config.m_sApplicationId = sText;
        } else if (sName == "forcesslstatus") {
            // Only the exact text "on" selects a secure connection; "ON", "true" or "on" with
            // spaces around it gives 0.
            config.m_bSecure = sText == "on" ? 1 : 0;
        } else if (sName == "cafile") {
            config.m_sCaFile = sText;
        } else if (sName == "clientcert") {
            config.m_sClientCertificateFile = sText;
        } else if (sName == "clientkey") {
            config.m_sClientKeyFile = sText;
        } else if (sName == "proxy") {
            config.m_sProxy = sText;
        } else if (sName == "sslverify") {
            // The test leans the other way from forcesslstatus: only the exact text "off" disables
            // verification, so a misspelt or empty value leaves it on.
            config.m_bVerifyPeer = sText == "off" ? 0 : 1;
        } else if (sName == "connecttimeout") {
            config.m_nConnectTimeoutSeconds = parseSeconds(sText);
        }
    }
    return config;
}
