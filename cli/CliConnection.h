// Everything the live subcommands share: the connection options, and a connector set up from
// them and connected.
#pragma once

#include "CliCommands.h"

#include "quillet/connector/XMLAConnector.h"
#include "quillet/platform/trace/VexaTraceLogger.h"

#include <string>

// A connector configured from the options, connected by open and disconnected when it goes.
class CliConnection {
public:
    // Asks for the password when a user is given without a password variable. A missing URL
    // or password variable raises std::invalid_argument, Ctrl-C at the prompt CliInterrupted.
    explicit CliConnection(const CliOptions& options);
    // Raises what connect raises; a missing password variable raises std::invalid_argument.
    // Without --catalog, bCatalogUsed looks up the server's first catalog for the requests to
    // name; a command whose requests use no catalog (a Cancel, the Discover of the catalogs
    // themselves) spares the server that request.
    void open(bool bCatalogUsed = true);
    ~CliConnection();
    CliConnection(const CliConnection&) = delete;
    CliConnection& operator=(const CliConnection&) = delete;

    XMLAConnector& connector() { return m_connector; }

private:
    // The scheme, the token, the proxy and the client certificate of the options.
    void setUpAuthentication(const CliOptions& options);
    void useFirstCatalog();

    const CliOptions& m_options;
    VexaTraceLogger m_traceLogger;
    XMLAConnector m_connector;
    std::string m_sPassword;
};
