/*
 * Prints an XMLA answer read from a file with the same printers as the live commands. The kind of
 * answer selects a handler and a printer; the parser drives the handler, which passes what it
 * reads to the printer as its receiver. Faults are checked once parsing is over, and a failure
 * becomes the exit code of the command.
 */
#include "CliAnswerFile.h"
#include "CliCommands.h"
#include "CliDatasetPrinter.h"
#include "CliErrors.h"
#include "CliPrint.h"
#include "CliRowsetPrinter.h"
#include "CliSummary.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/parsing/XMLAExecuteResponse.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/parsing/XMLATabularResponse.h"
#include "quillet/platform/base/I18NConverter.h"

#include <iostream>

namespace {

// A rejected document is reported as the connector reports it: a malformed answer.
void parseOrRaise(XERCES_CPP_NAMESPACE::DefaultHandler& handler, CliAnswerFile& answer) {
    XMLASAXParser parser(&handler);
    // A result of 0 means the parser gave up; its message and position go into the exception.
    if (parser.parse(answer) == 0) {
        Brim_THROW(XMLAException::CreateMalformedResponseException(parser.errorString(), parser.getCurrentLineNumber(),
                                                                   parser.getCurrentColumnNumber(), nullptr, nullptr),
                   "quillet parse");
    }
}

// The answer handed to the printer while it is parsed, then its end, once it holds no fault.
template <typename Handler, typename Printer>
void parseAndPrint(Handler& handler, Printer& printer, CliAnswerFile& answer) {
    // Set before parsing, because output is handed over during the parse and not collected for
    // afterwards.
    handler.m_pReceiver = &printer;
    printer.run([&] {
        parseOrRaise(handler, answer);
        handler.checkForFaults("quillet parse", nullptr);
        handler.checkForException("quillet parse", nullptr);
        // Reached only when the parse and both checks passed; an exception from any of them skips
        // the end.
        printer.receiveEnd();
    });
}

void printExecute(CliAnswerFile& answer, const CliOptions& options, const CliStopwatch& stopwatch) {
    I18NConverter converter("UTF-8");
    XMLAExecuteResponseHandler handler(converter, options.bConcise ? 1 : 0, options.nDictionaryLimit, 1, 0, nullptr);
    // No callback for the start of the answer is given, as there is no request to interrupt. The
    // byte count is asked of the file each time, so it follows the reading.
    CliDatasetPrinter printer(options, std::cout, std::cerr, nullptr, [&] { return answer.bytesRead(); }, stopwatch);
    parseAndPrint(handler, printer, answer);
}

// A Discover answer, or an Execute answer in the tabular form, as the live commands print them.
template <typename Handler>
void printRowset(CliAnswerFile& answer, const CliOptions& options, const CliStopwatch& stopwatch) {
    I18NConverter converter("UTF-8");
    // The handler is built on the converter, which is declared first so that it is destroyed last.
    Handler handler(converter, nullptr);
    CliRowsetPrinter printer(options, std::cout, std::cerr, nullptr, [&] { return answer.bytesRead(); }, stopwatch);
    parseAndPrint(handler, printer, answer);
}

}  // namespace

int runParse(const std::string& sPath, const CliOptions& options) {
    try {
        const CliStopwatch stopwatch;
        CliAnswerFile answer(sPath);
        if (answer.isExecuteAnswer()) {
            printExecute(answer, options, stopwatch);
        } else if (answer.isTabularAnswer()) {
            printRowset<XMLATabularResponseHandler>(answer, options, stopwatch);
        } else {
            // Whatever is neither an Execute nor a tabular answer is parsed as a Discover answer.
            printRowset<XMLADiscoverResponseHandler>(answer, options, stopwatch);
        }
        return CLI_EXIT_OK;
    } catch (const std::exception& failure) {
        return reportFailure(failure, std::cerr);
    }
}
