#include "CliErrors.h"

#include "CliVisibleText.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/platform/soap/PloverException.h"
#include "quillet/platform/trace/VexException.h"

#include <ostream>
#include <stdexcept>
#include <string>

namespace {

// Messages are joined by line feeds; the report is one line, and shows the server's control
// characters rather than sending them to the terminal.
std::string oneLine(std::string sText) {
    while (!sText.empty() && (sText.back() == '\n' || sText.back() == '\r')) sText.pop_back();
    for (char& c : sText) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    return cliVisibleText(sText);
}

int statusOfCode(int nCode) {
    switch (nCode) {
        case QUILLET_ERROR_QUERY_CANCELLED:
            return CLI_EXIT_CANCELLED;
        case QUILLET_ERROR_SOAP_FAULT:
        case QUILLET_ERROR_SERVER:
            return CLI_EXIT_SERVER_FAULT;
        case QUILLET_ERROR_QUERY_TIMEOUT:
            return CLI_EXIT_TIMEOUT;
        case QUILLET_ERROR_HTTP:
            return CLI_EXIT_CONNECTION;
        // What the user typed cannot be sent as it is.
        case QUILLET_ERROR_INVALID_NAME:
        case QUILLET_ERROR_INVALID_HEADER_VALUE:
        case QUILLET_ERROR_LOCALE_INVALID:
            return CLI_EXIT_USAGE;
        default:
            return CLI_EXIT_FAILURE;
    }
}

}  // namespace

int reportFailure(const std::exception& failure, std::ostream& err) {
    if (const auto* pVex = dynamic_cast<const VexException*>(&failure)) {
        err << "quillet: " << oneLine(pVex->render()) << " (error " << pVex->getCode() << ")\n";
        return statusOfCode(pVex->getCode());
    }
    if (const auto* pTransport = dynamic_cast<const PloverException*>(&failure)) {
        err << "quillet: connection failed: " << oneLine(pTransport->getText()) << " (error " << pTransport->getCode()
            << ")\n";
        return CLI_EXIT_CONNECTION;
    }
    err << "quillet: " << oneLine(failure.what()) << '\n';
    return dynamic_cast<const std::invalid_argument*>(&failure) != nullptr ? CLI_EXIT_USAGE : CLI_EXIT_FAILURE;
}
