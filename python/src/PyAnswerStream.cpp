/*
 * Runs a streaming request on a worker thread and passes its results to Python through a short
 * queue of batches. The constructor starts the worker and waits until the answer starts or the
 * request ends; for cells it also turns the axes into Python objects while the worker stands
 * still. After that the worker's Collector fills and queues batches, and nextBatch takes them off
 * in order. Both sides share the flags, the queue and the stored error under m_mutex and wake each
 * other through m_changed. Stopping sets m_bStop, cancels the connection and joins the worker, in
 * that order.
 */
#include "PyAnswerStream.h"

#include "PyCellSet.h"
#include "PyColumns.h"
#include "PyRequest.h"

#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLADatasetReceiver.h"
#include "quillet/results/XMLARowsetReceiver.h"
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
    // A null source copies nothing, so the target stays as newRow made it.
    if (from.isNull() != 0) return;
    // Tested before the type, because the error code is read through the int32 getter and would
    // otherwise be stored as a plain value.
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
            // A double cannot hold every decimal exactly, so its text travels with it. sText ends
            // with this call, which is why the text is handed to the batch's own array.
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
        // Types without a case above travel as their text.
        default:
            from.getString(sText);
            to.setSharedStringValue(cells.shareText(sText.data(), sText.size(), nColumn));
            break;
    }
}

}  // namespace

// vOrdinals is either empty (rows) or nCount long (cells); nextBatch relies on this when it builds
// the ordinals array from nCount elements.
struct PyAnswerStream::Batch {
    size_t nCount = 0;
    std::vector<int64_t> vOrdinals;
    std::unique_ptr<XMLAResultArray> pCells;
};

// Fills the batch with copies of what the receiver is handed and hands full batches over; runs
// on the request's thread, where Python is never touched.
class PyAnswerStream::Collector {
public:
    explicit Collector(PyAnswerStream& stream) : m_stream(stream) {}
    virtual ~Collector() = default;
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    // Blocks the worker until the request is over. What it throws is caught in the thread body
    // that the constructor starts.
    virtual void run(XMLAConnector& connector, const std::string& sStatement) = 0;

protected:
    // One row of the batch from nColumns cells (cellOf(c), null where there is none) named by
    // nameOf(c), with its cell ordinal when it is a cell; false when Python closed the stream.
    template <typename NameOf, typename CellOf>
    bool addRow(unsigned nColumns, const NameOf& nameOf, const CellOf& cellOf, const int64_t* pOrdinal) {
        // Created on the first row after a hand-over, so an answer that ends on a batch boundary
        // leaves no empty batch behind: 6 rows at size 3 make two batches, and flush finds none.
        if (!m_pBatch) {
            m_pBatch = std::make_unique<Batch>();
            m_pBatch->pCells = std::make_unique<XMLAResultArray>(nullptr);
        }
        XMLAResultArray& cells = *m_pBatch->pCells;
        // A later Discover row may name a column more.
        while (cells.columnCount() < nColumns) cells.addColumn(nameOf(cells.columnCount()));
        // nCount is still the number of rows before this one, so it serves as the zero-based index
        // of the new row.
        XMLAResultRow* pRow = cells.newRow(static_cast<unsigned>(m_pBatch->nCount));
        for (unsigned c = 0; c < nColumns; ++c) {
            const XMLACell* pFrom = cellOf(c);
            if (pFrom != nullptr) copyCell(*pFrom, *pRow->getColumn(c), cells, c);
        }
        if (pOrdinal != nullptr) m_pBatch->vOrdinals.push_back(*pOrdinal);
        // The count goes up before the test. At size 3 the first two rows give 1 < 3 and 2 < 3 and
        // return at once; the third gives 3 < 3, so handOver runs and its answer is returned. A
        // close is therefore noticed here only when a batch fills.
        return ++m_pBatch->nCount < m_stream.m_nBatchSize || handOver();
    }

    // Queues the last, partly filled batch. The result is dropped because no more rows follow.
    void flush() {
        if (m_pBatch) handOver();
    }

    PyAnswerStream& m_stream;

private:
    bool handOver() {
        std::unique_lock<std::mutex> lock(m_stream.m_mutex);
        // Waiting gives up m_mutex, so nextBatch can take a batch or close can set m_bStop. With
        // two batches queued this blocks until one of these happens.
        m_stream.m_changed.wait(
            lock, [this] { return m_stream.m_qBatches.size() < MAX_WAITING_BATCHES || m_stream.m_bStop; });
        // Checked before the push: close has emptied the queue, and nothing may be added to it
        // afterwards.
        if (m_stream.m_bStop) return false;
        // The move leaves m_pBatch null, which tells addRow to start a new batch.
        m_stream.m_qBatches.push_back(std::move(m_pBatch));
        m_stream.m_changed.notify_all();
        return true;
    }

    // Filled without the lock, since it is shared with Python's side only once it is in the queue.
    std::unique_ptr<Batch> m_pBatch;
};

class PyAnswerStream::CellReceiver : public Collector, public XMLADatasetReceiver {
public:
    using Collector::Collector;

    void run(XMLAConnector& connector, const std::string& sStatement) override {
        connector.executeStreaming(I18NString(sStatement), *this, 0);
    }

    bool receiveAxes(XMLADataset& axes) override {
        std::unique_lock<std::mutex> lock(m_stream.m_mutex);
        // Borrowed, not owned: the pointer is good only while this call is blocked below.
        m_stream.m_pAxes = &axes;
        m_stream.m_bStarted = true;
        m_stream.m_changed.notify_all();
        // The axes are read by Python before the request goes on: they live only until it returns.
        m_stream.m_changed.wait(lock, [this] { return m_stream.m_bAxesTaken || m_stream.m_bStop; });
        return !m_stream.m_bStop;
    }

    bool receiveCell(unsigned nOrdinal, const XMLACellView& cell) override {
        const int64_t nCellOrdinal = nOrdinal;
        return addRow(
            cell.columnCount(), [&cell](unsigned c) { return cell.getColumnName(c); },
            [&cell](unsigned c) { return cell.getColumn(c); }, &nCellOrdinal);
    }

    void receiveEnd() override { flush(); }
};

class PyAnswerStream::RowReceiver : public Collector, public XMLARowsetReceiver {
public:
    using Collector::Collector;

    void run(XMLAConnector& connector, const std::string& sStatement) override {
        connector.executeTabularStreaming(I18NString(sStatement), *this);
    }

    // Does not wait as receiveAxes does, since nothing here has to be read by Python first.
    // m_pAxes stays null, and addRow takes the names from the rows themselves.
    bool receiveColumns(const XMLAResultArray&) override {
        std::lock_guard<std::mutex> lock(m_stream.m_mutex);
        m_stream.m_bStarted = true;
        m_stream.m_changed.notify_all();
        return !m_stream.m_bStop;
    }

    // Passes no ordinal, so vOrdinals stays empty and nextBatch leaves out "ordinals".
    bool receiveRow(XMLARowView& row) override {
        return addRow(
            row.columnCount(), [&row](unsigned c) { return row.getColumnInfo(static_cast<int>(c))->m_sName.c_str(); },
            [&row](unsigned c) { return row.getColumn(static_cast<int>(c)); }, nullptr);
    }

    void receiveEnd() override { flush(); }
};

PyAnswerStream::PyAnswerStream(XMLAConnector& connector, PyAnswerStream*& rOpenStream, Kind eKind,
                               const std::string& sStatement, size_t nBatchSize)
    : m_connector(connector), m_rOpenStream(rOpenStream), m_nBatchSize(nBatchSize > 0 ? nBatchSize : 1) {
    if (eKind == Cells) {
        m_pReceiver = std::make_unique<CellReceiver>(*this);
    } else {
        m_pReceiver = std::make_unique<RowReceiver>(*this);
    }
    // The statement is captured by value because the thread can outlive the caller's string. The
    // receiver must exist before this point, as the thread uses it at once.
    m_worker = std::thread([this, sStatement] {
        try {
            m_pReceiver->run(m_connector, sStatement);
        } catch (...) {
            // This lock ends with the catch block, before the next one is taken on the same mutex.
            // The error is stored before m_bEnded is set, so whoever sees the end also sees the
            // error.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pError = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bEnded = true;
        m_changed.notify_all();
    });
    m_rOpenStream = this;
    // A throwing constructor does not run the destructor, and destroying a joinable std::thread
    // terminates the process. So close must join the worker before the Python error leaves here.
    if (waitFor([this] { return m_bStarted || m_bEnded; })) {
        close();
        throw py::error_already_set();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    // Without a start, the wait can only have ended through m_bEnded. If there is no error, the
    // stream is simply empty and nextBatch gives None.
    if (!m_bStarted) {
        lock.unlock();
        finish();
        if (m_pError) std::rethrow_exception(m_pError);
        return;
    }
    if (m_pAxes == nullptr) return;
    try {
        // The worker is blocked in receiveAxes until m_bAxesTaken is set, so the dataset stays
        // alive and unchanged during the conversion.
        m_axes = pyAxes(*m_pAxes);
    } catch (...) {
        // close locks the same mutex, so it must be released first or this thread would block
        // itself.
        lock.unlock();
        close();
        throw;
    }
    // Lets receiveAxes return; m_pAxes must not be read from here on.
    m_bAxesTaken = true;
    m_changed.notify_all();
}

// A second close is harmless: the worker is no longer joinable by then.
PyAnswerStream::~PyAnswerStream() { close(); }

// The predicate runs with m_mutex held but without the GIL, so it may read the shared fields but
// no Python object.
bool PyAnswerStream::waitFor(const std::function<bool()>& ready) {
    py::gil_scoped_release release;
    return pyWaitWatchingSignals(m_connector, [this, &ready] {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Waits at most PY_SIGNAL_POLL and returns the predicate's value, so a pending signal is
        // looked at between waits even if the worker stays silent.
        return m_changed.wait_for(lock, PY_SIGNAL_POLL, ready);
    });
}

py::object PyAnswerStream::nextBatch() {
    if (waitFor([this] { return !m_qBatches.empty() || m_bEnded; })) {
        close();
        throw py::error_already_set();
    }
    std::unique_ptr<Batch> pBatch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The queue is looked at before the end or the error, so batches that came earlier are
        // still delivered.
        if (!m_qBatches.empty()) {
            pBatch = std::move(m_qBatches.front());
            m_qBatches.pop_front();
            // Wakes a worker that waits in handOver for room.
            m_changed.notify_all();
        }
    }
    // An empty queue here means m_bEnded is set. After finish has joined the worker, m_pError can
    // be read without the lock.
    if (!pBatch) {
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
    const size_t nCells = pBatch->nCount;
    py::list names;
    py::list columns;
    for (unsigned c = 0; c < cells.columnCount(); ++c) {
        names.append(cells.getColumnInfo(c)->m_sName);
        // The function refers to cells, which is destroyed with pBatch on return, so the column
        // must not call it later.
        columns.append(pyColumn(nCells, [&cells, c](size_t nRow) {
            return cells.getColumn(static_cast<unsigned>(nRow), static_cast<int>(c));
        }));
    }
    py::dict batch;
    // Cells carry their ordinals; rows have none.
    if (!pBatch->vOrdinals.empty()) {
        // Given no owner object, py::array_t copies the data, so the array outlives the batch.
        batch["ordinals"] = py::array_t<int64_t>(static_cast<py::ssize_t>(nCells), pBatch->vOrdinals.data());
    }
    batch["names"] = names;
    batch["columns"] = columns;
    return std::move(batch);
}

void PyAnswerStream::close() {
    bool bRunning = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Read under the same lock that sets m_bStop, before the cancel can change it. It decides
        // whether the connection's cancel flag is touched at all.
        bRunning = !m_bEnded;
        m_bStop = true;
        m_qBatches.clear();
        m_changed.notify_all();
    }
    // A request still waiting for the server is stopped as a cancel stops it; one that waits
    // for room sees m_bStop.
    if (bRunning) m_connector.setCancelled(1);
    // Called without m_mutex, because the worker needs that mutex to report its end.
    finish();
    if (bRunning) {
        // Reset only after the join: earlier, the worker could miss the cancel; left set, it would
        // carry over to the connection's next request. The error dropped here belongs to the
        // request this call stopped, while a request that had already ended keeps its own.
        m_connector.setCancelled(0);
        m_pError = nullptr;
    }
}

// Can be called again: a joined worker is skipped. The GIL is released during the join so that
// other Python threads can run.
void PyAnswerStream::finish() {
    if (m_worker.joinable()) {
        py::gil_scoped_release release;
        m_worker.join();
    }
    // Cleared only if it still names this stream, so that another stream's entry is left alone.
    if (m_rOpenStream == this) m_rOpenStream = nullptr;
}
