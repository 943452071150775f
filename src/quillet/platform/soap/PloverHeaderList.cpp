/*
 * Keeps header fields in a vector in the order they first came, and looks them up by a linear
 * search that ignores case. Outgoing fields go in through set, which checks name and value and
 * replaces; an answer's fields go in through add, which checks nothing and joins repeats. Both
 * search before they append, so a name has one entry at most.
 */
#include "quillet/platform/soap/PloverHeaderList.h"

#include "quillet/platform/soap/PloverException.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

bool isTokenCharacter(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

}  // namespace

bool PloverHeaderList::isValueSafe(const std::string& sValue) {
    return std::none_of(sValue.begin(), sValue.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // text would be refused as control characters.
        const unsigned char u = static_cast<unsigned char>(c);
        return (u < 0x20 && u != '\t') || u == 0x7f;
    });
}

bool PloverHeaderList::equalNames(const std::string& sLeft, const std::string& sRight) {
    // The sizes are compared first because std::equal would otherwise run past the end of a
    // shorter right-hand name.
    return sLeft.size() == sRight.size() &&
           std::equal(sLeft.begin(), sLeft.end(), sRight.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

void PloverHeaderList::set(const std::string& sName, const std::string& sValue) {
    if (sName.empty() || !std::all_of(sName.begin(), sName.end(), [](char c) {
            return isTokenCharacter(static_cast<unsigned char>(c));
        })) {
        Brim_THROW(PloverException(PLOVER_BAD_CONFIGURATION, "PloverHeaderList::set: '" + sName +
                                                                 "' is not a valid HTTP header name"),
                   "PloverHeaderList::set");
    }
    if (!isValueSafe(sValue)) {
        // The value itself is not quoted: it may be a credential.
        Brim_THROW(PloverException(PLOVER_BAD_CONFIGURATION, "PloverHeaderList::set: the value of header '" +
                                                                 sName + "' holds a control character"),
                   "PloverHeaderList::set");
    }
    // Reached after both checks, so a refused call leaves the list unchanged.
    auto it = std::find_if(m_vEntries.begin(), m_vEntries.end(),
                           [&](const Entry& entry) { return equalNames(entry.first, sName); });
    if (sValue.empty()) {
        if (it != m_vEntries.end()) m_vEntries.erase(it);
    } else if (it != m_vEntries.end()) {
        it->second = sValue;
    } else {
        m_vEntries.emplace_back(sName, sValue);
    }
}

void PloverHeaderList::add(const std::string& sName, const std::string& sValue) {
    auto it = std::find_if(m_vEntries.begin(), m_vEntries.end(),
                           [&](const Entry& entry) { return equalNames(entry.first, sName); });
    if (it == m_vEntries.end()) {
        m_vEntries.emplace_back(sName, sValue);
    } else {
        // "a" followed by "b" under one name is kept as "a, b".
        it->second += ", ";
        it->second += sValue;
    }
}

const std::string* PloverHeaderList::find(const std::string& sName) const {
    for (const Entry& entry : m_vEntries) {
        // The pointer leads into the list, so it must not be used after a later set, add or clear.
        if (equalNames(entry.first, sName)) return &entry.second;
    }
    return nullptr;
}
