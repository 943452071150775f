// The one failure type of the SOAP/HTTP toolkit. Everything that goes wrong on the way to the
// server and back (refused or unresolved connections, TLS failures, a connection reset in the
// middle of an answer, a malformed multipart answer, an aborted exchange) leaves the toolkit as
// a PloverException. Exceptions thrown by the caller's own time-out callback are not wrapped:
// they pass through the toolkit unchanged.
//
// Not every such failure means the request may simply be sent again, so each one tells how far
// the answer had come: whether its status line had arrived (the server then took the request
// and may have run it), and whether the answer arrived in good order but cannot be read (its
// content encoding or multipart framing), which a new attempt would only fetch again.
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
    // bAnswerBegun: the failure came after the answer's status line. A failure that cannot
    // tell says so by leaving it true.
    PloverException(int nCode, std::string sText, bool bAnswerBegun = true)
        : BrimThrowable(nCode, std::move(sText)), m_bAnswerBegun(bAnswerBegun) {}

    bool isAnswerBegun() const { return m_bAnswerBegun; }
    // The answer came, but its content cannot be decoded or split into its parts.
    bool isAnswerUnreadable() const { return getCode() == PLOVER_MALFORMED_ANSWER; }
    BRIM_DECLARE_HURL

private:
    bool m_bAnswerBegun;
};
