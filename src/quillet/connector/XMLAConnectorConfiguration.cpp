/*
 * Looks up one text value in the configuration DOM by a path of names. The first name fetches a
 * top-level element, and the walk then goes down one level per name, trying it as a named value
 * before trying it as a named instance. The two lookup helpers answer a miss or a DOM failure with
 * a null node, which ends the walk. Since failures are logged at most and leave the value empty, a
 * caller cannot tell a failed lookup from an absent item.
 */
#include "quillet/connector/XMLAConnector.h"

#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/platform/base/internal/BrimUtStrTok.h"
#include "quillet/platform/config/internal/BrimConfiguration.h"
#include "quillet/platform/dom/BrimIDOM_DOMException.h"
#include "quillet/platform/dom/BrimIDOM_Helper.h"
#include "quillet/platform/trace/VexaTraceLogger.h"

#include <string>

namespace {

I18NString domFailureLine(const char* psFunction, const BrimIDOM_DOMException& e) {
    return I18NString(std::string(psFunction) + ": Caught BrimIDOM_DOMException (error code " +
                      std::to_string(e.getCode()) + ").");
}

}  // namespace

// The result is emptied before anything else, so a null path, an empty path or a missing element
// gives empty text and not the caller's old value.
void XMLAConnector::getConfigurationItem(const char* path, I18NString& value) {
    value = I18NString();
    if (path == nullptr || *path == '\0') return;
    try {
        BrimUtStrTok tokens(path, OrmetI18Nres::getChar(672));
        if (!tokens.hasMoreTokens()) return;
        BrimIDOM_Node element =
            BrimConfigurationFactory::getInstance().getConfigurationElement(tokens.nextToken().c_str(), 0);
        // For a path of names A, B and C, A comes from the factory, B is sought under A, and C
        // under what B gave. If B is missing, the loop ends with C unread.
        while (!element.isNull() && tokens.hasMoreTokens()) {
            const std::string sToken = tokens.nextToken();
            BrimIDOM_Node next = getValueElement(element, sToken.c_str());
            if (next.isNull()) next = getFirstInstanceElement(element, sToken.c_str());
            element = next;
        }
        if (element.isNull()) return;
        // A value may stand directly in the element as text or in a child element of its own; the
        // first child decides which form is read.
        const BrimIDOM_Node firstChild = BrimIDOM_Helper::getFirstChild(element);
        if (BrimIDOM_Helper::isTextNode(firstChild)) {
            value = BrimIDOM_Helper::getText(firstChild);
        } else {
            const BrimIDOM_Element valueElement =
                BrimIDOM_Helper::findFirstElement(element, I18NString(OrmetI18Nres::getChar(2045)));
            if (!valueElement.isNull()) value = BrimIDOM_Helper::getText(valueElement);
        }
    } catch (const BrimConfigurationException& e) {
        // The value is emptied again, so that text assigned before the failure does not pass for a
        // result.
        value = I18NString();
        if (vexaTraceOn(m_pTraceLogger)) {
            logLine(m_pTraceLogger, I18NString(std::string("XMLAConnector::getConfigurationItem: Caught "
                                                           "BrimConfigurationException:\n") +
                                               e.what()));
        }
    } catch (const BrimIDOM_DOMException& e) {
        value = I18NString();
        if (vexaTraceOn(m_pTraceLogger)) logLine(m_pTraceLogger, domFailureLine("XMLAConnector::getConfigurationItem", e));
    }
}

// The name is matched against an attribute, not the tag, and the result is the value element
// inside the match.
BrimIDOM_Node XMLAConnector::getValueElement(const BrimIDOM_Node& node, const char* name) {
    try {
        const BrimIDOM_Element property = BrimIDOM_Helper::findChildElementWithAttribute(
            node, I18NString(OrmetI18Nres::getChar(2043)), I18NString(OrmetI18Nres::getChar(2051)), I18NString(name));
        if (property.isNull()) return BrimIDOM_Node();
        return BrimIDOM_Helper::findFirstElement(property, I18NString(OrmetI18Nres::getChar(2044)));
    } catch (const BrimIDOM_DOMException& e) {
        if (vexaTraceOn(m_pTraceLogger)) logLine(m_pTraceLogger, domFailureLine("XMLAConnector::getValueElement", e));
        return BrimIDOM_Node();
    }
}

BrimIDOM_Node XMLAConnector::getFirstInstanceElement(const BrimIDOM_Node& node, const char* name) {
    try {
        // The same tag is used twice: the outer element is picked by its attribute, then an
        // element of that tag is looked up inside it.
        const I18NString instanceName(OrmetI18Nres::getChar(2041));
        const BrimIDOM_Element instance = BrimIDOM_Helper::findChildElementWithAttribute(
            node, instanceName, I18NString(OrmetI18Nres::getChar(2051)), I18NString(name));
        if (instance.isNull()) return BrimIDOM_Node();
        return BrimIDOM_Helper::findFirstElement(instance, instanceName);
    } catch (const BrimIDOM_DOMException& e) {
        if (vexaTraceOn(m_pTraceLogger)) {
            logLine(m_pTraceLogger, domFailureLine("XMLAConnector::getFirstInstanceElement", e));
        }
        return BrimIDOM_Node();
    }
}
