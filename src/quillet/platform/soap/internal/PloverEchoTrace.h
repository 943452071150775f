// The socket echo of a session (PloverSession::setEcho): every block of bytes sent and
// received is appended to a file, each after a marker line saying its direction and size.
// Header blocks that are sent pass through maskCredentials first, and request bodies are shown
// from a copy made by maskSoapHeader, so the file never shows a password or token. Echo
// failures are never reported: the trace is a diagnostic aid and must not break an exchange,
// and it is written from inside libcurl's callbacks.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

class PloverEchoTrace {
public:
    // Raises PloverException when the file cannot be opened for appending.
    explicit PloverEchoTrace(const std::string& sFileName);
    ~PloverEchoTrace();
    PloverEchoTrace(const PloverEchoTrace&) = delete;
    PloverEchoTrace& operator=(const PloverEchoTrace&) = delete;

    void note(const std::string& sText) noexcept;
    // The body of the request about to be sent: the body bytes that sent reports are shown
    // from its masked copy, never as they went out.
    void expectBody(std::string_view body) noexcept;
    // A header block starts (again, when libcurl resends the request) from the body's beginning.
    void sentHeaders(std::string_view headers) noexcept;
    void sent(std::string_view data) noexcept;
    void received(std::string_view data) noexcept;

    // The header block with the value of every Authorization and Proxy-Authorization field
    // replaced by "****".
    static std::string maskCredentials(std::string_view headers);
    // The body with everything inside its SOAP Header element (where the access manager's
    // credential travels) replaced by '*', byte for byte, so offsets stay those of the body.
    static std::string maskSoapHeader(std::string_view body);

private:
    void block(const char* psDirection, std::string_view data) noexcept;

    std::FILE* m_pFile;
    std::string m_sMaskedBody;
    size_t m_nBodySent = 0;
};
