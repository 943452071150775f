// The password prompt of the live subcommands: asked on the terminal (/dev/tty, so that it works
// when standard input and output are redirected), typed without echo.
#pragma once

#include <string>

// Empty when there is no terminal to ask. Ctrl-C at the prompt raises CliInterrupted, with the
// terminal's settings put back first.
std::string cliAskPassword(const std::string& sUser);
