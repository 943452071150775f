// Shared by the result-model suites: checks that a call raised the assertion error with the
// expected check text, or a parse error of the value codec with the expected code and
// parameters and the function that passed it on last; and date and time records as text, so
// that a failed comparison shows the fields.
#pragma once

#include "platform/BrimDateTypes.h"
#include "platform/BrimThrowable.h"
#include "platform/VexException.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

constexpr int kBadNumericParseCode = -5150004;
constexpr int kBadDateTimeParseCode = -5150005;

inline void expectAssert(const std::function<void()>& call, const std::string& sCheck = std::string()) {
    try {
        call();
        ADD_FAILURE() << "nothing raised, expected an assertion error";
    } catch (const BrimAssertError& e) {
        if (!sCheck.empty()) {
            EXPECT_EQ(e.getText(), sCheck);
        }
    }
}

// psPassedBy null: the error is expected straight from the codec, without a further entry.
inline void expectParseError(const std::function<void()>& call, int nCode, const std::vector<std::string>& vParameters,
                             const char* psPassedBy) {
    try {
        call();
        ADD_FAILURE() << "nothing raised, expected parse error " << nCode;
    } catch (const VexException& e) {
        EXPECT_EQ(e.getCode(), nCode);
        ASSERT_EQ(e.getMessages().size(), 1u);
        std::vector<std::string> vActual;
        for (const auto& parameter : e.getMessages()[0].getParameters()) vActual.push_back(parameter.toUTF8());
        EXPECT_EQ(vActual, vParameters);
        ASSERT_FALSE(e.getBackTrace().empty());
        if (psPassedBy != nullptr) {
            EXPECT_EQ(e.getBackTrace().back().m_sFunction, psPassedBy);
            EXPECT_EQ(e.getBackTrace().back().m_sMacro, "Brim_RETHROW");
        } else {
            EXPECT_EQ(e.getBackTrace().back().m_sMacro, "Brim_THROW");
        }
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
