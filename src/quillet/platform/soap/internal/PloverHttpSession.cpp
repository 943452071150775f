/*
 * Runs one connection and owns the writers and readers made on it. Headers set on the session go
 * into one list, which createRequest gives to each writer; getResponse waits for the head of the
 * current exchange and then builds a reader for it. Callers hold plain pointers, valid until the
 * matching release call or the end of the session.
 */
#include "quillet/platform/soap/internal/PloverHttpSession.h"

#include "quillet/platform/soap/internal/PloverEchoTrace.h"
#include "quillet/platform/soap/PloverException.h"
#include "quillet/platform/soap/PloverMessageReader.h"
#include "quillet/platform/soap/PloverMessageWriter.h"

#include <algorithm>
#include <cstring>

namespace {

// Finds the object by address and destroys it by erasing its owner. A null pointer or one that
// isn't in the list removes nothing.
template <typename Object>
void release(std::vector<std::unique_ptr<Object>>& vOwned, Object* pObject) {
    vOwned.erase(std::remove_if(vOwned.begin(), vOwned.end(),
                                [pObject](const std::unique_ptr<Object>& p) { return p.get() == pObject; }),
                 vOwned.end());
}

}  // namespace

PloverSession::~PloverSession() = default;

// The socket is built on the connection, so m_connection must stay declared before m_socket.
PloverHttpSession::PloverHttpSession(std::string sUrl, const PloverSessionConfig& config)
    : m_connection(std::move(sUrl), config), m_socket(m_connection) {}

PloverHttpSession::~PloverHttpSession() {
    // Readers give their exchange back to the connection, so they go while it is still there.
    m_vReaders.clear();
    m_vWriters.clear();
}

void PloverHttpSession::setRequestOption(const char* psName, int nValue) {
    if (psName != nullptr && std::strcmp(psName, PLOVER_OPTION_KEEP_ALIVE) == 0) {
        m_connection.setKeepAlive(nValue != 0);
        return;
    }
    brimAssertFailed(BRIM_HERE, "PloverSession::setRequestOption: unknown request option");
}

void PloverHttpSession::setEcho(const char* psFileName) {
    if (psFileName == nullptr || *psFileName == '\0') {
        m_connection.setEcho(nullptr);
    } else {
        // The trace opens its file before the connection is touched, so when that throws, the
        // connection keeps the echo it had.
        m_connection.setEcho(std::make_unique<PloverEchoTrace>(psFileName));
    }
}

PloverMessageWriter* PloverHttpSession::createRequest(int) {
    m_vWriters.push_back(std::unique_ptr<PloverMessageWriter>(new PloverMessageWriter(m_connection, m_headers)));
    return m_vWriters.back().get();
}

void PloverHttpSession::releaseRequest(PloverMessageWriter* pWriter) { release(m_vWriters, pWriter); }

PloverMessageReader* PloverHttpSession::getResponse() {
    // The exchange number is read once, so the reader belongs to the very exchange that was waited
    // for. If the wait throws, no reader is added.
    const unsigned nExchange = m_connection.currentExchange();
    m_connection.waitForHead(nExchange);
    m_vReaders.push_back(std::unique_ptr<PloverMessageReader>(new PloverMessageReader(m_connection, nExchange)));
    return m_vReaders.back().get();
}

void PloverHttpSession::releaseResponse(PloverMessageReader* pReader) { release(m_vReaders, pReader); }

void PloverHttpSession::reconnect(int) { m_connection.reconnect(); }

void PloverHttpSession::setHeader(const char* psName, const char* psValue) {
    m_headers.set(psName != nullptr ? psName : "", psValue != nullptr ? psValue : "");
}
