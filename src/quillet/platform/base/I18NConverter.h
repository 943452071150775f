// Character-set converter between UTF-16 and one named byte encoding, over an ICU converter.
// The connector owns one and hands it to the XML text helpers and response handlers, which
// turn parsed UTF-16 text into the host's encoding. Conversion never substitutes: an
// unmappable character, an unpaired surrogate or an invalid byte sequence fails with
// I18N_CONVERSION_ERROR. A target too small for the output and its terminator gives
// I18N_CONVERSION_TRUNCATED_ERROR and the length the whole output needs, so the caller can
// grow its buffer and retry. After any failure the target holds the empty text. An unknown
// encoding name does not raise: every call reports I18N_INVALID_ENCODING; a null name means
// UTF-8. Not thread-safe; one converter per user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "quillet/platform/base/I18NErrorCodes.h"
#include "quillet/platform/base/QuilletExport.h"

struct UConverter;

class QUILLET_API I18NConverter {
public:
    explicit I18NConverter(const char* psEncoding);
    ~I18NConverter();
    I18NConverter(const I18NConverter&) = delete;
    I18NConverter& operator=(const I18NConverter&) = delete;

    // Converts UTF-16 into the encoding and NUL-terminates the target (when capacity > 0).
    // Returns the bytes written without the terminator; on I18N_CONVERSION_TRUNCATED_ERROR the
    // bytes the whole output needs without the terminator. The first form reads the source up
    // to its NUL; a sourceLength of -1 does the same.
    int32_t fromUnicode(char* target, int32_t capacity, const char16_t* source,
                                            I18NErrorCodes* status);
    int32_t fromUnicode(char* target, int32_t capacity, const char16_t* source,
                                            int32_t sourceLength, I18NErrorCodes* status);
    // Converts bytes of the encoding into UTF-16, same contract counted in UTF-16 units.
    int32_t toUnicode(char16_t* target, int32_t capacity, const char* source, int32_t sourceLength,
                                        I18NErrorCodes* status);

    // The name the converter was built with.
    const char* getEncoding() const;
    // Whether the converter works and writes UTF-8, where every ASCII unit stands for itself.
    bool isUtf8() const { return m_bUtf8 && m_pConverter != nullptr; }
    // Copies the leading ASCII units of the source, at most nLength of them, as bytes, and
    // answers how many; writes no terminator. For UTF-8 that is the whole conversion of the run.
    static size_t copyAsciiRun(char* target, const char16_t* source, size_t nLength) {
        // Whole blocks first, tested at once and copied by a loop the compiler can vectorize;
        // the block holding the first unit beyond ASCII, and the tail, unit by unit.
        constexpr size_t kBlock = 8;
        size_t n = 0;
        for (; n + kBlock <= nLength; n += kBlock) {
            char16_t units = 0;
            for (size_t i = 0; i < kBlock; ++i) units |= source[n + i];
            if (units >= 0x80) break;
            for (size_t i = 0; i < kBlock; ++i) target[n + i] = static_cast<char>(source[n + i]);
        }
        for (; n < nLength && source[n] < 0x80; ++n) target[n] = static_cast<char>(source[n]);
        return n;
    }

private:
    std::string m_sEncoding;
    UConverter* m_pConverter = nullptr;
    I18NErrorCodes m_eOpenStatus = I18N_SUCCESS;
    // UTF-8 is converted by ICU's direct string functions, which are several times faster
    // than a generic converter; every response's text passes through here.
    bool m_bUtf8 = false;
};
