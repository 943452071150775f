#include "CliPrint.h"

#include "CliInterrupt.h"
#include "CliResultGrids.h"
#include "CliSummary.h"

#include <iostream>

void printRowset(XMLARowset& rowset, const CliOptions& options, size_t nBytes, double dSeconds) {
    if (options.eFormat == CliFormat::eNone) {
        std::cout << summarizeRowset(rowset, nBytes, dSeconds) << '\n';
    } else {
        writeGrid(CliInterruptibleGrid(CliRowsetGrid(rowset)), options.eFormat, std::cout);
    }
}

void printDataset(XMLADataset& dataset, const CliOptions& options, size_t nBytes, double dSeconds) {
    if (options.eFormat == CliFormat::eNone) {
        std::cout << summarizeDataset(dataset, nBytes, dSeconds) << '\n';
    } else {
        // People read the server's formatted values; programs get the values themselves.
        writeGrid(CliInterruptibleGrid(*makeDatasetGrid(dataset, options.eFormat == CliFormat::eTable)), options.eFormat,
                  std::cout);
    }
}
