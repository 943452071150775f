// How the quillet command reports a failure: one line on standard error with the library's
// message texts (the error code last), and an exit status that tells the kind of failure.
#pragma once

#include <exception>
#include <iosfwd>

enum CliExitStatus : int {
    CLI_EXIT_OK = 0,
    // A file or an answer that cannot be read: missing, not an answer, malformed.
    CLI_EXIT_FAILURE = 1,
    CLI_EXIT_USAGE = 2,
    // The server cannot be reached or has no XMLA service there: refused, unknown host, TLS,
    // HTTP errors.
    CLI_EXIT_CONNECTION = 3,
    CLI_EXIT_SERVER_FAULT = 4,
    CLI_EXIT_TIMEOUT = 5,
    // The server refused the user name or password (HTTP 401, 403, 407).
    CLI_EXIT_AUTHORISATION = 6,
    // Standard output refused the result (CliOutputFailure).
    CLI_EXIT_OUTPUT = 7,
    CLI_EXIT_CANCELLED = 130
};

// Writes the line for the exception and answers the exit status of its kind;
// std::invalid_argument stands for bad input on the command line.
int reportFailure(const std::exception& failure, std::ostream& err);
