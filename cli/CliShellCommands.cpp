/*
 * Carries out the lines that the shell takes as its own commands instead of MDX. cliIsShellCommand
 * picks out such a line, and cliRunShellCommand splits it into words, finds the first in the table
 * of cliShellCommands and calls that entry's handler with the rest. The handlers change the
 * CliOptions and flags reached through CliShellState, or call back into the shell to send a
 * request. CliShellState also redirects std::cout for \o, while its message stream keeps the
 * buffer that std::cout had at the start.
 */
#include "CliShellCommands.h"

#include "CliErrors.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>

namespace {

// Splits at white space only, with no quoting: a file name with a space in it becomes two
// arguments, which \o refuses.
std::vector<std::string> words(const std::string& sLine) {
    std::istringstream in(sLine);
    std::vector<std::string> vWords;
    for (std::string sWord; in >> sWord;) vWords.push_back(sWord);
    return vWords;
}

// Goes to standard error, so that the complaint mixes neither with results nor with the shell's
// messages; the status reaches Shell::note through the handler's return value.
int usageError(const std::string& sMessage) {
    std::cerr << "quillet: " << sMessage << '\n';
    return CLI_EXIT_USAGE;
}

std::string formatList() {
    std::string sList;
    for (const auto& format : cliFormatNames()) sList += (sList.empty() ? "" : ", ") + format.first;
    return sList;
}

// The first word is the request type; the words after it go on as restrictions without a check of
// their NAME=VALUE form here.
int discover(CliShellState& state, const std::vector<std::string>& vArguments) {
    if (vArguments.empty()) return usageError("\\d needs a request type, such as MDSCHEMA_CUBES");
    return state.discover()(vArguments[0], std::vector<std::string>(vArguments.begin() + 1, vArguments.end()));
}

int session(CliShellState& state, const std::vector<std::string>& vArguments) {
    if (vArguments.size() != 1 || (vArguments[0] != "begin" && vArguments[0] != "end")) {
        return usageError("\\session takes begin or end");
    }
    return state.session()(vArguments[0] == "begin");
}

// Without an argument the current format is looked up by value to get its name, so a format that
// can be set needs an entry in cliFormatNames. A new choice is stored in the shell's options,
// which the next statement is printed with.
int format(CliShellState& state, const std::vector<std::string>& vArguments) {
    const auto& mFormats = cliFormatNames();
    if (vArguments.empty()) {
        const auto current = std::find_if(mFormats.begin(), mFormats.end(), [&](const auto& format) {
            return format.second == state.options().eFormat;
        });
        state.messages() << "Output format is " << current->first << ".\n";
        return CLI_EXIT_OK;
    }
    const auto chosen = vArguments.size() == 1 ? mFormats.find(vArguments[0]) : mFormats.end();
    if (chosen == mFormats.end()) return usageError("unknown format " + vArguments[0] + " (" + formatList() + ")");
    state.options().eFormat = chosen->second;
    return CLI_EXIT_OK;
}

// From auto, \x alone gives on, since only eOn turns to off. A mode that was typed is looked up
// before anything changes, so a wrong one leaves the display as it was.
int expanded(CliShellState& state, const std::vector<std::string>& vArguments) {
    const auto& mModes = cliExpandedNames();
    if (vArguments.size() > 1 || (vArguments.size() == 1 && mModes.count(vArguments[0]) == 0)) {
        return usageError("\\x takes on, off or auto");
    }
    // Alone it switches between on and off, as in psql.
    const std::string sMode = !vArguments.empty()                                ? vArguments[0]
                              : state.options().eExpanded == CliExpanded::eOn ? "off"
                                                                                : "on";
    state.options().eExpanded = mModes.at(sMode);
    state.messages() << "Expanded display is " << sMode << ".\n";
    return CLI_EXIT_OK;
}

int output(CliShellState& state, const std::vector<std::string>& vArguments) {
    if (vArguments.size() > 1) return usageError("\\o takes one file name");
    if (vArguments.empty()) {
        state.sendOutputToStandardOutput();
        return CLI_EXIT_OK;
    }
    return state.sendOutputTo(vArguments[0]) ? CLI_EXIT_OK : CLI_EXIT_FAILURE;
}

int timing(CliShellState& state, const std::vector<std::string>& vArguments) {
    if (vArguments.empty()) {
        // Alone it flips the setting, and the message below tells which state resulted.
        state.m_bTiming = !state.m_bTiming;
    } else if (vArguments.size() == 1 && (vArguments[0] == "on" || vArguments[0] == "off")) {
        state.m_bTiming = vArguments[0] == "on";
    } else {
        return usageError("\\timing takes on or off");
    }
    state.messages() << "Timing is " << (state.m_bTiming ? "on" : "off") << ".\n";
    return CLI_EXIT_OK;
}

int help(CliShellState& state, const std::vector<std::string>&) {
    std::ostream& out = state.messages();
    out << "MDX statements end with ; (several may share a line) or with a blank line.\n";
    size_t nWidth = 0;
    for (const CliShellCommand& command : cliShellCommands()) {
        // The width of the longest usage text, with 1 for the space between name and arguments. It
        // must be the same sum as the length of sUsage below, or the unsigned subtraction there
        // could wrap round.
        nWidth = std::max(nWidth, std::strlen(command.psName) + 1 + std::strlen(command.psArguments));
    }
    for (const CliShellCommand& command : cliShellCommands()) {
        const std::string sUsage = std::string(command.psName) + " " + command.psArguments;
        // Pads so that the purposes line up two spaces after the longest usage. That is \format
        // with 7 + 1 + 25 = 33 characters, so "\q ", with 3, gets 33 - 3 + 2 = 32 spaces.
        out << "  " << sUsage << std::string(nWidth - sUsage.size() + 2, ' ') << command.psPurpose << '\n';
    }
    out << "Ctrl-C cancels the running statement, or discards the line being typed.\n";
    return CLI_EXIT_OK;
}

// Only raises the flag: the loops in Shell::run test it before they take another line.
int quit(CliShellState& state, const std::vector<std::string>&) {
    state.m_bQuit = true;
    return CLI_EXIT_OK;
}

// Strips '\r' too, so that a command in a script with CRLF line ends is still recognised.
std::string trimmed(const std::string& sText) {
    const size_t nFirst = sText.find_first_not_of(" \t\r");
    if (nFirst == std::string::npos) return std::string();
    return sText.substr(nFirst, sText.find_last_not_of(" \t\r") - nFirst + 1);
}

// Accepts help in any case, with white space around it and one ';' after it: "HELP ;" loses the
// ';', becomes "help " and is trimmed again before the comparison. The lambda takes an unsigned
// char because std::tolower is undefined for negative values.
bool isHelp(std::string sLine) {
    sLine = trimmed(sLine);
    if (!sLine.empty() && sLine.back() == ';') sLine.pop_back();
    std::transform(sLine.begin(), sLine.end(), sLine.begin(), [](unsigned char c) { return std::tolower(c); });
    return trimmed(sLine) == "help";
}

}  // namespace

// Remembers the buffer of std::cout before any redirection. m_messages is built on that buffer, so
// m_pStandardOutput has to stay declared before it.
CliShellState::CliShellState(CliOptions& options, Discover discover, Session session)
    : m_options(options), m_discover(std::move(discover)), m_session(std::move(session)),
      m_pStandardOutput(std::cout.rdbuf()),
      m_messages(m_pStandardOutput) {}

// Gives std::cout its own buffer back before m_outputFile is destroyed; otherwise std::cout would
// be left pointing at a buffer that no longer exists.
CliShellState::~CliShellState() { sendOutputToStandardOutput(); }

// Opens the new file before it lets go of the old one, so that a failure leaves the results going
// where they went.
bool CliShellState::sendOutputTo(const std::string& sPath) {
    std::ofstream file(sPath, std::ios::binary | std::ios::trunc);
    if (!file) {
        std::cerr << "quillet: cannot write " << sPath << ": " << std::strerror(errno) << '\n';
        return false;
    }
    sendOutputToStandardOutput();
    m_outputFile = std::move(file);
    // The buffer is taken from m_outputFile after the move, as the one inside the local file
    // object ends with this function.
    std::cout.rdbuf(m_outputFile.rdbuf());
    return true;
}

void CliShellState::sendOutputToStandardOutput() {
    // Flushes while the old buffer is still in place, so that pending results reach the file; the
    // file is closed only once std::cout no longer uses it. With no file open this changes
    // nothing.
    std::cout.flush();
    std::cout.rdbuf(m_pStandardOutput);
    if (m_outputFile.is_open()) m_outputFile.close();
}

const std::vector<CliShellCommand>& cliShellCommands() {
    // Built on the first call and kept for good, so iterators into it stay valid. The order
    // matters only to the help text, since a command is matched by its whole name.
    static const std::vector<CliShellCommand> s_vCommands = {
        {"\\d", "TYPE [NAME=VALUE ...]", "run a Discover of that request type and print its rowset", discover},
        {"\\session", "begin|end", "begin an explicit session that the later requests run within, or end it",
         session},
        // How results are shown.
        {"\\format", "[table|csv|tsv|json|none]", "show the output format, or choose one", format},
        {"\\x", "[on|off|auto]", "expanded display: one field per line (auto: when a row is wider than the terminal)",
         expanded},
        {"\\o", "[FILE]", "send results to FILE, or back to standard output", output},
        {"\\timing", "[on|off]", "show how long each statement takes", timing},
        {"\\?", "", "list these commands (help does too)", help},
        {"\\q", "", "quit (so does end of input, Ctrl-D)", quit},
    };
    return s_vCommands;
}

// Shell::take asks this only when no statement is pending, so a line within an unfinished
// statement stays MDX even if it starts with a backslash.
bool cliIsShellCommand(const std::string& sLine) {
    const std::string sText = trimmed(sLine);
    return (!sText.empty() && sText[0] == '\\') || isHelp(sText);
}

int cliRunShellCommand(CliShellState& state, const std::string& sLine) {
    // Comes first because the bare word help has no entry in the table. The lookup below reads
    // vWords[0], so the line must hold at least one word, as it does once cliIsShellCommand has
    // accepted it.
    if (isHelp(sLine)) return help(state, {});
    std::vector<std::string> vWords = words(sLine);
    const auto command = std::find_if(cliShellCommands().begin(), cliShellCommands().end(),
                                      [&](const CliShellCommand& candidate) { return vWords[0] == candidate.psName; });
    if (command == cliShellCommands().end()) {
        return usageError("unknown command " + vWords[0] + " (\\? lists the commands)");
    }
    // The handlers get the arguments alone, so vArguments[0] is the word after the command name.
    vWords.erase(vWords.begin());
    return command->pRun(state, vWords);
}
