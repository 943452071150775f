// The base of every error the library raises, and the raising conventions built on it.
//
// A BrimThrowable carries a code, a text and a back-trace: hurl records where it was raised
// and throws the object as its own type, and every library function it passes through may add
// an entry with Brim_RETHROW before raising it again unchanged. Internal checks raise
// BrimAssertError (never a process abort); failed allocations raise BrimOutOfMemoryError;
// other standard exceptions are wrapped in BrimStdExceptionError. Hosts may catch any of them
// as std::exception: what() gives the rendered text.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

#include <exception>
#include <string>
#include <vector>

struct BrimFileLocation {
    const char* m_psFile;
    int m_nLine;
};

#define BRIM_HERE (BrimFileLocation{__FILE__, __LINE__})

struct BrimBackTraceEntry {
    std::string m_sFile;
    int m_nLine = 0;
    std::string m_sFunction;
    std::string m_sMacro;
};

class QUILLET_API BrimThrowable : public std::exception {
public:
    BrimThrowable(int nCode, std::string sText);
    ~BrimThrowable() override;

    int getCode() const { return m_nCode; }
    const std::string& getText() const { return m_sText; }
    const std::vector<BrimBackTraceEntry>& getBackTrace() const { return m_vBackTrace; }
    // One line per entry, newest last: "file:line function (macro)".
    std::string getBackTraceText() const;

    // The human-readable text of the error; subclasses with catalogue messages render them.
    virtual std::string render() const;
    const char* what() const noexcept override;

    void addBackTrace(const BrimFileLocation& location, const char* psFunction, const char* psMacro);
    // Records the raising place and throws *this as its most derived type.
    [[noreturn]] virtual void hurl(const BrimFileLocation& location, const char* psFunction, const char* psMacro);

private:
    int m_nCode;
    std::string m_sText;
    std::vector<BrimBackTraceEntry> m_vBackTrace;
    mutable std::string m_sWhat;
};

// Every subclass overrides hurl with this body so that the object leaves as its own type.
#define BRIM_DECLARE_HURL                                                                                    \
    [[noreturn]] void hurl(const BrimFileLocation& location, const char* psFunction, const char* psMacro) \
        override {                                                                                           \
        addBackTrace(location, psFunction, psMacro);                                                         \
        throw *this;                                                                                         \
    }

class QUILLET_API BrimAssertError : public BrimThrowable {
public:
    BrimAssertError(int nCode, std::string sText) : BrimThrowable(nCode, std::move(sText)) {}
    BRIM_DECLARE_HURL
};

class QUILLET_API BrimOutOfMemoryError : public BrimThrowable {
public:
    explicit BrimOutOfMemoryError(int nCode = 0, std::string sText = std::string(), const char* psFunction = nullptr);
    const std::string& getFunction() const { return m_sFunction; }
    std::string render() const override;
    BRIM_DECLARE_HURL

private:
    std::string m_sFunction;
};

class QUILLET_API BrimStdExceptionError : public BrimThrowable {
public:
    explicit BrimStdExceptionError(const std::exception& cause) : BrimThrowable(0, cause.what()) {}
    BRIM_DECLARE_HURL
};

[[noreturn]] QUILLET_API void brimAssertFailed(const BrimFileLocation& location, const char* psCheck);
// std::bad_alloc becomes BrimOutOfMemoryError, any other standard exception BrimStdExceptionError.
[[noreturn]] QUILLET_API void brimRaiseStd(const std::exception& cause, const BrimFileLocation& location,
                                           const char* psFunction);

#define Brim_THROW(exception, function) (exception).hurl(BRIM_HERE, (function), "Brim_THROW")

#define Brim_ASSERT(condition)                                                    \
    do {                                                                          \
        if (!(condition)) brimAssertFailed(BRIM_HERE, "Brim_ASSERT(" #condition ");"); \
    } while (0)

#define Brim_ASSERT_NAMED(condition, message)                                                        \
    do {                                                                                             \
        if (!(condition)) brimAssertFailed(BRIM_HERE, "Brim_ASSERT_NAMED(" #condition ", \"" message "\");"); \
    } while (0)

// Inside `catch (BrimThrowable& e)`: note this function in e's back-trace and raise e again.
#define Brim_RETHROW(error, function)                                  \
    do {                                                               \
        (error).addBackTrace(BRIM_HERE, (function), "Brim_RETHROW"); \
        throw;                                                         \
    } while (0)
