// The one failure type of the SOAP/HTTP toolkit. Everything that goes wrong on the way to the
// server and back (refused or unresolved connections, TLS failures, a connection reset in the
// middle of an answer, a malformed multipart answer, an aborted exchange) leaves the toolkit as
// a PloverException, so the connector's request cycle can treat all of them as a broken
// connection and retry. Exceptions thrown by the caller's own time-out callback are not wrapped:
// they pass through the toolkit unchanged.
#pragma once

#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/QuilletExport.h"

#include <string>

// Codes of failures that are the toolkit's own; a failure reported by libcurl carries libcurl's
// (positive) result code instead.
enum PloverErrorCodes : int {
    PLOVER_MALFORMED_ANSWER = -1,    // multipart framing or part encoding the toolkit cannot read
    PLOVER_BAD_CONFIGURATION = -2,   // session configuration, address, header or echo file
    PLOVER_ABORTED = -3,             // the exchange was aborted through the socket
    PLOVER_OUT_OF_SEQUENCE = -4      // an answer asked for before its request was posted
};

class QUILLET_API PloverException : public BrimThrowable {
public:
    PloverException(int nCode, std::string sText) : BrimThrowable(nCode, std::move(sText)) {}
    BRIM_DECLARE_HURL
};
