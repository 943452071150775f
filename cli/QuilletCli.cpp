// The quillet command: an XMLA client on the command line, built on the library's public API
// the way a host program uses it. Subcommands parse a saved answer today; each prints its result
// in the format asked for and exits with a status that tells the kind of failure.
#include "CliCommands.h"
#include "CliErrors.h"

#include "quillet/lib/QuilletLifecycle.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <map>

namespace {

const std::map<std::string, CliFormat> FORMATS = {{"table", CliFormat::eTable}, {"csv", CliFormat::eCsv},
                                                  {"tsv", CliFormat::eTsv},     {"json", CliFormat::eJson},
                                                  {"none", CliFormat::eNone}};

void addOutputOptions(CLI::App& command, CliOptions& options) {
    command.add_option("--format", options.eFormat, "Output: table, csv (RFC 4180), tsv, json, or none (a summary line)")
        ->transform(CLI::CheckedTransformer(FORMATS, CLI::ignore_case));
    command.add_flag("--concise", options.bConcise, "Execute answers come in the concise form");
    command.add_option("--dictionary-limit", options.nDictionaryLimit,
                       "Strings the concise form's dictionary may hold");
}

// Starts the library for the command's life; a failed start is reported as any failure.
class LibraryScope {
public:
    LibraryScope() { QuilletInitialize(); }
    ~LibraryScope() { QuilletTerminate(); }
    LibraryScope(const LibraryScope&) = delete;
    LibraryScope& operator=(const LibraryScope&) = delete;
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"quillet: an XMLA client for OLAP servers (Discover, Execute, Cancel)", "quillet"};
    app.require_subcommand(1);
    CliOptions options;
    std::string sPath;

    CLI::App* pParse = app.add_subcommand("parse", "Print a saved Discover or Execute answer without a server");
    pParse->add_option("FILE", sPath, "A response log file, or a captured body with or without HTTP headers; - reads standard input")
        ->required();
    addOutputOptions(*pParse, options);
    pParse->footer("Examples:\n  quillet parse logs/execute_response.xml\n  curl ... | quillet parse - --format csv");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? CLI_EXIT_OK : CLI_EXIT_USAGE;
    }
    try {
        const LibraryScope library;
        if (pParse->parsed()) return runParse(sPath, options);
    } catch (const std::exception& failure) {
        return reportFailure(failure, std::cerr);
    }
    return CLI_EXIT_USAGE;
}
