// The toolkit session over libcurl that Plover::getSession makes: the connection, its socket,
// the session-wide headers, and the writers, readers and attachments it has handed out, which
// it takes back when they are released or, at the latest, when the session is deleted.
#pragma once

#include "quillet/platform/soap/internal/PloverConnection.h"
#include "quillet/platform/soap/PloverHeaderList.h"
#include "quillet/platform/soap/PloverSession.h"
#include "quillet/platform/soap/PloverSocket.h"

#include <memory>
#include <string>
#include <vector>

class PloverHttpSession : public PloverSession {
public:
    PloverHttpSession(std::string sUrl, const PloverSessionConfig& config);
    ~PloverHttpSession() override;

    PloverSocket* getSocket() override { return &m_socket; }
    void setRequestOption(const char* psName, int nValue) override;
    void setEcho(const char* psFileName) override;
    PloverMessageWriter* createRequest(int nReserved) override;
    void releaseRequest(PloverMessageWriter* pWriter) override;
    PloverMessageReader* getResponse() override;
    void releaseResponse(PloverMessageReader* pReader) override;
    void reconnect(int nSessionOption) override;
    void setHeader(const char* psName, const char* psValue) override;
    void setAuthentication(const PloverAuthentication& authentication) override {
        m_connection.setAuthentication(authentication);
    }

private:
    PloverConnection m_connection;
    PloverSocket m_socket;
    PloverHeaderList m_headers;
    std::vector<std::unique_ptr<PloverMessageWriter>> m_vWriters;
    std::vector<std::unique_ptr<PloverMessageReader>> m_vReaders;
};
