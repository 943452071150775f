#include "CliLineReader.h"

#include "quillet/platform/base/I18NString.h"

#include <histedit.h>
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

constexpr int HISTORY_SIZE = 1000;

std::string historyPath() {
    if (const char* psFile = std::getenv("QUILLET_HISTFILE")) return psFile;
    const char* psHome = std::getenv("HOME");
    return psHome != nullptr && *psHome != '\0' ? std::string(psHome) + "/.quillet_history" : std::string();
}

// The terminal's character set, from the locale; a locale that names none (C, POSIX) is taken
// as UTF-8, as terminals are now. Empty for UTF-8, the text the shell works in.
std::string terminalCharset() {
    const char* psLocale = std::setlocale(LC_CTYPE, "");
    if (psLocale == nullptr || std::strcmp(psLocale, "C") == 0 || std::strcmp(psLocale, "POSIX") == 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    const std::string sCharset = nl_langinfo(CODESET);
    if (sCharset == "UTF-8") return std::string();
    try {
        I18NString probe("", sCharset.c_str());
    } catch (const std::exception&) {
        return std::string();
    }
    return sCharset;
}

class StreamReader : public CliLineReader {
public:
    Read readLine(const char*, std::string& sLine) override {
        if (!std::getline(std::cin, sLine)) return Read::eEnd;
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        return Read::eLine;
    }
    void remember(const std::string&) override {}
    bool interactive() const override { return false; }
};

class TerminalReader : public CliLineReader {
public:
    TerminalReader() : m_sCharset(terminalCharset()), m_sHistoryFile(historyPath()) {
        m_pHistory = history_init();
        HistEvent event;
        history(m_pHistory, &event, H_SETSIZE, HISTORY_SIZE);
        history(m_pHistory, &event, H_SETUNIQUE, 1);
        if (!m_sHistoryFile.empty()) history(m_pHistory, &event, H_LOAD, m_sHistoryFile.c_str());

        m_pEditor = el_init("quillet", stdin, stdout, stderr);
        el_set(m_pEditor, EL_CLIENTDATA, this);
        el_set(m_pEditor, EL_EDITOR, "emacs");
        el_set(m_pEditor, EL_PROMPT, &TerminalReader::prompt);
        el_set(m_pEditor, EL_HIST, history, m_pHistory);
        // Ctrl-C comes to the editor as a key, not as a signal, so that it can drop the line.
        el_set(m_pEditor, EL_SETTY, "-d", "-isig", nullptr);
        // Wide names: the editor keeps them as given, while it copies narrow ones for good.
        el_wset(m_pEditor, EL_ADDFN, L"quillet-interrupt", L"Discard the line", &TerminalReader::interrupt);
        el_set(m_pEditor, EL_BIND, "^C", "quillet-interrupt", nullptr);
        el_wset(m_pEditor, EL_ADDFN, L"quillet-suspend", L"Suspend the shell", &TerminalReader::suspend);
        el_set(m_pEditor, EL_BIND, "^Z", "quillet-suspend", nullptr);
        el_source(m_pEditor, nullptr);
    }

    ~TerminalReader() override {
        el_end(m_pEditor);
        history_end(m_pHistory);
    }
    TerminalReader(const TerminalReader&) = delete;
    TerminalReader& operator=(const TerminalReader&) = delete;

    Read readLine(const char* psPrompt, std::string& sLine) override {
        m_psPrompt = psPrompt;
        m_bInterrupted = false;
        // The editor would print the prompt first and take the terminal over only at the first
        // key, so that a key typed in between were echoed twice, and Ctrl-C lost as a signal.
        el_set(m_pEditor, EL_PREP_TERM, 1);
        int nCount = 0;
        const char* psLine = el_gets(m_pEditor, &nCount);
        if (m_bInterrupted) return Read::eInterrupted;
        if (psLine == nullptr || nCount <= 0) {
            // To the terminal, where the editor writes, even while results go to a file.
            std::fputc('\n', stdout);
            std::fflush(stdout);
            return Read::eEnd;
        }
        sLine.assign(psLine, static_cast<size_t>(nCount));
        while (!sLine.empty() && (sLine.back() == '\n' || sLine.back() == '\r')) sLine.pop_back();
        if (!m_sCharset.empty()) sLine = I18NString(sLine.c_str(), m_sCharset.c_str()).toUTF8();
        return Read::eLine;
    }

    void remember(const std::string& sEntry) override {
        const std::string sText = m_sCharset.empty() ? sEntry : I18NString(sEntry).toEncoding(m_sCharset.c_str());
        HistEvent event;
        history(m_pHistory, &event, H_ENTER, sText.c_str());
        // Saved at once, so that a session that ends abruptly keeps its history; a file that
        // cannot be written means no history file.
        if (!m_sHistoryFile.empty()) history(m_pHistory, &event, H_SAVE, m_sHistoryFile.c_str());
    }

    bool interactive() const override { return true; }

private:
    static TerminalReader& of(EditLine* pEditor) {
        void* pReader = nullptr;
        el_get(pEditor, EL_CLIENTDATA, &pReader);
        return *static_cast<TerminalReader*>(pReader);
    }

    static char* prompt(EditLine* pEditor) { return const_cast<char*>(of(pEditor).m_psPrompt); }

    // The line ends as Enter would end it, and the reader then drops it.
    static unsigned char interrupt(EditLine* pEditor, int) {
        of(pEditor).m_bInterrupted = true;
        el_push(pEditor, "\n");
        return CC_NORM;
    }

    // Without the terminal's signals Ctrl-Z is a key too; it stops the shell as the terminal
    // would, with the terminal given back meanwhile.
    static unsigned char suspend(EditLine* pEditor, int) {
        el_set(pEditor, EL_PREP_TERM, 0);
        raise(SIGTSTP);
        el_set(pEditor, EL_PREP_TERM, 1);
        return CC_REDISPLAY;
    }

    const std::string m_sCharset;
    const std::string m_sHistoryFile;
    History* m_pHistory = nullptr;
    EditLine* m_pEditor = nullptr;
    const char* m_psPrompt = "";
    bool m_bInterrupted = false;
};

}  // namespace

std::unique_ptr<CliLineReader> cliMakeLineReader() {
    if (isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0) return std::make_unique<TerminalReader>();
    return std::make_unique<StreamReader>();
}
