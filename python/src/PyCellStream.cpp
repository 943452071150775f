/*
 * Streams the cells of an Execute to Python with a worker thread that produces batches and a
 * Python thread that takes them. The constructor holds the worker inside receiveAxes until the
 * axes are converted; then Receiver copies cells into batches and nextBatch hands them out. The
 * queue, the flags and the error are shared under m_mutex, with m_changed signalling changes in
 * both directions. close must set m_bStop and cancel before it joins, since the worker may be
 * waiting for room or for the server.
 */
#include "PyCellStream.h"

#include "PyCellSet.h"
#include "PyColumns.h"
#include "PyRequest.h"

#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLADatasetReceiver.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLAResultRow.h"

#include <pybind11/numpy.h>

#include <vector>

namespace py = pybind11;

namespace {

// How many finished batches may wait for Python before the receiver waits.
constexpr size_t MAX_WAITING_BATCHES = 2;

// The cell as the copy a batch keeps: the view's cell lives only during the receiver's call.
void copyCell(const XMLACell& from, XMLACell& to, XMLAResultArray& cells, unsigned nColumn) {
    // Nothing is set for a null, so the new cell keeps its initial state.
    if (from.isNull() != 0) return;
    // Comes before the switch so that an error code is not copied as an ordinary number.
    if (from.isError() != 0) {
        to.setError(from.getInt32Value());
        return;
    }
    std::string sText;
    switch (from.getType()) {
        case brimDTypeInt32:
            to.setInt32Value(from.getInt32Value());
            break;
        case brimDTypeInt64:
            to.setInt64Value(from.getInt64Value());
            break;
        case brimDTypeFloat:
            to.setFloat32Value(from.getFloat32Value());
            break;
        case brimDTypeDouble:
            to.setFloat64Value(from.getFloat64Value());
            // Keeps the decimal digits that the binary double may lose. The text goes into the
            // batch's array because sText is gone after this call.
            if (from.hasDecimalText() != 0) {
                from.getString(sText);
                to.keepDecimalText(cells.shareText(sText.data(), sText.size()));
            }
            break;
        case brimDTypeDate: {
            BrimDate2 date;
            from.getDate2Value(date);
            to.setDate2Value(date);
            break;
        }
        case brimDTypeTime: {
            BrimTime2 time;
            from.getTime2Value(time);
            to.setTime2Value(time);
            break;
        }
        case brimDTypeDateTime: {
            BrimTimestamp2 stamp;
            from.getTimestamp2Value(stamp);
            to.setTimestamp2Value(stamp);
            break;
        }
        // Whatever has no case of its own is kept as text.
        default:
            from.getString(sText);
            to.setSharedStringValue(cells.shareText(sText.data(), sText.size(), nColumn));
            break;
    }
}

}  // namespace

// The length of vOrdinals is the batch's row count: entry i belongs to row i of pCells.
struct PyCellStream::Batch {
    std::vector<int64_t> vOrdinals;
    std::unique_ptr<XMLAResultArray> pCells;
};

// Runs on the request's thread; Python is never touched there.
class PyCellStream::Receiver : public XMLADatasetReceiver {
public:
    explicit Receiver(PyCellStream& stream) : m_stream(stream) {}

    bool receiveAxes(XMLADataset& axes) override {
        std::unique_lock<std::mutex> lock(m_stream.m_mutex);
        // Also serves as the start signal: the constructor waits for this pointer to become
        // non-null. It is borrowed and good only until this call returns.
        m_stream.m_pAxes = &axes;
        m_stream.m_changed.notify_all();
        // The axes are read by Python before the request goes on: they live only until it returns.
        m_stream.m_changed.wait(lock, [this] { return m_stream.m_bAxesTaken || m_stream.m_bStop; });
        // False after a close, which tells the caller not to go on with the cells.
        return !m_stream.m_bStop;
    }

    bool receiveCell(unsigned nOrdinal, const XMLACellView& cell) override {
        if (!m_pBatch) startBatch(cell);
        XMLAResultArray& cells = *m_pBatch->pCells;
        // The columns were fixed by the first cell of the batch, so later cells are read for
        // exactly these.
        const unsigned nColumns = cells.columnCount();
        // The ordinal is pushed further down, so the size is still the zero-based index of this
        // row; pushing first would shift every row by one.
        XMLAResultRow* pRow = cells.newRow(static_cast<unsigned>(m_pBatch->vOrdinals.size()));
        for (unsigned c = 0; c < nColumns; ++c) {
            const XMLACell* pFrom = cell.getColumn(c);
            if (pFrom != nullptr) copyCell(*pFrom, *pRow->getColumn(c), cells, c);
        }
        m_pBatch->vOrdinals.push_back(nOrdinal);
        // With a batch size of 2, the first cell gives 1 < 2 and returns true without locking; the
        // second gives 2 < 2, so handOver decides whether the request goes on.
        return m_pBatch->vOrdinals.size() < m_stream.m_nBatchCells || handOver();
    }

    void receiveEnd() override {
        // No batch is open when the last cell filled one exactly, or when there were no cells.
        if (m_pBatch) handOver();
    }

private:
    // Runs for the first cell after each hand-over, since the move in handOver leaves m_pBatch
    // null.
    void startBatch(const XMLACellView& cell) {
        m_pBatch = std::make_unique<Batch>();
        m_pBatch->pCells = std::make_unique<XMLAResultArray>(nullptr);
        for (unsigned c = 0; c < cell.columnCount(); ++c) m_pBatch->pCells->addColumn(cell.getColumnName(c));
        m_pBatch->vOrdinals.reserve(m_stream.m_nBatchCells);
    }

    // Answers false when Python has closed the stream.
    bool handOver() {
        std::unique_lock<std::mutex> lock(m_stream.m_mutex);
        // The mutex is given up while waiting, so Python can make room or close the stream.
        m_stream.m_changed.wait(
            lock, [this] { return m_stream.m_qBatches.size() < MAX_WAITING_BATCHES || m_stream.m_bStop; });
        // When both conditions hold, the stop wins: close has cleared the queue and it must stay
        // empty.
        if (m_stream.m_bStop) return false;
        m_stream.m_qBatches.push_back(std::move(m_pBatch));
        m_stream.m_changed.notify_all();
        return true;
    }

    PyCellStream& m_stream;
    std::unique_ptr<Batch> m_pBatch;
};

PyCellStream::PyCellStream(XMLAConnector& connector, PyCellStream*& rOpenStream, const std::string& sStatement,
                           size_t nBatchCells)
    : m_connector(connector),
      m_rOpenStream(rOpenStream),
      m_nBatchCells(nBatchCells > 0 ? nBatchCells : 1),
      m_pReceiver(std::make_unique<Receiver>(*this)) {
    // The receiver is built in the initializer list, before the thread that uses it. The statement
    // is copied into the thread, which can run on after this constructor returns.
    m_worker = std::thread([this, sStatement] {
        try {
            m_connector.executeStreaming(I18NString(sStatement), *m_pReceiver, 0);
        } catch (...) {
            // Released at the end of the catch block, so the lock below does not block on it.
            // Setting m_bEnded last means that a reader who sees it also finds the error.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pError = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bEnded = true;
        m_changed.notify_all();
    });
    m_rOpenStream = this;
    // The worker has to be joined before throwing: the destructor does not run for a half-built
    // object, and a joinable std::thread that is destroyed ends the process.
    if (waitFor([this] { return m_pAxes != nullptr || m_bEnded; })) {
        close();
        throw py::error_already_set();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    // The request ended before any axes came. Its error is raised from here; without one the
    // stream is left empty.
    if (m_pAxes == nullptr) {
        lock.unlock();
        finish();
        if (m_pError) std::rethrow_exception(m_pError);
        return;
    }
    try {
        // Done while the worker is held in receiveAxes, because the dataset may be gone once that
        // call returns.
        m_axes = pyAxes(*m_pAxes);
    } catch (...) {
        // close takes this mutex itself, so holding it here would deadlock.
        lock.unlock();
        close();
        throw;
    }
    m_bAxesTaken = true;
    m_changed.notify_all();
}

PyCellStream::~PyCellStream() { close(); }

// Python objects are off limits to the predicate, which is called with m_mutex held and the GIL
// released.
bool PyCellStream::waitFor(const std::function<bool()>& ready) {
    py::gil_scoped_release release;
    return pyWaitWatchingSignals(m_connector, [this, &ready] {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A timeout returns the predicate's current value, normally false, which gives the caller
        // a chance to check for signals before waiting again.
        return m_changed.wait_for(lock, PY_SIGNAL_POLL, ready);
    });
}

py::object PyCellStream::nextBatch() {
    if (waitFor([this] { return !m_qBatches.empty() || m_bEnded; })) {
        close();
        throw py::error_already_set();
    }
    std::unique_ptr<Batch> pBatch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Queued batches go out before the end or an error is reported.
        if (!m_qBatches.empty()) {
            pBatch = std::move(m_qBatches.front());
            m_qBatches.pop_front();
            // Room has appeared, so a worker blocked in handOver can go on.
            m_changed.notify_all();
        }
    }
    if (!pBatch) {
        // Joins the worker first; m_pError is then no longer shared and needs no lock.
        finish();
        if (m_pError) {
            // Raised once; the stream then reads as ended.
            std::exception_ptr pError = m_pError;
            m_pError = nullptr;
            std::rethrow_exception(pError);
        }
        return py::none();
    }
    XMLAResultArray& cells = *pBatch->pCells;
    const size_t nCells = pBatch->vOrdinals.size();
    py::list names;
    py::list columns;
    for (unsigned c = 0; c < cells.columnCount(); ++c) {
        names.append(cells.getColumnInfo(c)->m_sName);
        // The function holds a reference into pBatch, so it is usable only until this method
        // returns.
        columns.append(pyColumn(nCells, [&cells, c](size_t nRow) {
            return cells.getColumn(static_cast<unsigned>(nRow), static_cast<int>(c));
        }));
    }
    py::dict batch;
    // The values are copied into the array, since no owner is passed and vOrdinals goes away with
    // the batch.
    batch["ordinals"] = py::array_t<int64_t>(static_cast<py::ssize_t>(nCells), pBatch->vOrdinals.data());
    batch["names"] = names;
    batch["columns"] = columns;
    return std::move(batch);
}

void PyCellStream::close() {
    bool bRunning = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Taken before the cancel, so it tells a request stopped by this call from one that had
        // already ended.
        bRunning = !m_bEnded;
        m_bStop = true;
        // Unread batches are dropped, so a later nextBatch does not return them.
        m_qBatches.clear();
        m_changed.notify_all();
    }
    // A request still waiting for the server is stopped as a cancel stops it; one that waits
    // for room sees m_bStop.
    if (bRunning) m_connector.setCancelled(1);
    // m_mutex is free here; the worker needs it to leave its wait and to set m_bEnded.
    finish();
    if (bRunning) {
        // After the join no request is left to miss the flag, and the connection can be used
        // again. The stopped request's error is dropped with it.
        m_connector.setCancelled(0);
        m_pError = nullptr;
    }
}

// Does nothing to the thread on a second call. Other Python threads can run while the join waits.
void PyCellStream::finish() {
    if (m_worker.joinable()) {
        py::gil_scoped_release release;
        m_worker.join();
    }
    // The slot may name another stream by now, which must stay registered.
    if (m_rOpenStream == this) m_rOpenStream = nullptr;
}
