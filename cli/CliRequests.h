// The two requests the command and its shell run on an open connector: a Discover named by
// its type and NAME=VALUE restrictions, and an Execute; each prints its result as the options
// ask, timed from the stopwatch the caller started, and tells the guard when the answer is in.
#pragma once

#include "CliCommands.h"
#include "CliSummary.h"

#include <string>
#include <vector>

class CliInterruptGuard;
class XMLAConnector;

void cliDiscoverAndPrint(XMLAConnector& connector, const std::string& sType,
                         const std::vector<std::string>& vRestrictions, const CliOptions& options,
                         CliInterruptGuard& guard, const CliStopwatch& stopwatch);
void cliExecuteAndPrint(XMLAConnector& connector, const std::string& sStatement, const CliOptions& options,
                        CliInterruptGuard& guard, const CliStopwatch& stopwatch);
