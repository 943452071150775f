// Test-side control of tests/servers/http_test_server.py: starts it as a child process on a free
// 127.0.0.1 (or other local) port (optionally serving TLS), reads back the requests it recorded, and stops it
// when the object goes out of scope. Every wait is bounded, and the server also ends itself
// after its own lifetime, so a crashed test never leaves it running for long.
#pragma once

#include "integration/TestChildProcess.h"

#include <string>
#include <utility>
#include <vector>

// A scratch directory removed with everything in it when the object goes.
class TestTempDir {
public:
    TestTempDir();
    ~TestTempDir();
    TestTempDir(const TestTempDir&) = delete;
    TestTempDir& operator=(const TestTempDir&) = delete;
    const std::string& path() const { return m_sPath; }
    std::string file(const std::string& sName) const { return m_sPath + "/" + sName; }

private:
    std::string m_sPath;
};

struct RecordedRequest {
    int nConnection = 0;
    std::string sRequestLine;
    std::vector<std::pair<std::string, std::string>> vHeaders;
    std::string sBody;

    // The value of the first header of that name (case-insensitive), or null.
    const std::string* header(const std::string& sName) const;
};

class TestHttpServer {
public:
    struct Tls {
        std::string sCertificateFile;
        std::string sKeyFile;
        // With an authority's PEM file the server asks for a client certificate it signed.
        std::string sClientCaFile = std::string();
    };

    TestHttpServer() : TestHttpServer(Tls{}) {}
    // With a certificate and key the server speaks https only.
    explicit TestHttpServer(const Tls& tls, const std::string& sHost = "127.0.0.1");
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return m_nPort; }
    // Why the server could not listen on its address (then port() is 0); empty when it listens.
    const std::string& unavailable() const { return m_sUnavailable; }
    // Every request recorded so far, oldest first.
    std::vector<RecordedRequest> requests() const;
    RecordedRequest lastRequest() const;

private:
    TestTempDir m_records;
    TestChildProcess m_process;
    int m_nPort = 0;
    std::string m_sUnavailable;
};

// Writes the throwaway CA and server certificate of tests/servers/make_test_certs.sh into dir.
void makeTestCertificates(const std::string& sDirectory);

// Runs a command (argv style) and waits for it, at most nSeconds; its exit status, or -1.
int runCommand(const std::vector<std::string>& vArguments, int nSeconds);
