/*
 * Builds JSON by hand for a column whose value a single text cannot hold. columnValuesJson decides
 * whether there is anything to build and wraps repeated values in an array; valueJson turns one
 * value into a string or hands it to childrenObject, which groups the children by name. Names and
 * texts alike pass through jsonString.
 */
#include "CliRowsetJson.h"

#include "CliOutput.h"

#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLARowCells.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace {

std::string childrenObject(XMLARowCells& row, int nColumn, unsigned nValue, unsigned nChildren) {
    // Names in the order they first come, each with its texts.
    std::vector<std::pair<std::string, std::vector<std::string>>> vFields;
    std::unordered_map<std::string, size_t> mFieldOf;
    I18NString sName;
    I18NString sText;
    for (unsigned nChild = 0; nChild < nChildren; ++nChild) {
        row.childFromColumnValue(nColumn, nValue, nChild, sName, sText);
        // A known name is not inserted again, and the iterator then points at its first entry:
        // children A, B, A get the positions 0, 1, 0, so both texts of A land in one field.
        const auto inserted = mFieldOf.emplace(sName.toUTF8(), vFields.size());
        if (inserted.second) vFields.emplace_back(inserted.first->first, std::vector<std::string>());
        vFields[inserted.first->second].second.push_back(sText.toUTF8());
    }
    std::string sJson = "{";
    for (const auto& field : vFields) {
        // A size of 1 means only the brace is there, so the first field gets no comma.
        if (sJson.size() > 1) sJson += ',';
        sJson += jsonString(field.first) + ':';
        if (field.second.size() == 1) {
            sJson += jsonString(field.second.front());
            continue;
        }
        sJson += '[';
        for (size_t n = 0; n < field.second.size(); ++n) sJson += (n > 0 ? "," : "") + jsonString(field.second[n]);
        sJson += ']';
    }
    return sJson + '}';
}

std::string valueJson(XMLARowCells& row, int nColumn, unsigned nValue) {
    const unsigned nChildren = row.childCount(nColumn, nValue);
    if (nChildren != 0) return childrenObject(row, nColumn, nValue, nChildren);
    I18NString sText;
    row.stringFromColumnValue(nColumn, nValue, sText);
    return jsonString(sText.toUTF8());
}

}  // namespace

std::string columnValuesJson(XMLARowCells& row, int nColumn) {
    const unsigned nValues = row.valueCount(nColumn);
    // An empty result cannot be mistaken for JSON: even an object without fields is "{}".
    if (nValues == 0 || (nValues == 1 && row.childCount(nColumn, 0) == 0)) return std::string();
    if (nValues == 1) return valueJson(row, nColumn, 0);
    std::string sJson = "[";
    for (unsigned nValue = 0; nValue < nValues; ++nValue) {
        if (nValue > 0) sJson += ',';
        sJson += valueJson(row, nColumn, nValue);
    }
    return sJson + ']';
}
