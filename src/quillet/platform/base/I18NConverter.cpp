#include "quillet/platform/base/I18NConverter.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <cstring>

namespace {

I18NErrorCodes fromICU(UErrorCode error) {
    switch (error) {
    case U_ZERO_ERROR:
        return I18N_SUCCESS;
    case U_BUFFER_OVERFLOW_ERROR:
    case U_STRING_NOT_TERMINATED_WARNING:
        return I18N_CONVERSION_TRUNCATED_ERROR;
    case U_INVALID_CHAR_FOUND:
    case U_ILLEGAL_CHAR_FOUND:
    case U_TRUNCATED_CHAR_FOUND:
    case U_ILLEGAL_ESCAPE_SEQUENCE:
    case U_UNSUPPORTED_ESCAPE_SEQUENCE:
        return I18N_CONVERSION_ERROR;
    case U_MEMORY_ALLOCATION_ERROR:
        return I18N_MEMORY_ALLOCATION_ERROR;
    case U_ILLEGAL_ARGUMENT_ERROR:
        return I18N_INVALID_PARAMETER_ERROR;
    case U_FILE_ACCESS_ERROR:
    case U_MISSING_RESOURCE_ERROR:
    case U_INVALID_TABLE_FORMAT:
    case U_INVALID_TABLE_FILE:
        return I18N_RESOURCE_ERROR;
    default:
        return U_SUCCESS(error) ? I18N_SUCCESS : I18N_SYSTEM_ERROR;
    }
}

// Shared by all conversions: argument checks, the report, and an empty target after failure.
template <typename Unit>
int32_t finish(Unit* target, int32_t capacity, int32_t length, UErrorCode error, I18NErrorCodes* status) {
    const I18NErrorCodes code = fromICU(error);
    if (status != nullptr) {
        *status = code;
    }
    if (code == I18N_SUCCESS) {
        return length;
    }
    if (capacity > 0) {
        target[0] = 0;
    }
    return code == I18N_CONVERSION_TRUNCATED_ERROR ? length : 0;
}

template <typename Unit>
bool refuseArguments(Unit* target, int32_t capacity, const void* source, I18NErrorCodes openStatus,
                     I18NErrorCodes* status) {
    I18NErrorCodes code = openStatus;
    if (code == I18N_SUCCESS && (source == nullptr || capacity < 0 || (target == nullptr && capacity > 0))) {
        code = I18N_INVALID_PARAMETER_ERROR;
    }
    if (code == I18N_SUCCESS) {
        return false;
    }
    if (status != nullptr) {
        *status = code;
    }
    if (target != nullptr && capacity > 0) {
        target[0] = 0;
    }
    return true;
}

// Copies the leading ASCII units of the source (sourceLength units, or up to its NUL when
// negative) as bytes. When the whole source is ASCII and fits with its terminator, the target is
// terminated and the length returned; otherwise -1 - the number of units copied, the rest being
// left to the full conversion.
int32_t copyAscii(char* target, int32_t capacity, const char16_t* source, int32_t sourceLength) {
    int32_t n = 0;
    if (sourceLength < 0) {
        for (; n < capacity && source[n] != 0 && source[n] < 0x80; ++n) target[n] = static_cast<char>(source[n]);
        if (n < capacity && source[n] == 0) {
            target[n] = 0;
            return n;
        }
        return -1 - n;
    }
    const int32_t nLimit = sourceLength < capacity ? sourceLength : capacity;
    n = static_cast<int32_t>(I18NConverter::copyAsciiRun(target, source, static_cast<size_t>(nLimit)));
    if (n == sourceLength && n < capacity) {
        target[n] = 0;
        return n;
    }
    return -1 - n;
}

}  // namespace

I18NConverter::I18NConverter(const char* psEncoding) : m_sEncoding(psEncoding != nullptr ? psEncoding : "UTF-8") {
    UErrorCode error = U_ZERO_ERROR;
    m_pConverter = ucnv_open(m_sEncoding.c_str(), &error);
    if (U_SUCCESS(error)) {
        // Stop at the first character that cannot be converted instead of substituting it.
        ucnv_setFromUCallBack(m_pConverter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
        ucnv_setToUCallBack(m_pConverter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    }
    if (U_SUCCESS(error)) {
        m_bUtf8 = std::strcmp(ucnv_getName(m_pConverter, &error), "UTF-8") == 0;
    }
    if (U_FAILURE(error)) {
        m_eOpenStatus = error == U_MEMORY_ALLOCATION_ERROR ? I18N_MEMORY_ALLOCATION_ERROR : I18N_INVALID_ENCODING;
        if (m_pConverter != nullptr) {
            ucnv_close(m_pConverter);
            m_pConverter = nullptr;
        }
    }
}

I18NConverter::~I18NConverter() {
    if (m_pConverter != nullptr) {
        ucnv_close(m_pConverter);
    }
}

int32_t I18NConverter::fromUnicode(char* target, int32_t capacity, const char16_t* source, I18NErrorCodes* status) {
    return fromUnicode(target, capacity, source, -1, status);
}

int32_t I18NConverter::fromUnicode(char* target, int32_t capacity, const char16_t* source, int32_t sourceLength,
                                   I18NErrorCodes* status) {
    if (refuseArguments(target, capacity, source, m_eOpenStatus, status)) {
        return 0;
    }
    // ucnv_fromUChars and ucnv_toUChars reset their direction of the converter first, so a
    // failed call leaves nothing behind for the next one.
    UErrorCode error = U_ZERO_ERROR;
    int32_t length = 0;
    if (m_bUtf8) {
        // Nearly all response text is ASCII, which is its own UTF-8: the ASCII run at the start
        // is copied here, and ICU converts only from the first other unit on.
        const int32_t nAscii = copyAscii(target, capacity, source, sourceLength);
        if (nAscii >= 0) {
            return finish(target, capacity, nAscii, U_ZERO_ERROR, status);
        }
        const int32_t nCopied = -1 - nAscii;
        // Refuses unpaired surrogates (U_INVALID_CHAR_FOUND) as the stopping converter does.
        u_strToUTF8(target + nCopied, capacity - nCopied, &length, source + nCopied,
                    sourceLength < 0 ? -1 : sourceLength - nCopied, &error);
        length += nCopied;
    } else {
        length = ucnv_fromUChars(m_pConverter, target, capacity, source, sourceLength, &error);
    }
    return finish(target, capacity, length, error, status);
}

int32_t I18NConverter::toUnicode(char16_t* target, int32_t capacity, const char* source, int32_t sourceLength,
                                 I18NErrorCodes* status) {
    if (refuseArguments(target, capacity, source, m_eOpenStatus, status)) {
        return 0;
    }
    UErrorCode error = U_ZERO_ERROR;
    int32_t length = 0;
    if (m_bUtf8) {
        u_strFromUTF8(target, capacity, &length, source, sourceLength, &error);
    } else {
        length = ucnv_toUChars(m_pConverter, target, capacity, source, sourceLength, &error);
    }
    return finish(target, capacity, length, error, status);
}

const char* I18NConverter::getEncoding() const { return m_sEncoding.c_str(); }
