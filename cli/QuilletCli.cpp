// The quillet command: an XMLA client on the command line, built on the library's public API
// the way a host program uses it. Each subcommand prints its result in the format asked for and
// exits with a status that tells the kind of failure (CliErrors.h). The connection and output
// options may come before the subcommand as well as after it.
#include "CliCommands.h"
#include "CliCredentials.h"
#include "CliErrors.h"
#include "CliStatement.h"
#include "CliUsage.h"

#include "quillet/lib/QuilletLifecycle.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

namespace {

// Separate from addConnectionOptions so that parse, which needs no server, can take these alone.
// CLI11 keeps references to the members of options, so that object must outlive the parse.
void addOutputOptions(CLI::App& command, CliOptions& options) {
    // The transform leaves a number in place of the name, so default_str gives the help a readable
    // default. It changes the help text only; without the option, the value CliOptions starts with
    // stays.
    command.add_option("--format", options.eFormat, "Output: table, csv (RFC 4180), tsv, json, or none (a summary line)")
        ->transform(cliFormatTransform())
        ->type_name("FORMAT")
        ->default_str("table");
    command.add_flag("--concise", options.bConcise, "Execute answers come in the concise form");
    // The upper bound is the largest unsigned 32-bit number. The empty description keeps the range
    // out of the help.
    command.add_option("--dictionary-limit", options.nDictionaryLimit,
                       "Strings the concise form's dictionary may hold; 0: no limit")
        ->check(CLI::Range(0L, 4294967295L).description(""))
        ->type_name("N");
    command.add_option("--max-width", options.nMaxWidth, "Table: the columns a value may take before it is cut; 0 shows all")
        ->type_name("N")
        ->capture_default_str();
    // A flag given without a value reads "true".
    std::map<std::string, CliExpanded> mExpanded = cliExpandedNames();
    // Lets a bare --expanded pass the check below and mean eOn. The entry goes into a local copy,
    // so the names cliExpandedNames gives out are not changed.
    mExpanded.emplace("true", CliExpanded::eOn);
    command.add_flag("--expanded", options.eExpanded,
                     "Table: one field per line; =auto (the default) when a row is wider than the terminal, =off never")
        ->transform(CLI::CheckedTransformer(mExpanded, CLI::ignore_case))
        ->option_text("[=on|off|auto]");
    // CheckedTransformer refuses text that is neither a name in the map nor one of its values,
    // where a plain Transformer would pass it on. The option_text takes the place of the type and
    // default in the help.
    command.add_option("--labels", options.eLabels,
                       "Members by caption, unique name or both (default: captions, unique names where captions repeat in the table)")
        ->transform(CLI::CheckedTransformer(cliLabelNames(), CLI::ignore_case))
        ->option_text("unique|caption|both");
    command.add_flag("--no-pager", options.bNoPager, "Table: never page long output on a terminal (or set PAGER empty)");
}

// Called for the app itself and for the subcommands that talk to a server, each time binding the
// same members of options. So quillet --catalog Sales discover TYPE and quillet discover TYPE
// --catalog Sales fill the same field, and an option that is not given leaves its member
// untouched.
void addConnectionOptions(CLI::App& command, CliOptions& options) {
    command.add_option("--url", options.sUrl, "The server's XMLA address, http(s)://host[:port]/path (default: $QUILLET_URL)");
    command.add_option("--user", options.sUser, "The user for basic or ntlm (DOMAIN\\user or user@domain) authorisation");
    // Takes the name of a variable, not the password, so the secret does not appear among the
    // command's arguments. The token, proxy and key pass phrase variables below follow the same
    // pattern.
    command.add_option("--password-env", options.sPasswordVariable,
                       "The environment variable that holds the password (else it is asked for on the terminal)");
    command.add_option("--auth", options.eAuth,
                       "basic (the default), negotiate (Kerberos: the ticket of kinit), ntlm, bearer (a token), or any "
                       "(the scheme the server asks for)")
        ->transform(CLI::CheckedTransformer(cliAuthenticationNames(), CLI::ignore_case))
        ->option_text("basic|negotiate|ntlm|bearer|any");
    command.add_flag("--delegate", options.bDelegate, "negotiate: hand the server a ticket to act as you (off by default)");
    command.add_option("--token-env", options.sTokenVariable, "bearer: the environment variable that holds the token")
        ->type_name("VAR");
    command.add_option("--token-command", options.sTokenCommand,
                       "bearer: a command that prints a token (run again when the server refuses it)")
        ->type_name("CMD");
    command.add_option("--proxy", options.sProxy, "The proxy to go through (default: $https_proxy, $http_proxy, $no_proxy)")
        ->type_name("URL");
    command.add_option("--proxy-auth", options.eProxyAuth,
                       "How the proxy is answered: basic (the default), negotiate (Kerberos) or ntlm")
        ->transform(CLI::CheckedTransformer(cliProxyAuthenticationNames(), CLI::ignore_case))
        ->option_text("basic|negotiate|ntlm");
    command.add_option("--proxy-user", options.sProxyUser, "The proxy's user, with the password of --proxy-password-env");
    command.add_option("--proxy-password-env", options.sProxyPasswordVariable,
                       "The environment variable that holds the proxy's password")
        ->type_name("VAR");
    // ExistingFile is checked during the parse, so a wrong path ends as a usage error before the
    // library starts. The key and the authorities file are checked the same way.
    command.add_option("--cert", options.sClientCertificate, "https: a client certificate (PEM) for servers that ask for one")
        ->check(CLI::ExistingFile);
    command.add_option("--key", options.sClientKey, "https: the client certificate's key (PEM)")->check(CLI::ExistingFile);
    command.add_option("--key-password-env", options.sKeyPasswordVariable,
                       "The environment variable that holds the client key's pass phrase")
        ->type_name("VAR");
    command.add_option("--catalog", options.sCatalog, "The catalog (database) the requests are for");
    command.add_option("--locale", options.sLocale, "A locale name such as de-DE; its identifier is sent too");
    // The limit of 86400 seconds is one day; a value outside the range fails the parse.
    command.add_option("--timeout", options.nTimeoutSeconds, "Seconds a request may take; 0 waits for ever")
        ->check(CLI::Range(0, 86400).description(""))
        ->type_name("SECONDS");
    command.add_option("--retries", options.nRetries, "Attempts after a broken connection")
        ->check(CLI::Range(0, 100).description(""))
        ->type_name("N");
    // The 30 here is help text only. The value in force comes from CliOptions, so a change of that
    // default has to be repeated here.
    command.add_option("--connect-timeout", options.nConnectTimeoutSeconds,
                       "Seconds connecting may take (TCP, TLS, and the first answer when --timeout is 0); 0: no limit")
        ->check(CLI::Range(0, 86400).description(""))
        ->type_name("SECONDS")
        ->default_str("30");
    command.add_option("--request-id", options.sRequestId, "Sent with each request, so that it can be cancelled");
    // The empty default_str replaces the default text that always_capture_default would record for
    // the empty list.
    command.add_option("--property", options.vProperties, "An XMLA property NAME=VALUE sent with each request; may be repeated")
        ->type_name("NAME=VALUE")
        ->default_str("");
    command.add_option("--cafile", options.sCertificateAuthorities,
                       "https: trust the certificate authorities of this PEM file instead of the system's")
        ->check(CLI::ExistingFile);
    command.add_flag("--insecure", options.bInsecure, "https: accept any server certificate (for test servers only)");
    command.add_option("--log-dir", options.sLogDirectory, "Write each request and answer to files in this directory");
    command.add_flag("--trace", options.bTrace, "Trace lines on standard error");
    // A command given the connection options has the output options too. Calling addOutputOptions
    // on it again would make CLI11 throw, because the names are already taken.
    addOutputOptions(command, options);
}

// Starts the library for the command's life; a failed start is reported as any failure.
class LibraryScope {
public:
    // If this throws, the object was never constructed and its destructor does not run, so
    // QuilletTerminate is called only after a start that succeeded.
    LibraryScope() { QuilletInitialize(); }
    ~LibraryScope() { QuilletTerminate(); }
    // A copy would call QuilletTerminate a second time for one start.
    LibraryScope(const LibraryScope&) = delete;
    LibraryScope& operator=(const LibraryScope&) = delete;
};

}  // namespace

// Declares the options and subcommands, lets the parse fill the local variables bound to them,
// then runs the one subcommand that was given and returns its status. Those variables are bound by
// reference, so they are declared in main and live until the chosen command has returned.
int main(int argc, char** argv) {
    CLI::App app{"quillet: an XMLA client for OLAP servers (Discover, Execute, Cancel)", "quillet"};
    // Exactly one subcommand: with none, the parse throws the RequiredError that cliReportUsage
    // turns into a list of the names.
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("quillet ") + QUILLET_VERSION_TEXT);
    // Inherited by the subcommands: help shows each option's default.
    app.option_defaults()->always_capture_default();
    CliOptions options;
    std::string sPath;
    // Has to follow the option_defaults call above, since defaults apply only to options and
    // subcommands added after it.
    addConnectionOptions(app, options);

    std::string sType;
    std::vector<std::string> vRestrictions;
    CLI::App* pDiscover = app.add_subcommand("discover", "Run a Discover and print its rowset");
    pDiscover->add_option("TYPE", sType, "The rowset, by name (MDSCHEMA_CUBES, DBSCHEMA_TABLES or any other, any case) or number")->required();
    pDiscover->add_option("--restrict", vRestrictions, "A restriction NAME=VALUE; may be repeated")
        ->type_name("NAME=VALUE")
        ->default_str("");
    addConnectionOptions(*pDiscover, options);
    pDiscover->footer("Examples:\n  quillet discover MDSCHEMA_CUBES --url http://localhost:8080/xmla\n"
                      "  quillet discover mdschema_members --restrict CUBE_NAME=Sales --restrict LEVEL_NUMBER=1");

    std::string sStatement;
    std::string sStatementFile;
    CLI::App* pExecute = app.add_subcommand("execute", "Run a statement and print its dataset (or its rowset: see --tabular)");
    // Kept so that the count can be asked after the parse; sStatement alone cannot tell an empty
    // statement from none.
    const CLI::Option* pMdx =
        pExecute->add_option("MDX", sStatement, "The statement; without it, --file or standard input");
    pExecute->add_option("--file", sStatementFile, "Read the statement from this file");
    // Without either, DRILLTHROUGH, EVALUATE, DEFINE and SELECT ... FROM $SYSTEM. get the tabular form.
    CLI::Option* pTabular = pExecute->add_flag_callback(
        "--tabular", [&options] { options.eExecuteForm = CliExecuteForm::eTabular; },
        "Ask for the answer as one rowset (Format Tabular); the default for drill-through, DAX and DMV queries");
    // Like --tabular, it writes eExecuteForm only when given, so without either flag the starting
    // value remains and the form can still depend on the statement. Giving both flags fails the
    // parse.
    pExecute->add_flag_callback(
        "--multidimensional", [&options] { options.eExecuteForm = CliExecuteForm::eMultidimensional; },
        "Ask for the answer as a dataset (Format Multidimensional), whatever the statement")
        ->excludes(pTabular);
    // One value an occurrence, so that the statement after it stays the statement.
    pExecute->add_option("--param", options.vParameters, "A statement parameter NAME=VALUE; may be repeated")
        ->allow_extra_args(false)
        ->type_name("NAME=VALUE")
        ->default_str("");
    addConnectionOptions(*pExecute, options);
    pExecute->footer("Examples:\n  quillet execute 'SELECT [Measures].[Unit Sales] ON 0, [Product].Children ON 1 FROM [Sales]'\n"
                     "  quillet execute --file query.mdx --format csv > result.csv\n"
                     "  quillet execute --tabular 'EVALUATE Sales' --format json");

    CLI::App* pShell = app.add_subcommand("shell", "An interactive prompt: end statements with ; or a blank line");
    addConnectionOptions(*pShell, options);
    pShell->add_flag("--bail", options.bBail, "A script on standard input stops at the first statement that fails");
    pShell->footer("Inside: an MDX statement ending with ;   \\d TYPE [NAME=VALUE ...]   \\format csv   \\x   \\o FILE\n"
                   "\\timing   \\session begin|end   \\? (all commands)   \\q. Ctrl-C cancels the running statement.");

    // The request to stop, held apart from options.sRequestId, which --request-id fills with the
    // id to send along.
    std::string sCancelId;
    CLI::App* pCancel = app.add_subcommand("cancel", "Ask the server to stop the request with this request id");
    pCancel->add_option("REQUEST_ID", sCancelId, "The id the request was sent with (--request-id)")->required();
    addConnectionOptions(*pCancel, options);

    CLI::App* pParse = app.add_subcommand("parse", "Print a saved Discover or Execute answer without a server");
    pParse->add_option("FILE", sPath, "A response log file, or a captured body with or without HTTP headers; - reads standard input")
        ->required();
    // Connection options are not accepted after parse, but they still are before it, because the
    // app itself declares them.
    addOutputOptions(*pParse, options);
    pParse->footer("Examples:\n  quillet parse logs/execute_response.xml\n  curl ... | quillet parse - --format csv");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Returns before LibraryScope exists, so help, version and usage errors never start the
        // library.
        return cliReportUsage(app, error);
    }
    // Not CLI11's envname: every subcommand binds --url to the same member, and the environment
    // would be applied to it again for the subcommands not given.
    if (options.sUrl.empty() && std::getenv("QUILLET_URL") != nullptr) options.sUrl = std::getenv("QUILLET_URL");
    try {
        // Inside the try block so that a failed start reaches the handler below. When a command
        // throws, unwinding destroys this object first: reportFailure runs after QuilletTerminate
        // and must not need a started library.
        const LibraryScope library;
        // Since exactly one subcommand was parsed, the order of these tests does not affect which
        // one runs.
        if (pParse->parsed()) return runParse(sPath, options);
        if (pDiscover->parsed()) return runDiscover(sType, vRestrictions, options);
        if (pShell->parsed()) return runShell(options);
        if (pCancel->parsed()) return runCancel(sCancelId, options);
        if (pExecute->parsed()) {
            // For execute '' the count is 1 and the argument is an empty string; for execute alone
            // it is 0 and the argument is nullopt, which leaves the choice to --file or standard
            // input.
            const std::optional<std::string> argument = pMdx->count() > 0 ? std::optional(sStatement) : std::nullopt;
            // The statement is read inside the try block too, so an exception while reading it is
            // reported like a failure of the request.
            return runExecute(cliStatement(argument, sStatementFile, std::cin), options);
        }
    } catch (const std::exception& failure) {
        return reportFailure(failure, std::cerr);
    }
    // Reached only if no subcommand was parsed, which require_subcommand has already turned into a
    // parse error; it gives main a defined status on that path.
    return CLI_EXIT_USAGE;
}
