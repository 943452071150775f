// How a toolkit session proves who it is when the server or a proxy asks: the HTTP
// authentication schemes that need more than a header the caller sets once, the proxy's
// credentials and the pass phrase of a client certificate's key. A session made without one
// sends only the headers the caller set (Basic authorisation among them).
#pragma once

#include <string>

enum PloverAuthenticationScheme : int {
    // Only the caller's own headers.
    PLOVER_AUTHENTICATION_HEADERS = 0,
    // SPNEGO (RFC 4559) with the Kerberos credentials of the process: the ticket cache or the
    // client keytab that the GSS-API library finds through the environment (KRB5CCNAME,
    // KRB5_CLIENT_KTNAME, KRB5_CONFIG), as every GSS-API program does. The server's challenge
    // starts the handshake, so the first attempt of a request goes without a token.
    PLOVER_AUTHENTICATION_NEGOTIATE = 1,
    // NTLM with the user and password below. The handshake binds the connection, so it is
    // made once per connection and kept with it.
    PLOVER_AUTHENTICATION_NTLM = 2
};

struct PloverAuthentication {
    PloverAuthenticationScheme m_eScheme = PLOVER_AUTHENTICATION_HEADERS;
    // Negotiate: hand the server a forwardable ticket of the user's, so that it can act as the
    // user towards further services. Off unless asked for, as it lets the server do anything
    // the user may.
    bool m_bDelegate = false;
    // NTLM: "DOMAIN\\user" or "user@domain", and the password.
    std::string m_sUser;
    std::string m_sPassword;
    // How the proxy is answered: HEADERS for Basic with the user below (none when it is
    // empty), NEGOTIATE with the process's Kerberos credentials, or NTLM with the user and
    // password below. The proxy alone sees them.
    PloverAuthenticationScheme m_eProxyScheme = PLOVER_AUTHENTICATION_HEADERS;
    std::string m_sProxyUser;
    std::string m_sProxyPassword;
    // The pass phrase of the client certificate's key; empty for a key without one.
    std::string m_sKeyPassword;
};
