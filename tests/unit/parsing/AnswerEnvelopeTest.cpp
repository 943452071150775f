// What XMLAAnswerHandler reads around the content, alike for the Discover, tabular and Execute
// handlers: the Session header among other header blocks, a Fault in the middle of the
// content, and the Messages section with an Exception.
#include "ParsingTestSupport.h"

#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/parsing/XMLAExecuteResponse.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/parsing/XMLATabularResponse.h"
#include "quillet/parsing/internal/XMLAFault.h"
#include "quillet/platform/base/I18NConverter.h"

#include <memory>
#include <string>

namespace {

// Feeds the same small SOAP answers through a real SAX parser into each of three handler types and
// compares what they report through their common base. The enum selects the handler, handlerOf
// builds it, and envelope wraps each case's header and body fragments. Every combination gets its
// own converter, handler and parser, so no state passes from one case to the next.
enum class Kind { Discover, Tabular, Execute };

std::unique_ptr<XMLAAnswerHandler> handlerOf(Kind eKind, I18NConverter& converter) {
    switch (eKind) {
        case Kind::Discover:
            return std::make_unique<XMLADiscoverResponseHandler>(converter, nullptr);
        case Kind::Tabular:
            return std::make_unique<XMLATabularResponseHandler>(converter, nullptr);
        case Kind::Execute:
            // Execute leaves the switch and reaches the final return, which gives the function a
            // return value on every path.
            break;
    }
    return std::make_unique<XMLAExecuteResponseHandler>(converter, 0, 0, 1, 0, nullptr);
}

// Both fragments are inserted as they are, so they must be well-formed. The SOAP-ENV prefix is
// declared on the root, which lets a body fragment use SOAP-ENV:Fault without declaring it again.
std::string envelope(const std::string& sHeader, const std::string& sBody) {
    return "<SOAP-ENV:Envelope xmlns:SOAP-ENV='http://schemas.xmlsoap.org/soap/envelope/'>"
           "<SOAP-ENV:Header>" +
           sHeader + "</SOAP-ENV:Header><SOAP-ENV:Body>" + sBody + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

const char g_sSession[] = "<Session xmlns='urn:schemas-microsoft-com:xml-analysis' SessionId='abc'/>";

TEST(AnswerEnvelope, EveryHandlerReadsTheSessionTheFaultAndTheMessagesAlike) {
    // A null psFaultString means no fault is expected, and an empty psSession means no session id.
    // The fault row repeats faultstring and expects the first one to win. The messages row holds
    // one Error and one Warning, and nErrors is 1 because the warning must not be counted.
    const struct {
        const char* psName;
        std::string sAnswer;
        const char* psSession;
        const char* psFaultString;
        int bException;
        size_t nErrors;
    } vCases[] = {
        // A header block with children of its own before the Session block.
        {"session after another block",
         envelope(std::string("<Other><Inner>x</Inner></Other>") + g_sSession,
                  "<root xmlns='urn:schemas-microsoft-com:xml-analysis:rowset'/>"),
         "abc", nullptr, 0, 0},
        {"fault inside the root",
         envelope("", "<root xmlns='urn:schemas-microsoft-com:xml-analysis:rowset'><SOAP-ENV:Fault>"
                      "<faultcode>Server</faultcode><faultstring>first</faultstring>"
                      "<faultstring>second</faultstring></SOAP-ENV:Fault></root>"),
         "", "first", 0, 0},
        {"messages with an exception",
         envelope("", "<root xmlns='urn:schemas-microsoft-com:xml-analysis:rowset'><Exception/><Messages>"
                      "<Error ErrorCode='7' Description='broken'/><Warning ErrorCode='8'/></Messages></root>"),
         "", nullptr, 1, 1},
    };
    for (const Kind eKind : {Kind::Discover, Kind::Tabular, Kind::Execute}) {
        for (const auto& c : vCases) {
            const std::string sCase = std::string(c.psName) + " for handler " + std::to_string(static_cast<int>(eKind));
            // Locals are destroyed in reverse order, so the parser goes before the handler it
            // points to, and the handler before its converter.
            I18NConverter converter("UTF-8");
            const std::unique_ptr<XMLAAnswerHandler> pHandler = handlerOf(eKind, converter);
            XMLASAXParser parser(pHandler.get());
            ASSERT_EQ(parser.parse(c.sAnswer.data(), static_cast<int>(c.sAnswer.size())), 1)
                << sCase << ": " << parser.errorString();
            EXPECT_EQ(pHandler->getSessionId(), c.psSession) << sCase;
            // Compares presence before content. When a fault is expected but absent, the ASSERT
            // stops the test before the next line would dereference null.
            ASSERT_EQ(pHandler->getFault() != nullptr, c.psFaultString != nullptr) << sCase;
            if (c.psFaultString != nullptr) EXPECT_EQ(pHandler->getFault()->getFaultString(), c.psFaultString) << sCase;
            EXPECT_EQ(pHandler->isExceptionSeen(), c.bException) << sCase;
            EXPECT_EQ(pHandler->getErrors().size(), c.nErrors) << sCase;
            // After the closing tag each handler must be back at its outermost place, even when a
            // Fault interrupted the content.
            EXPECT_EQ(pHandler->getPlace(), XMLAAnswerHandler::Outside) << sCase;
        }
    }
}

}  // namespace
