// Start-up and shut-down of the library. A host calls QuilletInitialize once per user of the
// library and QuilletTerminate once for each of those calls; only the first start-up and the
// last shut-down do work: they start and stop Xerces-C, the SOAP toolkit and the access
// manager's crypto service, and the first start-up decides the logs directory under which the
// request and response logs are written. Both may be called from any thread.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

// C linkage, so that a host loading the library at run time finds both by their plain names.
extern "C" {
// Always 1. A failure of the toolkit or the configuration service passes to the caller (the
// call still counts as made); a refusal by the crypto service is not reported.
QUILLET_API int QuilletInitialize();
// 0 when the library was not initialised (nothing is done), else 1. The last call stops
// Xerces-C, or, while a DOM that the host took from an exception is still alive, leaves that
// to the release of the last such DOM.
QUILLET_API int QuilletTerminate();
// Where request and response log files go from now on, in place of the configured directory
// (UTF-8). Call it after QuilletInitialize and while no connector runs a request; the next
// first start-up resolves the configured directory again.
QUILLET_API void QuilletSetLogsDirectory(const char* psDirectory);
}
