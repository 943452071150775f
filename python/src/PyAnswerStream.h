// An answer handed to Python in batches while it streams in (Connection.stream and
// stream_tabular): the request runs on a thread of its own, through executeStreaming for the
// cells of an Execute or executeTabularStreaming for the rows of a tabular answer; its receiver
// copies each cell or row into batches of a fixed size, and Python takes them one by one. At
// most two finished batches wait: a receiver that finds no room waits for Python, so the memory
// held stays that of a few batches (and the axes), whatever the answer's size.
#pragma once

#include "quillet/connector/XMLAConnector.h"

#include <pybind11/pybind11.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class XMLADataset;

class PyAnswerStream {
public:
    enum Kind { Cells, Rows };

    // Starts the statement and waits (watching for signals, with the GIL released) until the
    // answer's axes (Cells) or its first row (Rows) have come; raises the request's error when
    // it failed before. The connection's rOpenStream names this stream until its request has
    // ended.
    PyAnswerStream(XMLAConnector& connector, PyAnswerStream*& rOpenStream, Kind eKind, const std::string& sStatement,
                   size_t nBatchSize);
    ~PyAnswerStream();
    PyAnswerStream(const PyAnswerStream&) = delete;
    PyAnswerStream& operator=(const PyAnswerStream&) = delete;

    // The axes of a Cells stream, as PyCellSet::axes gives them; empty for Rows.
    pybind11::list axes() const { return m_axes; }
    // The next batch in the order the answer sent its cells or rows, as {"names": [column, ...],
    // "columns": [pyColumn, ...]} with, for Cells, "ordinals" (an int64 array), or None once
    // the answer has ended; the request's error (a fault, a broken connection, the time limit,
    // a cancel) is raised after the batches that came before it.
    pybind11::object nextBatch();
    // Ends the request now if it still runs (as a cancel does) and waits for its thread.
    void close();

private:
    struct Batch;
    class Collector;
    class CellReceiver;
    class RowReceiver;

    // Called with the GIL held; releases it while waiting. Answers true when a signal handler
    // raised (the request then ends as cancelled).
    bool waitFor(const std::function<bool()>& ready);
    void finish();

    XMLAConnector& m_connector;
    PyAnswerStream*& m_rOpenStream;
    const size_t m_nBatchSize;
    pybind11::list m_axes;

    // Shared with the request's thread, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // The axes or the first row came; a Cells stream's request then waits in receiveAxes
    // until Python has read them.
    bool m_bStarted = false;
    XMLADataset* m_pAxes = nullptr;
    bool m_bAxesTaken = false;
    std::deque<std::unique_ptr<Batch>> m_qBatches;
    bool m_bEnded = false;
    bool m_bStop = false;
    std::exception_ptr m_pError;

    std::unique_ptr<Collector> m_pReceiver;
    std::thread m_worker;
};
