// An Execute whose cells reach Python in batches while the answer streams in (Connection.stream):
// the request runs on a thread of its own through executeStreaming; its receiver copies the
// cells into batches of a fixed size, and Python takes them one by one. At most two finished
// batches wait: a receiver that finds no room waits for Python, so the memory held stays that of
// a few batches and the axes, whatever the answer's size.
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

class PyCellStream {
public:
    // Starts the statement and waits (watching for signals, with the GIL released) until the
    // answer's axes have come; raises the request's error when it failed before them. The
    // connection's rOpenStream names this stream until its request has ended.
    PyCellStream(XMLAConnector& connector, PyCellStream*& rOpenStream, const std::string& sStatement,
                 size_t nBatchCells);
    ~PyCellStream();
    PyCellStream(const PyCellStream&) = delete;
    PyCellStream& operator=(const PyCellStream&) = delete;

    // The axes, as PyCellSet::axes gives them.
    pybind11::list axes() const { return m_axes; }
    // The next batch of cells in the order the answer sent them, as
    // {"ordinals": int64 array, "names": [property, ...], "columns": [pyColumn, ...]}, or None
    // once the answer has ended; the request's error (a fault, a broken connection, the time
    // limit, a cancel) is raised after the batches that came before it.
    pybind11::object nextBatch();
    // Ends the request now if it still runs (as a cancel does) and waits for its thread.
    void close();

private:
    struct Batch;
    class Receiver;

    // Called with the GIL released; answers true when a signal handler raised (the request
    // then ends as cancelled).
    bool waitFor(const std::function<bool()>& ready);
    void finish();

    XMLAConnector& m_connector;
    PyCellStream*& m_rOpenStream;
    const size_t m_nBatchCells;
    std::unique_ptr<Receiver> m_pReceiver;
    pybind11::list m_axes;

    // Shared with the request's thread, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    XMLADataset* m_pAxes = nullptr;
    bool m_bAxesTaken = false;
    std::deque<std::unique_ptr<Batch>> m_qBatches;
    bool m_bEnded = false;
    bool m_bStop = false;
    std::exception_ptr m_pError;

    std::thread m_worker;
};
