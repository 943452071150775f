/*
 * Takes SIGINT on a separate thread while a request runs. The guard's constructor blocks the
 * signal and starts watch, which waits for it with sigtimedwait: before answerReceived a Ctrl-C
 * cancels the connector's request, afterwards it sets s_bOutputStopped, which
 * cliCheckOutputStopped turns into CliInterrupted in the thread that prints. m_progressMutex
 * orders the progress line against answerReceived, and the destructor ends and joins the watcher
 * before it restores the signal's handling.
 */
#include "CliInterrupt.h"

#include "CliErrors.h"

#include "quillet/connector/XMLAConnector.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ostream>

namespace {

// Set by the watcher of the living guard when Ctrl-C comes after the answer.
std::atomic<bool> s_bOutputStopped{false};

sigset_t interruptSignal() {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    return interrupt;
}

}  // namespace

int cliReportFailure(const std::exception& failure, std::ostream& err) {
    // Tested first, since reportFailure would take it for a plain runtime_error and answer
    // CLI_EXIT_FAILURE.
    if (dynamic_cast<const CliInterrupted*>(&failure) != nullptr) {
        err << "quillet: " << failure.what() << '\n';
        return CLI_EXIT_CANCELLED;
    }
    return reportFailure(failure, err);
}

CliInterruptGuard::CliInterruptGuard(XMLAConnector& connector)
    : m_connector(connector), m_nBytesBefore(connector.getBytesReceived()) {
    s_bOutputStopped = false;
    // An ignored signal would be dropped before the watcher could take it.
    m_pPreviousHandler = signal(SIGINT, SIG_DFL);
    const sigset_t interrupt = interruptSignal();
    // Blocked before the thread starts, which inherits the mask; sigtimedwait needs the signal
    // blocked to take it.
    pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
    m_watcher = std::thread([this] { watch(); });
}

CliInterruptGuard::~CliInterruptGuard() {
    m_bDone = true;
    // Ends the watcher's wait at once rather than at its next tick, which every command would
    // wait for; the watcher takes a SIGINT after m_bDone for this wake-up, not for a Ctrl-C.
    pthread_kill(m_watcher.native_handle(), SIGINT);
    m_watcher.join();
    // With the watcher joined, no progress line can be drawn after this erases the last one.
    answerReceived();
    signal(SIGINT, m_pPreviousHandler);
    const sigset_t interrupt = interruptSignal();
    pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
}

void CliInterruptGuard::answerReceived() {
    const std::lock_guard<std::mutex> lock(m_progressMutex);
    m_bAnswered = true;
    if (m_bProgressShown) std::fprintf(stderr, "\r\033[K");
    m_bProgressShown = false;
}

void CliInterruptGuard::showProgress(double dSeconds, bool bCancelling) {
    const std::lock_guard<std::mutex> lock(m_progressMutex);
    // Checked under the lock that answerReceived holds while erasing, so no line appears after the
    // erase.
    if (m_bAnswered) return;
    const double dMegabytes = static_cast<double>(m_connector.getBytesReceived() - m_nBytesBefore) / 1e6;
    std::fprintf(stderr, "\r\033[K%s %.1f s, %.1f MB received",
                 bCancelling ? "cancelling..." : "waiting for the server...", dSeconds, dMegabytes);
    m_bProgressShown = true;
}

void CliInterruptGuard::watch() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const bool bShowProgress = isatty(STDERR_FILENO) != 0;
    const sigset_t interrupt = interruptSignal();
    const timespec tick{0, 100 * 1000 * 1000};
    bool bCancelled = false;
    while (!m_bDone) {
        // A timeout returns -1 and only refreshes the progress line, about every 100 ms.
        if (sigtimedwait(&interrupt, nullptr, &tick) == SIGINT && !m_bDone) {
            bool bAnswered = false;
            {
                const std::lock_guard<std::mutex> lock(m_progressMutex);
                bAnswered = m_bAnswered;
            }
            if (bAnswered) {
                s_bOutputStopped = true;
            } else if (!bCancelled) {
                // Further Ctrl-C presses before the answer do not cancel again.
                bCancelled = true;
                m_connector.setCancelled(1);
            }
        }
        const double dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (bShowProgress && dSeconds >= 1.0) showProgress(dSeconds, bCancelled);
    }
}

void cliCheckOutputStopped() {
    // The flag stays set until the next guard, so later reads throw too.
    if (s_bOutputStopped) throw CliInterrupted();
}

CliValue CliInterruptibleGrid::value(size_t nRow, size_t nColumn) const {
    cliCheckOutputStopped();
    return m_grid.value(nRow, nColumn);
}
