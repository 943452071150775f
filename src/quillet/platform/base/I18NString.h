// The library's string type at the host interface: Unicode text held as UTF-16 (ICU's code
// units), built from UTF-8 or from text in a named character set, and handed back in any
// character set through c_str. Narrow texts without an encoding name are UTF-8.
//
// c_str keeps each converted text inside the string until the string changes, so that the
// pointer it answers stays valid; a string that no thread changes may be read and converted
// from several threads at once (hosts keep constant names in statics).
#pragma once

#include "quillet/platform/base/QuilletExport.h"

#include <atomic>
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
    I18NString(const I18NString& other);
    I18NString(I18NString&& other) noexcept;
    I18NString& operator=(const I18NString& other);
    I18NString& operator=(I18NString&& other) noexcept;
    ~I18NString();

    // The text converted into psEncoding (UTF-8 when null), NUL-terminated. The pointer stays
    // valid until the string changes. *pLength, when given, receives the byte count including
    // the terminator. Unconvertible characters become the character set's substitute.
    const char* c_str(const char* psEncoding = nullptr, int* pLength = nullptr) const;
    // The same conversions into a text of the caller's; nothing is kept in the string.
    std::string toEncoding(const char* psEncoding) const;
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
    struct NarrowText;
    static const NarrowText* findNarrowText(const NarrowText* pFirst, const char* psEncoding);
    void dropNarrowTexts();

    std::u16string m_sUnits;
    // The texts c_str has made, one per character set, newest first. Entries are only ever
    // added at the front, with a compare-and-swap, and never changed, so readers need no lock;
    // the list goes when the string changes.
    mutable std::atomic<NarrowText*> m_pNarrowTexts{nullptr};
};

QUILLET_API I18NString operator+(const I18NString& a, const I18NString& b);
