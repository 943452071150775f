/*
 * Sets up one connector from the Python arguments, connects it, and runs each request to its end
 * before converting the answer to Python objects. Blocking requests go through run, which first
 * calls requireIdle and then works on another thread with the GIL released; conversion happens
 * after it returns, with the GIL held again. Streams share the same connector, so m_pOpenStream
 * bars other requests until the open stream has ended.
 */
#include "PyConnection.h"

#include "PyCellSet.h"
#include "PyAnswerStream.h"
#include "PyColumns.h"
#include "PyRequest.h"

#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARowset.h"

#include <cctype>
#include <stdexcept>


namespace py = pybind11;

namespace {

// The match is exact and case-sensitive, so Basic with a capital is refused. The ValueError comes
// while the settings are still being made, before anything is sent.
XMLAAuthenticationScheme schemeOf(const std::string& sAuth) {
    if (sAuth == "basic") return XMLAAuthenticationBasic;
    if (sAuth == "negotiate") return XMLAAuthenticationNegotiate;
    if (sAuth == "ntlm") return XMLAAuthenticationNTLM;
    if (sAuth == "bearer") return XMLAAuthenticationBearer;
    if (sAuth == "any") return XMLAAuthenticationAny;
    throw py::value_error("auth must be one of basic, negotiate, ntlm, bearer, any, not " + sAuth);
}

}  // namespace

// The settings come first because the connector reads them when it connects. If connect fails the
// constructor throws, and the destructor's body does not run, only those of the members.
PyConnection::PyConnection(const PyConnectOptions& options)
    : m_connector(options.nRetries), m_tokenProvider(options.tokenProvider) {
    m_connector.setServerAddress(I18NString(options.sUrl));
    m_connector.setMaxQueryTimeout(options.nTimeout);
    m_connector.setAuthenticationScheme(schemeOf(options.sAuth));
    m_connector.setCertificateAuthorities(options.sCaFile);
    m_connector.setVerifyCertificate(options.bVerify ? 1 : 0);
    m_connector.setProxy(options.sProxy);
    if (!options.sToken.empty()) m_connector.setBearerToken(options.sToken);
    if (!m_tokenProvider.is_none()) {
        // Called on the request's own thread, which must take the GIL for Python code.
        py::object provider = m_tokenProvider;
        // The connector keeps this function and with it a reference to the Python callable. The
        // calling thread has released the GIL while it waits, so taking it here does not deadlock.
        m_connector.setTokenProvider([provider](int bRefresh) {
            py::gil_scoped_acquire acquire;
            return provider(bRefresh != 0).cast<std::string>();
        });
    }
    if (!options.sLocale.empty()) m_connector.setLocale(I18NString(options.sLocale), 0);
    const I18NString user(options.sUser);
    const I18NString password(options.sPassword);
    std::string sScheme = options.sUrl.substr(0, options.sUrl.find(':'));
    for (char& c : sScheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool bSecure = sScheme == "https";
    run<int>([&]() {
        m_connector.connect(user, password, 0, bSecure ? 1 : 0, 0);
        return 0;
    });
    // Stored only after connect has succeeded, so connect's own data-source lookup runs before
    // this catalog is set.
    if (!options.sCatalog.empty()) m_connector.setCatalog(I18NString(options.sCatalog));
}

PyConnection::~PyConnection() {
    // Released for the body alone: the members holding Python references are destroyed after it,
    // when the GIL is held again.
    py::gil_scoped_release release;
    m_connector.disconnect();
}

py::dict PyConnection::discover(const std::string& sRequestType, const py::dict& restrictions) {
    XMLADiscoverQuery query(sRequestType.c_str());
    for (const auto& item : restrictions) {
        // Names and values of any Python type are sent as their str text, so the number 3 goes out
        // as 3.
        query.addRestriction(py::str(item.first).cast<std::string>().c_str(),
                             I18NString(py::str(item.second).cast<std::string>()));
    }
    // The query owns the rowset, so the columns must be built before the query goes out of scope.
    XMLARowset* pRowset = run<XMLARowset*>([&]() { return m_connector.discover(query, 0); });
    return pyRowsetColumns(*pRowset);
}

std::unique_ptr<PyCellSet> PyConnection::execute(const std::string& sStatement) {
    const I18NString statement(sStatement);
    XMLADataset* pDataset =
        run<XMLADataset*>([&]() { return m_connector.execute(statement, 0); });
    return std::make_unique<PyCellSet>(std::unique_ptr<XMLADataset>(pDataset));
}

py::dict PyConnection::executeTabular(const std::string& sStatement) {
    const I18NString statement(sStatement);
    // Unlike discover's rowset, this one belongs to the caller and is freed here after the
    // conversion.
    std::unique_ptr<XMLARowset> pRowset(
        run<XMLARowset*>([&]() { return m_connector.executeTabular(statement); }));
    return pyRowsetColumns(*pRowset);
}

void PyConnection::beginSession() {
    run<int>([this]() {
        m_connector.beginSession();
        return 0;
    });
}

void PyConnection::endSession() {
    run<int>([this]() {
        m_connector.endSession();
        return 0;
    });
}

std::unique_ptr<PyAnswerStream> PyConnection::stream(const std::string& sStatement, size_t nBatchCells) {
    // Streams don't go through run, so the check that run makes is repeated here before the new
    // stream gets the connector.
    requireIdle();
    return std::make_unique<PyAnswerStream>(m_connector, m_pOpenStream, PyAnswerStream::Cells, sStatement,
                                            nBatchCells);
}

std::unique_ptr<PyAnswerStream> PyConnection::streamTabular(const std::string& sStatement, size_t nBatchRows) {
    requireIdle();
    return std::make_unique<PyAnswerStream>(m_connector, m_pOpenStream, PyAnswerStream::Rows, sStatement,
                                            nBatchRows);
}

void PyConnection::close() {
    // The stream uses the connector, so it is closed before the disconnect, and while the GIL is
    // still held.
    if (m_pOpenStream != nullptr) m_pOpenStream->close();
    py::gil_scoped_release release;
    m_connector.disconnect();
}

void PyConnection::requireIdle() const {
    if (m_pOpenStream != nullptr) {
        throw std::runtime_error("a stream of this connection is still open: read it to its end or close it first");
    }
}
