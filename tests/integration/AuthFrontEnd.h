// Test-side control of tests/servers/auth/auth_front_end.py: a throw-away Kerberos realm and an
// Apache httpd that asks for authentication in front of the shared Mondrian server, started as
// a child process for the test program and stopped at its end. One front end serves the whole
// program. When a program it needs is not installed, available() is false and reason() says
// which, so that a test can report itself skipped.
#pragma once

#include "integration/TestChildProcess.h"

#include <map>
#include <memory>
#include <string>

class AuthFrontEnd {
public:
    static AuthFrontEnd& shared();

    bool available() const { return m_bAvailable; }
    const std::string& reason() const { return m_sReason; }
    int port() const { return m_nPort; }
    // A fact the front end announced: KRB5_CONFIG, KRB5CCNAME, EMPTY_CCACHE, USER, PASSWORD,
    // ACCESS_LOG. Throws std::out_of_range for another.
    const std::string& fact(const std::string& sName) const { return m_mFacts.at(sName); }
    // http://localhost:<port>/<location>/xmla: the name Negotiate needs, not an IP address.
    std::string address(const std::string& sLocation) const;

private:
    AuthFrontEnd();

    std::unique_ptr<TestChildProcess> m_pProcess;
    bool m_bAvailable = false;
    std::string m_sReason;
    int m_nPort = 0;
    std::map<std::string, std::string> m_mFacts;
};
