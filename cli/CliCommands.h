// The subcommands of the quillet command, each run with its parsed options; each answers the
// process's exit status and reports its own failures.
#pragma once

#include "CliOutput.h"

#include <string>

// The options every subcommand shares.
struct CliOptions {
    CliFormat eFormat = CliFormat::eTable;
    // Execute answers in the concise form, and how many strings its dictionary may hold.
    bool bConcise = false;
    unsigned nDictionaryLimit = 0;
};

// Prints a saved Discover or Execute answer as the command prints a live one.
int runParse(const std::string& sPath, const CliOptions& options);
