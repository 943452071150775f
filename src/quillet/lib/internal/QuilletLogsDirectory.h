// The logs directory the request and response log writers put their files under: the one the
// latest first start-up resolved, or the one the host set since with QuilletSetLogsDirectory.
#pragma once

#include "quillet/platform/base/I18NString.h"

// Empty before any start-up. The log writers read it while the library is initialised and no
// host call changes it.
const I18NString& quilletLogsDirectory();
