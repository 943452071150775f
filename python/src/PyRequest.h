// Runs one request of the Python module: on a thread of its own with the GIL released, so that
// other Python threads run while it waits, streams and parses, while the calling thread looks
// for signals every few milliseconds. A Ctrl-C (or any signal handler that raises) cancels the
// request through the connector's cancel flag, and the handler's exception, KeyboardInterrupt
// for Ctrl-C, is raised once the request has ended.
#pragma once

#include "quillet/connector/XMLAConnector.h"

#include <pybind11/pybind11.h>

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <thread>

// How long a wait for a request lasts before the signals are looked at again.
constexpr std::chrono::milliseconds PY_SIGNAL_POLL{10};

// Called with the GIL released: waits until waitBriefly (which waits at most PY_SIGNAL_POLL)
// answers true, taking the GIL between its waits to run the signal handlers. Answers true when
// a handler raised, after cancelling the connector's request; the Python error is then set.
inline bool pyWaitWatchingSignals(XMLAConnector& connector, const std::function<bool()>& waitBriefly) {
    while (!waitBriefly()) {
        pybind11::gil_scoped_acquire acquire;
        if (PyErr_CheckSignals() != 0) {
            connector.setCancelled(1);
            return true;
        }
    }
    return false;
}

template <typename Result>
Result pyRunRequest(XMLAConnector& connector, const std::function<Result()>& request) {
    std::packaged_task<Result()> task(request);
    std::future<Result> result = task.get_future();
    bool bInterrupted = false;
    {
        pybind11::gil_scoped_release release;
        std::thread worker(std::move(task));
        bInterrupted = pyWaitWatchingSignals(
            connector, [&result] { return result.wait_for(PY_SIGNAL_POLL) == std::future_status::ready; });
        worker.join();
    }
    if (bInterrupted) {
        // The cancel may have come after the answer; the next request must not find it.
        connector.setCancelled(0);
        throw pybind11::error_already_set();
    }
    return result.get();
}
