// XMLARestrictions: an ordered list of (name, value) text pairs that writes itself as one XML
// element per pair. It holds a Discover query's restrictions, and the request writer builds the
// property lists of Discover and Execute requests and the parameters of an Execute with it. Names may repeat (every pair is
// written) and entries are never removed.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class BrimByteBuffer;
class I18NString;
class KivOutputStream;

class QUILLET_API XMLARestrictions {
public:
    void addEntry(const std::string& sName, const char* psValue);
    void addEntry(const std::string& sName, const I18NString& value);
    void addEntry(const std::string& sName, const std::string& sValue);
    // Numbers are appended as the value codec prints them.
    void addEntry(const std::string& sName, int32_t value);
    void addEntry(const std::string& sName, int64_t value);
    void addEntry(const std::string& sName, float value);
    void addEntry(const std::string& sName, double value);

    // Appends copies of other's pairs in other's order (other may be this list).
    void appendAll(const XMLARestrictions& other);

    // "<name>escaped value</name>" per pair, in order; names are written as they are. A name
    // that is no XML name, or a value XML cannot carry, raises the library's exception.
    void writeEntries(KivOutputStream& stream, BrimByteBuffer& scratch) const;
    // The pairs as a statement's parameters: "<Parameters>", then per pair "<Parameter><Name>
    // name</Name><Value>value</Value></Parameter>", both texts escaped; names are checked as
    // writeEntries checks them.
    void writeParameters(KivOutputStream& stream, BrimByteBuffer& scratch) const;

    std::vector<std::pair<std::string, std::string>> m_vEntries;
};
