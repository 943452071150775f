// Stopwatch on the monotonic clock. The connector times each request against its time limit
// and times the phases of an exchange for trace lines. start() always begins a new measurement
// from zero, so a timer left running after a failed request is simply restarted by the next.
#pragma once

#include <chrono>

#include "quillet/platform/base/QuilletExport.h"

class QUILLET_API BrimUtTimer {
public:
    enum Units { brimTimerSeconds = 0, brimTimerMilliseconds = 1, brimTimerMicroseconds = 2 };

    void start();
    // Freezes the elapsed time; has no effect on a timer that is not running.
    void stop();
    // Stops the timer and clears the elapsed time.
    void reset();
    bool isRunning() const;
    // Time since start(), up to now while running or up to stop() after it; truncated to whole
    // units (0 seconds, 1 milliseconds, 2 microseconds; other values read as milliseconds).
    long getElapsed(int units) const;

private:
    std::chrono::steady_clock::time_point m_nStart{};
    std::chrono::steady_clock::duration m_nElapsed{};
    bool m_bRunning = false;
};
