// Everything the live subcommands share: the connection options, a connector set up from them
// and connected, and the guard that turns Ctrl-C into a cancel of the running request (and
// shows a progress line while a request waits long on a terminal).
#pragma once

#include "CliCommands.h"

#include "quillet/connector/XMLAConnector.h"
#include "quillet/platform/trace/VexaTraceLogger.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

// A connector configured from the options, connected by open and disconnected when it goes.
class CliConnection {
public:
    // A missing URL raises std::invalid_argument.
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
    void useFirstCatalog();

    const CliOptions& m_options;
    VexaTraceLogger m_traceLogger;
    XMLAConnector m_connector;
};

// While it lives, SIGINT (Ctrl-C) cancels the connector's running request instead of ending the
// process, and a request that runs longer than a second on a terminal shows its elapsed time on
// standard error. The signal is taken by a thread of its own, so nothing unsafe runs in a
// signal handler.
class CliInterruptGuard {
public:
    explicit CliInterruptGuard(XMLAConnector& connector);
    ~CliInterruptGuard();
    CliInterruptGuard(const CliInterruptGuard&) = delete;
    CliInterruptGuard& operator=(const CliInterruptGuard&) = delete;

    // Whether Ctrl-C was pressed while the guard lived.
    bool interrupted() const { return m_bInterrupted.load(); }

private:
    void watch();

    XMLAConnector& m_connector;
    void (*m_pPreviousHandler)(int) = nullptr;
    std::atomic<bool> m_bInterrupted{false};
    std::atomic<bool> m_bDone{false};
    std::thread m_watcher;
};
