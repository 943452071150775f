/*
 * Measures from a stored start point: a running timer reads the clock at each query, a stopped one
 * returns the duration that stop() froze.
 */
#include "quillet/platform/base/BrimUtTimer.h"

void BrimUtTimer::start() {
    m_nStart = std::chrono::steady_clock::now();
    m_nElapsed = std::chrono::steady_clock::duration::zero();
    m_bRunning = true;
}

void BrimUtTimer::stop() {
    // Without this test a second stop() would stretch the frozen time up to now.
    if (m_bRunning) {
        m_nElapsed = std::chrono::steady_clock::now() - m_nStart;
        m_bRunning = false;
    }
}

void BrimUtTimer::reset() {
    m_nElapsed = std::chrono::steady_clock::duration::zero();
    // The old start point can stay, since it is read only while running.
    m_bRunning = false;
}

bool BrimUtTimer::isRunning() const { return m_bRunning; }

long BrimUtTimer::getElapsed(int units) const {
    const auto elapsed = m_bRunning ? std::chrono::steady_clock::now() - m_nStart : m_nElapsed;
    switch (units) {
    case brimTimerSeconds:
        return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    case brimTimerMicroseconds:
        return static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
    default:
        // The cast drops the remainder: 1999 microseconds read as 1 millisecond.
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
}
