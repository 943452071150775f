// The optional trace logger that connectors and factories write their lines to. Tracing is on
// when the logger exists and m_nTraceEnabled equals 1 (vexaTraceOn). Lines go to the sink the
// host chooses: standard error (the default), a file, or a callback. One logger may be shared
// by several connectors on several threads: each line is written whole, under a lock.
#pragma once

#include "quillet/platform/base/I18NString.h"
#include "quillet/platform/base/QuilletExport.h"
#include "quillet/platform/trace/VexaRequestContext.h"

#include <cstdio>
#include <mutex>
#include <string>

class QUILLET_API VexaTraceLogger {
public:
    using Callback = void (*)(const char* psLine, REQUEST_CONTEXT* pRequestContext, void* pUserData);

    VexaTraceLogger() = default;
    virtual ~VexaTraceLogger();
    VexaTraceLogger(const VexaTraceLogger&) = delete;
    VexaTraceLogger& operator=(const VexaTraceLogger&) = delete;

    void setStderrSink();
    // Appends to the file; returns 0 (and keeps the previous sink) when it cannot be opened.
    int setFileSink(const char* psPath);
    void setCallbackSink(Callback pCallback, void* pUserData);

    // Writes one line (UTF-8). File and standard-error lines start with a UTC time stamp.
    virtual void Log(const I18NString& text, REQUEST_CONTEXT* pRequestContext, void* pReserved1, void* pReserved2);

    int m_nTraceEnabled = 1;

private:
    void closeFile();

    std::mutex m_mutex;
    std::FILE* m_pFile = nullptr;
    Callback m_pCallback = nullptr;
    void* m_pUserData = nullptr;
};

inline bool vexaTraceOn(const VexaTraceLogger* pLogger) {
    return pLogger != nullptr && pLogger->m_nTraceEnabled == 1;
}
