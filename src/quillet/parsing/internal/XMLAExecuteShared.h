// Names and helpers that the source files of the Execute response handler share: the state
// machine (XMLAExecuteResponse.cpp), the OlapInfo declarations (XMLAExecuteOlapInfo.cpp), the
// axes with their members and the string dictionary (XMLAExecuteAxes.cpp) and the cells
// (XMLAExecuteCells.cpp). Internal to the parsing folder.
#pragma once

#include "quillet/platform/trace/VexaRequestContext.h"
#include "quillet/results/XMLAResultRow.h"

#include <cstddef>
#include <map>
#include <string>

namespace xmla_execute {

// The SAX callbacks the handler's errors are raised from: the element checks at the start, a
// property's value at its end.
inline constexpr char kStartElement[] = "XMLAExecuteResponseHandler::startElement";
inline constexpr char kEndElement[] = "XMLAExecuteResponseHandler::endElement";
inline constexpr char kSlicerAxis[] = "SlicerAxis";
// The error code of every cell the server reported as an error, whatever code it sent.
inline constexpr int kCellErrorCode = 32;
// How many property tags the handler remembers with their columns: every tag of an ordinary
// answer (a few cell properties, a few member properties per hierarchy), and a bound on the
// linear search for an answer with very many.
inline constexpr size_t kTagColumnCacheSize = 48;
// How many type attribute texts the handler remembers with their datatypes: more than the
// vocabulary has, in either form.
inline constexpr size_t kTypeTextCount = 16;

// Cell and tuple defaults are stored untyped, as text, each kept once by the row's array.
inline void applyDefaults(XMLAResultRow* pRow, const std::map<int, const char*>& mDefaults) {
    for (const auto& entry : mDefaults) pRow->setColumnSharedText(static_cast<unsigned>(entry.first), entry.second);
}

inline int findColumn(const std::map<std::u16string, int>& mTagToColumn, const std::u16string& sTag) {
    const auto it = mTagToColumn.find(sTag);
    return it == mTagToColumn.end() ? -1 : it->second;
}

}  // namespace xmla_execute
