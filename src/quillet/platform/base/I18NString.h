// The library's string type at the host interface: Unicode text held as UTF-16 (ICU's code
// units), built from UTF-8 or from text in a named character set, and handed back in any
// character set through c_str. Narrow texts without an encoding name are UTF-8.
//
// c_str keeps the converted text inside the string, so one string must not be converted from
// two threads at once; distinct strings are independent.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

#include <cstdint>
#include <string>

class QUILLET_API I18NString {
public:
    I18NString() = default;
    I18NString(const char* psUtf8);
    I18NString(const std::string& sUtf8);
    // Text in the named character set (an ICU converter name such as "ISO-8859-1");
    // a null name means UTF-8. An unknown name raises BrimAssertError.
    I18NString(const char* psText, const char* psEncoding);
    I18NString(const char16_t* pUnits, int32_t nLength);

    // The text converted into psEncoding (UTF-8 when null), NUL-terminated. The pointer stays
    // valid until the string changes or c_str is called again. *pLength, when given, receives
    // the byte count including the terminator. Unconvertible characters become the
    // character set's substitute.
    const char* c_str(const char* psEncoding = nullptr, int* pLength = nullptr) const;
    std::string toUTF8() const;

    const char16_t* getBuffer() const { return m_sUnits.c_str(); }
    int32_t length() const { return static_cast<int32_t>(m_sUnits.size()); }
    bool isEmpty() const { return m_sUnits.empty(); }
    const std::u16string& units() const { return m_sUnits; }

    I18NString& operator+=(const I18NString& other);
    I18NString& operator+=(const char* psUtf8);
    friend bool operator==(const I18NString& a, const I18NString& b) { return a.m_sUnits == b.m_sUnits; }
    friend bool operator!=(const I18NString& a, const I18NString& b) { return a.m_sUnits != b.m_sUnits; }
    friend bool operator<(const I18NString& a, const I18NString& b) { return a.m_sUnits < b.m_sUnits; }

private:
    std::u16string m_sUnits;
    mutable std::string m_sNarrow;
};

QUILLET_API I18NString operator+(const I18NString& a, const I18NString& b);
