// What the connector's tests against the sample Mondrian server share: a connector connected to
// it in one of the two exchange modes, with the log files of its requests kept apart from every
// other connection's, and the check that compares an Execute dataset with the reference cells
// the server computed by SQL from the same rows.
#pragma once

#include "integration/ConnectorTestSupport.h"

#include "quillet/connector/XMLAConnector.h"

#include <memory>
#include <string>
#include <vector>

class XMLADataset;
class XMLARowset;

// Streaming parses the answer as it arrives; buffered reads it whole first, which request and
// response logging selects.
enum class MondrianMode { Streaming, Buffered };
inline constexpr MondrianMode MONDRIAN_MODES[] = {MondrianMode::Streaming, MondrianMode::Buffered};
const char* modeName(MondrianMode eMode);

// A connector on the shared Mondrian server, connected with the catalog unset (the data-sources
// lookup of connect would otherwise carry a CATALOG_NAME restriction, which Mondrian refuses)
// and then given the sample catalog. In buffered mode every request and answer is logged into a
// directory of this connection's own (a request id names it).
class MondrianConnection {
public:
    explicit MondrianConnection(MondrianMode eMode);

    XMLAConnector& connector() { return *m_pConnector; }
    CapturingLogger& logger() { return m_logger; }
    MondrianMode mode() const { return m_eMode; }

    // Checks the log files written since the previous call: none in streaming mode; in buffered
    // mode one request file holding sRequestText and one response file holding sResponseText,
    // and for a failed request a failure file beside it that holds sResponseText too.
    void expectLoggedExchange(const std::string& sRequestText, const std::string& sResponseText);

private:
    MondrianMode m_eMode;
    std::string m_sLogDirectory;
    std::vector<std::string> m_vSeenFiles;
    CapturingLogger m_logger;
    std::unique_ptr<XMLAConnector> m_pConnector;
};

// The rowset's column names, in order (for messages and for checks of a whole set of columns).
std::vector<std::string> columnNames(XMLARowset& rowset);

// A tuple count: a number, or the key of a count the server computed ("members [Product].[Product]").
unsigned expectedCount(const std::string& sCount);

// Checks that the dataset has these tuple counts on its axes, followed by the slicer axis with
// its one tuple, and that every cell holds the server's reference for the cell's measure and
// members (an empty cell where the reference is null). A cell whose axes and slicer name no
// measure is the cube's default measure.
void expectCellsMatchReferences(XMLADataset& dataset, const std::vector<std::string>& vTupleCounts);
