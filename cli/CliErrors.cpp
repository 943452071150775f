#include "CliErrors.h"

#include "CliPrint.h"
#include "CliVisibleText.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/platform/soap/PloverException.h"
#include "quillet/platform/trace/VexException.h"

#include <cctype>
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
        case QUILLET_ERROR_PATH_NOT_FOUND:
            return CLI_EXIT_CONNECTION;
        case QUILLET_ERROR_USER_NAME:
            return CLI_EXIT_AUTHORISATION;
        // What the user typed cannot be sent as it is.
        case QUILLET_ERROR_INVALID_NAME:
        case QUILLET_ERROR_INVALID_HEADER_VALUE:
        case QUILLET_ERROR_LOCALE_INVALID:
            return CLI_EXIT_USAGE;
        default:
            return CLI_EXIT_FAILURE;
    }
}

// The transport's texts start with the part of the library that raised them
// ("PloverConnection: ..."), which tells a user nothing.
std::string withoutRaiser(const std::string& sText) {
    const size_t nColon = sText.find(": ");
    if (nColon == std::string::npos || nColon == 0) return sText;
    for (size_t i = 0; i < nColon; ++i) {
        const char c = sText[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != ':') return sText;
    }
    return sText.substr(nColon + 2);
}

// libcurl's code for a server certificate that no trusted authority signed.
constexpr int CURL_PEER_NOT_VERIFIED = 60;

int reportTransportFailure(const PloverException& failure, std::ostream& err) {
    std::string sText = oneLine(withoutRaiser(failure.getText()));
    if (failure.getCode() == CURL_PEER_NOT_VERIFIED) sText += "; --cafile FILE trusts the authority that signed it";
    switch (failure.getCode()) {
        case PLOVER_BAD_CONFIGURATION:
            err << "quillet: " << sText << " (error " << failure.getCode() << ")\n";
            return CLI_EXIT_USAGE;
        case PLOVER_MALFORMED_ANSWER:
            err << "quillet: malformed answer: " << sText << " (error " << failure.getCode() << ")\n";
            return CLI_EXIT_FAILURE;
        default:
            err << "quillet: cannot reach the server: " << sText << " (error " << failure.getCode() << ")\n";
            return CLI_EXIT_CONNECTION;
    }
}

}  // namespace

int reportFailure(const std::exception& failure, std::ostream& err) {
    if (const auto* pVex = dynamic_cast<const VexException*>(&failure)) {
        err << "quillet: " << oneLine(pVex->render()) << " (error " << pVex->getCode() << ")\n";
        return statusOfCode(pVex->getCode());
    }
    if (const auto* pTransport = dynamic_cast<const PloverException*>(&failure)) {
        return reportTransportFailure(*pTransport, err);
    }
    err << "quillet: " << oneLine(failure.what()) << '\n';
    if (dynamic_cast<const CliOutputFailure*>(&failure) != nullptr) return CLI_EXIT_OUTPUT;
    return dynamic_cast<const std::invalid_argument*>(&failure) != nullptr ? CLI_EXIT_USAGE : CLI_EXIT_FAILURE;
}
