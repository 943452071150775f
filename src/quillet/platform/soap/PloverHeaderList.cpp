/*
 * Keeps HTTP fields in arrival order in a vector, with a map from each lower-cased name to its
 * position there. Both must change together, since lookups index the vector with whatever the map
 * holds. The set path validates and replaces; the add path validates nothing and joins repeats.
 */
#include "quillet/platform/soap/PloverHeaderList.h"

#include "quillet/platform/soap/PloverException.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>

namespace {

bool isTokenCharacter(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

}  // namespace

bool PloverHeaderList::isValueSafe(const std::string& sValue) {
    return std::none_of(sValue.begin(), sValue.end(), [](char c) {
        // Where char is signed, a byte from 0x80 up would be negative and count as below 0x20, so
        // without the cast UTF-8 text would be refused.
        const unsigned char u = static_cast<unsigned char>(c);
        return (u < 0x20 && u != '\t') || u == 0x7f;
    });
}

bool PloverHeaderList::equalNames(const std::string& sLeft, const std::string& sRight) {
    // The size test must come first: std::equal reads as many characters from the right name as
    // the left one has.
    return sLeft.size() == sRight.size() &&
           std::equal(sLeft.begin(), sLeft.end(), sRight.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

std::string PloverHeaderList::foldedName(const std::string& sName) {
    std::string sFolded(sName);
    for (char& c : sFolded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return sFolded;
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
    // Both checks come before any change, so a refused call leaves the list as it was.
    const std::string sFolded = foldedName(sName);
    const auto it = m_mIndex.find(sFolded);
    if (sValue.empty()) {
        if (it == m_mIndex.end()) return;
        m_vEntries.erase(m_vEntries.begin() + static_cast<std::ptrdiff_t>(it->second));
        // The removed name must leave the map too, or it would keep a stale position. With A, B, C
        // at 0, 1, 2, removing B puts C at 1.
        m_mIndex.erase(it);
        // Outgoing lists are short; the positions after the removed field move up by one.
        for (size_t i = 0; i < m_vEntries.size(); ++i) m_mIndex[foldedName(m_vEntries[i].first)] = i;
    } else if (it != m_mIndex.end()) {
        // The field keeps its place and the spelling of its name from the first call.
        m_vEntries[it->second].second = sValue;
    } else {
        m_mIndex.emplace(sFolded, m_vEntries.size());
        m_vEntries.emplace_back(sName, sValue);
    }
}

void PloverHeaderList::add(const std::string& sName, const std::string& sValue) {
    // One lookup serves both cases: emplace leaves an existing name's position alone, and a new
    // name gets the index its entry is about to take.
    const auto inserted = m_mIndex.emplace(foldedName(sName), m_vEntries.size());
    if (inserted.second) {
        m_vEntries.emplace_back(sName, sValue);
    } else {
        // "Via: a" followed by "via: b" leaves one field, Via, with the value "a, b".
        std::string& sJoined = m_vEntries[inserted.first->second].second;
        sJoined += ", ";
        sJoined += sValue;
    }
}

const std::string* PloverHeaderList::find(const std::string& sName) const {
    const auto it = m_mIndex.find(foldedName(sName));
    // The pointer leads into the vector, so a later set, add or clear can leave it dangling.
    return it == m_mIndex.end() ? nullptr : &m_vEntries[it->second].second;
}
