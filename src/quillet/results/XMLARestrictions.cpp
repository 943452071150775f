#include "quillet/results/XMLARestrictions.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/util/XMLAUtils.h"

#include <cctype>

void XMLARestrictions::addEntry(const std::string& sName, const char* psValue) {
    Brim_ASSERT(NULL != psValue);
    m_vEntries.emplace_back(sName, psValue);
}

void XMLARestrictions::addEntry(const std::string& sName, const I18NString& value) {
    m_vEntries.emplace_back(sName, value.toUTF8());
}

void XMLARestrictions::addEntry(const std::string& sName, const std::string& sValue) {
    m_vEntries.emplace_back(sName, sValue);
}

namespace {

// Names are written as element names, unescaped: one that is no XML name would change the
// request's structure (a host passing a user's text as a restriction name, for instance). The
// rule is XML's, with every byte of a multi-byte UTF-8 character taken as a name character and
// without colons, since the request declares no prefixes.
bool isElementName(const std::string& sName) {
    if (sName.empty()) return false;
    const auto isStart = [](unsigned char c) { return std::isalpha(c) != 0 || c == '_' || c >= 0x80; };
    if (!isStart(static_cast<unsigned char>(sName[0]))) return false;
    for (const char c : sName) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!isStart(u) && std::isdigit(u) == 0 && u != '-' && u != '.') return false;
    }
    return true;
}

// The value as the codec prints it; print is one of the codec's buffer printers.
template <typename T>
std::string printed(void (*print)(T, char*, int*), T value) {
    char buffer[XMLA_PRINT_BUFFER_SIZE];
    print(value, buffer, nullptr);
    return buffer;
}

}  // namespace

void XMLARestrictions::addEntry(const std::string& sName, int32_t value) {
    m_vEntries.emplace_back(sName, printed(&XMLAUtils::printInt32, value));
}

void XMLARestrictions::addEntry(const std::string& sName, int64_t value) {
    m_vEntries.emplace_back(sName, printed(&XMLAUtils::printInt64, value));
}

void XMLARestrictions::addEntry(const std::string& sName, float value) {
    m_vEntries.emplace_back(sName, printed(&XMLAUtils::printFloat32, value));
}

void XMLARestrictions::addEntry(const std::string& sName, double value) {
    m_vEntries.emplace_back(sName, printed(&XMLAUtils::printFloat64, value));
}

void XMLARestrictions::appendAll(const XMLARestrictions& other) {
    // By index over the count taken first, so that appending a list to itself copies each of
    // its pairs once.
    const size_t nCount = other.m_vEntries.size();
    m_vEntries.reserve(m_vEntries.size() + nCount);
    for (size_t n = 0; n < nCount; ++n) {
        m_vEntries.push_back(other.m_vEntries[n]);
    }
}

void XMLARestrictions::writeEntries(KivOutputStream& stream, BrimByteBuffer& scratch) const {
    for (const auto& entry : m_vEntries) {
        if (!isElementName(entry.first)) {
            Brim_THROW(XMLAException::CreateInvalidNameException(entry.first.c_str(), nullptr, nullptr),
                       "XMLARestrictions::writeEntries");
        }
        XMLAUtils::printXMLOpenTag(entry.first.c_str(), stream);
        XMLAUtils::appendEscapedText(stream, entry.second, scratch, entry.first.c_str(), nullptr);
        XMLAUtils::printXMLCloseTag(entry.first.c_str(), stream);
    }
}

void XMLARestrictions::writeParameters(KivOutputStream& stream, BrimByteBuffer& scratch) const {
    const char* psParameters = OrmetI18Nres::getChar(2320);
    const char* psParameter = OrmetI18Nres::getChar(2321);
    const char* psName = OrmetI18Nres::getChar(2322);
    const char* psValue = OrmetI18Nres::getChar(2323);
    XMLAUtils::printXMLOpenTag(psParameters, stream);
    for (const auto& entry : m_vEntries) {
        // Servers match a parameter by name as they match a property, so a name that could not
        // be a property's is refused alike, before the host's text reaches the request.
        if (!isElementName(entry.first)) {
            Brim_THROW(XMLAException::CreateInvalidNameException(entry.first.c_str(), nullptr, nullptr),
                       "XMLARestrictions::writeParameters");
        }
        XMLAUtils::printXMLOpenTag(psParameter, stream);
        XMLAUtils::printXMLOpenTag(psName, stream);
        XMLAUtils::appendEscapedText(stream, entry.first, scratch, psName, nullptr);
        XMLAUtils::printXMLCloseTag(psName, stream);
        XMLAUtils::printXMLOpenTag(psValue, stream);
        XMLAUtils::appendEscapedText(stream, entry.second, scratch, psValue, nullptr);
        XMLAUtils::printXMLCloseTag(psValue, stream);
        XMLAUtils::printXMLCloseTag(psParameter, stream);
    }
    XMLAUtils::printXMLCloseTag(psParameters, stream);
}
