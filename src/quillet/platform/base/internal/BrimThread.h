// Mutual exclusion for the few process-wide objects of the library: start-up and shut-down
// hold a BrimThreadCriticalSection through a scoped BrimThreadGuard, so the lock is released on
// every exit, exceptions included. The critical section is not recursive: locking it twice on
// one thread deadlocks.
#pragma once

#include <mutex>

#include "quillet/platform/base/QuilletExport.h"

class QUILLET_API BrimThreadCriticalSection {
public:
    BrimThreadCriticalSection() = default;
    BrimThreadCriticalSection(const BrimThreadCriticalSection&) = delete;
    BrimThreadCriticalSection& operator=(const BrimThreadCriticalSection&) = delete;

    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};

class QUILLET_API BrimThreadGuard {
public:
    explicit BrimThreadGuard(BrimThreadCriticalSection& section) : m_section(section) {
        m_section.lock();
    }
    ~BrimThreadGuard() { m_section.unlock(); }
    BrimThreadGuard(const BrimThreadGuard&) = delete;
    BrimThreadGuard& operator=(const BrimThreadGuard&) = delete;

private:
    BrimThreadCriticalSection& m_section;
};
