/*
 * Runs the discover, execute and cancel commands against a live connector. The run functions hand
 * a lambda to one shared template, which opens the connection, calls the lambda and turns a thrown
 * std::exception into an exit code. The two print functions take a connector that is already open
 * and do not connect themselves. They choose a printer, and the connector streams the answer into
 * it.
 */
#include "CliCommands.h"
#include "CliConnection.h"
#include "CliDatasetPrinter.h"
#include "CliDiscoverRequest.h"
#include "CliErrors.h"
#include "CliInterrupt.h"
#include "CliPrint.h"
#include "CliRequests.h"
#include "CliRowsetPrinter.h"

#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLADiscoverQuery.h"

#include <iostream>
#include <memory>

namespace {

// Runs one request on a connection, with Ctrl-C turned into a cancel of it or a stop of its output.
template <typename Request>
int runLive(const CliOptions& options, bool bCatalogUsed, const Request& request) {
    try {
        // The guard is tied to this connection's connector, so it is made after the connection and
        // destroyed before it. It comes before open() so that it is already in place while the
        // connection is being opened.
        CliConnection connection(options);
        CliInterruptGuard guard(connection.connector());
        connection.open(bCatalogUsed);
        request(connection.connector(), guard);
        return CLI_EXIT_OK;
    } catch (const std::exception& failure) {
        return cliReportFailure(failure, std::cerr);
    }
}

// The rowsets that are not per catalog; the catalogs rowset would be cut to the first one.
bool usesCatalog(XMLADiscoverTypeEnum eType) {
    switch (eType) {
        case XMLADiscoverDataSources:
        case XMLADiscoverProviderProperties:
        case XMLADiscoverEnumerators:
        case XMLADiscoverCatalogs:
        case XMLADiscoverFunctions:
            return false;
        default:
            return true;
    }
}

}  // namespace

void cliDiscoverAndPrint(XMLAConnector& connector, const std::string& sType,
                         const std::vector<std::string>& vRestrictions, const CliOptions& options,
                         CliInterruptGuard& guard, const CliStopwatch& stopwatch) {
    const std::unique_ptr<XMLADiscoverQuery> pQuery = cliDiscoverQuery(sType);
    cliAddRestrictions(*pQuery, vRestrictions);
    // The connector's count runs on from one request to the next, so the size of this answer is a
    // difference: 5000 before and 7400 now give 2400 bytes.
    const unsigned long long nBefore = connector.getBytesReceived();
    CliRowsetPrinter printer(
        options, std::cout, std::cerr, [&] { guard.answerReceived(); },
        [&] { return static_cast<size_t>(connector.getBytesReceived() - nBefore); }, stopwatch);
    printer.run([&] { connector.discoverStreaming(*pQuery, printer, 0); });
}

void cliExecuteAndPrint(XMLAConnector& connector, const std::string& sStatement, const CliOptions& options,
                        CliInterruptGuard& guard, const CliStopwatch& stopwatch) {
    const unsigned long long nBefore = connector.getBytesReceived();
    const auto started = [&] { guard.answerReceived(); };
    const auto bytes = [&] { return static_cast<size_t>(connector.getBytesReceived() - nBefore); };
    // The printer has to match the streaming call: tabular answers go to the rowset printer, the
    // others to the dataset printer. Both take the two callbacks above, which refer to this call's
    // locals and must not be used after it returns.
    if (cliExecutesTabular(options.eExecuteForm, sStatement)) {
        CliRowsetPrinter printer(options, std::cout, std::cerr, started, bytes, stopwatch);
        printer.run([&] { connector.executeTabularStreaming(I18NString(sStatement), printer); });
        return;
    }
    CliDatasetPrinter printer(options, std::cout, std::cerr, started, bytes, stopwatch);
    printer.run([&] { connector.executeStreaming(I18NString(sStatement), printer, 0); });
}

int runDiscover(const std::string& sType, const std::vector<std::string>& vRestrictions, const CliOptions& options) {
    // Made before the connection, so a time counted from here includes the connecting.
    const CliStopwatch stopwatch;
    return runLive(options, usesCatalog(cliRequestType(sType)), [&](XMLAConnector& connector, CliInterruptGuard& guard) {
        cliDiscoverAndPrint(connector, sType, vRestrictions, options, guard, stopwatch);
    });
}

int runExecute(const std::string& sStatement, const CliOptions& options) {
    const CliStopwatch stopwatch;
    return runLive(options, true, [&](XMLAConnector& connector, CliInterruptGuard& guard) {
        cliExecuteAndPrint(connector, sStatement, options, guard, stopwatch);
    });
}

int runCancel(const std::string& sRequestId, const CliOptions& options) {
    return runLive(options, false,
                   [&](XMLAConnector& connector, CliInterruptGuard&) { connector.cancel(sRequestId.c_str()); });
}
