// XMLAFault::raiseFault: which faults are native, the exception each kind becomes, the DOM of
// a native fault, and the refusal of a native fault document that carries a DOCTYPE.
#include "ParsingTestSupport.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/parsing/internal/XMLAFault.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/platform/dom/BrimIDOM_Helper.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/platform/trace/VexaTraceLogger.h"

#include <xercesc/dom/DOMElement.hpp>

#include <string>
#include <vector>

namespace {

enum Outcome { SoapFault, Native801, Native888 };

struct FaultCase {
    const char* psFaultCode;
    const char* psFaultString;
    Outcome eOutcome;
};

// Raises the fault and reports what came out; the native DOM root name goes to sRoot.
Outcome raise(const XMLAFault& fault, std::string& sRoot) {
    try {
        fault.raiseFault("XMLAConnector::execute", nullptr, nullptr);
    } catch (const VexException& e) {
        // The function name given to raiseFault has to be the first entry of the back trace,
        // whichever kind of exception comes out.
        EXPECT_EQ(e.getBackTrace().front().m_sFunction, "XMLAConnector::execute");
        // This path leaves sRoot untouched, so a caller that passed an empty string still has an
        // empty string for a SOAP fault.
        if (e.getCode() == QUILLET_ERROR_SOAP_FAULT) {
            // A native fault whose text is no document reaches the host as that text.
            EXPECT_NE(std::string(e.what()).find(fault.getFaultString()), std::string::npos) << e.what();
            return SoapFault;
        }
        // A native exception carries the server's document as a DOM and no messages, the reverse
        // of a SOAP fault, whose text is in its messages.
        EXPECT_TRUE(e.getMessages().empty());
        EXPECT_FALSE(e.getDOM().isNull());
        sRoot = BrimIDOM_Helper::getName(e.getDOM()).toUTF8();
        if (e.getCode() == 801) return Native801;
        EXPECT_EQ(e.getCode(), 888);
        return Native888;
    }
    // ADD_FAILURE records the failure but does not leave the function, so a value must still be
    // returned; the SoapFault below is only a filler.
    ADD_FAILURE() << "raiseFault returned";
    return SoapFault;
}

TEST(FaultKinds, FaultCodeNumberAndFaultStringDecide) {
    // Two things make a fault native: the number 801 or 888 in the code, or an unresolved prompt
    // reported in the string. In "a#b#801" the part after the first # is "b#801", which is no
    // number. A native number is not enough by itself: "Server#801" with "not a document" ends as
    // a SOAP fault, and so does a string with a DOCTYPE, although its code is also 801. A
    // <response> root alone does not make a fault native either.
    const FaultCase vCases[] = {
        {"Server#801", "<e/>", Native801},
        {"Server#888", "<e/>", Native888},
        {"801", "<e/>", Native801},
        {"a#b#801", "plain", SoapFault},  // only the text after the first # counts
        {"abc", "plain", SoapFault},
        {"#12", "plain", SoapFault},
        {"x", "<response>no prompt here</response>", SoapFault},
        {"x", "see Dorn-801", SoapFault},
        {"x", "<response><m>unresolved prompt</m></response>", Native888},
        {"x#801", "Dorn-801 first", SoapFault},
        {"Server#801", "not a document", SoapFault},
        {"Server#801", "<!DOCTYPE e [<!ENTITY x SYSTEM \"file:///etc/hostname\"><!ENTITY y \"&x;&x;&x;\">]><e>&y;</e>",
         SoapFault},
    };
    for (const FaultCase& c : vCases) {
        XMLAFault fault;
        fault.setFaultCode(c.psFaultCode);
        fault.setFaultString(c.psFaultString);
        std::string sRoot;
        // Only the outcome is compared here; the root name that raise fills in is checked by the
        // fixture tests below.
        EXPECT_EQ(raise(fault, sRoot), c.eOutcome) << c.psFaultCode << " / " << c.psFaultString;
    }
}

class NativeFaultAnswers : public ::testing::Test {
protected:
    // Takes the longer way to raise: the fault comes out of a parsed answer instead of being
    // filled in by hand. The fault is reached through the local handler, so it is raised before
    // this function returns.
    Outcome outcomeOf(const char* psFixture, std::string& sRoot) {
        const std::string sAnswer = readFixture(std::string("handmade/") + psFixture);
        XMLADiscoverResponseHandler handler(m_converter, nullptr);
        XMLASAXParser parser(&handler);
        EXPECT_EQ(parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size())), 1) << psFixture;
        EXPECT_NE(handler.getFault(), nullptr) << psFixture;
        // ASSERT_NE cannot be used in a function that returns a value, so the null pointer is
        // caught by hand before it is dereferenced.
        if (handler.getFault() == nullptr) return SoapFault;
        return raise(*handler.getFault(), sRoot);
    }

    I18NConverter m_converter{"UTF-8"};
};

TEST_F(NativeFaultAnswers, EachKindBecomesItsException) {
    // psRoot is the expected name of the DOM's root element. It is empty for the SOAP fault,
    // because raise sets the name only for native exceptions.
    const struct {
        const char* psFixture;
        Outcome eOutcome;
        const char* psRoot;
    } vCases[] = {
        {"native_fault_801.xml", Native801, "error"},
        {"native_fault_888.xml", Native888, "prompts"},
        {"native_fault_unresolved_prompt.xml", Native888, "response"},
        {"native_fault_dorn.xml", SoapFault, ""},
    };
    for (const auto& c : vCases) {
        // Declared inside the loop so that the root name of one case cannot carry over into the
        // next and hide a missing one.
        std::string sRoot;
        EXPECT_EQ(outcomeOf(c.psFixture, sRoot), c.eOutcome) << c.psFixture;
        EXPECT_EQ(sRoot, c.psRoot) << c.psFixture;
    }
}

TEST_F(NativeFaultAnswers, TheDomHoldsTheServersDocument) {
    const std::string sAnswer = readFixture("handmade/native_fault_unresolved_prompt.xml");
    XMLADiscoverResponseHandler handler(m_converter, nullptr);
    XMLASAXParser parser(&handler);
    ASSERT_EQ(parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size())), 1);
    try {
        // Raises through the handler, as the connector does, where the tests above call raiseFault
        // on the fault itself.
        handler.checkForFaults("XMLAConnector::execute", nullptr);
        FAIL() << "nothing raised";
    } catch (const VexException& e) {
        const BrimIDOM_Element prompt = BrimIDOM_Helper::findFirstElement(e.getDOM(), "prompt");
        EXPECT_EQ(BrimIDOM_Helper::getAttribute(prompt, "name").toUTF8(), "Year");
        EXPECT_EQ(BrimIDOM_Helper::getText(prompt).toUTF8(), "20232024");
        // getAttribute is given an element, so the root is wrapped anew from its document and its
        // raw node. The static_cast is unchecked and relies on the exception's DOM node being an
        // element, here the <response> root.
        EXPECT_EQ(BrimIDOM_Helper::getAttribute(
                      BrimIDOM_Element(e.getDOM().getDocument(),
                                       static_cast<XERCES_CPP_NAMESPACE::DOMElement*>(e.getDOM().get())),
                      "status")
                      .toUTF8(),
                  "incomplete");
    }
}

TEST(FaultTrace, OneLineForTheFaultAndOnePerErrorRecord) {
    std::vector<std::string> vLines;
    VexaTraceLogger logger;
    // The lambda captures nothing and gets the vector through the untyped pointer registered
    // beside it. vLines is declared before the logger and so outlives it, and each line is copied
    // into a string on arrival.
    logger.setCallbackSink([](const char* psLine, REQUEST_CONTEXT*,
                              void* pLines) { static_cast<std::vector<std::string>*>(pLines)->push_back(psLine); },
                           &vLines);

    const std::string sAnswer = readFixture("handmade/fault_prefixed_with_errors.xml");
    I18NConverter converter("UTF-8");
    XMLADiscoverResponseHandler handler(converter, nullptr);
    XMLASAXParser parser(&handler);
    ASSERT_EQ(parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size())), 1);
    // The trace lines are written even though the call ends in an exception, so they can be
    // counted afterwards.
    EXPECT_THROW(handler.checkForFaults("XMLAConnector::discover", &logger), VexException);
    // One line for the fault and two for its error records. An ASSERT, since the lines below index
    // the vector.
    ASSERT_EQ(vLines.size(), 3u);
    // rfind with position 0 can only match at the start, so a result of 0 means the line begins
    // with this text; whatever follows is left open.
    EXPECT_EQ(vLines[0].rfind("XMLAException::CreateSOAPFaultException: faultCode=XMLAnalysisError.0xc10a0001", 0), 0u)
        << vLines[0];
    // The record's code is traced in decimal: 3238658049 is 0xC10A0001, the same number the fault
    // code above shows in hex.
    EXPECT_EQ(vLines[1].rfind("Server Error Message: Code=3238658049", 0), 0u) << vLines[1];
}

}  // namespace
