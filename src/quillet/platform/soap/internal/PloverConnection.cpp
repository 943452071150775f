#include "quillet/platform/soap/internal/PloverConnection.h"

#include "quillet/platform/soap/internal/PloverEchoTrace.h"
#include "quillet/platform/soap/PloverException.h"

#include <algorithm>
#include <utility>

namespace {

// Returns a view into the caller's bytes. CR and LF are cut only at the end, where a header line
// carries them, so a line of just CR LF becomes empty; takeHeaderLine finds the end of the head
// that way.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// Only chooses the wording in describe; a code not listed still fails the exchange, with the
// general message.
bool isTlsFailure(CURLcode eResult) {
    switch (eResult) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
            return true;
        default:
            return false;
    }
}

// libcurl's codes for bytes that came back but do not read as an HTTP answer: the server did
// answer, though a status line was never taken from it.
bool isUnreadableReply(int nCode) {
    return nCode == CURLE_WEIRD_SERVER_REPLY || nCode == CURLE_UNSUPPORTED_PROTOCOL;
}

// curl_easy_setopt is variadic and converts nothing, so callers must pass exactly the type the
// option reads: long, curl_off_t or a pointer. That is why flags are written 1L and sizes are
// cast.
template <typename Value>
void setOption(CURL* pEasy, CURLoption eOption, Value value) {
    const CURLcode eResult = curl_easy_setopt(pEasy, eOption, value);
    if (eResult != CURLE_OK) {
        Brim_THROW(PloverException(eResult, std::string("PloverConnection: libcurl refused an option: ") +
                                                curl_easy_strerror(eResult)),
                   "PloverConnection::configureTransfer");
    }
}

}  // namespace

PloverConnection::PloverConnection(std::string sUrl, const PloverSessionConfig& config)
    : m_sUrl(std::move(sUrl)), m_config(config) {
    openHandles();
}

// The easy handle must leave the multi handle before either is cleaned up. Members then go in
// reverse order, so m_pMulti outlives m_pEasy.
PloverConnection::~PloverConnection() { detach(); }

// Fills gaps only: a handle that exists is kept, and with the multi handle its cached connection.
void PloverConnection::openHandles() {
    if (!m_pMulti) {
        const std::lock_guard<std::mutex> lock(m_multiMutex);
        m_pMulti.reset(curl_multi_init());
    }
    if (!m_pEasy) m_pEasy.reset(curl_easy_init());
    if (!m_pMulti || !m_pEasy) {
        Brim_THROW(PloverException(CURLE_FAILED_INIT, "PloverConnection: libcurl could not make its handles for " +
                                                          m_sUrl + " (is the toolkit initialised?)"),
                   "PloverConnection::openHandles");
    }
}

void PloverConnection::setEcho(std::unique_ptr<PloverEchoTrace> pEcho) {
    // onDebug looks the echo up at each call, so replacing or stopping it affects a transfer
    // already being traced. A transfer started without an echo stays untraced, because tracing is
    // switched on in configureTransfer.
    if (pEcho) pEcho->note("echo of the session with " + m_sUrl);
    m_pEcho = std::move(pEcho);
}

void PloverConnection::setTimeoutCallback(TimeoutCallback pCallback, void* pContext) {
    m_pCallback = pCallback;
    m_pCallbackContext = pContext;
    // Restarts the interval, so pump's early check leaves a new callback its full 50 ms.
    m_callbackRan = std::chrono::steady_clock::now();
}

void PloverConnection::runCallback() {
    // Stamped before the call, so the interval runs from start to start and a slow callback does
    // not stretch it.
    m_callbackRan = std::chrono::steady_clock::now();
    if (m_pCallback != nullptr) m_pCallback(m_pCallbackContext);
}

unsigned PloverConnection::start(const PloverHeaderList& headers, std::string sBody) {
    detach();
    ++m_nExchange;
    m_eState = eIdle;
    m_sBody = std::move(sBody);
    if (m_pEcho) m_pEcho->expectBody(m_sBody);
    m_sStatus.clear();
    m_sReason.clear();
    m_responseHeaders.clear();
    m_nHeadBytes = 0;
    m_bHeadTooLarge = false;
    discardBody();
    m_bPaused = false;
    m_nFailureCode = 0;
    m_sFailure.clear();
    m_psCallbackFailure = nullptr;

    // A failed reconnect or abort may have left a handle missing.
    openHandles();
    configureTransfer(headers);
    const CURLMcode eAdded = curl_multi_add_handle(m_pMulti.get(), m_pEasy.get());
    if (eAdded != CURLM_OK) {
        Brim_THROW(PloverException(CURLE_FAILED_INIT, std::string("PloverConnection: cannot start the request to ") +
                                                          m_sUrl + ": " + curl_multi_strerror(eAdded)),
                   "PloverConnection::start");
    }
    m_bAttached = true;
    m_eState = eWaitingForHead;
    return m_nExchange;
}

void PloverConnection::configureTransfer(const PloverHeaderList& headers) {
    curl_slist* pList = nullptr;
    auto append = [&pList](const std::string& sLine) {
        curl_slist* pLonger = curl_slist_append(pList, sLine.c_str());
        if (pLonger == nullptr) {
            curl_slist_free_all(pList);
            Brim_THROW(BrimOutOfMemoryError(0, "request headers", "PloverConnection::configureTransfer"),
                       "PloverConnection::configureTransfer");
        }
        pList = pLonger;
    };
    for (const PloverHeaderList::Entry& entry : headers.getEntries()) append(entry.first + ": " + entry.second);
    // libcurl would add "Expect: 100-continue" to large bodies, which some servers mishandle.
    append("Expect:");
    m_pRequestHeaders.reset(pList);

    CURL* pEasy = m_pEasy.get();
    // A reset forgets every option, the error buffer included.
    curl_easy_reset(pEasy);
    m_szError[0] = '\0';
    setOption(pEasy, CURLOPT_ERRORBUFFER, m_szError);
    setOption(pEasy, CURLOPT_URL, m_sUrl.c_str());
    setOption(pEasy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Without a proxy of the session's own, libcurl takes the one the environment names.
    if (!m_config.m_sProxy.empty()) setOption(pEasy, CURLOPT_PROXY, m_config.m_sProxy.c_str());
    setOption(pEasy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    setOption(pEasy, CURLOPT_POST, 1L);
    setOption(pEasy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_sBody.size()));
    // The body is handed over by a callback that rewinds only for an authentication round:
    // when a reused connection dies after the request went out, libcurl would otherwise post
    // it again on a new connection unasked, and the server would run it twice. That failure
    // goes to the caller instead, whose retry count decides. A server that answered 401 or 407
    // has not run the request, so sending it again with credentials is safe.
    m_nBodySent = 0;
    m_bChallengeHeld = false;
    setOption(pEasy, CURLOPT_READFUNCTION, &PloverConnection::onRequestBody);
    setOption(pEasy, CURLOPT_READDATA, this);
    setOption(pEasy, CURLOPT_SEEKFUNCTION, &PloverConnection::onSeekRequestBody);
    setOption(pEasy, CURLOPT_SEEKDATA, this);
    setOption(pEasy, CURLOPT_HTTPHEADER, m_pRequestHeaders.get());
    // Offers the two encodings the message reader decodes itself, and leaves the decoding to
    // it: libcurl would decode inside its own buffers, where one network read of a highly
    // compressed answer grows to many megabytes while the transfer is paused, and it lets a
    // compressed stream that stops early pass as a whole answer.
    setOption(pEasy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    setOption(pEasy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // The library may run in a host with its own signal handling; never raise SIGALRM or SIGPIPE.
    setOption(pEasy, CURLOPT_NOSIGNAL, 1L);
    setOption(pEasy, CURLOPT_TCP_KEEPALIVE, 1L);
    // Name lookup, TCP connect and TLS handshake; the wait for the answer is the caller's to bound.
    setOption(pEasy, CURLOPT_CONNECTTIMEOUT_MS,
              m_config.m_nConnectTimeoutSeconds > 0 ? static_cast<long>(m_config.m_nConnectTimeoutSeconds) * 1000L : 0L);
    setOption(pEasy, CURLOPT_FORBID_REUSE, m_bKeepAlive ? 0L : 1L);
    setOption(pEasy, CURLOPT_WRITEFUNCTION, &PloverConnection::onBody);
    setOption(pEasy, CURLOPT_WRITEDATA, this);
    setOption(pEasy, CURLOPT_HEADERFUNCTION, &PloverConnection::onHeader);
    setOption(pEasy, CURLOPT_HEADERDATA, this);
    setOption(pEasy, CURLOPT_SSL_VERIFYPEER, m_config.m_bVerifyPeer ? 1L : 0L);
    setOption(pEasy, CURLOPT_SSL_VERIFYHOST, m_config.m_bVerifyPeer ? 2L : 0L);
    if (!m_config.m_sCaFile.empty()) {
        setOption(pEasy, CURLOPT_CAINFO, m_config.m_sCaFile.c_str());
        // Only the named authorities: libcurl would also trust the system's certificate directory.
        setOption(pEasy, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    if (!m_config.m_sClientCertificateFile.empty()) {
        setOption(pEasy, CURLOPT_SSLCERT, m_config.m_sClientCertificateFile.c_str());
        setOption(pEasy, CURLOPT_SSLCERTTYPE, "PEM");
    }
    if (!m_config.m_sClientKeyFile.empty()) {
        setOption(pEasy, CURLOPT_SSLKEY, m_config.m_sClientKeyFile.c_str());
        setOption(pEasy, CURLOPT_SSLKEYTYPE, "PEM");
    }
    configureAuthentication();
    if (m_pEcho) {
        setOption(pEasy, CURLOPT_DEBUGFUNCTION, &PloverConnection::onDebug);
        setOption(pEasy, CURLOPT_DEBUGDATA, this);
        setOption(pEasy, CURLOPT_VERBOSE, 1L);
    }
}

void PloverConnection::configureAuthentication() {
    CURL* pEasy = m_pEasy.get();
    if (!m_authentication.m_sKeyPassword.empty()) {
        setOption(pEasy, CURLOPT_KEYPASSWD, m_authentication.m_sKeyPassword.c_str());
    }
    if (m_authentication.m_eProxyScheme == PLOVER_AUTHENTICATION_NEGOTIATE) {
        setOption(pEasy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_NEGOTIATE));
        // As for the server: no token without a user name, which is not used.
        setOption(pEasy, CURLOPT_PROXYUSERNAME, "");
    } else if (m_authentication.m_eProxyScheme == PLOVER_AUTHENTICATION_NTLM || !m_authentication.m_sProxyUser.empty()) {
        setOption(pEasy, CURLOPT_PROXYAUTH,
                  static_cast<long>(m_authentication.m_eProxyScheme == PLOVER_AUTHENTICATION_NTLM ? CURLAUTH_NTLM
                                                                                                 : CURLAUTH_BASIC));
        setOption(pEasy, CURLOPT_PROXYUSERNAME, m_authentication.m_sProxyUser.c_str());
        setOption(pEasy, CURLOPT_PROXYPASSWORD, m_authentication.m_sProxyPassword.c_str());
    }
    if (m_authentication.m_eScheme == PLOVER_AUTHENTICATION_NTLM) {
        setOption(pEasy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_NTLM));
        setOption(pEasy, CURLOPT_USERNAME, m_authentication.m_sUser.c_str());
        setOption(pEasy, CURLOPT_PASSWORD, m_authentication.m_sPassword.c_str());
        return;
    }
    if (m_authentication.m_eScheme != PLOVER_AUTHENTICATION_NEGOTIATE) return;
    setOption(pEasy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_NEGOTIATE));
    // libcurl offers a Negotiate token only when a user name is set; the name itself is not
    // used, the credentials are the process's own.
    setOption(pEasy, CURLOPT_USERNAME, "");
    setOption(pEasy, CURLOPT_GSSAPI_DELEGATION,
              m_authentication.m_bDelegate ? static_cast<long>(CURLGSSAPI_DELEGATION_FLAG)
                                           : static_cast<long>(CURLGSSAPI_DELEGATION_NONE));
}

bool PloverConnection::isChallengeToAnswer() const {
    if (m_sStatus == "401") return m_authentication.m_eScheme != PLOVER_AUTHENTICATION_HEADERS;
    return m_sStatus == "407" && m_authentication.m_eProxyScheme != PLOVER_AUTHENTICATION_HEADERS;
}

int PloverConnection::onSeekRequestBody(void* pThis, curl_off_t nOffset, int nOrigin) noexcept {
    PloverConnection& self = *static_cast<PloverConnection*>(pThis);
    if (!self.m_bChallengeHeld || nOrigin != SEEK_SET || nOffset < 0 ||
        static_cast<unsigned long long>(nOffset) > self.m_sBody.size()) {
        return CURL_SEEKFUNC_CANTSEEK;
    }
    self.m_nBodySent = static_cast<size_t>(nOffset);
    return CURL_SEEKFUNC_OK;
}

size_t PloverConnection::onRequestBody(char* pBuffer, size_t nSize, size_t nCount, void* pThis) noexcept {
    PloverConnection& self = *static_cast<PloverConnection*>(pThis);
    const size_t nCopied = std::min(nSize * nCount, self.m_sBody.size() - self.m_nBodySent);
    self.m_sBody.copy(pBuffer, nCopied, self.m_nBodySent);
    self.m_nBodySent += nCopied;
    return nCopied;
}

size_t PloverConnection::onBody(char* pData, size_t nSize, size_t nCount, void* pThis) noexcept {
    PloverConnection& self = *static_cast<PloverConnection*>(pThis);
    // The body of a challenge held back is the server's explanation of the 401, not the answer.
    if (self.m_bChallengeHeld) return nSize * nCount;
    if (self.heldCount() >= PAUSE_THRESHOLD) {
        // libcurl keeps these bytes and offers them again once the transfer is resumed.
        self.m_bPaused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    try {
        self.m_sHeld.append(pData, nSize * nCount);
    } catch (...) {
        self.m_psCallbackFailure = "out of memory while holding the answer";
        return 0;
    }
    self.m_nBytesReceived.fetch_add(nSize * nCount, std::memory_order_relaxed);
    return nSize * nCount;
}

size_t PloverConnection::onHeader(char* pData, size_t nSize, size_t nCount, void* pThis) noexcept {
    PloverConnection& self = *static_cast<PloverConnection*>(pThis);
    if (self.m_eState == eWaitingForHead) {
        // Every head counts, interim ones ("100 Continue") too: a server may send them without end.
        self.m_nHeadBytes += nSize * nCount;
        if (self.m_nHeadBytes > MAX_HEAD_BYTES) {
            self.m_bHeadTooLarge = true;
            return 0;
        }
    }
    try {
        self.takeHeaderLine(std::string_view(pData, nSize * nCount));
    } catch (...) {
        self.m_psCallbackFailure = "out of memory while reading the answer's headers";
        return 0;
    }
    return nSize * nCount;
}

int PloverConnection::onDebug(CURL*, curl_infotype eType, char* pData, size_t nSize, void* pThis) noexcept {
    // The echo may have been stopped after the transfer was set up to report to it.
    PloverEchoTrace* pEcho = static_cast<PloverConnection*>(pThis)->m_pEcho.get();
    if (pEcho == nullptr) return 0;
    const std::string_view data(pData, nSize);
    try {
        switch (eType) {
            case CURLINFO_TEXT:
                pEcho->note(std::string(trimmed(data)));
                break;
            case CURLINFO_HEADER_OUT:
                pEcho->sentHeaders(data);
                break;
            case CURLINFO_DATA_OUT:
                pEcho->sent(data);
                break;
            case CURLINFO_HEADER_IN:
            case CURLINFO_DATA_IN:
                pEcho->received(data);
                break;
            // TLS records land here, so an https exchange is traced as its plain HTTP text.
            default:
                break;
        }
    } catch (...) {
        // A line the echo could not write is lost; the exchange goes on.
    }
    return 0;
}

void PloverConnection::takeHeaderLine(std::string_view line) {
    // Trailer fields after a chunked body are not part of the answer's head.
    if (m_eState != eWaitingForHead) return;
    line = trimmed(line);
    if (line.substr(0, 5) == "HTTP/") {
        // A new status line starts the head again: "100 Continue" comes with one of its own.
        const size_t nCodeStart = line.find(' ');
        const std::string_view rest = nCodeStart == std::string_view::npos ? std::string_view() : line.substr(nCodeStart + 1);
        const size_t nCodeEnd = rest.find(' ');
        m_sStatus = std::string(rest.substr(0, nCodeEnd));
        m_sReason = nCodeEnd == std::string_view::npos ? std::string() : std::string(trimmed(rest.substr(nCodeEnd + 1)));
        m_responseHeaders.clear();
        m_bChallengeHeld = false;
    } else if (line.empty()) {
        if (isChallengeToAnswer()) {
            m_bChallengeHeld = true;
        } else if (!m_sStatus.empty() && m_sStatus[0] != '1') {
            m_eState = eReceivingBody;
        }
    } else {
        const size_t nColon = line.find(':');
        if (nColon != std::string_view::npos) {
            m_responseHeaders.add(std::string(trimmed(line.substr(0, nColon))),
                                  std::string(trimmed(line.substr(nColon + 1))));
        }
    }
}

// Runs libcurl until bReady holds or the exchange is final. It records libcurl's failures instead
// of raising them, so callers must look at the state afterwards; only exceptions, such as the
// callback's, leave it directly.
template <typename Predicate>
void PloverConnection::pump(Predicate bReady) {
    try {
        for (;;) {
            // Stands before the first return, or a reader that finds bytes held at every call
            // would never let the callback run.
            if (std::chrono::steady_clock::now() - m_callbackRan >= std::chrono::milliseconds(POLL_MILLISECONDS)) {
                runCallback();
            }
            if (bReady() || isFinal()) return;
            // Held bytes end a body wait above, so the transfer resumes only once the reader has
            // emptied the buffer.
            if (m_bPaused && heldCount() < PAUSE_THRESHOLD) {
                // Cleared before the call, because onBody may pause again inside it; clearing
                // afterwards would lose that pause and the transfer would never be resumed.
                m_bPaused = false;
                // May hand the bytes libcurl kept straight to onBody.
                const CURLcode eResumed = curl_easy_pause(m_pEasy.get(), CURLPAUSE_CONT);
                if (eResumed != CURLE_OK) {
                    finish(eResumed);
                    return;
                }
            }
            int nRunning = 0;
            CURLMcode eMulti = curl_multi_perform(m_pMulti.get(), &nRunning);
            // Collected before the second check, so an exchange that has just ended returns
            // without another poll.
            if (eMulti == CURLM_OK) collectResult();
            if (bReady() || isFinal()) return;
            if (eMulti == CURLM_OK) eMulti = curl_multi_poll(m_pMulti.get(), nullptr, 0, POLL_MILLISECONDS, nullptr);
            if (eMulti != CURLM_OK) {
                // A failing multi handle delivers no result message for the transfer, so the
                // failure is recorded here directly.
                detach();
                fail(eFailed, CURLE_FAILED_INIT,
                     std::string("PloverConnection: libcurl failed while talking to ") + m_sUrl + ": " +
                         curl_multi_strerror(eMulti));
                return;
            }
            runCallback();
        }
    } catch (...) {
        // Whatever the time-out callback threw leaves unchanged, with libcurl back at rest.
        abandon(m_nExchange);
        throw;
    }
}

void PloverConnection::collectResult() {
    int nQueued = 0;
    while (CURLMsg* pMessage = curl_multi_info_read(m_pMulti.get(), &nQueued)) {
        if (pMessage->msg == CURLMSG_DONE && pMessage->easy_handle == m_pEasy.get()) {
            // The result is passed by value because finish detaches the handle, after which
            // libcurl's message is no longer valid.
            finish(pMessage->data.result);
            return;
        }
    }
}

void PloverConnection::finish(CURLcode eResult) {
    // Taking the handle out of the multi handle puts a healthy connection back into its cache.
    detach();
    if (m_bHeadTooLarge) {
        fail(eFailed, PLOVER_MALFORMED_ANSWER,
             "PloverConnection: the answer from " + m_sUrl + " has more than " + std::to_string(MAX_HEAD_BYTES) +
                 " bytes of status lines and header fields");
    } else if (eResult == CURLE_OK && (m_eState == eReceivingBody || m_bChallengeHeld)) {
        // A challenge that libcurl could not answer is the answer, without its body.
        m_bChallengeHeld = false;
        m_eState = eComplete;
    } else if (eResult == CURLE_OK) {
        fail(eFailed, CURLE_GOT_NOTHING, "PloverConnection: the connection to " + m_sUrl + " ended without an answer");
    } else {
        fail(eFailed, eResult, describe(eResult));
    }
}

std::string PloverConnection::describe(CURLcode eResult) const {
    std::string sWhat;
    switch (eResult) {
        case CURLE_COULDNT_RESOLVE_HOST:
            sWhat = "the host name of " + m_sUrl + " could not be resolved";
            break;
        case CURLE_COULDNT_CONNECT:
            sWhat = "the connection to " + m_sUrl + " was refused or could not be made";
            break;
        case CURLE_OPERATION_TIMEDOUT:
            sWhat = "the connection to " + m_sUrl + " timed out";
            break;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_FAIL_REWIND:
            sWhat = m_eState == eReceivingBody ? "the connection to " + m_sUrl + " was reset in the middle of the answer"
                                               : "the connection to " + m_sUrl + " was closed before an answer came";
            break;
        default:
            sWhat = isTlsFailure(eResult) ? "the TLS connection to " + m_sUrl + " failed"
                                          : "the exchange with " + m_sUrl + " failed";
            break;
    }
    const char* psDetail = m_psCallbackFailure != nullptr ? m_psCallbackFailure
                           : m_szError[0] != '\0'         ? m_szError
                                                          : curl_easy_strerror(eResult);
    return "PloverConnection: " + sWhat + ": " + psDetail;
}

void PloverConnection::waitForHead(unsigned nExchange) {
    checkExchange(nExchange, "PloverConnection::waitForHead");
    // One round of libcurl can read the head and the body together, so the state may already be
    // eComplete on return, with body bytes held.
    pump([this] { return m_eState != eWaitingForHead; });
    if (m_eState == eFailed || m_eState == eAborted) raiseFailure("PloverConnection::waitForHead");
}

bool PloverConnection::waitForBody(unsigned nExchange) {
    checkExchange(nExchange, "PloverConnection::waitForBody");
    pump([this] { return heldCount() > 0; });
    // Held bytes count before the state: what arrived before a broken connection is still
    // delivered, and the failure is raised once it has been consumed.
    if (heldCount() > 0) return true;
    if (m_eState == eComplete) return false;
    raiseFailure("PloverConnection::waitForBody");
}

// nBytes must not exceed the length heldBody gave, since heldCount subtracts unsigned values and
// would wrap. Views taken from heldBody earlier are invalid afterwards.
void PloverConnection::consumeBody(size_t nBytes) {
    m_nHeldOffset += nBytes;
    if (m_nHeldOffset == m_sHeld.size()) {
        // The limit is 131072 bytes. With 200000 held and steps of 50000, the offset reaches
        // 150000 at the third step; those bytes are erased and 50000 remain at offset 0.
        discardBody();
    } else if (m_nHeldOffset >= PAUSE_THRESHOLD / 2) {
        // Keeps the buffer from creeping forward while the reader takes small steps.
        m_sHeld.erase(0, m_nHeldOffset);
        m_nHeldOffset = 0;
    }
}

// A stale number does nothing, so a reader given back late cannot cut off a newer request. After a
// complete answer the cached connection is kept and only unread bytes go; an exchange that already
// failed keeps its first failure.
void PloverConnection::abandon(unsigned nExchange) {
    if (nExchange != m_nExchange || m_eState == eIdle) return;
    detach();
    if (!isFinal()) fail(eAborted, PLOVER_ABORTED, "PloverConnection: the answer from " + m_sUrl + " was given up");
    discardBody();
}

void PloverConnection::abort() {
    // A complete exchange is included, so its unread bytes cannot pass for a whole answer. An
    // earlier failure keeps its own message.
    if (m_eState == eWaitingForHead || m_eState == eReceivingBody || m_eState == eComplete) {
        detach();
        fail(eAborted, PLOVER_ABORTED, "PloverConnection: the exchange with " + m_sUrl + " was aborted");
        discardBody();
    }
    // Runs in every state, as a kept connection outlives its exchange. The time-out callback may
    // call abort: pump runs it between libcurl calls and tests isFinal before using the handles
    // again.
    dropConnections();
}

void PloverConnection::reconnect() {
    detach();
    // Readers still out now hold a stale number, and their waits are refused.
    ++m_nExchange;
    m_eState = eIdle;
    discardBody();
    m_pEasy.reset();
    {
        // The inner scope releases the lock before openHandles, which takes the same mutex and
        // would otherwise deadlock.
        const std::lock_guard<std::mutex> lock(m_multiMutex);
        m_pMulti.reset();
    }
    openHandles();
}

void PloverConnection::wakeUp() {
    // Keeps the multi handle alive during the call. pump polls without this lock, so a waker is
    // not held up by a poll in progress.
    const std::lock_guard<std::mutex> lock(m_multiMutex);
    if (m_pMulti) curl_multi_wakeup(m_pMulti.get());
}

void PloverConnection::detach() {
    // Makes repeated calls harmless, so callers need not know whether finish has already detached
    // the handle.
    if (!m_bAttached) return;
    // Removing a transfer that has not finished closes its connection instead of caching it.
    curl_multi_remove_handle(m_pMulti.get(), m_pEasy.get());
    m_bAttached = false;
    m_bPaused = false;
}

void PloverConnection::dropConnections() {
    detach();
    // The connection cache lives in the multi handle; a new one holds no connection.
    const std::lock_guard<std::mutex> lock(m_multiMutex);
    // A null result is not raised here; the next start calls openHandles, which tries again and
    // reports it.
    m_pMulti.reset(curl_multi_init());
}

// Only records the failure. The wait in progress or a later one raises it, and repeated waits
// raise the same one.
void PloverConnection::fail(State eState, int nCode, std::string sMessage) {
    m_eState = eState;
    m_nFailureCode = nCode;
    m_sFailure = std::move(sMessage);
}

// Buffer and offset must be reset together, or heldCount would wrap below zero.
void PloverConnection::discardBody() {
    m_sHeld.clear();
    m_nHeldOffset = 0;
}

void PloverConnection::checkExchange(unsigned nExchange, const char* psFunction) const {
    // The idle test catches a number that still matches but has no transfer behind it, as after a
    // start that threw.
    if (nExchange != m_nExchange || m_eState == eIdle) {
        Brim_THROW(PloverException(PLOVER_OUT_OF_SEQUENCE,
                                   "PloverConnection: the answer asked for belongs to no request in progress on " + m_sUrl),
                   psFunction);
    }
}

void PloverConnection::raiseFailure(const char* psFunction) const {
    // A status line cut off before its end reads like no answer at all; libcurl does not say
    // that part of one had come.
    Brim_THROW(PloverException(m_nFailureCode, m_sFailure, !m_sStatus.empty() || isUnreadableReply(m_nFailureCode)),
               psFunction);
}
