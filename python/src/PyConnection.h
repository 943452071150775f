// The Python module's connection: one XMLAConnector, set up from quillet.connect's arguments,
// with Discover and Execute run through pyRunRequest. Safe from one Python thread at a time;
// cancel alone may come from any thread. While a stream of the connection is open, other
// requests raise RuntimeError; close ends the stream first.
#pragma once

#include "PyRequest.h"

#include "quillet/connector/XMLAConnector.h"

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

class PyCellSet;
class PyAnswerStream;

struct PyConnectOptions {
    std::string sUrl;
    std::string sCatalog;
    std::string sUser;
    std::string sPassword;
    std::string sAuth = "basic";
    std::string sToken;
    pybind11::object tokenProvider = pybind11::none();
    int nTimeout = 0;
    int nRetries = 1;
    std::string sCaFile;
    bool bVerify = true;
    std::string sProxy;
    std::string sLocale;
};

class PyConnection {
public:
    explicit PyConnection(const PyConnectOptions& options);
    ~PyConnection();

    // {"names": [...], "columns": [...]} of the rowset (see PyColumns.h).
    pybind11::dict discover(const std::string& sRequestType, const pybind11::dict& restrictions);
    std::unique_ptr<PyCellSet> execute(const std::string& sStatement);
    // The statement in the tabular form: {"names": [...], "columns": [...]} of its rowset.
    pybind11::dict executeTabular(const std::string& sStatement);
    // The statement's cells, or the rows of its tabular form, in batches while the answer
    // streams in (see PyAnswerStream.h).
    std::unique_ptr<PyAnswerStream> stream(const std::string& sStatement, size_t nBatchCells);
    std::unique_ptr<PyAnswerStream> streamTabular(const std::string& sStatement, size_t nBatchRows);
    void cancel() { m_connector.setCancelled(1); }
    void beginSession();
    void endSession();
    std::string sessionId() const { return m_connector.getSessionId(); }
    void close();
    bool isOpen() const { return m_connector.isConnected() != 0; }
    std::string catalog() const { return m_connector.getCatalog().toUTF8(); }

private:
    void requireIdle() const;
    template <typename Result>
    Result run(const std::function<Result()>& request) {
        requireIdle();
        return pyRunRequest<Result>(m_connector, request);
    }

    XMLAConnector m_connector;
    // Holds the Python token provider; asked with the GIL taken again.
    pybind11::object m_tokenProvider;
    // The stream whose request has not ended yet; null without one.
    PyAnswerStream* m_pOpenStream = nullptr;
};
