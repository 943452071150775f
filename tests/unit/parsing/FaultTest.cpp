// XMLAFault::raiseFault: which faults are native, the exception each kind becomes, the DOM of
// a native fault, and the refusal of a native fault document that carries a DOCTYPE; the
// server's description in the fault's detail as a message of the exception.
#include "ExecuteTestSupport.h"
#include "ParsingTestSupport.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/parsing/internal/XMLAFault.h"
#include "quillet/parsing/internal/XMLAFaultCollector.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/platform/dom/BrimIDOM_Helper.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/platform/trace/VexaTraceLogger.h"

#include <xercesc/dom/DOMElement.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The three results raise() can report. SoapFault is also what the helpers return after recording
// a failure, so a table row expecting SoapFault still fails through that recorded failure.
enum Outcome { SoapFault, Native801, Native888 };

struct FaultCase {
    const char* psFaultCode;
    const char* psFaultString;
    Outcome eOutcome;
};

// Raises the fault and reports what came out; the native DOM root name goes to sRoot.
Outcome raise(const XMLAFault& fault, std::string& sRoot) {
    try {
        // raiseFault has to leave by a VexException. An exception of another type passes through
        // raise() and fails the test that called it.
        fault.raiseFault("XMLAConnector::execute", nullptr, nullptr);
    } catch (const VexException& e) {
        // The function name passed as the first argument must be the front entry of the back
        // trace.
        EXPECT_EQ(e.getBackTrace().front().m_sFunction, "XMLAConnector::execute");
        if (e.getCode() == QUILLET_ERROR_SOAP_FAULT) {
            // A native fault whose text is no document reaches the host as that text.
            EXPECT_NE(std::string(e.what()).find(fault.getFaultString()), std::string::npos) << e.what();
            return SoapFault;
        }
        // A native fault carries its content in the DOM instead of in messages, so the message
        // list must be empty and the DOM set.
        EXPECT_TRUE(e.getMessages().empty());
        EXPECT_FALSE(e.getDOM().isNull());
        // sRoot is written for native faults alone. After a SOAP fault it keeps what the caller
        // put there, which is why callers pass an empty string.
        sRoot = BrimIDOM_Helper::getName(e.getDOM()).toUTF8();
        if (e.getCode() == 801) return Native801;
        // A code other than 801 or 888 is reported here, yet the function still answers Native888,
        // so the caller's own comparison may pass while the test fails.
        EXPECT_EQ(e.getCode(), 888);
        return Native888;
    }
    ADD_FAILURE() << "raiseFault returned";
    return SoapFault;
}

TEST(FaultKinds, FaultCodeNumberAndFaultStringDecide) {
    // Code and text decide together. "Server#801" and a bare "801" both give 801, while "a#b#801"
    // leaves "b#801", which is no number. Code "x" has no number either, but the text about an
    // unresolved prompt makes it 888. In the other direction, "x#801" stays a SOAP fault when the
    // text starts with "Dorn-801", is no document, or carries a DOCTYPE.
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
        EXPECT_EQ(raise(fault, sRoot), c.eOutcome) << c.psFaultCode << " / " << c.psFaultString;
    }
}

// Takes the fault from a parsed answer instead of setting its fields by hand, so the way the
// Discover handler collects a fault is tested along with raiseFault.
class NativeFaultAnswers : public ::testing::Test {
protected:
    Outcome outcomeOf(const char* psFixture, std::string& sRoot) {
        const std::string sAnswer = readFixture(std::string("handmade/") + psFixture);
        XMLADiscoverResponseHandler handler(m_converter, nullptr);
        XMLASAXParser parser(&handler);
        // An answer that holds a fault is still well-formed XML, so the parse succeeds with 1. The
        // fault stays with the handler until someone raises it.
        EXPECT_EQ(parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size())), 1) << psFixture;
        EXPECT_NE(handler.getFault(), nullptr) << psFixture;
        // EXPECT_NE records a failure but does not stop, and the ASSERT macros cannot be used in a
        // function that returns a value. This return keeps the null pointer from being
        // dereferenced below.
        if (handler.getFault() == nullptr) return SoapFault;
        // The fault is reached through the handler, so it must be raised before the handler goes
        // out of scope at the end of this function.
        return raise(*handler.getFault(), sRoot);
    }

    I18NConverter m_converter{"UTF-8"};
};

TEST_F(NativeFaultAnswers, EachKindBecomesItsException) {
    // psRoot is the name of the DOM's root element. It is empty for the SOAP fault, where raise()
    // leaves sRoot untouched.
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
        // Declared inside the loop so that a root name from the previous case cannot show up in a
        // case that sets none.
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
        // Goes through checkForFaults, the call the response handlers offer, rather than
        // raiseFault itself. If it returns, FAIL ends the test.
        handler.checkForFaults("XMLAConnector::execute", nullptr);
        FAIL() << "nothing raised";
    } catch (const VexException& e) {
        const BrimIDOM_Element prompt = BrimIDOM_Helper::findFirstElement(e.getDOM(), "prompt");
        EXPECT_EQ(BrimIDOM_Helper::getAttribute(prompt, "name").toUTF8(), "Year");
        EXPECT_EQ(BrimIDOM_Helper::getText(prompt).toUTF8(), "20232024");
        // The root is wrapped again as an element, from its document and its raw node, to read its
        // attribute. The static_cast checks nothing at run time and relies on the root node being
        // an element.
        EXPECT_EQ(BrimIDOM_Helper::getAttribute(
                      BrimIDOM_Element(e.getDOM().getDocument(),
                                       static_cast<XERCES_CPP_NAMESPACE::DOMElement*>(e.getDOM().get())),
                      "status")
                      .toUTF8(),
                  "incomplete");
    }
}

TEST(FaultTrace, OneLineForTheFaultAndOnePerErrorRecord) {
    // Declared before the logger, so it is destroyed after it and the pointer given to the sink
    // stays valid for the logger's whole life.
    std::vector<std::string> vLines;
    VexaTraceLogger logger;
    // The lambda captures nothing and gets the vector through the untyped context pointer, so the
    // cast inside must match the type of the pointer passed as the last argument.
    logger.setCallbackSink([](const char* psLine, REQUEST_CONTEXT*,
                              void* pLines) { static_cast<std::vector<std::string>*>(pLines)->push_back(psLine); },
                           &vLines);

    const std::string sAnswer = readFixture("handmade/fault_prefixed_with_errors.xml");
    I18NConverter converter("UTF-8");
    XMLADiscoverResponseHandler handler(converter, nullptr);
    XMLASAXParser parser(&handler);
    ASSERT_EQ(parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size())), 1);
    // The logger is handed over here and not earlier, so the lines collected come from raising the
    // fault, not from parsing.
    EXPECT_THROW(handler.checkForFaults("XMLAConnector::discover", &logger), VexException);
    // One line for the fault and two for its error records. This is an ASSERT because the lines
    // are indexed next.
    ASSERT_EQ(vLines.size(), 3u);
    // rfind with start position 0 can match nowhere but at the beginning, so a result of 0 means
    // the line starts with this text.
    EXPECT_EQ(vLines[0].rfind("XMLAException::CreateSOAPFaultException: faultCode=XMLAnalysisError.0xc10a0001", 0), 0u)
        << vLines[0];
    // 3238658049 is the decimal form of 0xc10a0001, the number in the fault code of the line
    // before.
    EXPECT_EQ(vLines[1].rfind("Server Error Message: Code=3238658049", 0), 0u) << vLines[1];
}

// The lines of the exception raised by the fault checks of both response handlers, which must
// agree.
std::vector<std::string> faultLines(const std::string& sDetail) {
    // sDetail is inserted as raw XML next to the other fault children, so a case brings its own
    // detail element, and an empty string gives a fault without one.
    const std::string sAnswer =
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV='http://schemas.xmlsoap.org/soap/envelope/'><SOAP-ENV:Body>"
        "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client.00HSBD01</faultcode>"
        "<faultstring>XMLA MDX parse failed</faultstring><faultactor>Mondrian</faultactor>" +
        sDetail + "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    I18NConverter converter("UTF-8");
    XMLADiscoverResponseHandler discover(converter, nullptr);
    XMLASAXParser parser(&discover);
    EXPECT_EQ(parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size())), 1) << sDetail;
    const VexException e = expectVexException([&] { discover.checkForFaults("XMLAConnector::discover", nullptr); },
                                              QUILLET_ERROR_SOAP_FAULT);
    // The constructor has already parsed the answer. The handler is then asked directly, because
    // dataset() would throw from its own fault check.
    ExecuteParse execute(sAnswer);
    const VexException fromExecute = expectVexException(
        [&] { execute.m_handler.checkForFaults("XMLAConnector::execute", nullptr); }, QUILLET_ERROR_SOAP_FAULT);
    // The two checks were given different function names, so equal texts also show that render()
    // does not include the name.
    EXPECT_EQ(fromExecute.render(), e.render()) << sDetail;
    std::vector<std::string> vLines;
    std::istringstream lines(e.render());
    // Splitting at line breaks means a message that kept a break from the server's text would turn
    // into two entries and fail the comparison.
    for (std::string sLine; std::getline(lines, sLine);) vLines.push_back(sLine);
    return vLines;
}

TEST(FaultDetail, TheServersDescriptionFollowsTheFaultMessage) {
    const std::string sFault = "The server answered with SOAP fault SOAP-ENV:Client.00HSBD01: XMLA MDX parse failed";
    // vAfterFault lists the lines expected after the fault line, in order: the server detail comes
    // before the error records. An empty list means the fault line stands alone.
    const struct {
        const char* psName;
        std::string sDetail;
        std::vector<std::string> vAfterFault;
    } vCases[] = {
        {"Mondrian's own record: its description, not its code",
         "<detail><XA:error xmlns:XA='http://mondrian.sourceforge.net'><code>00HSBD01</code>"
         "<desc>Mondrian Error:Syntax error at line 1, column 1, token &#39;SELEC&#39;</desc></XA:error></detail>",
         {"Server detail: Mondrian Error:Syntax error at line 1, column 1, token 'SELEC'"}},
        {"plain text over lines becomes one line", "<detail>\n   Unknown catalog\n\t'Nope'  \n</detail>",
         {"Server detail: Unknown catalog 'Nope'"}},
        {"the first description wins, nested or not",
         "<detail><Exception/><e><desc>Java heap <b>space</b></desc></e><desc>later</desc></detail>",
         {"Server detail: Java heap space"}},
        {"XMLA Error records stay records, with no detail line",
         "<detail><Error ErrorCode='3238658049' Description='Syntax error near SELEC' Source='Parser'/></detail>",
         {"Server error 3238658049: Syntax error near SELEC (source Parser, help file )"}},
        {"a record and a description", "<detail><Error ErrorCode='7' Description='Out of memory'/><desc>heap</desc></detail>",
         {"Server detail: heap", "Server error 7: Out of memory (source , help file )"}},
        {"an empty detail adds nothing", "<detail>  </detail>", {}},
        {"no detail", "", {}},
        {"fault children inside the detail are not the fault's",
         "<detail><faultstring>not this</faultstring></detail>", {"Server detail: not this"}},
    };
    for (const auto& c : vCases) {
        std::vector<std::string> vExpected{sFault};
        vExpected.insert(vExpected.end(), c.vAfterFault.begin(), c.vAfterFault.end());
        // Whole vectors are compared, so an extra, missing or reordered line fails, not just a
        // wrong one.
        EXPECT_EQ(faultLines(c.sDetail), vExpected) << c.psName;
    }
}

TEST(FaultDetail, AHugeDetailIsCutAtACharacterBoundary) {
    // One ASCII letter, then two-byte characters: the limit falls inside one of them.
    std::string sHuge = "x";
    // Makes 2^20 characters of two bytes, 2097153 bytes with the leading letter. The two-byte
    // characters start at odd offsets, so a cut at an even offset splits one.
    for (int n = 0; n < 1 << 20; ++n) sHuge += "\xC3\xA9";
    const std::vector<std::string> vLines = faultLines("<detail><desc>" + sHuge + "</desc></detail>");
    ASSERT_EQ(vLines.size(), 2u);
    const std::string sPrefix = "Server detail: ";
    // One byte less than the limit is the last whole character, provided the limit is even. With a
    // limit of 4, the letter and one character fill 3 bytes and the next would end at 5. An odd
    // limit would fall on a boundary and make this expectation wrong.
    const std::string sKept = sHuge.substr(0, XMLAFaultCollector::s_nDetailLimit - 1);
    // The dots come on top of the kept bytes and are not counted against the limit.
    EXPECT_EQ(vLines[1], sPrefix + sKept + "...");
}

}  // namespace

TEST(FaultLostSession, OnlyAFaultThatNamesTheSessionAsGoneCounts) {
    struct Case {
        const char* psFaultCode;
        const char* psFaultString;
        bool bLost;
    };
    // Neither word is enough by itself: an expired statement names no session, and a session
    // variable that is not allowed says nothing of the session being gone. "unknown", "not found"
    // and "expired" said of the session all count.
    const Case vCases[] = {
        {"SOAP-ENV:Client.Session", "The session has expired", true},
        {"SOAP-ENV:Client", "Session s-1 is unknown", true},
        {"3238002695",
         "The session ID cannot be found. Either the session does not exist or it has already expired.", true},
        {"SOAP-ENV:Client", "Session not found", true},
        {"SOAP-ENV:Server.00HSBB01", "XMLA SOAP Body not correctly formed", false},
        {"SOAP-ENV:Client", "The statement has expired its time limit", false},
        {"SOAP-ENV:Client", "Session variable x is not allowed here", false},
    };
    for (const Case& c : vCases) {
        XMLAFault fault;
        fault.setFaultCode(c.psFaultCode);
        fault.setFaultString(c.psFaultString);
        // Asks the fault directly and raises nothing, so the answer depends on the code and text
        // set above.
        EXPECT_EQ(fault.namesLostSession(), c.bLost) << c.psFaultCode << " / " << c.psFaultString;
    }
}
