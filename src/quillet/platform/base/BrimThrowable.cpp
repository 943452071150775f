/*
 * Collects an error's back-trace, throws the error, and turns failed checks and standard
 * exceptions into the library's own types. The place is recorded before the throw, so the thrown
 * copy carries it. what() goes through the virtual render(), so a subclass changes both by
 * overriding one.
 */
#include "quillet/platform/base/BrimThrowable.h"

#include <new>

BrimThrowable::BrimThrowable(int nCode, std::string sText) : m_nCode(nCode), m_sText(std::move(sText)) {}

BrimThrowable::~BrimThrowable() = default;

std::string BrimThrowable::render() const {
    return m_sText;
}

const char* BrimThrowable::what() const noexcept {
    try {
        // The member keeps the characters alive after the return; the next what() on this object
        // overwrites them.
        m_sWhat = render();
        return m_sWhat.c_str();
    } catch (...) {
        // A literal needs no allocation, so nothing can escape the noexcept function here.
        return "error (its text could not be rendered)";
    }
}

std::string BrimThrowable::getBackTraceText() const {
    std::string text;
    for (const BrimBackTraceEntry& entry : m_vBackTrace) {
        text += entry.m_sFile + ":" + std::to_string(entry.m_nLine);
        if (!entry.m_sFunction.empty()) text += " " + entry.m_sFunction;
        text += " (" + entry.m_sMacro + ")\n";
    }
    return text;
}

void BrimThrowable::addBackTrace(const BrimFileLocation& location, const char* psFunction, const char* psMacro) {
    BrimBackTraceEntry entry;
    // A std::string cannot be built from a null pointer, so missing names become empty text.
    entry.m_sFile = location.m_psFile != nullptr ? location.m_psFile : "";
    entry.m_nLine = location.m_nLine;
    entry.m_sFunction = psFunction != nullptr ? psFunction : "";
    entry.m_sMacro = psMacro != nullptr ? psMacro : "";
    m_vBackTrace.push_back(std::move(entry));
}

void BrimThrowable::hurl(const BrimFileLocation& location, const char* psFunction, const char* psMacro) {
    addBackTrace(location, psFunction, psMacro);
    // throw copies by static type: a subclass without its own hurl would leave here cut down to
    // BrimThrowable.
    throw *this;
}

BrimOutOfMemoryError::BrimOutOfMemoryError(int nCode, std::string sText, const char* psFunction)
    : BrimThrowable(nCode, std::move(sText)), m_sFunction(psFunction != nullptr ? psFunction : "") {}

std::string BrimOutOfMemoryError::render() const {
    std::string text = getText().empty() ? std::string("Out of memory") : getText();
    if (!m_sFunction.empty()) text += " (" + m_sFunction + ")";
    return text;
}

void brimAssertFailed(const BrimFileLocation& location, const char* psCheck) {
    BrimAssertError(0, psCheck).hurl(location, nullptr, "Brim_ASSERT");
}

void brimRaiseStd(const std::exception& cause, const BrimFileLocation& location, const char* psFunction) {
    // Tested first, since the general wrapper below would accept bad_alloc too; hurl does not
    // return.
    if (dynamic_cast<const std::bad_alloc*>(&cause) != nullptr) {
        BrimOutOfMemoryError().hurl(location, psFunction, "Brim_THROW");
    }
    BrimStdExceptionError(cause).hurl(location, psFunction, "Brim_THROW");
}
