#include "CliCommands.h"
#include "CliConnection.h"
#include "CliDiscoverRequest.h"
#include "CliErrors.h"
#include "CliPrint.h"
#include "CliRequests.h"

#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARowset.h"

#include <iostream>
#include <memory>

namespace {

// Runs one request on a connection, with Ctrl-C turned into a cancel of it.
template <typename Request>
int runLive(const CliOptions& options, bool bCatalogUsed, const Request& request) {
    try {
        CliConnection connection(options);
        const CliInterruptGuard guard(connection.connector());
        connection.open(bCatalogUsed);
        request(connection.connector());
        return CLI_EXIT_OK;
    } catch (const std::exception& failure) {
        return reportFailure(failure, std::cerr);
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
                         const CliStopwatch& stopwatch) {
    XMLADiscoverQuery query(cliRequestType(sType));
    cliAddRestrictions(query, vRestrictions);
    const unsigned long long nBefore = connector.getBytesReceived();
    XMLARowset* pRowset = connector.discover(query, 0);
    if (pRowset != nullptr) printRowset(*pRowset, options, connector.getBytesReceived() - nBefore, stopwatch.seconds());
}

void cliExecuteAndPrint(XMLAConnector& connector, const std::string& sStatement, const CliOptions& options,
                        const CliStopwatch& stopwatch) {
    const unsigned long long nBefore = connector.getBytesReceived();
    const std::unique_ptr<XMLADataset> pDataset(connector.execute(I18NString(sStatement), 0));
    printDataset(*pDataset, options, connector.getBytesReceived() - nBefore, stopwatch.seconds());
}

int runDiscover(const std::string& sType, const std::vector<std::string>& vRestrictions, const CliOptions& options) {
    const CliStopwatch stopwatch;
    return runLive(options, usesCatalog(cliRequestType(sType)), [&](XMLAConnector& connector) {
        cliDiscoverAndPrint(connector, sType, vRestrictions, options, stopwatch);
    });
}

int runExecute(const std::string& sStatement, const CliOptions& options) {
    const CliStopwatch stopwatch;
    return runLive(options, true,
                   [&](XMLAConnector& connector) { cliExecuteAndPrint(connector, sStatement, options, stopwatch); });
}

int runCancel(const std::string& sRequestId, const CliOptions& options) {
    return runLive(options, false, [&](XMLAConnector& connector) { connector.cancel(sRequestId.c_str()); });
}
