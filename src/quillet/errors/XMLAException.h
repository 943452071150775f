// The factory of every exception the library raises on its own account (only the cancel of a
// running query builds its exception directly). Each factory returns a VexException carrying
// the error's code and one "xmlamsgs" catalogue message whose parameters are the factory's
// text arguments in order; the two factories for server-reported errors add one message per
// server Error record. When the given trace logger is on, the factory writes one trace line
// naming itself and its arguments. A factory never raises what it builds: the caller raises it
// at once with hurl, giving its own location and function name.
#pragma once

#include "quillet/errors/XMLAErrorMessage.h"
#include "quillet/platform/base/I18NErrorCodes.h"
#include "quillet/platform/base/QuilletExport.h"
#include "quillet/platform/trace/VexException.h"
#include "quillet/platform/trace/VexaRequestContext.h"

#include <vector>

class VexaTraceLogger;

// The codes a host finds in getCode() of the library's own exceptions, each with the factory
// that makes it.
enum XMLAErrorCodes : int {
    // CreateHTTPErrorException: an HTTP status the exchange does not accept (401, 403, 404, ...).
    QUILLET_ERROR_HTTP = -5150002,
    // CreateSOAPFaultException: a SOAP Fault, or a native server fault, in the answer.
    QUILLET_ERROR_SOAP_FAULT = -5150003,
    // CreateBadNumericParseException: a number (or boolean) text that does not read as its type.
    QUILLET_ERROR_BAD_NUMERIC_PARSE = -5150004,
    // CreateBadDateTimeParseException: a date, time or dateTime text that does not read.
    QUILLET_ERROR_BAD_DATETIME_PARSE = -5150005,
    // CreateMissingAttributeException: an answer element without an attribute it must carry.
    QUILLET_ERROR_MISSING_ATTRIBUTE = -5150006,
    // CreateUnexpectedElementException: an answer element where the handler expects another.
    QUILLET_ERROR_UNEXPECTED_ELEMENT = -5150007,
    // CreateInvalidLocaleException: a locale without a locale identifier.
    QUILLET_ERROR_LOCALE_INVALID = -5150008,
    // CreateQueryTimeoutException: the request ran past the connector's time limit.
    QUILLET_ERROR_QUERY_TIMEOUT = -5150009,
    // CreateUnsupportedDatatypeException: a value type the library does not know.
    QUILLET_ERROR_UNSUPPORTED_DATATYPE = -5150010,
    // CreateMalformedResponseException: an answer the XML reader refused (not XML, a DOCTYPE, ...).
    QUILLET_ERROR_MALFORMED_RESPONSE = -5150011,
    // CreateServerException: an XMLA Exception element or Error records in the answer.
    QUILLET_ERROR_SERVER = -5150012,
    // CreatePathNotFoundException: a path that does not name what it should.
    QUILLET_ERROR_PATH_NOT_FOUND = -5150014,
    // CreateUTF8ConversionException: a text that cannot be converted to or from UTF-8.
    QUILLET_ERROR_UTF8_CONVERSION = -5150015,
    // CreateUserNameException: the server refused the authorisation (HTTP 401, 403 or 407).
    QUILLET_ERROR_USER_NAME = -5000042,
    // CreateInvalidHeaderValueException: a request setting that travels as an HTTP header holds
    // a line break or another control character; nothing was sent.
    QUILLET_ERROR_INVALID_HEADER_VALUE = -5150017,
    // CreateInvalidNameException: a restriction, property or parameter name that is no XML name;
    // nothing was sent.
    QUILLET_ERROR_INVALID_NAME = -5150018,
    // CreateUnsupportedSchemeException: a server address whose scheme is neither http nor https;
    // nothing was opened.
    QUILLET_ERROR_UNSUPPORTED_SCHEME = -5150019,
    // CreateAmbiguousAddressException: a server address with an "@" after a "/", where the end
    // of its user information cannot be told; nothing was opened.
    QUILLET_ERROR_AMBIGUOUS_ADDRESS = -5150020,
    // CreateUnwritableTextException: a text for the request holds a NUL or another character
    // XML cannot carry; nothing was sent.
    QUILLET_ERROR_UNWRITABLE_TEXT = -5150021,
    // Not made by a factory: the connector raises it when the running request is cancelled.
    QUILLET_ERROR_QUERY_CANCELLED = -5
};

// Text arguments are NUL-terminated UTF-8; a null text counts as empty. The request context and
// the trace logger may be null; the context is passed on unchanged to the logger.
class QUILLET_API XMLAException {
public:
    XMLAException() = delete;

    static VexException CreateHTTPErrorException(const char* psErrorCode, const char* psErrorDetails,
                                                 REQUEST_CONTEXT* pRequestContext, VexaTraceLogger* pTraceLogger);
    // The fault's Error records follow the fault message, one message each, in vector order.
    static VexException CreateSOAPFaultException(const char* psFaultCode, const char* psFaultString,
                                                 const std::vector<XMLAErrorMessage>& vMessages,
                                                 REQUEST_CONTEXT* pRequestContext, VexaTraceLogger* pTraceLogger);
    // The same with the fault's detail, the server's own description of what failed (Mondrian
    // sends only a generic fault string): when not empty, one message right after the fault
    // message, before the Error records.
    static VexException CreateSOAPFaultException(const char* psFaultCode, const char* psFaultString,
                                                 const char* psFaultDetail,
                                                 const std::vector<XMLAErrorMessage>& vMessages,
                                                 REQUEST_CONTEXT* pRequestContext, VexaTraceLogger* pTraceLogger);
    static VexException CreateBadNumericParseException(const char* psDataType, const char* psParsedString,
                                                       REQUEST_CONTEXT* pRequestContext,
                                                       VexaTraceLogger* pTraceLogger);
    static VexException CreateBadDateTimeParseException(const char* psParsedString, REQUEST_CONTEXT* pRequestContext,
                                                        VexaTraceLogger* pTraceLogger);
    static VexException CreateMissingAttributeException(const char* psAttribute, const char* psElement,
                                                        REQUEST_CONTEXT* pRequestContext,
                                                        VexaTraceLogger* pTraceLogger);
    static VexException CreateUnexpectedElementException(const char* psElement, REQUEST_CONTEXT* pRequestContext,
                                                         VexaTraceLogger* pTraceLogger);
    static VexException CreateInvalidLocaleException(const char* psLocale, REQUEST_CONTEXT* pRequestContext,
                                                     VexaTraceLogger* pTraceLogger);
    static VexException CreateQueryTimeoutException(REQUEST_CONTEXT* pRequestContext, VexaTraceLogger* pTraceLogger);
    static VexException CreateUnsupportedDatatypeException(const char* psDatatype, REQUEST_CONTEXT* pRequestContext,
                                                           VexaTraceLogger* pTraceLogger);
    static VexException CreateMalformedResponseException(const char* psErrorString, int nLine, int nColumn,
                                                         REQUEST_CONTEXT* pRequestContext,
                                                         VexaTraceLogger* pTraceLogger);
    // The server's Error records follow the server-error message, one message each.
    static VexException CreateServerException(const std::vector<XMLAErrorMessage>& vMessages,
                                              REQUEST_CONTEXT* pRequestContext, VexaTraceLogger* pTraceLogger);
    static VexException CreatePathNotFoundException(const char* psPath, REQUEST_CONTEXT* pRequestContext,
                                                    VexaTraceLogger* pTraceLogger);
    // The message's one parameter is the name of the conversion status (XMLAUtils::I18NErrorCodeToString).
    static VexException CreateUTF8ConversionException(I18NErrorCodes errorCode, REQUEST_CONTEXT* pRequestContext,
                                                      VexaTraceLogger* pTraceLogger);
    // psStatus is the HTTP status text; psSchemes names the authentication schemes the server
    // offers ("Basic, Negotiate"), or is empty when it named none.
    static VexException CreateUserNameException(const char* psStatus, const char* psSchemes,
                                                REQUEST_CONTEXT* pRequestContext, VexaTraceLogger* pTraceLogger);
    // The value itself is not part of the message: it may be anything the host let through.
    static VexException CreateInvalidNameException(const char* psName, REQUEST_CONTEXT* pRequestContext,
                                                   VexaTraceLogger* pTraceLogger);
    static VexException CreateInvalidHeaderValueException(const char* psHeaderName, REQUEST_CONTEXT* pRequestContext,
                                                          VexaTraceLogger* pTraceLogger);
    // Neither address factory names any part of the address: it may hold a user's password.
    static VexException CreateUnsupportedSchemeException(REQUEST_CONTEXT* pRequestContext,
                                                         VexaTraceLogger* pTraceLogger);
    static VexException CreateAmbiguousAddressException(REQUEST_CONTEXT* pRequestContext,
                                                        VexaTraceLogger* pTraceLogger);
    // psElement names the element that was to carry the text; the text itself is not part of
    // the message.
    static VexException CreateUnwritableTextException(const char* psElement, REQUEST_CONTEXT* pRequestContext,
                                                      VexaTraceLogger* pTraceLogger);

private:
    // Appends one server-error message (code, description, source, help file) per record and
    // traces each record when tracing is on.
    static void AugmentExceptionWithMessages(const std::vector<XMLAErrorMessage>& vMessages, VexException& exception,
                                             REQUEST_CONTEXT* pRequestContext, VexaTraceLogger* pTraceLogger);
};
