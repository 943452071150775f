// Directory creation for the request and response logs: makes a directory with all its missing
// parents. Log writing must never fail a request, so this reports by return value and never
// throws.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

class QUILLET_API BrimFmDir {
public:
    // 1 when the directory exists afterwards (made now or before), 0 otherwise (also for a null
    // or empty path, or when the path names something that is not a directory).
    static int createDir(const char* psPath);
};
