// Shared by the Execute suites: parsing an answer with an XMLAExecuteResponseHandler, building
// the dataset as the connector does, and reading cells as short typed texts ("i:29", "d:97.1",
// "s:Bakery", "null", "error:32") so that expectations read like the answer.
#pragma once

#include "ParsingTestSupport.h"

#include "quillet/parsing/XMLAExecuteResponse.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADatasetReceiver.h"
#include "quillet/results/XMLARowset.h"

#include <memory>
#include <sstream>
#include <string>

struct ExecuteOptions {
    int nConcise = 0;
    unsigned nDictionaryLimit = 0;
    int nReturnSlicer = 1;
    unsigned nExpectedAxisCount = 0;
    // Set: the answer is handed to it while it is parsed.
    XMLADatasetReceiver* pReceiver = nullptr;
};

// The order of the checks matters: error and null are settled before the type is looked at, so a
// null cell reads "null" whatever its type, and an error cell shows its code.
inline std::string describe(const XMLACell* pCell) {
    if (pCell == nullptr) return "absent";
    if (pCell->isError()) return "error:" + std::to_string(pCell->getInt32Value());
    if (pCell->isNull()) return "null";
    std::ostringstream text;
    switch (pCell->getType()) {
        case brimDTypeString: {
            std::string sValue;
            pCell->getString(sValue);
            return "s:" + sValue;
        }
        case brimDTypeInt32:
            text << "i:" << pCell->getInt32Value();
            break;
        case brimDTypeInt64:
            text << "l:" << pCell->getInt64Value();
            break;
        case brimDTypeDouble:
        case brimDTypeFloat:
            // The stream keeps its default six significant digits: 76.96 prints in full, but
            // 1234567.5 would print as 1.23457e+06, so larger values cannot be told apart closely.
            text << "d:" << pCell->getFloat64Value();
            break;
        default:
            text << "type" << pCell->getType();
    }
    return text.str();
}

inline std::string describe(XMLARowset& rowset, unsigned nRow, int nColumn) {
    XMLAResultRow* pRow = nullptr;
    // A zero return means the row number is out of range; success with a null row means a gap.
    // Only then is the cell itself fetched.
    if (rowset.getResultRow(nRow, &pRow) == 0) return "beyond";
    if (pRow == nullptr) return "gap";
    return describe(rowset.getRowColumn(nRow, nColumn));
}

// Every row of a rowset, one line each, its cells as short typed texts.
inline std::string rowsetText(XMLARowset& rowset) {
    std::string sText;
    for (unsigned nRow = 0; nRow < rowset.rowCount(); ++nRow) {
        for (unsigned nColumn = 0; nColumn < rowset.columnCount(); ++nColumn) {
            sText += describe(rowset, nRow, static_cast<int>(nColumn)) + "|";
        }
        sText += "\n";
    }
    return sText;
}

// Every axis tuple of a dataset.
inline std::string axesText(XMLADataset& dataset) {
    std::string sText;
    for (unsigned nAxis = 0; nAxis < dataset.m_nAxisCount; ++nAxis) {
        sText += "axis " + std::to_string(nAxis) + "\n" + rowsetText(dataset.m_pAxisRowsets[nAxis]);
    }
    return sText;
}

class ExecuteParse {
public:
    explicit ExecuteParse(const std::string& sAnswer, ExecuteOptions options = ExecuteOptions())
        : m_handler(m_converter, options.nConcise, options.nDictionaryLimit, options.nReturnSlicer,
                    options.nExpectedAxisCount, nullptr) {
        m_handler.m_pReceiver = options.pReceiver;
        XMLASAXParser parser(&m_handler);
        m_nResult = parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size()));
        if (m_nResult == 0 && parser.errorString() != nullptr) m_sError = parser.errorString();
    }

    // The dataset built as the connector builds it, after the fault checks.
    XMLADataset& dataset(unsigned nExpectedAxisCount = 0) {
        // Both checks throw when the answer carries an error, so init only runs on an answer
        // without one.
        m_handler.checkForFaults("XMLAConnector::execute", nullptr);
        m_handler.checkForException("XMLAConnector::execute", nullptr);
        m_dataset.init(&m_handler, nExpectedAxisCount);
        return m_dataset;
    }

    // Declared before m_handler because the handler is constructed with it; members are built in
    // declaration order and destroyed in reverse.
    I18NConverter m_converter{"UTF-8"};
    XMLAExecuteResponseHandler m_handler;
    XMLADataset m_dataset;
    int m_nResult = 0;
    std::string m_sError;
};
