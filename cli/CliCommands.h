// The subcommands of the quillet command, each run with its parsed options; each answers the
// process's exit status and reports its own failures.
#pragma once

#include "CliExecuteForm.h"
#include "CliOutput.h"
#include "CliResultGrids.h"

#include "quillet/connector/XMLAConnector.h"

#include <string>
#include <vector>

// The options every subcommand shares.
struct CliOptions {
    CliFormat eFormat = CliFormat::eTable;
    // Execute answers in the concise form, and how many strings its dictionary may hold.
    bool bConcise = false;
    unsigned nDictionaryLimit = 0;
    // The table format: expanded display, the columns a cell may take (0: all), and whether
    // long output on a terminal may go through the pager.
    CliExpanded eExpanded = CliExpanded::eAuto;
    size_t nMaxWidth = 60;
    bool bNoPager = false;
    // Unset (eAuto), captions in the machine formats and captions told apart in the table.
    CliLabels eLabels = CliLabels::eAuto;

    // The server: an address such as http://host:8080/xmla, and who asks. The password comes
    // from the environment variable named, or from a prompt on the terminal; never from the
    // command line.
    std::string sUrl;
    std::string sUser;
    std::string sPasswordVariable;
    // How the command authenticates; bearer tokens come from a variable or a command, and the
    // proxy's password and the client key's pass phrase from variables.
    XMLAAuthenticationScheme eAuth = XMLAAuthenticationBasic;
    bool bDelegate = false;
    std::string sTokenVariable;
    std::string sTokenCommand;
    std::string sProxy;
    XMLAAuthenticationScheme eProxyAuth = XMLAAuthenticationBasic;
    std::string sProxyUser;
    std::string sProxyPasswordVariable;
    std::string sClientCertificate;
    std::string sClientKey;
    std::string sKeyPasswordVariable;
    std::string sCatalog;
    std::string sLocale;
    int nTimeoutSeconds = 0;
    int nConnectTimeoutSeconds = 30;
    int nRetries = 1;
    std::string sRequestId;
    // XMLA properties NAME=VALUE sent with every request.
    std::vector<std::string> vProperties;
    // Statement parameters NAME=VALUE sent with every Execute.
    std::vector<std::string> vParameters;
    // Execute answers as one rowset (Format Tabular) or as a dataset: as the statement calls
    // for, unless an option forces one.
    CliExecuteForm eExecuteForm = CliExecuteForm::eByStatement;
    // https: the certificate authorities to trust instead of the system's, or none at all.
    std::string sCertificateAuthorities;
    bool bInsecure = false;
    // Request and response log files go here when set.
    std::string sLogDirectory;
    bool bTrace = false;
    // The shell on a script: stop at the first statement or command that fails.
    bool bBail = false;
};

// Prints a saved Discover or Execute answer as the command prints a live one.
int runParse(const std::string& sPath, const CliOptions& options);
// TYPE is a request type's name (MDSCHEMA_CUBES, in any case) or its number; restrictions are
// NAME=VALUE texts.
int runDiscover(const std::string& sType, const std::vector<std::string>& vRestrictions, const CliOptions& options);
int runExecute(const std::string& sStatement, const CliOptions& options);
int runCancel(const std::string& sRequestId, const CliOptions& options);
// An interactive prompt on a terminal, or a script on standard input: statements end with ';'
// or a blank line.
int runShell(const CliOptions& options);
