// Base64 encoding with the standard alphabet and '=' padding (RFC 4648, section 4), as the
// HTTP Basic authorisation header needs it for "user:password". Only encoding is needed.
#pragma once

#include <cstddef>
#include <string>

#include "quillet/platform/base/QuilletExport.h"

QUILLET_API std::string BrimBase64Encode(const void* data, size_t length);
