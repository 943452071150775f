/*
 * Turns each kind of failure into a VexException that carries an error code and a catalogue
 * message. A factory converts its arguments to I18NString, writes a trace line if tracing is on
 * and fills the message from the converted values. It returns the exception and does not throw it,
 * so raising it is up to the caller. The factories for SOAP faults and server errors then attach
 * one further message for each error record the server sent. Nothing is kept from one call to the
 * next.
 */
#include "quillet/errors/XMLAException.h"

#include "quillet/platform/base/BrimMessage.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/platform/trace/VexaTraceLogger.h"
#include "quillet/util/XMLAUtils.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace {

// Both places that make a message name this catalogue, so all the numbers below have to be found
// in it.
const char* const kCatalogue = "xmlamsgs";

// A number here, its text in the catalogue and the parameter list in the factory belong together:
// the parameters are added by position, without names, so a change to one of the three has to be
// carried through the others.
constexpr uint32_t kHTTPErrorMessage = 0x8B1D391A;
constexpr uint32_t kSOAPFaultMessage = 0x8B1FF3CE;
constexpr uint32_t kBadNumericParseMessage = 0x8B134728;
constexpr uint32_t kBadDateTimeParseMessage = 0x8B1B3CA1;
constexpr uint32_t kMissingAttributeMessage = 0x8B19814D;
constexpr uint32_t kUnexpectedElementMessage = 0x8B1399BA;
constexpr uint32_t kInvalidLocaleMessage = 0x8B1B578A;
constexpr uint32_t kQueryTimeoutMessage = 0x8B182E7D;
constexpr uint32_t kUnsupportedDatatypeMessage = 0x8B16622B;
constexpr uint32_t kMalformedResponseMessage = 0x8B1C0F97;
constexpr uint32_t kServerMessage = 0x8B1F857F;
constexpr uint32_t kPathNotFoundMessage = 0x8B1318D7;
constexpr uint32_t kUTF8ConversionMessage = 0x8B1D4145;
constexpr uint32_t kUserNameMessage = 0x8B1EE951;
// Stands in for kUserNameMessage when the schemes are known, and takes them as a second parameter.
constexpr uint32_t kUserNameSchemesMessage = 0x8B1EE952;
constexpr uint32_t kServerErrorRecordMessage = 0x8B1033B7;
constexpr uint32_t kInvalidHeaderValueMessage = 0x8B1A7C21;
constexpr uint32_t kInvalidNameMessage = 0x8B1E2D55;
constexpr uint32_t kUnsupportedSchemeMessage = 0x8B14A6E3;
constexpr uint32_t kAmbiguousAddressMessage = 0x8B17C94B;
constexpr uint32_t kUnwritableTextMessage = 0x8B1C53D9;

// The value is held by reference, so the string must live until traceArguments returns. The
// factories see to that by keeping each converted text in a local variable.
struct Argument {
    const char* psName;
    const I18NString& value;
};

// Uses the logger without testing it, so a caller must have asked vexaTraceOn first.
void trace(VexaTraceLogger* pTraceLogger, REQUEST_CONTEXT* pRequestContext, const I18NString& line) {
    pTraceLogger->Log(line, pRequestContext, nullptr, nullptr);
}

// Writes "XMLAException::<factory>: name=value, name=value." (or "XMLAException::<factory>."
// without arguments) when tracing is on; the values go in as they are, unquoted.
void traceArguments(VexaTraceLogger* pTraceLogger, REQUEST_CONTEXT* pRequestContext, const char* psFactory,
                    std::initializer_list<Argument> arguments) {
    // Leaving here keeps the line from being put together when nobody will read it.
    if (!vexaTraceOn(pTraceLogger)) return;
    I18NString line("XMLAException::");
    line += psFactory;
    // The colon goes before the first argument and a comma before each later one. A status of 401
    // and the scheme Basic give "XMLAException::CreateUserNameException: status=401,
    // schemes=Basic."; with no arguments the loop does not run and the colon is left out too.
    const char* psSeparator = ": ";
    for (const Argument& argument : arguments) {
        line += psSeparator;
        line += argument.psName;
        line += "=";
        line += argument.value;
        psSeparator = ", ";
    }
    line += ".";
    trace(pTraceLogger, pRequestContext, line);
}

// The code tells the kind of error and the message number picks the text. The parameters come as
// pointers because an initializer list copies its elements, and they are needed only during the
// call. Their order in the list is their order in the message, and an empty list gives a message
// without parameters.
VexException build(int nCode, uint32_t nMessageId, std::initializer_list<const I18NString*> parameters) {
    BrimMessage message(I18NString(kCatalogue), nMessageId);
    for (const I18NString* pParameter : parameters) {
        message << BrimMessageParm(*pParameter);
    }
    return VexException::CreateException(nCode, message);
}

}  // namespace

// The code goes into the message ahead of the details, and both reach the trace and the message
// just as the caller gave them.
VexException XMLAException::CreateHTTPErrorException(const char* psErrorCode, const char* psErrorDetails,
                                                     REQUEST_CONTEXT* pRequestContext, VexaTraceLogger* pTraceLogger) {
    const I18NString errorCode(psErrorCode);
    const I18NString errorDetails(psErrorDetails);
    traceArguments(pTraceLogger, pRequestContext, "CreateHTTPErrorException",
                   {{"errorCode", errorCode}, {"errorDetails", errorDetails}});
    return build(QUILLET_ERROR_HTTP, kHTTPErrorMessage, {&errorCode, &errorDetails});
}

// The fault's code and string make the first message, and the records from the fault's detail
// follow it. With no records the exception holds the fault alone.
VexException XMLAException::CreateSOAPFaultException(const char* psFaultCode, const char* psFaultString,
                                                     const std::vector<XMLAErrorMessage>& vMessages,
                                                     REQUEST_CONTEXT* pRequestContext, VexaTraceLogger* pTraceLogger) {
    const I18NString faultCode(psFaultCode);
    const I18NString faultString(psFaultString);
    traceArguments(pTraceLogger, pRequestContext, "CreateSOAPFaultException",
                   {{"faultCode", faultCode}, {"faultString", faultString}});
    // Has to be built before the records are handled, as they are appended to this object.
    VexException exception = build(QUILLET_ERROR_SOAP_FAULT, kSOAPFaultMessage, {&faultCode, &faultString});
    AugmentExceptionWithMessages(vMessages, exception, pRequestContext, pTraceLogger);
    return exception;
}

// The message names the data type first and then the text that could not be read as one, so the
// caller has to pass them in that order.
VexException XMLAException::CreateBadNumericParseException(const char* psDataType, const char* psParsedString,
                                                           REQUEST_CONTEXT* pRequestContext,
                                                           VexaTraceLogger* pTraceLogger) {
    const I18NString dataType(psDataType);
    const I18NString parsedString(psParsedString);
    traceArguments(pTraceLogger, pRequestContext, "CreateBadNumericParseException",
                   {{"dataType", dataType}, {"parsedString", parsedString}});
    return build(QUILLET_ERROR_BAD_NUMERIC_PARSE, kBadNumericParseMessage, {&dataType, &parsedString});
}

// Takes no type name, unlike the numeric case, so the message has the offending text as its only
// parameter.
VexException XMLAException::CreateBadDateTimeParseException(const char* psParsedString,
                                                            REQUEST_CONTEXT* pRequestContext,
                                                            VexaTraceLogger* pTraceLogger) {
    const I18NString parsedString(psParsedString);
    traceArguments(pTraceLogger, pRequestContext, "CreateBadDateTimeParseException",
                   {{"parsedString", parsedString}});
    return build(QUILLET_ERROR_BAD_DATETIME_PARSE, kBadDateTimeParseMessage, {&parsedString});
}

// The attribute comes before the element in both the trace and the message. The two are plain
// strings, so the compiler does not notice when a caller swaps them.
VexException XMLAException::CreateMissingAttributeException(const char* psAttribute, const char* psElement,
                                                            REQUEST_CONTEXT* pRequestContext,
                                                            VexaTraceLogger* pTraceLogger) {
    const I18NString attribute(psAttribute);
    const I18NString element(psElement);
    traceArguments(pTraceLogger, pRequestContext, "CreateMissingAttributeException",
                   {{"attribute", attribute}, {"element", element}});
    return build(QUILLET_ERROR_MISSING_ATTRIBUTE, kMissingAttributeMessage, {&attribute, &element});
}

VexException XMLAException::CreateUnexpectedElementException(const char* psElement,
                                                             REQUEST_CONTEXT* pRequestContext,
                                                             VexaTraceLogger* pTraceLogger) {
    const I18NString element(psElement);
    traceArguments(pTraceLogger, pRequestContext, "CreateUnexpectedElementException", {{"element", element}});
    return build(QUILLET_ERROR_UNEXPECTED_ELEMENT, kUnexpectedElementMessage, {&element});
}

VexException XMLAException::CreateInvalidLocaleException(const char* psLocale, REQUEST_CONTEXT* pRequestContext,
                                                         VexaTraceLogger* pTraceLogger) {
    const I18NString locale(psLocale);
    // This factory joins its own line and so has to make the test that traceArguments makes for
    // the others.
    if (vexaTraceOn(pTraceLogger)) {
        // This line names the error code and has no closing full stop, unlike the others.
        I18NString line("XMLAException::CreateInvalidLocaleException: QUILLET_ERROR_LOCALE_INVALID, locale=");
        line += locale;
        trace(pTraceLogger, pRequestContext, line);
    }
    return build(QUILLET_ERROR_LOCALE_INVALID, kInvalidLocaleMessage, {&locale});
}

VexException XMLAException::CreateQueryTimeoutException(REQUEST_CONTEXT* pRequestContext,
                                                        VexaTraceLogger* pTraceLogger) {
    // With an empty list the trace line is just the factory's name and a full stop.
    traceArguments(pTraceLogger, pRequestContext, "CreateQueryTimeoutException", {});
    return build(QUILLET_ERROR_QUERY_TIMEOUT, kQueryTimeoutMessage, {});
}

VexException XMLAException::CreateUnsupportedDatatypeException(const char* psDatatype,
                                                               REQUEST_CONTEXT* pRequestContext,
                                                               VexaTraceLogger* pTraceLogger) {
    const I18NString datatype(psDatatype);
    traceArguments(pTraceLogger, pRequestContext, "CreateUnsupportedDatatypeException", {{"datatype", datatype}});
    return build(QUILLET_ERROR_UNSUPPORTED_DATATYPE, kUnsupportedDatatypeMessage, {&datatype});
}

VexException XMLAException::CreateMalformedResponseException(const char* psErrorString, int nLine, int nColumn,
                                                             REQUEST_CONTEXT* pRequestContext,
                                                             VexaTraceLogger* pTraceLogger) {
    const I18NString errorString(psErrorString);
    const I18NString line(std::to_string(nLine));
    const I18NString column(std::to_string(nColumn));
    traceArguments(pTraceLogger, pRequestContext, "CreateMalformedResponseException",
                   {{"errorString", errorString}, {"line", line}, {"column", column}});
    return build(QUILLET_ERROR_MALFORMED_RESPONSE, kMalformedResponseMessage, {&errorString, &line, &column});
}

// The first message says nothing specific, since it has no parameters; what the server reported is
// found in the attached records alone. An empty vector therefore leaves only the general text.
VexException XMLAException::CreateServerException(const std::vector<XMLAErrorMessage>& vMessages,
                                                  REQUEST_CONTEXT* pRequestContext, VexaTraceLogger* pTraceLogger) {
    traceArguments(pTraceLogger, pRequestContext, "CreateServerException", {});
    VexException exception = build(QUILLET_ERROR_SERVER, kServerMessage, {});
    AugmentExceptionWithMessages(vMessages, exception, pRequestContext, pTraceLogger);
    return exception;
}

VexException XMLAException::CreatePathNotFoundException(const char* psPath, REQUEST_CONTEXT* pRequestContext,
                                                        VexaTraceLogger* pTraceLogger) {
    const I18NString path(psPath);
    traceArguments(pTraceLogger, pRequestContext, "CreatePathNotFoundException", {{"path", path}});
    return build(QUILLET_ERROR_PATH_NOT_FOUND, kPathNotFoundMessage, {&path});
}

VexException XMLAException::CreateUTF8ConversionException(I18NErrorCodes errorCode,
                                                          REQUEST_CONTEXT* pRequestContext,
                                                          VexaTraceLogger* pTraceLogger) {
    // Converted to a name first, so that the trace and the message both show that name and not a
    // bare number.
    const I18NString codeName(XMLAUtils::I18NErrorCodeToString(errorCode));
    traceArguments(pTraceLogger, pRequestContext, "CreateUTF8ConversionException", {{"errorCode", codeName}});
    return build(QUILLET_ERROR_UTF8_CONVERSION, kUTF8ConversionMessage, {&codeName});
}

// The two messages share one error code, so a host that tests the code treats them alike and only
// the text differs.
VexException XMLAException::CreateUserNameException(const char* psStatus, const char* psSchemes,
                                                    REQUEST_CONTEXT* pRequestContext, VexaTraceLogger* pTraceLogger) {
    const I18NString status(psStatus);
    const I18NString schemes(psSchemes);
    traceArguments(pTraceLogger, pRequestContext, "CreateUserNameException", {{"status", status}, {"schemes", schemes}});
    // An empty text is what authChallengeSchemes returns when the server offered nothing it could
    // list. The trace line above still shows the argument then, as "schemes=" with nothing after
    // it.
    if (schemes.isEmpty()) return build(QUILLET_ERROR_USER_NAME, kUserNameMessage, {&status});
    return build(QUILLET_ERROR_USER_NAME, kUserNameSchemesMessage, {&status, &schemes});
}

// Only the header's name is taken. The refused value is not passed in and so cannot turn up in the
// trace or the message.
VexException XMLAException::CreateInvalidHeaderValueException(const char* psHeaderName,
                                                              REQUEST_CONTEXT* pRequestContext,
                                                              VexaTraceLogger* pTraceLogger) {
    const I18NString headerName(psHeaderName);
    traceArguments(pTraceLogger, pRequestContext, "CreateInvalidHeaderValueException", {{"headerName", headerName}});
    return build(QUILLET_ERROR_INVALID_HEADER_VALUE, kInvalidHeaderValueMessage, {&headerName});
}

// Here the refused name itself is shown, in the trace as well as in the message.
VexException XMLAException::CreateInvalidNameException(const char* psName, REQUEST_CONTEXT* pRequestContext,
                                                       VexaTraceLogger* pTraceLogger) {
    const I18NString name(psName);
    traceArguments(pTraceLogger, pRequestContext, "CreateInvalidNameException", {{"name", name}});
    return build(QUILLET_ERROR_INVALID_NAME, kInvalidNameMessage, {&name});
}

// Has no parameter for the address, which keeps the rule stated for splitServerAddress that its
// exceptions name no part of it.
VexException XMLAException::CreateUnsupportedSchemeException(REQUEST_CONTEXT* pRequestContext,
                                                             VexaTraceLogger* pTraceLogger) {
    traceArguments(pTraceLogger, pRequestContext, "CreateUnsupportedSchemeException", {});
    return build(QUILLET_ERROR_UNSUPPORTED_SCHEME, kUnsupportedSchemeMessage, {});
}

// Takes no address either: where the user information has no certain end, quoting any part could
// show credentials.
VexException XMLAException::CreateAmbiguousAddressException(REQUEST_CONTEXT* pRequestContext,
                                                            VexaTraceLogger* pTraceLogger) {
    traceArguments(pTraceLogger, pRequestContext, "CreateAmbiguousAddressException", {});
    return build(QUILLET_ERROR_AMBIGUOUS_ADDRESS, kAmbiguousAddressMessage, {});
}

// Names the element the text was meant for and leaves the text itself out, since the caller has no
// parameter to pass it in.
VexException XMLAException::CreateUnwritableTextException(const char* psElement, REQUEST_CONTEXT* pRequestContext,
                                                          VexaTraceLogger* pTraceLogger) {
    const I18NString element(psElement);
    traceArguments(pTraceLogger, pRequestContext, "CreateUnwritableTextException", {{"element", element}});
    return build(QUILLET_ERROR_UNWRITABLE_TEXT, kUnwritableTextMessage, {&element});
}

// Adds to the exception it is given, one message per record in the order of the vector, and leaves
// the exception's code as it was set. An empty vector changes nothing.
void XMLAException::AugmentExceptionWithMessages(const std::vector<XMLAErrorMessage>& vMessages,
                                                 VexException& exception, REQUEST_CONTEXT* pRequestContext,
                                                 VexaTraceLogger* pTraceLogger) {
    for (const XMLAErrorMessage& record : vMessages) {
        // A field the server left out is an empty string and still takes its place, because the
        // message counts its four parameters by position. A record with code 5 and description "d"
        // alone is traced as "Code=5, Description=d, Source=, HelpFile=."
        const I18NString code(record.m_sErrorCode);
        const I18NString description(record.m_sDescription);
        const I18NString source(record.m_sSource);
        const I18NString helpFile(record.m_sHelpFile);
        if (vexaTraceOn(pTraceLogger)) {
            I18NString line("Server Error Message: Code=");
            line += code;
            line += ", Description=";
            line += description;
            line += ", Source=";
            line += source;
            line += ", HelpFile=";
            line += helpFile;
            line += ".";
            trace(pTraceLogger, pRequestContext, line);
        }
        // Each record needs a message of its own, as parameters added to a shared one would pile
        // up from record to record.
        BrimMessage message(I18NString(kCatalogue), kServerErrorRecordMessage);
        message << BrimMessageParm(code) << BrimMessageParm(description) << BrimMessageParm(source)
                << BrimMessageParm(helpFile);
        exception << message;
    }
}
