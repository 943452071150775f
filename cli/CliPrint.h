// Prints a result in the format the options ask for: the grid that fits it, or with
// --format none the one-line summary. On a terminal the table format fits itself to the
// terminal (expanded display when asked, the pager for long output). The output is flushed
// and checked: a result that could not be written is a failure, not a success.
#pragma once

#include "CliCommands.h"

#include <cstddef>
#include <stdexcept>

class XMLADataset;
class XMLARowset;

// Raised when standard output refuses the result ("cannot write the output: <reason>"). A
// reader that went away (a pipe into head) ends the command quietly by SIGPIPE instead, as
// any program in a pipeline ends.
class CliOutputFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void printRowset(XMLARowset& rowset, const CliOptions& options, size_t nBytes, double dSeconds);
void printDataset(XMLADataset& dataset, const CliOptions& options, size_t nBytes, double dSeconds);
