// Shared by the result-model suites: checks that a call raised a parse error of the value codec
// with the expected code and parameters and the function that passed it on last; and date and time records as text, so
// that a failed comparison shows the fields.
#pragma once

#include "quillet/platform/base/BrimDateTypes.h"
#include "support/ExpectErrors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

constexpr int kBadNumericParseCode = -5150004;
constexpr int kBadDateTimeParseCode = -5150005;

// psPassedBy null: the error is expected straight from the codec, without a further entry.
inline void expectParseError(const std::function<void()>& call, int nCode, const std::vector<std::string>& vParameters,
                             const char* psPassedBy) {
    const VexException e = expectVexException(call, nCode);
    ASSERT_EQ(e.getMessages().size(), 1u);
    EXPECT_EQ(parametersOf(e.getMessages()[0]), vParameters);
    ASSERT_FALSE(e.getBackTrace().empty());
    if (psPassedBy != nullptr) {
        EXPECT_EQ(e.getBackTrace().back().m_sFunction, psPassedBy);
        EXPECT_EQ(e.getBackTrace().back().m_sMacro, "Brim_RETHROW");
    } else {
        EXPECT_EQ(e.getBackTrace().back().m_sMacro, "Brim_THROW");
    }
}

inline std::string textOf(const BrimDate2& d) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u", d.year, d.month, d.day);
    return buffer;
}

inline std::string textOf(const BrimTime2& t) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u.%03u", t.hour, t.minute, t.second, unsigned(t.fraction));
    return buffer;
}

inline std::string textOf(const BrimTimestamp2& ts) {
    return textOf(BrimDate2{ts.year, ts.month, ts.day}) + " " + textOf(BrimTime2{ts.hour, ts.minute, ts.second, ts.fraction});
}
