// XMLAConnector: a host's handle on one XMLA server. The host sets the server address and its
// other settings, calls connect (which opens a toolkit session and looks up the data source),
// then runs Discover, Execute, Prepare and Cancel requests through it, one at a time on its own
// thread, and finally disconnects. Any thread may ask for the running request to be cancelled.
//
// Sources, one per concern: XMLAConnector.cpp (members, settings), XMLAConnectorAddress.cpp
// (splitting the server address), XMLAConnectorSession.cpp (connect, disconnect, the data-source
// lookup), XMLAConnectorLocale.cpp, XMLAConnectorConfiguration.cpp, XMLARequestWriter.cpp,
// XMLARequestCycle.cpp (the rowset requests: discover, prepare, cancel; the retry loop),
// XMLAConnectorExecute.cpp, XMLAConnectorTabular.cpp, XMLAQueryLimits.cpp (time limit and cancel), XMLARequestLogging.cpp,
// XMLAMessageExchange.cpp, XMLAExplicitSession.cpp (beginSession, endSession, a lost session, the
// session's Cancel).
#pragma once

#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/BrimUtTimer.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/platform/base/KivStreams.h"
#include "quillet/platform/base/QuilletExport.h"
#include "quillet/platform/dom/BrimIDOM_Node.h"
#include "quillet/platform/trace/VexaRequestContext.h"
#include "quillet/results/XMLARestrictions.h"

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class PloverAttachmentReader;
class PloverMessageReader;
class PloverSession;
class VexaTraceLogger;
class XMLADataset;
class XMLADatasetReceiver;
class XMLADiscoverQuery;
class XMLAAnswerHandler;
class XMLAExecuteResponseHandler;
class XMLARowset;
class XMLARowsetHandler;
class XMLARowsetReceiver;
class XMLAFault;
class XMLASAXParser;

// The kind of request handed down to the message exchange and the log writers.
enum XMLASOAPActionEnum : int {
    XMLASOAPActionDiscover = 1,
    XMLASOAPActionExecute = 2,
    XMLASOAPActionPrepare = 3,
    XMLASOAPActionCancel = 4
};

// How connect makes the session known to the server.
enum XMLAAuthenticationScheme : int {
    // The user and password of connect, sent with every request as HTTP Basic authorisation
    // (no header when the user is empty). Over plain http the password travels readable.
    XMLAAuthenticationBasic = 0,
    // SPNEGO with the Kerberos credentials of the process (the ticket cache of KRB5CCNAME or a
    // client keytab, the realm of KRB5_CONFIG, as every GSS-API program finds them); connect's
    // user and password are not used. The server's challenge starts the handshake: libcurl
    // answers it and sends the request again, which is safe, as a server that asks for
    // credentials has not run the request. The name in the address must be the one the
    // server's service principal is made for (HTTP/<host>), not an IP address.
    XMLAAuthenticationNegotiate = 1,
    // NTLM with the user ("DOMAIN\\user" or "user@domain") and password of connect. The
    // handshake binds the connection: it is made once per connection, and a connection that
    // breaks is authenticated anew.
    XMLAAuthenticationNTLM = 2,
    // An OAuth 2 access token as "Authorization: Bearer", from setBearerToken or the token
    // provider (see setTokenProvider); connect's user and password are not used.
    XMLAAuthenticationBearer = 3,
    // The first request goes without credentials, and the scheme is chosen from what the
    // server's 401 offers, as browsers do: Bearer when a token or provider is set, else
    // Negotiate, NTLM and Basic (these two with connect's user), each tried once in that order
    // until the server takes one; the request is then sent again, and the chosen scheme serves
    // the later requests.
    XMLAAuthenticationAny = 4
};

// Asked for an access token on the request's thread: by connect (bRefresh 0), and again, once
// per request, when the server answers 401 (bRefresh 1: the token it has was refused, most often
// because it expired). The request is then sent again with the new token, which is safe, as a
// server that refuses the credentials has not run the request. What it raises reaches the
// caller of the request unchanged.
using XMLATokenProvider = std::function<std::string(int bRefresh)>;

class QUILLET_API XMLAConnector {
public:
    // retries: how many more attempts a request may make after a broken connection. A request
    // is sent again only where that cannot make the server run it twice:
    // - a connection that failed before the answer's status line arrived (refused, or closed
    //   unanswered, as a kept connection the server had already dropped is) is always retried;
    // - once the status line had arrived, the server had the request and may have run it, so
    //   only a request that reads is sent again: every Discover, and an Execute or Prepare whose
    //   statement is a SELECT, WITH ... SELECT or DRILLTHROUGH that names nothing that changes
    //   data (the rule, which counts every doubt as a change, is in
    //   internal/XMLAReadOnlyStatement.h); UPDATE CUBE, COMMIT TRANSACTION, DDL, other commands
    //   and every Cancel are not;
    // - an answer that came in good order but cannot be read (an unknown Content-Encoding, a
    //   damaged compressed body, broken multipart framing) is never asked for again, nor is an
    //   HTTP error, a SOAP fault, a malformed answer, a time-out or a cancel.
    explicit XMLAConnector(int retries);
    virtual ~XMLAConnector();
    XMLAConnector(const XMLAConnector&) = delete;
    XMLAConnector& operator=(const XMLAConnector&) = delete;

    // An empty user sends no authorisation header. Raises while connected.
    void connect(const I18NString& user, const I18NString& password, int usePassport, int secureSockets,
                 int sessionOption);
    void connect(int usePassport, int secureSockets, int sessionOption);
    void disconnect();
    int isConnected() const { return m_pSOAPSession != nullptr ? 1 : 0; }

    // The rowset belongs to the query.
    XMLARowset* discover(XMLADiscoverQuery& query, int useConnectionLogger);
    // discover, with the rows handed to the receiver while they are parsed instead of kept
    // (XMLARowsetReceiver.h says when each call comes); the query is given no rowset. The time
    // limit, cancel, faults, server messages, logging and the renewal of a lost session are
    // discover's; a receiver that stops ends the request with the query-cancelled error. Retries
    // are executeStreaming's: none after the receiver's first call.
    void discoverStreaming(XMLADiscoverQuery& query, XMLARowsetReceiver& receiver, int useConnectionLogger);
    // The dataset is the caller's.
    XMLADataset* execute(const I18NString& statement, unsigned expectedAxisCount);
    // execute, with the answer handed to the receiver while it is parsed instead of kept
    // (XMLADatasetReceiver.h says when each call comes). The time limit, cancel, faults, server
    // messages and logging are execute's; a receiver that stops ends the request with the
    // query-cancelled error. Retries: a broken connection is sent again by the rules above only
    // until the receiver's first call; after that the request raises the connection's error,
    // so that the host is never handed the axes or a cell twice, and it decides whether to run
    // the statement again.
    void executeStreaming(const I18NString& statement, XMLADatasetReceiver& receiver, unsigned expectedAxisCount);
    // The statement executed in the tabular form (Format Tabular, with the answer's schema):
    // its answer is one rowset, as an MDX SELECT or DRILLTHROUGH gives it as a table and as an
    // EVALUATE or a query of the server's own tables ($SYSTEM...) always does. Columns and types
    // come from the answer's schema, names decoded ("[Measures].[Unit Sales]"); a value a row
    // leaves out is NULL. The time limit, cancel, retry rule, logging, fault handling and the
    // renewal of a lost session are those of execute. The rowset is the caller's. A
    // DRILLTHROUGH's rows are the server's rows as they come: Mondrian sends, before the fact
    // rows, a row that holds in every column the
    // number of all the cell's fact rows (MAXROWS does not cut it), each value without a type
    // of its own. The host gets it as the rowset's first row, read in each column's type (the
    // text "76" in a text column, the number 76 in a numeric one) where that type reads it, and
    // as the text "76" where it does not (a date, time or boolean column), as any value a
    // column's type cannot read; nothing in the answer tells it from a fact row, and servers
    // differ in whether they send one, so the library keeps it.
    // xmlaIsTabularStatement (XMLAStatementForm.h) tells the statements that need this form.
    XMLARowset* executeTabular(const I18NString& statement);
    // executeTabular, with the rows handed to the receiver as discoverStreaming hands them.
    void executeTabularStreaming(const I18NString& statement, XMLARowsetReceiver& receiver);
    XMLARowset* prepare(XMLADiscoverQuery& query, const I18NString& statement);
    void cancel(const char* psRequestId);

    // An explicit session, for servers that keep state (and can stop a running query) per
    // session. beginSession sends a Discover of the data sources with the BeginSession header
    // and keeps the id the server names in the answer's Session header; every later request
    // carries that id in a Session header, until endSession sends the EndSession header and
    // forgets it. An answer without a Session header, or with an id that a request cannot send
    // back as it stands (empty, over 256 characters, or with a character beyond visible ASCII or
    // one that XML escapes), fails beginSession with the malformed-response error. beginSession
    // raises the assertion error while a session is open; endSession does nothing without one.
    // A fault that says the session is gone (see XMLAFault::namesLostSession) makes a request
    // that reads begin a new session and run again, once; other requests report the fault.
    // With a session open, a cancel that stops a request the server already has also sends the
    // session's Cancel command over a second connection of the same settings and credentials
    // (made at the first such cancel, bounded by the query time limit, else by the connect time
    // limit), from the request's thread, so that the server stops working too; whether the
    // server takes it is only logged. disconnect forgets the session without ending it.
    void beginSession();
    void endSession();
    // The open session's id, empty without one.
    const std::string& getSessionId() const { return m_sSessionId; }

    // With resolveLcid 1 the locale's identifier is sent too; a locale without one is refused.
    void setLocale(const I18NString& locale, int resolveLcid);
    void updateParameterizedXMLABehavior(int concise, unsigned dictionaryLimit);

    // Safe from any thread: a non-zero value stops the running request (or the next one) with
    // the query-cancelled exception, and wakes a network wait at once.
    void setCancelled(int bCancelled);
    int isCancelled() const { return m_bCancelled.load(); }
    // Answer bytes received over the session so far, 0 without one; also safe from any thread,
    // for a progress display.
    unsigned long long getBytesReceived();

    int getEchoSockets() { return m_bEchoSockets; }
    VexaTraceLogger* getTraceLogger() const { return m_pTraceLogger; }
    VexaTraceLogger* getConnectionLogger() const { return m_pConnectionLogger; }
    int getMaxQueryTimeout() const { return m_nMaxQueryTimeout; }
    int getConnectTimeout() const { return m_nConnectTimeout; }
    int getUseNonBlockingSockets() const { return m_bUseNonBlockingSockets; }
    const std::string& getRequestId() const { return m_sRequestId; }
    I18NConverter& getConverter() { return m_converter; }
    const I18NString& getServerAddress() const { return m_sServerAddress; }
    const I18NString& getPortText() const { return m_sPortText; }
    const std::string& getPath() const { return m_sPath; }
    const std::string& getHost() const { return m_sHost; }
    int getPort() const { return m_nPort; }
    const I18NString& getLocale() const { return m_sLocale; }
    const I18NString& getLCID() const { return m_sLCID; }
    const I18NString& getPassport() const { return m_sPassport; }
    const I18NString& getCatalog() const { return m_sCatalog; }
    const I18NString& getDataSourceInfo() const { return m_sDataSourceInfo; }
    int getUsePassport() const { return m_bUsePassport; }
    int getLogDiscover() const { return m_bLogDiscover; }
    int getLogExecute() const { return m_bLogExecute; }
    int getReturnSlicer() const { return m_bReturnSlicer; }
    int getMdxCompatibility() const { return m_bMdxCompatibility; }
    int getDisablePrefetchFacts() const { return m_bDisablePrefetchFacts; }
    int getHttpStatus() const { return m_nHttpStatus; }
    const std::string& getReasonPhrase() const { return m_sReasonPhrase; }
    REQUEST_CONTEXT* getRequestContext() const { return m_pRequestContext; }
    const std::string& getCertificateAuthorities() const { return m_sCertificateAuthorities; }
    int getVerifyCertificate() const { return m_bVerifyCertificate; }

    void setEchoSockets(int bEchoSockets) { m_bEchoSockets = bEchoSockets; }
    void setTraceLogger(VexaTraceLogger* pLogger) { m_pTraceLogger = pLogger; }
    void setConnectionLogger(VexaTraceLogger* pLogger) { m_pConnectionLogger = pLogger; }
    void setMaxQueryTimeout(int nSeconds) { m_nMaxQueryTimeout = nSeconds; }
    // Before connect: the seconds that making a connection may take, 30 by default. It bounds
    // the name lookup, the TCP connect and the TLS handshake of every connection the session
    // makes, and, when no query time limit is set, the wait for the answer of connect's own
    // data-source lookup, so that a server that takes the connection and never answers fails
    // connect instead of holding it for ever. The requests after connect wait as long as the
    // query time limit allows (for ever without one): a long query is no broken server.
    // 0 or less: no limit of the connector's own (libcurl still gives up a connection attempt
    // after 300 seconds).
    void setConnectTimeout(int nSeconds) { m_nConnectTimeout = nSeconds; }
    void setUseNonBlockingSockets(int bUse) { m_bUseNonBlockingSockets = bUse; }
    void setRequestId(const std::string& sRequestId) { m_sRequestId = sRequestId; }
    void setServerAddress(const I18NString& address) { m_sServerAddress = address; }
    void setPortText(const I18NString& port) { m_sPortText = port; }
    void setPath(const std::string& sPath) { m_sPath = sPath; }
    void setPassport(const I18NString& passport) { m_sPassport = passport; }
    void setCatalog(const I18NString& catalog) { m_sCatalog = catalog; }
    void setLogDiscover(int bLog) { m_bLogDiscover = bLog; }
    void setLogExecute(int bLog) { m_bLogExecute = bLog; }
    void setReturnSlicer(int bReturnSlicer) { m_bReturnSlicer = bReturnSlicer; }
    void setMdxCompatibility(int bOn) { m_bMdxCompatibility = bOn; }
    void setDisablePrefetchFacts(int bOn) { m_bDisablePrefetchFacts = bOn; }
    void setRequestContext(REQUEST_CONTEXT* pRequestContext) { m_pRequestContext = pRequestContext; }
    // Before connect, for https: a PEM file of the certificate authorities to trust instead of
    // the system's, and whether the server's certificate and name are verified at all (1, the
    // default; 0 accepts any server and logs a warning, for test servers only).
    void setCertificateAuthorities(const std::string& sPemFile) { m_sCertificateAuthorities = sPemFile; }
    // An XMLA property sent with every later Discover and Execute, after the connector's own
    // (Timeout, Content, ...); a name that is no XML element name is refused when a request is
    // written. clearProperties forgets them all.
    void addProperty(const std::string& sName, const std::string& sValue) { m_extraProperties.addEntry(sName, sValue); }
    void clearProperties() { m_extraProperties = XMLARestrictions(); }
    // A named statement parameter sent in the Parameters element of every later Execute (both
    // forms); a name that is no XML name is refused when the request is written, the value is
    // escaped. Servers that take no parameters ignore them. clearParameters forgets them all.
    void addParameter(const std::string& sName, const std::string& sValue) { m_parameters.addEntry(sName, sValue); }
    void clearParameters() { m_parameters = XMLARestrictions(); }
    void setVerifyCertificate(int bVerify) { m_bVerifyCertificate = bVerify; }
    // Before connect: the scheme (Basic by default) and, for Negotiate, whether the server gets
    // a forwardable ticket to act as the user towards further services (0, the default: it
    // lets the server do anything the user may).
    void setAuthenticationScheme(XMLAAuthenticationScheme eScheme) { m_eAuthenticationScheme = eScheme; }
    void setDelegateCredentials(int bDelegate) { m_bDelegateCredentials = bDelegate; }
    // For the Bearer scheme: a fixed token, or a provider asked for one (it wins over a fixed token).
    void setBearerToken(const std::string& sToken) { m_sBearerToken = sToken; }
    void setTokenProvider(XMLATokenProvider provider) { m_tokenProvider = std::move(provider); }
    XMLAAuthenticationScheme getAuthenticationScheme() const { return m_eAuthenticationScheme; }
    int getDelegateCredentials() const { return m_bDelegateCredentials; }
    // Before connect: the proxy to go through, as libcurl takes it ("http://proxy:3128",
    // "socks5h://..."); empty (the default) takes the one the standard environment names
    // (http_proxy, https_proxy, all_proxy, with no_proxy listing the hosts reached directly).
    // Proxy credentials are sent to the proxy alone: as Basic authorisation (an empty user sends
    // none), or with setProxyAuthenticationScheme as NTLM, or Negotiate with the process's
    // Kerberos credentials (no user needed; the proxy's name must be its service principal's).
    void setProxy(const std::string& sProxy) { m_sProxy = sProxy; }
    // XMLAAuthenticationBasic (the default), XMLAAuthenticationNegotiate or XMLAAuthenticationNTLM;
    // connect refuses another with the assertion error.
    void setProxyAuthenticationScheme(XMLAAuthenticationScheme eScheme) { m_eProxyScheme = eScheme; }
    void setProxyCredentials(const I18NString& user, const I18NString& password) {
        m_sProxyUser = user;
        m_sProxyPassword = password;
    }
    // Before connect, for servers that ask for a client certificate (mutual TLS): the PEM files
    // of the certificate and of its key, and the key's pass phrase (empty for a key without).
    void setClientCertificate(const std::string& sCertificateFile, const std::string& sKeyFile,
                              const I18NString& keyPassword) {
        m_sClientCertificateFile = sCertificateFile;
        m_sClientKeyFile = sKeyFile;
        m_sClientKeyPassword = keyPassword;
    }
    const std::string& getProxy() const { return m_sProxy; }

private:
    // The request writer's unit test renders envelopes without a server.
    friend class XMLAConnectorTestAccess;

    // Makes the objects that read one attempt's answer and returns its parser.
    using AttemptFactory = std::function<XMLASAXParser*()>;

    // Set-up and configuration.
    void lookUpDataSource(bool bDispatcher);
    // What one request has tried against refusals of its credentials.
    struct AuthenticationRounds {
        bool bTokenRefreshed = false;
        // Bits of the XMLAAuthenticationScheme values tried.
        unsigned nTriedSchemes = 0;
    };
    // Sends later requests with the scheme's credentials (none for XMLAAuthenticationAny).
    void useAuthenticationScheme(XMLAAuthenticationScheme eScheme);
    // Asks the token provider (bRefresh as it takes it) and sends its token from now on.
    void useBearerToken(int bRefresh);
    // After a 401 to a request: true when a new token from the provider, or another scheme the
    // server offers, is worth a new attempt; that is then in use.
    bool answerChallenge(AuthenticationRounds& rounds);
    bool canUse(XMLAAuthenticationScheme eScheme) const;
    void openSession(int secureSockets, int sessionOption);
    // A new toolkit session to the server with the connector's settings.
    PloverSession* newSession(int secureSockets, int sessionOption);
    void getConfigurationItem(const char* path, I18NString& value);
    BrimIDOM_Node getValueElement(const BrimIDOM_Node& node, const char* name);
    BrimIDOM_Node getFirstInstanceElement(const BrimIDOM_Node& node, const char* name);

    // Which session header the next request carries.
    enum SessionHeader { SessionHeaderNone, SessionHeaderBegin, SessionHeaderUse, SessionHeaderEnd };

    // Request writer.
    void renderRequest(const std::function<void()>& writeMethod);
    void writeXMLHeader();
    void writeOpenSoapEnvelope();
    void writeCloseSoapEnvelope();
    void writeTarnelHeader();
    void writeZelm();
    void writeTarnelPreferenceVars();
    void writeDiscoverRequest(XMLADiscoverQuery& query);
    // bTabular asks for the answer as one rowset with its schema.
    void writeExecuteRequest(const I18NString& statement, bool bTabular = false);
    void writePrepareRequest(const I18NString& statement);
    void writeCancelRequest(const char* psRequestId);
    void writeSessionHeader();
    // The Execute of the Cancel command for the open session.
    void writeSessionCancelRequest();
    void writeMethodOpenTag(long nElementEntry);
    void addOptionalProperties(XMLARestrictions& properties);
    // The text, escaped, as the content of the element named by catalogue entry nElementEntry.
    void writeEscaped(const std::string& sText, long nElementEntry);

    // Request cycle.
    void beginRequest();
    // After an answer with the fault pFault (null for none): true when the fault says the open
    // session is gone and the request reads, and bRenewed was not yet set; a new session has then
    // been begun, bRenewed is set, and the request is to be rendered and sent again.
    bool renewLostSession(const XMLAFault* pFault, bool bReadOnly, bool& bRenewed);
    // Sends the session's Cancel over the second connection, reporting its failure only in the log.
    void sendSessionCancel();
    // Puts pSession where the requests are sent, under the lock of setCancelled; returns the one before.
    PloverSession* swapSession(PloverSession* pSession);
    // bReadOnly: the request only reads, so it may be sent again after its answer had begun.
    void runAttempts(int action, const char* psName, const char* detail, VexaTraceLogger* pFailureLogger,
                     VexaTraceLogger* pRetryLogger, bool bReadOnly, const AttemptFactory& makeAttempt);
    void reportFailure(int action, const char* psName, const char* detail, VexaTraceLogger* pLogger,
                       const char* psMessage);
    // Inside a catch block of a request operation: logs the failure and raises it again.
    [[noreturn]] void failRequest(int action, const char* psName, const char* detail, VexaTraceLogger* pLogger,
                                  const char* psFunction);
    // One request whose answer is a rowset. psName names it in the retry and failure lines,
    // psFunction in the success line and as the raising function.
    struct RowsetRequest {
        int action;
        const char* psName;
        const char* psFunction;
        std::string sStartLine;
        const char* detail;
        VexaTraceLogger* pLogger;
        bool bReadOnly;
        std::function<void()> writeMethod;
        // A new handler for each attempt.
        std::function<std::unique_ptr<XMLARowsetHandler>()> makeHandler;
        // Null to keep the rows in the handler's table.
        XMLARowsetReceiver* pReceiver;
    };
    // The request cycle of a rowset answer: the attempts, a lost session begun anew once for a
    // read whose answer the host has not been handed a part of, the fault checks; takeAnswer is
    // given the last attempt's handler once its answer passed them, then the end is told to the
    // receiver.
    void runRowsetRequest(const RowsetRequest& request, const std::function<void(XMLARowsetHandler&)>& takeAnswer);
    RowsetRequest discoverRequest(XMLADiscoverQuery& query, XMLARowsetReceiver* pReceiver, int useConnectionLogger,
                                  const char* psFunction);
    RowsetRequest tabularRequest(const I18NString& statement, XMLARowsetReceiver* pReceiver, const char* psFunction);
    // The handler of Discover, Prepare and Cancel answers.
    std::unique_ptr<XMLARowsetHandler> newDiscoverHandler();
    void logLine(VexaTraceLogger* pLogger, const I18NString& text);
    // The Execute request cycle, its answer read by a handler that hands it to the receiver
    // when one is given; the handler is returned once the answer passed the fault checks.
    std::unique_ptr<XMLAExecuteResponseHandler> runExecute(const I18NString& statement, unsigned expectedAxisCount,
                                                           XMLADatasetReceiver* pReceiver, const char* psFunction);

    // Time limits and cancel.
    void doPreQuery(int action);
    void doPostQuery(int action);
    [[noreturn]] void doCancelQuery();
    [[noreturn]] void doTimeoutQuery();
    void cancelCheck();
    void handleSocketIOTimeout();
    // The limit in seconds that the running request is held to, 0 for none.
    int activeTimeLimit() const;
    static void static_TimeLimitCallbackHandler(void* pv);
    void setupSocketIOTimeoutHandler();

    // Logging.
    int isLogged(int action) const;
    std::string logDirectory(bool bRequestDirectory) const;
    void logRequest(int action, const char* detail);
    std::string responseFileName(int action, const char* detail) const;
    void logResponse(int action, const char* detail);
    void logResponseAtt(int action, PloverAttachmentReader* attachment, int number);
    void logFailureResponse(int action, const char* detail, const char* psMessage);
    BrimByteBuffer& responseBuffer();

    // Message exchange.
    void processSOAPRequest(int action, XMLASAXParser* pResponseParser, const char* detail);
    void processSOAPRequestWithBuffering(int action, XMLASAXParser* pResponseParser, const char* detail);
    void postSOAPRequest(int action, const char* detail);
    void readSOAPResponseHeader(PloverMessageReader* reader);
    PloverMessageReader* bufferSOAPResponse(int action, const char* detail);
    PloverAttachmentReader* bufferNextAttachment(PloverMessageReader* reader);
    void readStreamFullyWorkAround(KivInputStream* stream, BrimByteBuffer& buffer);
    void checkForInternalServerError(const char* psMethod);
    // Raises the answer's fault, its server exception, or an unexplained HTTP 500.
    void checkAnswer(XMLAAnswerHandler& handler, const char* psFunction);
    void parsePart(XMLASAXParser& parser, const std::function<int()>& parse, const char* psFunction);
    // parsePart for the envelope part, whose root must be the SOAP Envelope.
    void parseEnvelope(XMLASAXParser& parser, const std::function<int()>& parse, const char* psFunction);
    void logElapsed(const char* psText, const BrimUtTimer& timer);
    void logAttachmentElapsed(const char* psText, int number, const BrimUtTimer& timer);

    I18NConverter m_converter;
    KivMemoryOutputStream m_requestStream;
    BrimByteBuffer* m_pSOAPResponseBuffer = nullptr;
    BrimByteBuffer m_escapeBuffer;
    std::string m_sHost;
    int m_nPort = 0;
    std::string m_sPath;
    int m_bUsePassport = 0;
    PloverSession* m_pSOAPSession = nullptr;
    int m_bUseNonBlockingSockets = 0;
    std::atomic<int> m_bCancelled{0};
    int m_nMaxQueryTimeout = -1;
    int m_nConnectTimeout = 30;
    // Set while connect waits for its data-source lookup, which the connect limit bounds.
    bool m_bConnecting = false;
    BrimUtTimer m_queryTimer;
    std::string m_sRequestId;
    I18NString m_sUser;
    I18NString m_sPassword;
    int m_bSecureSockets = 0;
    I18NString m_sServerAddress;
    I18NString m_sPortText;
    I18NString m_sLocale;
    I18NString m_sPassport;
    I18NString m_sCatalog;
    I18NString m_sDataSourceInfo;
    int m_nHttpStatus = 0;
    std::string m_sReasonPhrase;
    std::clock_t m_nStartClock = 0;
    int m_nRequestCounter = 0;
    int m_bLogDiscover = 0;
    int m_bLogExecute = 0;
    int m_bEchoSockets = 0;
    VexaTraceLogger* m_pTraceLogger = nullptr;
    VexaTraceLogger* m_pConnectionLogger = nullptr;
    int m_bConcise = 0;
    unsigned m_nDictionaryLimit = 0;
    int m_bReturnSlicer = 1;
    I18NString m_sLCID;
    int m_nRetries;
    int m_bMdxCompatibility = 0;
    int m_bDisablePrefetchFacts = 0;
    int m_nSessionOption = -1;
    REQUEST_CONTEXT* m_pRequestContext = nullptr;
    std::string m_sCertificateAuthorities;
    int m_bVerifyCertificate = 1;
    XMLAAuthenticationScheme m_eAuthenticationScheme = XMLAAuthenticationBasic;
    // The scheme the requests are sent with: the one set, or the one XMLAAuthenticationAny chose.
    XMLAAuthenticationScheme m_eSchemeInUse = XMLAAuthenticationBasic;
    // The scheme names of the last refusal's challenge ("Basic, Negotiate").
    std::string m_sOfferedSchemes;
    int m_bDelegateCredentials = 0;
    std::string m_sBearerToken;
    XMLATokenProvider m_tokenProvider;
    std::string m_sProxy;
    XMLAAuthenticationScheme m_eProxyScheme = XMLAAuthenticationBasic;
    I18NString m_sProxyUser;
    I18NString m_sProxyPassword;
    std::string m_sClientCertificateFile;
    std::string m_sClientKeyFile;
    I18NString m_sClientKeyPassword;
    XMLARestrictions m_extraProperties;
    XMLARestrictions m_parameters;

    // Where the passport text sits in m_requestStream, so that the logged copy can mask it;
    // m_nPassportLength is 0 when the request carries none.
    size_t m_nPassportOffset = 0;
    size_t m_nPassportLength = 0;
    // m_nRequestCounter when the running request began: a failure is written as the answer's
    // log file only when the request itself was logged, never over an earlier request's file.
    int m_nRequestCounterAtStart = 0;
    // m_nRequestCounter of the last request whose answer file holds what the server sent; a
    // failure of that request is then written beside it instead of over it.
    int m_nLoggedAnswerCounter = 0;
    // The open session's id and the header the next request carries (see beginSession).
    std::string m_sSessionId;
    SessionHeader m_eSessionHeader = SessionHeaderNone;
    // The second connection that carries a session's Cancel; null until the first is sent.
    PloverSession* m_pCancelSession = nullptr;
    // The running request's message has gone to the server, so a cancel has something to stop there.
    bool m_bRequestSent = false;
    // Set while the session's Cancel is sent, so that cancelling it sends no other.
    bool m_bSendingCancel = false;
    // The running request has handed part of its answer to the host, which bars a retry.
    bool m_bAnswerHandedOver = false;
    // Guards m_pSOAPSession against replacement while another thread wakes its socket.
    std::mutex m_sessionMutex;
};
