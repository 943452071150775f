// Prints a result in the format the options ask for: the grid that fits it, or with
// --format none the one-line summary.
#pragma once

#include "CliCommands.h"

#include <cstddef>

class XMLADataset;
class XMLARowset;

void printRowset(XMLARowset& rowset, const CliOptions& options, size_t nBytes, double dSeconds);
void printDataset(XMLADataset& dataset, const CliOptions& options, size_t nBytes, double dSeconds);
