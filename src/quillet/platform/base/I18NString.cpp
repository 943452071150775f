#include "quillet/platform/base/I18NString.h"

#include "quillet/platform/base/BrimThrowable.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstring>
#include <memory>

namespace {

constexpr UChar32 kReplacement = 0xFFFD;

bool isUtf8Name(const char* psEncoding) {
    return psEncoding == nullptr || ucnv_compareNames(psEncoding, "UTF-8") == 0;
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr openConverter(const char* psEncoding) {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(psEncoding, &status));
    Brim_ASSERT_NAMED(U_SUCCESS(status) && converter, "unknown character set");
    return converter;
}

std::u16string fromUtf8(const char* psText, size_t nBytes) {
    std::u16string out;
    if (nBytes == 0) return out;
    // UTF-8 never needs more UTF-16 units than bytes.
    out.resize(nBytes);
    int32_t nUnits = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(&out[0]), static_cast<int32_t>(out.size()), &nUnits, psText,
                         static_cast<int32_t>(nBytes), kReplacement, nullptr, &status);
    Brim_ASSERT(U_SUCCESS(status));
    out.resize(static_cast<size_t>(nUnits));
    return out;
}

}  // namespace

I18NString::I18NString(const char* psUtf8) {
    if (psUtf8 != nullptr) m_sUnits = fromUtf8(psUtf8, std::strlen(psUtf8));
}

I18NString::I18NString(const std::string& sUtf8) : m_sUnits(fromUtf8(sUtf8.data(), sUtf8.size())) {}

I18NString::I18NString(const char* psText, const char* psEncoding) {
    if (psText == nullptr) return;
    const size_t nBytes = std::strlen(psText);
    if (isUtf8Name(psEncoding)) {
        m_sUnits = fromUtf8(psText, nBytes);
        return;
    }
    ConverterPtr converter = openConverter(psEncoding);
    // Every character set that ICU knows needs at most two UTF-16 units per byte.
    m_sUnits.resize(nBytes * 2 + 1);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t nUnits = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(&m_sUnits[0]),
                                         static_cast<int32_t>(m_sUnits.size()), psText,
                                         static_cast<int32_t>(nBytes), &status);
    Brim_ASSERT(U_SUCCESS(status));
    m_sUnits.resize(static_cast<size_t>(nUnits));
}

I18NString::I18NString(const char16_t* pUnits, int32_t nLength) {
    if (pUnits != nullptr && nLength > 0) m_sUnits.assign(pUnits, static_cast<size_t>(nLength));
}

const char* I18NString::c_str(const char* psEncoding, int* pLength) const {
    if (isUtf8Name(psEncoding)) {
        m_sNarrow = toUTF8();
    } else {
        ConverterPtr converter = openConverter(psEncoding);
        m_sNarrow.resize(static_cast<size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(length(), ucnv_getMaxCharSize(converter.get()))));
        UErrorCode status = U_ZERO_ERROR;
        const int32_t nBytes = ucnv_fromUChars(converter.get(), &m_sNarrow[0], static_cast<int32_t>(m_sNarrow.size()),
                                               reinterpret_cast<const UChar*>(m_sUnits.data()), length(), &status);
        Brim_ASSERT(U_SUCCESS(status));
        m_sNarrow.resize(static_cast<size_t>(nBytes));
    }
    if (pLength != nullptr) *pLength = static_cast<int>(m_sNarrow.size() + 1);
    return m_sNarrow.c_str();
}

std::string I18NString::toUTF8() const {
    std::string out;
    if (m_sUnits.empty()) return out;
    // A UTF-16 unit never takes more than three UTF-8 bytes (a surrogate pair takes four for two).
    out.resize(m_sUnits.size() * 3);
    int32_t nBytes = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(&out[0], static_cast<int32_t>(out.size()), &nBytes,
                       reinterpret_cast<const UChar*>(m_sUnits.data()), length(), kReplacement, nullptr, &status);
    Brim_ASSERT(U_SUCCESS(status));
    out.resize(static_cast<size_t>(nBytes));
    return out;
}

I18NString& I18NString::operator+=(const I18NString& other) {
    m_sUnits += other.m_sUnits;
    return *this;
}

I18NString& I18NString::operator+=(const char* psUtf8) {
    return *this += I18NString(psUtf8);
}

I18NString operator+(const I18NString& a, const I18NString& b) {
    I18NString result(a);
    result += b;
    return result;
}
