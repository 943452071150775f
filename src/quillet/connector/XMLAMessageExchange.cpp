// One SOAP message exchange: post the rendered request, check the answer's HTTP status, and
// feed the envelope and then each attachment to the request's parser, either straight from the
// toolkit's streams or, when logging needs the text, from a buffer read whole first.
#include "quillet/connector/XMLAConnector.h"

#include "quillet/connector/internal/XMLAAuthChallenge.h"
#include "quillet/errors/XMLAException.h"
#include "quillet/errors/internal/XMLAInterruptedException.h"
#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/soap/PloverAttachmentReader.h"
#include "quillet/platform/soap/PloverMessageReader.h"
#include "quillet/platform/soap/PloverMessageWriter.h"
#include "quillet/platform/soap/PloverSession.h"
#include "quillet/platform/soap/PloverSocket.h"
#include "quillet/platform/trace/VexaTraceLogger.h"
#include "quillet/util/XMLAUtils.h"

#include <string>

namespace {

const char g_sStreamingFunction[] = "XMLAConnector::processSOAPRequest";
const char g_sBufferedFunction[] = "XMLAConnector::processSOAPRequestWithBuffering";
// The most bytes asked for in one read, and so also the stretch between two cancel checks while an
// answer is buffered.
constexpr int g_nReadBlock = 5120;

// What an exchange holds from the toolkit; whatever is still held when a step fails is given
// back, and a failure while giving back must not hide the step's own. The connection of a
// failed exchange is closed rather than kept for the next request: when an answer's framing
// was wrong (a Content-Length shorter than the body), what is left of it would be read as the
// next request's answer.
struct ToolkitHold {
    // Must be set from the start, as giveBack uses it without a null check. The other three are
    // null while nothing of their kind is held.
    PloverSession* pSession = nullptr;
    PloverMessageReader* pReader = nullptr;
    KivInputStream* pEnvelope = nullptr;
    PloverAttachmentReader* pAttachment = nullptr;

    // Goes from the inside out: attachment and envelope are returned through the reader, so the
    // reader has to go after them, and the socket is aborted last. Each step has its own try
    // block, so a failure in one does not skip the rest. The abort is tried even when nothing else
    // is held, as after a failed post.
    void giveBack() noexcept {
        try {
            if (pAttachment != nullptr) pReader->releaseAttachment(pAttachment);
        } catch (...) {
        }
        try {
            if (pEnvelope != nullptr) pReader->closeEnvelope(pEnvelope);
        } catch (...) {
        }
        try {
            if (pReader != nullptr) pSession->releaseResponse(pReader);
        } catch (...) {
        }
        try {
            pSession->getSocket()->abort();
        } catch (...) {
        }
        // With the pointers cleared, a second call releases nothing twice and merely aborts the
        // socket again.
        pAttachment = nullptr;
        pEnvelope = nullptr;
        pReader = nullptr;
    }

    // The orderly returns of a step that went well; each forgets the object first, so that a
    // failure of the return itself does not give it back twice.
    void releaseAttachment() {
        PloverAttachmentReader* pReleased = pAttachment;
        pAttachment = nullptr;
        pReader->releaseAttachment(pReleased);
    }
    void closeEnvelope() {
        KivInputStream* pClosed = pEnvelope;
        pEnvelope = nullptr;
        pReader->closeEnvelope(pClosed);
    }
    void releaseResponse() {
        PloverMessageReader* pReleased = pReader;
        pReader = nullptr;
        pSession->releaseResponse(pReleased);
    }
};

// Runs one exchange: whatever it still holds when it fails is given back, and a library
// error gets the exchange's back-trace entry.
template <typename Exchange>
void runHolding(ToolkitHold& hold, const char* psFunction, Exchange exchange) {
    // Things are given back before the exception travels on, so the connection has already been
    // aborted when a caller decides what to do next. Exceptions of other types pass through
    // unchanged, without a back-trace entry.
    try {
        exchange();
    } catch (BrimThrowable& e) {
        hold.giveBack();
        Brim_RETHROW(e, psFunction);
    } catch (...) {
        hold.giveBack();
        throw;
    }
}

// An action outside these four is a programming error and ends in the assertion, not in a request
// without an action.
const char* soapAction(int action) {
    switch (action) {
        case XMLASOAPActionDiscover: return OrmetI18Nres::getChar(2131);
        case XMLASOAPActionExecute: return OrmetI18Nres::getChar(2132);
        case XMLASOAPActionPrepare: return OrmetI18Nres::getChar(2133);
        case XMLASOAPActionCancel: return OrmetI18Nres::getChar(2134);
        default: brimAssertFailed(BRIM_HERE, "Brim_ASSERT(FALSE);");
    }
}

}  // namespace

// The time counts from the timer's latest start, so callers restart it before each step they want
// measured alone. With tracing off, the text is not even built.
void XMLAConnector::logElapsed(const char* psText, const BrimUtTimer& timer) {
    if (!vexaTraceOn(m_pTraceLogger)) return;
    logLine(m_pTraceLogger, I18NString(std::string(psText) +
                                       std::to_string(timer.getElapsed(BrimUtTimer::brimTimerMilliseconds)) + " ms."));
}

void XMLAConnector::logAttachmentElapsed(const char* psText, int number, const BrimUtTimer& timer) {
    if (!vexaTraceOn(m_pTraceLogger)) return;
    logLine(m_pTraceLogger, I18NString(std::string(psText) + std::to_string(number) + " was " +
                                       std::to_string(timer.getElapsed(BrimUtTimer::brimTimerMilliseconds)) + " ms."));
}

void XMLAConnector::postSOAPRequest(int action, const char* detail) {
    logRequest(action, detail);
    const char* psAction = soapAction(action);
    m_pSOAPSession->setRequestOption(OrmetI18Nres::getChar(1683), 1);
    PloverMessageWriter* pWriter = m_pSOAPSession->createRequest(0);
    try {
        if (!m_sRequestId.empty()) pWriter->setHeader(OrmetI18Nres::getChar(2099), m_sRequestId.c_str());
        KivOutputStream* pBody = pWriter->openBody(psAction);
        try {
            cancelCheck();
            pBody->write(m_requestStream.getContents(), static_cast<int>(m_requestStream.getCount()));
            m_bRequestSent = true;
        } catch (...) {
            try {
                pWriter->closeBody(pBody);
            } catch (...) {
                // The write's own failure is the one to report.
            }
            throw;
        }
        pWriter->closeBody(pBody);
    } catch (...) {
        m_pSOAPSession->releaseRequest(pWriter);
        throw;
    }
    m_pSOAPSession->releaseRequest(pWriter);
}

void XMLAConnector::readSOAPResponseHeader(PloverMessageReader* reader) {
    try {
        const char* psStatusCode = reader->getHeader(OrmetI18Nres::getChar(2030));
        Brim_ASSERT(NULL != psStatusCode);
        if (*psStatusCode == '\0') return;
        const int nStatus = XMLAUtils::parseInt32(psStatusCode, m_pRequestContext);
        m_nHttpStatus = nStatus;
        // Only a 2xx answer carries the service's envelope; a redirect leads to a page of
        // another service (a login form, as often as not), which is no answer either.
        if (nStatus >= 200 && nStatus < 300) return;
        const char* psReasonPhrase = reader->getHeader(OrmetI18Nres::getChar(2031));
        Brim_ASSERT(NULL != psReasonPhrase);
        m_sReasonPhrase = psReasonPhrase;
        if (nStatus == 401 || nStatus == 403 || nStatus == 407) {
            const std::string sSchemes =
                authChallengeSchemes(reader->getHeader(nStatus == 407 ? "Proxy-Authenticate" : "WWW-Authenticate"));
            m_sOfferedSchemes = sSchemes;
            Brim_THROW(XMLAException::CreateUserNameException(psStatusCode, sSchemes.c_str(), m_pRequestContext,
                                                              m_pTraceLogger),
                       "XMLAConnector::readSOAPResponseHeader");
        }
        if (nStatus == 404) {
            Brim_THROW(XMLAException::CreatePathNotFoundException(m_sPath.c_str(), m_pRequestContext, m_pTraceLogger),
                       "XMLAConnector::readSOAPResponseHeader");
        }
        if (nStatus == 500) return;
        Brim_THROW(XMLAException::CreateHTTPErrorException(psStatusCode, psReasonPhrase, m_pRequestContext,
                                                           m_pTraceLogger),
                   "XMLAConnector::readSOAPResponseHeader");
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLAConnector::readSOAPResponseHeader");
    }
}

// To be called after the parsed answer has been checked for faults, as execute does; called
// earlier, it would hide the server's own message behind a bare 500.
void XMLAConnector::checkForInternalServerError(const char* psMethod) {
    Brim_ASSERT(NULL != psMethod);
    if (m_nHttpStatus != 500) return;
    VexException error = XMLAException::CreateHTTPErrorException("500", m_sReasonPhrase.c_str(), m_pRequestContext,
                                                                  m_pTraceLogger);
    Brim_THROW(error, psMethod);
}

void XMLAConnector::readStreamFullyWorkAround(KivInputStream* stream, BrimByteBuffer& buffer) {
    // Only -1 ends the loop; a read that brings 0 bytes is followed by another. A body of 12000
    // bytes needs at least three reads (5120, 5120 and 1760) before the one that answers -1.
    do {
        cancelCheck();
    } while (stream->read(buffer, g_nReadBlock) != -1);
}

PloverMessageReader* XMLAConnector::bufferSOAPResponse(int action, const char* detail) {
    Brim_ASSERT(NULL != m_pSOAPSession);
    BrimByteBuffer& buffer = responseBuffer();
    ToolkitHold hold{m_pSOAPSession};
    try {
        hold.pReader = m_pSOAPSession->getResponse();
        cancelCheck();
        hold.pEnvelope = hold.pReader->openEnvelope();
        cancelCheck();
        buffer.reset();
        try {
            readStreamFullyWorkAround(hold.pEnvelope, buffer);
        } catch (...) {
            // What came before the failure is saved as the answer, the failure beside it.
            if (buffer.getCount() != 0) logResponse(action, detail);
            throw;
        }
        logResponse(action, detail);
        hold.closeEnvelope();
    } catch (...) {
        hold.giveBack();
        throw;
    }
    return hold.pReader;
}

// Refills the buffer that held the previous part, so that part must be parsed before this call.
// The caller must release the returned attachment; on failure it is released here, because the
// caller's hold does not know it yet.
PloverAttachmentReader* XMLAConnector::bufferNextAttachment(PloverMessageReader* reader) {
    Brim_ASSERT(NULL != m_pSOAPResponseBuffer);
    PloverAttachmentReader* pAttachment = reader->nextAttachment();
    try {
        cancelCheck();
        m_pSOAPResponseBuffer->reset();
        readStreamFullyWorkAround(pAttachment->getInputStream(), *m_pSOAPResponseBuffer);
    } catch (...) {
        try {
            reader->releaseAttachment(pAttachment);
        } catch (...) {
            // The read's own failure is the one to report.
        }
        throw;
    }
    return pAttachment;
}

void XMLAConnector::parseEnvelope(XMLASAXParser& parser, const std::function<int()>& parse, const char* psFunction) {
    // Both handlers would take any other XML (an XHTML page, <foo/>) for an answer without
    // rows; the SOAP 1.1 Envelope alone makes it an answer.
    const std::string sEnvelope = OrmetI18Nres::getChar(2035);
    parser.requireRoot(OrmetI18Nres::getChar(2110), sEnvelope.substr(sEnvelope.rfind(':') + 1).c_str());
    parsePart(parser, parse, psFunction);
}

void XMLAConnector::parsePart(XMLASAXParser& parser, const std::function<int()>& parse, const char* psFunction) {
    int nParsed;
    try {
        nParsed = parse();
    } catch (const XMLAInterruptedException&) {
        // The handler stopped at the cancel flag, so what was read is incomplete whatever the
        // flag holds by now: the host may have cleared it since. The cancel is carried out here.
        doCancelQuery();
    }
    if (nParsed == 0) {
        // A failing server's 500 may come with an empty body or a page of its own: the status
        // is the news, not the body that cannot be read.
        checkForInternalServerError(psFunction);
        Brim_THROW(XMLAException::CreateMalformedResponseException(parser.errorString(), parser.getCurrentLineNumber(),
                                                                   parser.getCurrentColumnNumber(), m_pRequestContext,
                                                                   m_pTraceLogger),
                   psFunction);
    }
}

void XMLAConnector::processSOAPRequest(int action, XMLASAXParser* pResponseParser, const char* detail) {
    Brim_ASSERT(m_pSOAPSession != NULL);
    ToolkitHold hold{m_pSOAPSession};
    runHolding(hold, g_sStreamingFunction, [&] {
        doPreQuery(action);
        BrimUtTimer timer;
        timer.start();
        setupSocketIOTimeoutHandler();
        postSOAPRequest(action, detail);
        logElapsed("XMLAConnector::processSOAPRequest: Elapsed time to post SOAP request was ", timer);
        cancelCheck();
        setupSocketIOTimeoutHandler();

        hold.pReader = m_pSOAPSession->getResponse();
        timer.start();
        hold.pEnvelope = hold.pReader->openEnvelope();
        logElapsed("XMLAConnector::processSOAPRequest: Elapsed time to open envelope was ", timer);
        readSOAPResponseHeader(hold.pReader);
        cancelCheck();
        Brim_ASSERT(pResponseParser != NULL);
        timer.start();
        KivInputStream& envelope = *hold.pEnvelope;
        parseEnvelope(*pResponseParser, [&] { return pResponseParser->parse(envelope); }, g_sStreamingFunction);
        logElapsed("XMLAConnector::processSOAPRequest: Elapsed time to parse SOAP response was ", timer);
        cancelCheck();
        if (hold.pReader->hasAttachments() != 0) {
            int number = 0;
            while (hold.pReader->hasMoreAttachments() != 0) {
                hold.pAttachment = hold.pReader->nextAttachment();
                setupSocketIOTimeoutHandler();
                KivInputStream& content = *hold.pAttachment->getInputStream();
                timer.start();
                parsePart(*pResponseParser, [&] { return pResponseParser->parse(content); }, g_sStreamingFunction);
                ++number;
                logAttachmentElapsed("XMLAConnector::processSOAPRequest: Elapsed time to parse attachment #", number,
                                     timer);
                hold.releaseAttachment();
                cancelCheck();
            }
        }
        hold.closeEnvelope();
        hold.releaseResponse();
        doPostQuery(action);
    });
}

void XMLAConnector::processSOAPRequestWithBuffering(int action, XMLASAXParser* pResponseParser, const char* detail) {
    Brim_ASSERT(m_pSOAPSession != NULL);
    ToolkitHold hold{m_pSOAPSession};
    runHolding(hold, g_sBufferedFunction, [&] {
        doPreQuery(action);
        BrimUtTimer timer;
        timer.start();
        setupSocketIOTimeoutHandler();
        postSOAPRequest(action, detail);
        logElapsed("XMLAConnector::processSOAPRequestWithBuffering: Elapsed time to post SOAP request was ", timer);
        cancelCheck();

        timer.start();
        setupSocketIOTimeoutHandler();
        hold.pReader = bufferSOAPResponse(action, detail);
        logElapsed("XMLAConnector::processSOAPRequestWithBuffering: Elapsed time to read SOAP envelope was ", timer);
        readSOAPResponseHeader(hold.pReader);
        cancelCheck();
        Brim_ASSERT(pResponseParser != NULL);
        BrimByteBuffer& buffer = *m_pSOAPResponseBuffer;
        const auto parseBuffer = [&] {
            return pResponseParser->parse(buffer.getContents(), static_cast<int>(buffer.getCount()));
        };
        timer.start();
        parseEnvelope(*pResponseParser, parseBuffer, g_sBufferedFunction);
        logElapsed("XMLAConnector::processSOAPRequestWithBuffering: Elapsed time to parse SOAP response was ",
                   timer);
        cancelCheck();
        if (hold.pReader->hasAttachments() != 0) {
            int number = 0;
            while (hold.pReader->hasMoreAttachments() != 0) {
                timer.start();
                setupSocketIOTimeoutHandler();
                hold.pAttachment = bufferNextAttachment(hold.pReader);
                ++number;
                logAttachmentElapsed("XMLAConnector::processSOAPRequestWithBuffering: Elapsed time to read "
                                     "attachment #",
                                     number, timer);
                logResponseAtt(action, hold.pAttachment, number);
                timer.start();
                parsePart(*pResponseParser, parseBuffer, g_sBufferedFunction);
                logAttachmentElapsed("XMLAConnector::processSOAPRequestWithBuffering: Elapsed time to parse "
                                     "attachment #",
                                     number, timer);
                hold.releaseAttachment();
                cancelCheck();
            }
        }
        hold.releaseResponse();
        doPostQuery(action);
    });
}
