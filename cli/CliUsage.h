// How the quillet command line reads when it is wrong: option values checked with messages that
// say what is allowed, and a command line that does not parse reported in one line with the
// way to the help (an unknown subcommand with the one probably meant).
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

// Turns a format's name (any case) into the value --format binds; any other name fails with
// the list of formats.
CLI::Validator cliFormatTransform();

// The name of vNames that sWord is most likely a misspelling or an abbreviation of, or empty.
std::string cliClosestName(const std::string& sWord, const std::vector<std::string>& vNames);

// Prints the help or version asked for, or the error, and answers the exit status.
int cliReportUsage(const CLI::App& app, const CLI::ParseError& error);
