/*
 * Text is held as UTF-16 in m_sUnits: constructors convert bytes into it, and c_str and toEncoding
 * convert it back out. UTF-8 goes through ICU's direct string functions, other character sets
 * through a converter opened for that one call. c_str searches the texts it has kept and converts
 * only on a miss, publishing the result in a lock-free list. Assignment and appending drop the
 * target's list, which ends the pointers c_str gave out for it.
 */
#include "quillet/platform/base/I18NString.h"

#include "quillet/platform/base/BrimThrowable.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstring>
#include <memory>

namespace {

constexpr UChar32 kReplacement = 0xFFFD;

// ucnv_compareNames ignores case, hyphens and underscores, so "utf8" and "UTF_8" both count. A
// null name is settled here and must not reach ucnv_open, which would take it for ICU's default
// converter.
bool isUtf8Name(const char* psEncoding) {
    return psEncoding == nullptr || ucnv_compareNames(psEncoding, "UTF-8") == 0;
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// A UConverter carries state, so each conversion opens its own; sharing one would break concurrent
// c_str calls on one string.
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
    // Pure ASCII fills the buffer completely: "abc" gives 3 units in 3, with no room for a NUL.
    // ICU reports that as a warning, which U_SUCCESS accepts; malformed bytes have become U+FFFD.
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

struct I18NString::NarrowText {
    bool m_bUtf8;
    std::string m_sEncoding;  // as first asked for; empty for UTF-8
    std::string m_sText;
    NarrowText* m_pNext;
};

// The kept texts stay with other, since two strings owning one list would free it twice; the copy
// converts afresh when asked.
I18NString::I18NString(const I18NString& other) : m_sUnits(other.m_sUnits) {}

I18NString::I18NString(I18NString&& other) noexcept
    : m_sUnits(std::move(other.m_sUnits)), m_pNarrowTexts(other.m_pNarrowTexts.exchange(nullptr)) {}

I18NString& I18NString::operator=(const I18NString& other) {
    if (this != &other) {
        m_sUnits = other.m_sUnits;
        dropNarrowTexts();
    }
    return *this;
}

I18NString& I18NString::operator=(I18NString&& other) noexcept {
    if (this != &other) {
        m_sUnits = std::move(other.m_sUnits);
        // The target's own texts must go before other's list is stored over them, or they would
        // leak. Pointers from other.c_str live on in the nodes taken over.
        dropNarrowTexts();
        m_pNarrowTexts.store(other.m_pNarrowTexts.exchange(nullptr));
    }
    return *this;
}

I18NString::~I18NString() {
    dropNarrowTexts();
}

// Needs sole access to the string: a concurrent c_str could still be reading the nodes deleted
// here.
void I18NString::dropNarrowTexts() {
    NarrowText* pText = m_pNarrowTexts.exchange(nullptr);
    while (pText != nullptr) {
        NarrowText* pNext = pText->m_pNext;
        delete pText;
        pText = pNext;
    }
}

// Names are compared by spelling, not by alias, so "latin1" and "ISO-8859-1" get an entry each. A
// null name takes the UTF-8 branch and is never compared.
const I18NString::NarrowText* I18NString::findNarrowText(const NarrowText* pFirst, const char* psEncoding) {
    const bool bUtf8 = isUtf8Name(psEncoding);
    for (const NarrowText* pText = pFirst; pText != nullptr; pText = pText->m_pNext) {
        if (bUtf8 ? pText->m_bUtf8 : !pText->m_bUtf8 && ucnv_compareNames(pText->m_sEncoding.c_str(), psEncoding) == 0) {
            return pText;
        }
    }
    return nullptr;
}

const char* I18NString::c_str(const char* psEncoding, int* pLength) const {
    NarrowText* pFirst = m_pNarrowTexts.load(std::memory_order_acquire);
    const NarrowText* pFound = findNarrowText(pFirst, psEncoding);
    if (pFound == nullptr) {
        const bool bUtf8 = isUtf8Name(psEncoding);
        auto pMade = std::make_unique<NarrowText>(
            NarrowText{bUtf8, bUtf8 ? std::string() : std::string(psEncoding), toEncoding(psEncoding), pFirst});
        // Another thread may add a text meanwhile, perhaps this very one; its text is then used.
        while (!m_pNarrowTexts.compare_exchange_weak(pMade->m_pNext, pMade.get(), std::memory_order_acq_rel,
                                                     std::memory_order_acquire)) {
            // The failed exchange has put the current head into m_pNext, so this search sees newly
            // added texts and the next attempt links in front of them. On a match, pMade frees the
            // duplicate.
            pFound = findNarrowText(pMade->m_pNext, psEncoding);
            if (pFound != nullptr) break;
        }
        if (pFound == nullptr) pFound = pMade.release();
    }
    if (pLength != nullptr) *pLength = static_cast<int>(pFound->m_sText.size() + 1);
    return pFound->m_sText.c_str();
}

std::string I18NString::toEncoding(const char* psEncoding) const {
    if (isUtf8Name(psEncoding)) return toUTF8();
    ConverterPtr converter = openConverter(psEncoding);
    // The macro adds ten to the length, so 3 units at 1 byte each reserve 13 bytes, and even the
    // empty text gets a usable buffer.
    std::string out(static_cast<size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(length(), ucnv_getMaxCharSize(converter.get()))),
                    '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t nBytes = ucnv_fromUChars(converter.get(), &out[0], static_cast<int32_t>(out.size()),
                                           reinterpret_cast<const UChar*>(m_sUnits.data()), length(), &status);
    Brim_ASSERT(U_SUCCESS(status));
    out.resize(static_cast<size_t>(nBytes));
    return out;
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
    // A lone surrogate becomes U+FFFD, 3 bytes for its one unit, so it still fits the reserved
    // size.
    Brim_ASSERT(U_SUCCESS(status));
    out.resize(static_cast<size_t>(nBytes));
    return out;
}

I18NString& I18NString::operator+=(const I18NString& other) {
    m_sUnits += other.m_sUnits;
    dropNarrowTexts();
    return *this;
}

// A null psUtf8 appends nothing but still drops the kept texts.
I18NString& I18NString::operator+=(const char* psUtf8) {
    return *this += I18NString(psUtf8);
}

I18NString operator+(const I18NString& a, const I18NString& b) {
    I18NString result(a);
    result += b;
    return result;
}
