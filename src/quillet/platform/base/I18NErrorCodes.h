// Status codes of the character-set conversions (I18NConverter, I18NString). Zero is success;
// the negative values name what went wrong. The numbers are part of the library's error messages.
#pragma once

enum I18NErrorCodes : int {
    I18N_SUCCESS = 0,
    I18N_MEMORY_ALLOCATION_ERROR = -1,
    I18N_INVALID_ENCODING = -3,
    I18N_CONVERSION_ERROR = -4,
    I18N_INVALID_LOCALE = -5,
    I18N_RESOURCE_ERROR = -6,
    I18N_SYSTEM_ERROR = -7,
    I18N_FORMAT_ERROR = -8,
    I18N_BUFFER_OVERFLOW_ERROR = -9,
    I18N_INVALID_PARAMETER_ERROR = -10,
    I18N_CONVERSION_TRUNCATED_ERROR = -11,
    I18N_UNSUPPORTED_ERROR = -12,
    I18N_INTERNAL_PATTERN_ERROR = -13,
    I18N_INVALID_PATTERN_ERROR = -14,
    I18N_PARSE_ERROR = -15,
    I18N_UNSUPPORTED_CALENDAR_ERROR = -16
};
