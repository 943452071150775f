// A small host program on the installed Quillet package: it connects to an XMLA server, lists
// the cubes, runs an MDX statement and reads the dataset through rowset cursors, handles the
// library's exception, and cancels a running request from another thread.
//
// Usage: quillet_example URL   (for example http://127.0.0.1:8080/xmla)
#include <quillet/quillet.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

namespace {

void listCubes(XMLAConnector& connector) {
    XMLADiscoverQuery cubes(XMLADiscoverCubes);
    XMLARowset* pRowset = connector.discover(cubes, 0);  // belongs to the query
    const int nName = pRowset->getColumnIndex(I18NString("CUBE_NAME"));
    pRowset->rewind();
    while (pRowset->nextRow() == 1) {
        I18NString name;
        pRowset->stringFromColumn(nName, name);
        std::cout << "cube: " << name.toUTF8() << '\n';
    }
}

// A cell the server left out (an empty cell) has no row in the cell rowset, and the typed
// accessors raise the assertion error for a row slot without a row: the row is looked up first.
bool readCell(XMLARowset& cells, unsigned nOrdinal, int nColumn, int64_t& nValue) {
    XMLAResultRow* pRow = nullptr;
    if (cells.getResultRow(nOrdinal, &pRow) == 0 || pRow == nullptr) return false;
    nValue = cells.int64FromRowColumn(nOrdinal, nColumn);
    return true;
}

// Axis 0 across, axis 1 down; cell ordinal = column + row * columns.
void printSales(XMLAConnector& connector) {
    const std::unique_ptr<XMLADataset> pDataset(connector.execute(
        I18NString("SELECT {[Measures].[Unit Sales]} ON 0, [Store].[Country].Members ON 1 FROM [Sales]"), 0));
    XMLARowset& stores = pDataset->m_pAxisRowsets[1];
    XMLARowset& cells = *pDataset->m_pCellRowset;
    const int nCaption = stores.getColumnIndex(I18NString("[Store].[MEMBER_CAPTION]"));
    const int nValue = cells.getColumnIndex(I18NString("VALUE"));
    const unsigned nColumns = pDataset->m_pEdgeInfo[0].m_nTupleCount;
    for (unsigned nRow = 0; nRow < pDataset->m_pEdgeInfo[1].m_nTupleCount; ++nRow) {
        I18NString store;
        stores.stringFromRowColumn(nRow, nCaption, store);
        int64_t nSales = 0;
        std::cout << store.toUTF8() << ": ";
        if (readCell(cells, nRow * nColumns, nValue, nSales)) {
            std::cout << nSales << '\n';
        } else {
            std::cout << "(empty)\n";
        }
    }
}

// Another thread may cancel the request that runs; the request ends with the cancel exception.
void cancelFromAnotherThread(XMLAConnector& connector) {
    std::thread canceller([&connector] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        connector.setCancelled(1);
    });
    try {
        const std::unique_ptr<XMLADataset> pDataset(connector.execute(
            I18NString("SELECT CrossJoin([Product].Members, [Store].Members) ON 0, [Time].[Month].Members ON 1 FROM [Sales]"), 0));
        std::cout << "finished before the cancel arrived\n";
    } catch (const VexException& e) {
        std::cout << "cancelled: " << e.what() << " (code " << e.getCode() << ")\n";
    }
    canceller.join();
    connector.setCancelled(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quillet_example URL\n";
        return 2;
    }
    QuilletInitialize();
    int nStatus = 0;
    try {
        XMLAConnector connector(1);
        connector.setServerAddress(I18NString(argv[1]));
        connector.setCatalog(I18NString("QuilletSales"));
        connector.setMaxQueryTimeout(30);
        connector.connect(0, 0, -1);
        listCubes(connector);
        printSales(connector);
        cancelFromAnotherThread(connector);
        try {
            connector.execute(I18NString("SELECT FROM [NoSuchCube]"), 0);
        } catch (const VexException& e) {
            std::cout << "server fault: code " << e.getCode() << '\n';
        }
        connector.disconnect();
    } catch (const std::exception& e) {
        std::cerr << "quillet_example: " << e.what() << '\n';
        nStatus = 1;
    }
    QuilletTerminate();
    return nStatus;
}
