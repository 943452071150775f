/*
 * Turns a character-conversion error code into the spelling of its enumerator through one switch,
 * with a fixed fallback text for the rest.
 */
#include "quillet/util/XMLAUtils.h"

const char* XMLAUtils::I18NErrorCodeToString(I18NErrorCodes errorCode) {
    // The names are string literals, so a caller may keep the pointer and must not free it. Each
    // literal repeats its enumerator by hand, so a rename has to touch both. Because a default
    // label exists, a newly added enumerator without a case compiles quietly and comes out as the
    // fallback.
    switch (errorCode) {
    case I18N_MEMORY_ALLOCATION_ERROR:
        return "I18N_MEMORY_ALLOCATION_ERROR";
    case I18N_INVALID_ENCODING:
        return "I18N_INVALID_ENCODING";
    case I18N_CONVERSION_ERROR:
        return "I18N_CONVERSION_ERROR";
    case I18N_INVALID_LOCALE:
        return "I18N_INVALID_LOCALE";
    case I18N_RESOURCE_ERROR:
        return "I18N_RESOURCE_ERROR";
    case I18N_SYSTEM_ERROR:
        return "I18N_SYSTEM_ERROR";
    case I18N_FORMAT_ERROR:
        return "I18N_FORMAT_ERROR";
    case I18N_BUFFER_OVERFLOW_ERROR:
        return "I18N_BUFFER_OVERFLOW_ERROR";
    case I18N_INVALID_PARAMETER_ERROR:
        return "I18N_INVALID_PARAMETER_ERROR";
    case I18N_CONVERSION_TRUNCATED_ERROR:
        return "I18N_CONVERSION_TRUNCATED_ERROR";
    case I18N_UNSUPPORTED_ERROR:
        return "I18N_UNSUPPORTED_ERROR";
    case I18N_INTERNAL_PATTERN_ERROR:
        return "I18N_INTERNAL_PATTERN_ERROR";
    case I18N_INVALID_PATTERN_ERROR:
        return "I18N_INVALID_PATTERN_ERROR";
    case I18N_PARSE_ERROR:
        return "I18N_PARSE_ERROR";
    case I18N_UNSUPPORTED_CALENDAR_ERROR:
        return "I18N_UNSUPPORTED_CALENDAR_ERROR";
    default:
        // Success and codes that are not conversion errors have no name of their own.
        return "Unknown";
    }
}
