// Tests of the exception factory and the server message records: every factory's code,
// message id, parameter order and trace line; the server-message factories' extra messages;
// the records' one-line rendering; and the rendered text a host sees.
#include "quillet/errors/XMLAErrorMessage.h"
#include "quillet/errors/XMLAException.h"
#include "quillet/errors/XMLAWarningMessage.h"
#include "quillet/lib/internal/XMLAMessages.h"
#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/trace/VexaTraceLogger.h"
#include "support/ExpectErrors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs the exception factories with fixed arguments and compares the results with literal
// expectations. A table covers the factories without server records, and a separate test passes
// two records to the two factories that accept them. Each exception is inspected through its code
// and message list, while trace lines come back through CapturingLogger, whose callback appends
// them to a vector. The last two tests look at finished text instead: the sentences from what(),
// which need the catalogues registered first, and the one-line form that records append to a byte
// buffer.
constexpr uint32_t kServerErrorRecordMessage = 0x8B1033B7;

// Owns a copy of the text, so a check does not depend on how long the logger's character buffer
// lives. The context is a bare pointer, kept only to be compared for identity.
struct CapturedLine {
    std::string sText;
    REQUEST_CONTEXT* pContext;
};

// A plain function cannot carry state, so the target vector travels through pUserData. The cast
// has to match the pointer type given to setCallbackSink, since void* lets a mismatch compile.
void captureLine(const char* psLine, REQUEST_CONTEXT* pContext, void* pUserData) {
    static_cast<std::vector<CapturedLine>*>(pUserData)->push_back({psLine, pContext});
}

// A logger whose lines land in m_vLines; tracing is on unless the test changes the switch.
class CapturingLogger : public VexaTraceLogger {
public:
    // The sink receives the address of this object's own vector, so a logger has to stay where it
    // was constructed. The tests create it as a local and hand out only its address.
    CapturingLogger() { setCallbackSink(&captureLine, &m_vLines); }
    // Drops the contexts so that a single comparison with a list of strings checks the number,
    // order and wording of the lines together.
    std::vector<std::string> texts() const {
        std::vector<std::string> vTexts;
        for (const CapturedLine& line : m_vLines) vTexts.push_back(line.sText);
        return vTexts;
    }
    std::vector<CapturedLine> m_vLines;
};

// An opaque context pointer; the factories only pass it on.
REQUEST_CONTEXT* fakeContext() {
    // Static storage gives the same address on every call, so a test can call this again later and
    // compare the result with the pointer the logger received.
    static char s_context;
    return reinterpret_cast<REQUEST_CONTEXT*>(&s_context);
}

using Factory = std::function<VexException(REQUEST_CONTEXT*, VexaTraceLogger*)>;

// One table row. Context and logger are arguments of make rather than part of the row, so the same
// call can be repeated with tracing on, off or absent. Parameters are listed in message order and
// as text, so a line number 12 is expected as "12".
struct FactoryCase {
    const char* psName;
    Factory make;
    int nCode;
    uint32_t nMessageId;
    std::vector<std::string> vParameters;
    std::string sTraceLine;
};

// Has static storage, so the captureless lambdas in the table can name it. Being empty, it leaves
// only the factory's own message, which the single-message check relies on.
const std::vector<XMLAErrorMessage> kNoRecords;

// Two factories have two rows each. The malformed-response rows share code and id and differ in
// their values, with -3 and 0 showing that the position is passed on as given. The user-name rows
// share a code but expect different message ids.
const std::vector<FactoryCase> kFactoryCases = {
    {"HTTPError",
     [](REQUEST_CONTEXT* c, VexaTraceLogger* l) { return XMLAException::CreateHTTPErrorException("404", "Not Found", c, l); },
     -5150002, 0x8B1D391A, {"404", "Not Found"},
     "XMLAException::CreateHTTPErrorException: errorCode=404, errorDetails=Not Found."},
    {"SOAPFault",
     [](REQUEST_CONTEXT* c, VexaTraceLogger* l) {
         // The quotation marks must come back unescaped, both in the parameter and in the trace
         // line.
         return XMLAException::CreateSOAPFaultException("SOAP-ENV:Client", "bad \"thing\"", kNoRecords, c, l);
     },
     -5150003, 0x8B1FF3CE, {"SOAP-ENV:Client", "bad \"thing\""},
     "XMLAException::CreateSOAPFaultException: faultCode=SOAP-ENV:Client, faultString=bad \"thing\"."},
    {"BadNumericParse",
     [](REQUEST_CONTEXT* c, VexaTraceLogger* l) { return XMLAException::CreateBadNumericParseException("Int32", "12x", c, l); },
     -5150004, 0x8B134728, {"Int32", "12x"},
     "XMLAException::CreateBadNumericParseException: dataType=Int32, parsedString=12x."},
    {"BadDateTimeParse",
     [](REQUEST_CONTEXT* c, VexaTraceLogger* l) { return XMLAException::CreateBadDateTimeParseException("2024-13-01", c, l); },
     -5150005, 0x8B1B3CA1, {"2024-13-01"},
     "XMLAException::CreateBadDateTimeParseException: parsedString=2024-13-01."},
    {"MissingAttribute",
     [](REQUEST_CONTEXT* c, VexaTraceLogger* l) { return XMLAException::CreateMissingAttributeException("name", "AxisInfo", c, l); },
     -5150006, 0x8B19814D, {"name", "AxisInfo"},
     "XMLAException::CreateMissingAttributeException: attribute=name, element=AxisInfo."},
    {"UnexpectedElement",
     [](REQUEST_CONTEXT* c, VexaTraceLogger* l) { return XMLAException::CreateUnexpectedElementException("Bogus", c, l); },
     -5150007, 0x8B1399BA, {"Bogus"},
     "XMLAException::CreateUnexpectedElementException: element=Bogus."},
    {"InvalidLocale",
     [](REQUEST_CONTEXT* c, VexaTraceLogger* l) { return XMLAException::CreateInvalidLocaleException("xx_Zürich", c, l); },
     -5150008, 0x8B1B578A, {"xx_Zürich"},
     "XMLAException::CreateInvalidLocaleException: QUILLET_ERROR_LOCALE_INVALID, locale=xx_Zürich"},
    {"QueryTimeout",
     [](REQUEST_CONTEXT* c, VexaTraceLogger* l) { return XMLAException::CreateQueryTimeoutException(c, l); },
     -5150009, 0x8B182E7D, {},
     "XMLAException::CreateQueryTimeoutException."},
    {"UnsupportedDatatype",
     [](REQUEST_CONTEXT* c, VexaTraceLogger* l) { return XMLAException::CreateUnsupportedDatatypeException("xsd:hexBinary", c, l); },
     -5150010, 0x8B16622B, {"xsd:hexBinary"},
     "XMLAException::CreateUnsupportedDatatypeException: datatype=xsd:hexBinary."},
    {"MalformedResponse",
     [](REQUEST_CONTEXT* c, VexaTraceLogger* l) { return XMLAException::CreateMalformedResponseException("unclosed tag", 12, -3, c, l); },
     -5150011, 0x8B1C0F97, {"unclosed tag", "12", "-3"},
     "XMLAException::CreateMalformedResponseException: errorString=unclosed tag, line=12, column=-3."},
    {"MalformedResponseAtOrigin",
     [](REQUEST_CONTEXT* c, VexaTraceLogger* l) { return XMLAException::CreateMalformedResponseException("", 0, 0, c, l); },
     -5150011, 0x8B1C0F97, {"", "0", "0"},
     "XMLAException::CreateMalformedResponseException: errorString=, line=0, column=0."},
    {"Server",
     [](REQUEST_CONTEXT* c, VexaTraceLogger* l) { return XMLAException::CreateServerException(kNoRecords, c, l); },
     -5150012, 0x8B1F857F, {},
     "XMLAException::CreateServerException."},
    {"PathNotFound",
     [](REQUEST_CONTEXT* c, VexaTraceLogger* l) { return XMLAException::CreatePathNotFoundException("/xmla", c, l); },
     -5150014, 0x8B1318D7, {"/xmla"},
     "XMLAException::CreatePathNotFoundException: path=/xmla."},
    {"UTF8Conversion",
     [](REQUEST_CONTEXT* c, VexaTraceLogger* l) {
         // The argument is a constant, but the expected parameter and trace text hold its name
         // spelled out, not a number.
         return XMLAException::CreateUTF8ConversionException(I18N_CONVERSION_TRUNCATED_ERROR, c, l);
     },
     -5150015, 0x8B1D4145, {"I18N_CONVERSION_TRUNCATED_ERROR"},
     "XMLAException::CreateUTF8ConversionException: errorCode=I18N_CONVERSION_TRUNCATED_ERROR."},
    {"UserName",
     [](REQUEST_CONTEXT* c, VexaTraceLogger* l) { return XMLAException::CreateUserNameException("403", "", c, l); },
     -5000042, 0x8B1EE951, {"403"},
     "XMLAException::CreateUserNameException: status=403, schemes=."},
    {"UserNameWithSchemes",
     [](REQUEST_CONTEXT* c, VexaTraceLogger* l) {
         // A non-empty scheme list selects id 0x8B1EE952 with two parameters. The row above passes
         // an empty list and expects 0x8B1EE951 with the status alone, although its trace line
         // still prints "schemes=." in that case.
         return XMLAException::CreateUserNameException("401", "Negotiate, Basic", c, l);
     },
     -5000042, 0x8B1EE952, {"401", "Negotiate, Basic"},
     "XMLAException::CreateUserNameException: status=401, schemes=Negotiate, Basic."},
};

// Checks everything about the exception except tracing, so the runs with and without a logger are
// held to the same expectations.
void expectSingleMessage(const FactoryCase& factoryCase, const VexException& exception) {
    EXPECT_EQ(exception.getCode(), factoryCase.nCode);
    // Guards the index below. A failed ASSERT returns from this helper only, so the calling test
    // carries on with its next check.
    ASSERT_EQ(exception.getMessages().size(), 1u);
    const BrimMessageBase& message = exception.getMessages()[0];
    EXPECT_EQ(message.getCatalogue(), "xmlamsgs");
    EXPECT_EQ(message.getId(), factoryCase.nMessageId);
    EXPECT_EQ(parametersOf(message), factoryCase.vParameters);
}

TEST(XMLAExceptionTest, EveryFactoryBuildsItsCodeMessageAndTraceLine) {
    for (const FactoryCase& factoryCase : kFactoryCases) {
        // Adds the row's name to failures in this iteration, including those raised inside
        // expectSingleMessage, which does not print it.
        SCOPED_TRACE(factoryCase.psName);
        CapturingLogger logger;
        expectSingleMessage(factoryCase, factoryCase.make(fakeContext(), &logger));
        // Exactly one line is expected because the logger is new for each row. A failure here ends
        // the whole test, so later rows are not run.
        ASSERT_EQ(logger.m_vLines.size(), 1u);
        EXPECT_EQ(logger.m_vLines[0].sText, factoryCase.sTraceLine);
        EXPECT_EQ(logger.m_vLines[0].pContext, fakeContext());

        // Without a logger, or with tracing switched to anything but 1, nothing is traced and
        // the exception is the same.
        expectSingleMessage(factoryCase, factoryCase.make(nullptr, nullptr));
        // The value 2 matters as much as 0: a switch tested for "not zero" instead of "equal to 1"
        // would pass with 0 and trace with 2.
        for (int nSwitch : {0, 2}) {
            CapturingLogger silent;
            silent.m_nTraceEnabled = nSwitch;
            expectSingleMessage(factoryCase, factoryCase.make(nullptr, &silent));
            EXPECT_TRUE(silent.m_vLines.empty());
        }
    }
}

TEST(XMLAExceptionTest, NullTextArgumentsCountAsEmpty) {
    const VexException exception = XMLAException::CreateHTTPErrorException(nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(exception.getMessages().size(), 1u);
    // Both parameters must be present though empty; leaving them out would give a list of size 0.
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(parametersOf(exception.getMessages()[0]), (std::vector<std::string>{"", ""}));
}

// Both factories that carry server messages append one record message per Error record, in
// vector order, after their own message, and trace each record after their own line.
TEST(XMLAExceptionTest, ServerRecordsFollowTheFactoryMessage) {
    // This record fills all four fields and includes angle brackets, an ampersand and quotes, to
    // show that neither parameters nor trace lines escape them.
    XMLAErrorMessage first;
    first.m_sErrorCode = "3238658121";
    first.m_sDescription = "Cube <Sales> & \"more\"";
    first.m_sSource = "Mondrian";
    first.m_sHelpFile = "help.htm";
    XMLAErrorMessage second;  // empty fields stay as empty parameters
    second.m_sDescription = "only a description";
    const std::vector<XMLAErrorMessage> vRecords = {first, second};

    // Differs from FactoryCase in that make takes only the logger: the lambdas fix the context
    // themselves and capture the local records by reference, so they are usable only within this
    // test.
    struct ServerCase {
        const char* psName;
        std::function<VexException(VexaTraceLogger*)> make;
        int nCode;
        uint32_t nFirstMessage;
        std::vector<std::string> vFirstParameters;
        std::string sFirstLine;
    };
    const ServerCase vCases[] = {
        {"SOAPFault",
         [&](VexaTraceLogger* l) { return XMLAException::CreateSOAPFaultException("Server", "failed", vRecords, fakeContext(), l); },
         -5150003, 0x8B1FF3CE, {"Server", "failed"},
         "XMLAException::CreateSOAPFaultException: faultCode=Server, faultString=failed."},
        {"Server",
         [&](VexaTraceLogger* l) { return XMLAException::CreateServerException(vRecords, fakeContext(), l); },
         -5150012, 0x8B1F857F, {},
         "XMLAException::CreateServerException."},
    };
    for (const ServerCase& serverCase : vCases) {
        SCOPED_TRACE(serverCase.psName);
        CapturingLogger logger;
        const VexException exception = serverCase.make(&logger);
        EXPECT_EQ(exception.getCode(), serverCase.nCode);
        const std::vector<BrimMessageBase>& vMessages = exception.getMessages();
        // One message from the factory plus one for each of the two records. The assertion also
        // protects the indexing that follows.
        ASSERT_EQ(vMessages.size(), 3u);
        EXPECT_EQ(vMessages[0].getId(), serverCase.nFirstMessage);
        EXPECT_EQ(parametersOf(vMessages[0]), serverCase.vFirstParameters);
        // Starts at 1 because index 0 is the factory's own message, which has a different id.
        for (size_t n = 1; n < 3; ++n) {
            EXPECT_EQ(vMessages[n].getCatalogue(), "xmlamsgs");
            EXPECT_EQ(vMessages[n].getId(), kServerErrorRecordMessage);
        }
        EXPECT_EQ(parametersOf(vMessages[1]),
                  (std::vector<std::string>{"3238658121", "Cube <Sales> & \"more\"", "Mondrian", "help.htm"}));
        // The empty code keeps its place, so the description is still the second parameter.
        // Skipping empty fields would shift it into the code's position.
        EXPECT_EQ(parametersOf(vMessages[2]), (std::vector<std::string>{"", "only a description", "", ""}));

        EXPECT_EQ(logger.texts(),
                  (std::vector<std::string>{
                      serverCase.sFirstLine,
                      "Server Error Message: Code=3238658121, Description=Cube <Sales> & \"more\", Source=Mondrian, "
                      "HelpFile=help.htm.",
                      "Server Error Message: Code=, Description=only a description, Source=, HelpFile=.",
                  }));
        // The text comparison ignores contexts, so they are checked here for the record lines as
        // well as the first one.
        for (const CapturedLine& line : logger.m_vLines) EXPECT_EQ(line.pContext, fakeContext());

        CapturingLogger silent;
        silent.m_nTraceEnabled = 0;
        // Switching tracing off must silence the lines without dropping the record messages from
        // the exception.
        EXPECT_EQ(serverCase.make(&silent).getMessages().size(), 3u);
        EXPECT_TRUE(silent.m_vLines.empty());
    }
}

TEST(XMLAExceptionTest, HostSeesRenderedSentences) {
    // Registered here so that the rendered sentences do not depend on another test having run
    // before this one.
    XMLAMessages::registerCatalogues();
    EXPECT_STREQ(XMLAException::CreateHTTPErrorException("404", "Not Found", nullptr, nullptr).what(),
                 "HTTP error 404: Not Found");
    // Every message of the exception is rendered, one per line, parameters in place.
    XMLAErrorMessage record;
    record.m_sErrorCode = "42";
    record.m_sDescription = "Bad cube";
    // Copied into a string because the exception is a temporary that ends with this statement, and
    // a pointer kept from what() could dangle.
    const std::string sText =
        XMLAException::CreateServerException({record}, nullptr, nullptr).what();
    // One break and no second one means exactly two lines: the factory's sentence and the
    // record's.
    const size_t nBreak = sText.find('\n');
    ASSERT_NE(nBreak, std::string::npos);
    EXPECT_EQ(sText.find('\n', nBreak + 1), std::string::npos);
    // Searching from the break onwards makes sure the code and description stand in the record's
    // line, not in the first sentence.
    EXPECT_NE(sText.find("42", nBreak), std::string::npos);
    EXPECT_NE(sText.find("Bad cube", nBreak), std::string::npos);
}

TEST(XMLAMessageRecordTest, AppendToBufferWritesOneLineAsItIs) {
    XMLAErrorMessage error;
    error.m_sErrorCode = "-1";
    error.m_sDescription = "a \"b\" & c";
    error.m_sSource = "src";
    BrimByteBuffer buffer;
    // Existing content shows that appendToBuffer adds to the buffer instead of replacing what is
    // there.
    buffer.append("before:");
    error.appendToBuffer(buffer);
    // The result only resembles XML: inner quotes and the ampersand stay raw, two spaces follow
    // each comma, and the unset help file still appears as an empty value.
    EXPECT_STREQ(buffer.getContents(),
                 "before:<Error ErrorCode=\"-1\",  Description=\"a \"b\" & c\",  Source=\"src\",  HelpFile=\"\" />");

    XMLAWarningMessage warning;
    warning.m_sWarningCode = "7";
    warning.m_sDescription = "d";
    warning.m_sSource = "s";
    warning.m_sHelpFile = "h";
    // Clears the error's text so that the next comparison sees the warning alone.
    buffer.reset();
    warning.appendToBuffer(buffer);
    EXPECT_STREQ(buffer.getContents(), "<Warning WarningCode=\"7\",  Description=\"d\",  Source=\"s\",  HelpFile=\"h\" />");
}

}  // namespace
