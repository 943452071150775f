// Where the quillet command takes secrets from: environment variables the user names (never
// the command line, where every process of the machine can read them) and, for bearer tokens,
// a command the user gives that prints one (a cloud CLI's get-access-token), run again when the
// server refuses the token it printed before.
#pragma once

#include "quillet/connector/XMLAConnector.h"

#include <map>
#include <string>

// The variable's value; std::invalid_argument naming the option when it is not set.
std::string cliSecretFromEnvironment(const std::string& sVariable, const char* psOption);

// A token provider that runs the command with /bin/sh and takes the first line it prints,
// without its line end. A command that fails, prints nothing or more than a token can be
// raises std::runtime_error (its output is not repeated: it may be a secret).
XMLATokenProvider cliTokenCommand(const std::string& sCommand);

// basic, negotiate, ntlm, bearer and any, as --auth takes them; basic, negotiate and ntlm, as
// --proxy-auth does.
const std::map<std::string, XMLAAuthenticationScheme>& cliAuthenticationNames();
const std::map<std::string, XMLAAuthenticationScheme>& cliProxyAuthenticationNames();
