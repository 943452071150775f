/*
 * Sends each trace line to one sink at a time. The setters swap the sink under the mutex and close
 * any open file, and Log picks the callback first, then the file, then standard error. Log does
 * not test m_nTraceEnabled itself.
 */
#include "quillet/platform/trace/VexaTraceLogger.h"

#include <chrono>
#include <ctime>

namespace {

std::string timeStamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Seconds and milliseconds come from the same clock reading; 1.234 s after the epoch prints as
    // 1970-01-01T00:00:01.234Z.
    const long millis = static_cast<long>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    std::snprintf(text + n, sizeof text - n, ".%03ldZ", millis);
    return text;
}

}  // namespace

VexaTraceLogger::~VexaTraceLogger() {
    closeFile();
}

// The setters call this with m_mutex held; the destructor takes no lock, so no other thread may
// still be using the logger.
void VexaTraceLogger::closeFile() {
    if (m_pFile != nullptr) std::fclose(m_pFile);
    m_pFile = nullptr;
}

void VexaTraceLogger::setStderrSink() {
    std::lock_guard<std::mutex> lock(m_mutex);
    closeFile();
    m_pCallback = nullptr;
}

int VexaTraceLogger::setFileSink(const char* psPath) {
    if (psPath == nullptr) return 0;
    std::FILE* pFile = std::fopen(psPath, "a");
    if (pFile == nullptr) return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    closeFile();
    m_pFile = pFile;
    m_pCallback = nullptr;
    return 1;
}

void VexaTraceLogger::setCallbackSink(Callback pCallback, void* pUserData) {
    std::lock_guard<std::mutex> lock(m_mutex);
    closeFile();
    m_pCallback = pCallback;
    m_pUserData = pUserData;
}

void VexaTraceLogger::Log(const I18NString& text, REQUEST_CONTEXT* pRequestContext, void*, void*) {
    const std::string line = text.toUTF8();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pCallback != nullptr) {
        // The callback runs under the non-recursive mutex, so it must not call back into this
        // logger.
        m_pCallback(line.c_str(), pRequestContext, m_pUserData);
        return;
    }
    std::FILE* pOut = m_pFile != nullptr ? m_pFile : stderr;
    std::fprintf(pOut, "%s %s\n", timeStamp().c_str(), line.c_str());
    std::fflush(pOut);
}
