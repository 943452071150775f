// Locale identifiers as ICU's tables give them, including the spellings hosts send and the
// names that have none.
#include "quillet/platform/base/I18NLocale.h"

#include <gtest/gtest.h>

#include <unicode/uloc.h>

namespace {

TEST(I18NLocaleTest, LcidOfNames) {
    const struct {
        const char* psName;
        uint32_t nLcid;
    } cases[] = {
        {"en_US", 1033}, {"de_DE", 1031}, {"fr_FR", 1036}, {"ja_JP", 1041}, {"zh_CN", 2052},
        {"en-US", 1033}, {"en_us", 1033}, {"sr-Latn-RS", 9242}, {"en", 9},
        {"xx_YY", 0},    {"garbage", 0},  {"", 0},
    };
    for (const auto& c : cases) {
        const I18NLocale locale(c.psName);
        EXPECT_EQ(locale.getLCID(), c.nLcid) << c.psName;
        EXPECT_EQ(locale.getName(), c.psName);
    }
}

TEST(I18NLocaleTest, NullNameIsTheDefaultLocale) {
    const I18NLocale locale(nullptr);
    EXPECT_EQ(locale.getName(), uloc_getDefault());
    EXPECT_EQ(locale.getLCID(), I18NLocale(uloc_getDefault()).getLCID());
}

}  // namespace
