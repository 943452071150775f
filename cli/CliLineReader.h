// Where the shell reads its lines from. On a terminal (standard input and output both one):
// libedit's line editing in the terminal's character set, Ctrl-C discarding the line, and a
// history kept between sessions in $QUILLET_HISTFILE or else ~/.quillet_history (none when
// neither can be had or written). Anything else (a pipe, a file) is read as it is, a line at a
// time, without a prompt. Lines always come as UTF-8.
#pragma once

#include <memory>
#include <string>

class CliLineReader {
public:
    enum class Read { eLine, eInterrupted, eEnd };

    virtual ~CliLineReader() = default;
    // sLine receives the line without its line end.
    virtual Read readLine(const char* psPrompt, std::string& sLine) = 0;
    // Adds an entry to the history, when there is one.
    virtual void remember(const std::string& sEntry) = 0;
    virtual bool interactive() const = 0;
};

std::unique_ptr<CliLineReader> cliMakeLineReader();
