/*
 * Asks for a password on the controlling terminal, so it works even when standard input or output
 * is redirected. The terminal is switched to unechoed single keys, and the loop here does the line
 * editing the terminal no longer does. Its settings are put back when the Terminal object goes, on
 * a normal return and on an interrupt alike.
 */
#include "CliPassword.h"

#include "CliInterrupt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Owns the terminal's descriptor and puts its settings back when it goes.
class Terminal {
public:
    Terminal() : m_nFile(open("/dev/tty", O_RDWR | O_CLOEXEC)) {
        // Without saved settings takeKeys and the destructor leave the terminal's mode alone,
        // since there would be nothing to restore.
        m_bSaved = m_nFile >= 0 && tcgetattr(m_nFile, &m_saved) == 0;
    }
    ~Terminal() {
        if (m_bSaved) tcsetattr(m_nFile, TCSAFLUSH, &m_saved);
        if (m_nFile >= 0) close(m_nFile);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool isOpen() const { return m_nFile >= 0; }
    const termios* saved() const { return m_bSaved ? &m_saved : nullptr; }

    // Byte by byte, without echo and without the terminal's own signals, so that Ctrl-C ends
    // the prompt here rather than reaching whatever else handles SIGINT.
    void takeKeys() {
        if (!m_bSaved) return;
        termios keys = m_saved;
        keys.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG);
        // A read waits for one byte, with no time limit.
        keys.c_cc[VMIN] = 1;
        keys.c_cc[VTIME] = 0;
        // TCSAFLUSH drops input typed but not yet read, so keys pressed before the prompt do not
        // end up in the password.
        tcsetattr(m_nFile, TCSAFLUSH, &keys);
    }

    // -1 at the end of input.
    int readByte() {
        unsigned char c = 0;
        for (;;) {
            const ssize_t nRead = read(m_nFile, &c, 1);
            // Returned from an unsigned char, so byte 0xff gives 255 and is not taken for the -1
            // of the end.
            if (nRead == 1) return c;
            if (nRead < 0 && errno == EINTR) continue;
            return -1;
        }
    }

    void write(const std::string& sText) {
        for (size_t nDone = 0; nDone < sText.size();) {
            const ssize_t nWritten = ::write(m_nFile, sText.data() + nDone, sText.size() - nDone);
            if (nWritten < 0 && errno == EINTR) continue;
            if (nWritten <= 0) return;
            nDone += static_cast<size_t>(nWritten);
        }
    }

private:
    int m_nFile;
    termios m_saved{};
    bool m_bSaved = false;
};

bool isKey(int c, const termios* pSettings, int nSlot, int nDefault) {
    // The user's own key settings count; the default serves only when they could not be read.
    return c == (pSettings != nullptr ? pSettings->c_cc[nSlot] : nDefault);
}

// Removes the last character, all of its UTF-8 bytes.
void eraseCharacter(std::string& sText) {
    while (!sText.empty() && (static_cast<unsigned char>(sText.back()) & 0xC0) == 0x80) sText.pop_back();
    // The loop has removed the continuation bytes, this removes the lead byte: for C3 A9 first A9,
    // then C3. A one-byte character is removed here alone.
    if (!sText.empty()) sText.pop_back();
}

}  // namespace

std::string cliAskPassword(const std::string& sUser) {
    Terminal terminal;
    // Without a terminal the result is empty, just as when Enter is pressed at once.
    if (!terminal.isOpen()) return std::string();
    terminal.write("Password for " + sUser + ": ");
    terminal.takeKeys();
    const termios* pSettings = terminal.saved();
    std::string sPassword;
    bool bInterrupted = false;
    for (;;) {
        const int c = terminal.readByte();
        if (c < 0 || c == '\n' || c == '\r') break;
        if (isKey(c, pSettings, VINTR, 0x03)) {
            bInterrupted = true;
            break;
        }
        if (isKey(c, pSettings, VEOF, 0x04)) {
            // The end-of-file key ends the prompt only on an empty entry; after other characters
            // it is ignored.
            if (sPassword.empty()) break;
        } else if (isKey(c, pSettings, VERASE, 0x7f) || c == 0x08 || c == 0x7f) {
            eraseCharacter(sPassword);
        } else if (isKey(c, pSettings, VKILL, 0x15)) {
            sPassword.clear();
        } else {
            sPassword += static_cast<char>(c);
        }
    }
    // Enter was not echoed, so the line is ended here.
    terminal.write("\n");
    if (bInterrupted) throw CliInterrupted();
    return sPassword;
}
