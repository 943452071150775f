// The libcurl side of one toolkit session. It keeps one multi handle and one easy handle for
// the session's life (the multi handle holds the connection cache, so the connection is
// reused from request to request) and runs one HTTP exchange at a time.
//
// Nothing runs in the background: every wait (for the status line and headers, for body
// bytes) drives curl_multi_perform and curl_multi_poll from the caller's thread, and calls the
// time-out callback after every poll, which lasts at most POLL_MILLISECONDS. While the network
// is ahead of the reader no poll is needed, so the callback also runs whenever a request for
// bytes finds POLL_MILLISECONDS passed since it last ran. Exceptions never cross libcurl's
// frames: the callbacks libcurl calls record a failure and return an error code, and the wait
// loop raises it. Body bytes are handed over through a holding buffer, as they came over the
// wire (a content encoding is left to the message reader); while it holds PAUSE_THRESHOLD
// bytes or more the transfer is paused, so memory stays flat whatever the size of the answer.
// The head is not paused but bounded: an answer whose status lines and header fields pass
// MAX_HEAD_BYTES is refused as malformed.
#pragma once

#include "quillet/platform/soap/PloverAuthentication.h"
#include "quillet/platform/soap/PloverHeaderList.h"
#include "quillet/platform/soap/internal/PloverSessionConfig.h"

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class PloverEchoTrace;

class PloverConnection {
public:
    using TimeoutCallback = void (*)(void* pContext);

    static constexpr long POLL_MILLISECONDS = 50;
    static constexpr size_t PAUSE_THRESHOLD = 256 * 1024;
    // Far above the few kilobytes any server sends, far below memory that matters.
    static constexpr size_t MAX_HEAD_BYTES = 256 * 1024;

    PloverConnection(std::string sUrl, const PloverSessionConfig& config);
    ~PloverConnection();
    PloverConnection(const PloverConnection&) = delete;
    PloverConnection& operator=(const PloverConnection&) = delete;

    const std::string& getUrl() const { return m_sUrl; }
    void setKeepAlive(bool bKeepAlive) { m_bKeepAlive = bKeepAlive; }
    // Takes effect from the next request on.
    void setAuthentication(const PloverAuthentication& authentication) { m_authentication = authentication; }
    void setEcho(std::unique_ptr<PloverEchoTrace> pEcho);
    // A null callback removes it.
    void setTimeoutCallback(TimeoutCallback pCallback, void* pContext);

    // Posts a request with these headers and body, giving up any exchange still in progress;
    // returns the number that identifies the new exchange.
    unsigned start(const PloverHeaderList& headers, std::string sBody);
    unsigned currentExchange() const { return m_nExchange; }

    // Waits for the status line and headers. Failures raise PloverException; an exception from
    // the time-out callback passes through after the exchange was given up.
    void waitForHead(unsigned nExchange);
    const std::string& getStatus() const { return m_sStatus; }
    const std::string& getReason() const { return m_sReason; }
    const PloverHeaderList& getHeaders() const { return m_responseHeaders; }

    // Waits until body bytes are held (true) or the body has ended (false); failures as above.
    bool waitForBody(unsigned nExchange);
    std::string_view heldBody() const { return std::string_view(m_sHeld).substr(m_nHeldOffset); }
    void consumeBody(size_t nBytes);

    // Gives the exchange up: an answer not yet complete is cut off, closing its connection.
    void abandon(unsigned nExchange);
    // Cuts off the exchange in progress (its next wait raises PloverException) and closes the
    // connection, also one kept for reuse after a finished exchange.
    void abort();
    // Drops the connection and the connection cache; the next request connects anew. When
    // libcurl cannot make new handles this raises PloverException, and so does every request
    // until it can.
    void reconnect();
    // The one operation that is safe from any thread: a wait in progress (or the next one)
    // returns from its poll at once and calls the time-out callback.
    void wakeUp();
    // Body bytes received from the network over the connection's life, as sent (compressed
    // when the answer was); safe from any thread.
    unsigned long long bytesReceived() const { return m_nBytesReceived.load(std::memory_order_relaxed); }

private:
    enum State { eIdle, eWaitingForHead, eReceivingBody, eComplete, eFailed, eAborted };

    struct MultiDeleter {
        void operator()(CURLM* p) const { curl_multi_cleanup(p); }
    };
    struct EasyDeleter {
        void operator()(CURL* p) const { curl_easy_cleanup(p); }
    };
    struct ListDeleter {
        void operator()(curl_slist* p) const { curl_slist_free_all(p); }
    };

    static size_t onRequestBody(char* pBuffer, size_t nSize, size_t nCount, void* pThis) noexcept;
    static size_t onBody(char* pData, size_t nSize, size_t nCount, void* pThis) noexcept;
    static size_t onHeader(char* pData, size_t nSize, size_t nCount, void* pThis) noexcept;
    static int onSeekRequestBody(void* pThis, curl_off_t nOffset, int nOrigin) noexcept;
    static int onDebug(CURL* pEasy, curl_infotype eType, char* pData, size_t nSize, void* pThis) noexcept;

    // Makes whichever handle is missing; raises PloverException when libcurl cannot.
    void openHandles();
    void configureTransfer(const PloverHeaderList& headers);
    void configureAuthentication();
    // True when the head that just ended asks for credentials that libcurl may answer with
    // another round of the same exchange.
    bool isChallengeToAnswer() const;
    void takeHeaderLine(std::string_view line);
    template <typename Predicate>
    void pump(Predicate bReady);
    void runCallback();
    void collectResult();
    void finish(CURLcode eResult);
    void detach();
    void dropConnections();
    void fail(State eState, int nCode, std::string sMessage);
    void discardBody();
    void checkExchange(unsigned nExchange, const char* psFunction) const;
    [[noreturn]] void raiseFailure(const char* psFunction) const;
    std::string describe(CURLcode eResult) const;
    bool isFinal() const { return m_eState == eComplete || m_eState == eFailed || m_eState == eAborted; }
    size_t heldCount() const { return m_sHeld.size() - m_nHeldOffset; }

    std::string m_sUrl;
    PloverSessionConfig m_config;
    bool m_bKeepAlive = true;
    PloverAuthentication m_authentication;
    std::unique_ptr<PloverEchoTrace> m_pEcho;
    TimeoutCallback m_pCallback = nullptr;
    void* m_pCallbackContext = nullptr;
    std::chrono::steady_clock::time_point m_callbackRan;

    // Guards the replacement of m_pMulti against wakeUp from other threads.
    std::mutex m_multiMutex;
    std::atomic<unsigned long long> m_nBytesReceived{0};
    std::unique_ptr<CURLM, MultiDeleter> m_pMulti;
    std::unique_ptr<CURL, EasyDeleter> m_pEasy;
    std::unique_ptr<curl_slist, ListDeleter> m_pRequestHeaders;
    char m_szError[CURL_ERROR_SIZE] = {};
    const char* m_psCallbackFailure = nullptr;

    unsigned m_nExchange = 0;
    State m_eState = eIdle;
    bool m_bAttached = false;
    bool m_bPaused = false;
    std::string m_sBody;
    size_t m_nBodySent = 0;
    // Set while the head of a 401 or 407 that libcurl may answer with another round is held
    // back: the exchange goes on waiting for the next head, and the challenge's own body is
    // dropped. When no round follows, the challenge is the answer.
    bool m_bChallengeHeld = false;
    std::string m_sStatus;
    std::string m_sReason;
    PloverHeaderList m_responseHeaders;
    size_t m_nHeadBytes = 0;
    bool m_bHeadTooLarge = false;
    std::string m_sHeld;
    size_t m_nHeldOffset = 0;
    int m_nFailureCode = 0;
    std::string m_sFailure;
};
