// Checks shared by the unit suites: that a call raised a VexException with a given code
// (returned for further checks), that it raised the assertion error with a given check text,
// and the parameters of a catalogue message as plain strings.
#pragma once

#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/trace/VexException.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

inline VexException expectVexException(const std::function<void()>& call, int nCode) {
    try {
        call();
    } catch (const VexException& e) {
        EXPECT_EQ(e.getCode(), nCode) << e.what();
        return e;
    }
    ADD_FAILURE() << "nothing raised, expected code " << nCode;
    return VexException(0);
}

// An empty sCheck accepts any assertion error.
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

inline std::vector<std::string> parametersOf(const BrimMessageBase& message) {
    std::vector<std::string> vTexts;
    for (const auto& parameter : message.getParameters()) vTexts.push_back(parameter.toUTF8());
    return vTexts;
}
