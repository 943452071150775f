// An ordered list of HTTP header fields with case-insensitive names. The toolkit keeps the
// session-wide and per-request headers of outgoing requests in one, and the fields of each
// answer in another. Names and values of outgoing headers are checked when they are set, so a
// value holding a line break can never smuggle a header of its own into a request.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class PloverHeaderList {
public:
    using Entry = std::pair<std::string, std::string>;

    // Replaces the field of that name, or appends it; an empty value removes the field.
    // A name that is not an HTTP token, or a value with a control character, raises PloverException.
    void set(const std::string& sName, const std::string& sValue);
    // Adds an answer's field; a repeated name joins the values with ", " as HTTP allows. Takes
    // the same time however many fields the list holds: a server chooses how many it sends.
    void add(const std::string& sName, const std::string& sValue);
    // The value of the field, or null.
    const std::string* find(const std::string& sName) const;
    void clear() {
        m_vEntries.clear();
        m_mIndex.clear();
    }

    const std::vector<Entry>& getEntries() const { return m_vEntries; }

    static bool equalNames(const std::string& sLeft, const std::string& sRight);
    // False for a value with a line break or another control character (tab aside), which
    // would end the field and start one of the sender's choosing; set refuses such a value.
    static bool isValueSafe(const std::string& sValue);

private:
    static std::string foldedName(const std::string& sName);

    std::vector<Entry> m_vEntries;
    // The position in m_vEntries of each name, folded to lower case.
    std::unordered_map<std::string, size_t> m_mIndex;
};
