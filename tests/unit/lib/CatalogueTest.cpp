// Checks on the string catalogue's contents that the rest of the library relies on: every entry
// number used in the sources exists, texts that are told apart in one place differ, and the
// texts that are formats or fixed words have the shape their users expect. Also checks the
// message catalogues: every message the library raises has a text that uses all its parameters.
#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/lib/internal/XMLAMessages.h"
#include "quillet/platform/base/BrimMessage.h"
#include "quillet/platform/base/internal/BrimMessageCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Strings looked up by entry number and messages looked up by catalogue name and id are checked
// against the way they are used. Entry numbers come from two places: a scan of the source tree for
// literal lookups, and hand-kept lists whose ranges include both ends. Two small parsers reduce a
// text to its printf conversions or to its highest placeholder, so that tests can compare the
// shape of a text without fixing its wording. Existence is asserted before a text is compared,
// because a missing entry reads as empty text.
std::vector<long> idRange(long nFirst, long nLast) {
    std::vector<long> vIds;
    for (long n = nFirst; n <= nLast; ++n) {
        vIds.push_back(n);
    }
    return vIds;
}

// The printf conversions of a format, e.g. {"%s", "%ld", "%d"}; "%%" is a literal percent sign.
std::vector<std::string> conversionsOf(const std::string& sFormat) {
    std::vector<std::string> vConversions;
    for (size_t n = 0; n < sFormat.size(); ++n) {
        if (sFormat[n] != '%') {
            continue;
        }
        // Skips both characters of "%%"; otherwise the second one would be taken as the start of a
        // conversion, as in "%%s".
        if (n + 1 < sFormat.size() && sFormat[n + 1] == '%') {
            ++n;
            continue;
        }
        // Skips flags, width, precision and length modifiers, so nEnd lands on the conversion
        // letter. For "%-5ld" at position 0 it stops at 4, and five characters are taken.
        size_t nEnd = sFormat.find_first_not_of("-+ #0123456789.*hlLqjzt", n + 1);
        // The format ends before a conversion letter. The rest is still recorded, so that a stray
        // "%" shows up as a mismatch.
        if (nEnd == std::string::npos) {
            vConversions.push_back(sFormat.substr(n));
            break;
        }
        vConversions.push_back(sFormat.substr(n, nEnd - n + 1));
        n = nEnd;
    }
    return vConversions;
}

TEST(CatalogueTest, everyEntryNumberUsedInTheSourcesExists) {
    namespace fs = std::filesystem;
    const fs::path sourceDir(QUILLET_SOURCE_DIR);
    // Stops here because the directory iterator below would throw on a path that doesn't exist.
    ASSERT_TRUE(fs::is_directory(sourceDir)) << sourceDir;

    // Finds only calls whose argument starts with a digit; lookups through a variable are passed
    // over. Since \s also matches line breaks, a call split over two lines is found too.
    const std::regex lookup(R"(getChar\s*\(\s*([0-9]+))");
    int nFilesScanned = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sourceDir)) {
        const std::string sExtension = entry.path().extension().string();
        if (!entry.is_regular_file() || (sExtension != ".cpp" && sExtension != ".h")) {
            continue;
        }
        ++nFilesScanned;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream contents;
        contents << file.rdbuf();
        // The regex iterators point into this string, so it needs a name and must outlive the loop
        // below.
        const std::string sText = contents.str();
        for (std::sregex_iterator it(sText.begin(), sText.end(), lookup), end; it != end; ++it) {
            const long nId = std::stol((*it)[1].str());
            EXPECT_TRUE(OrmetI18Nres::hasEntry(nId))
                << entry.path().lexically_relative(sourceDir) << " uses entry " << nId;
        }
    }
    // An empty tree would otherwise pass without a single lookup having been checked.
    EXPECT_GT(nFilesScanned, 0);
}

TEST(CatalogueTest, missingEntriesReadAsTheEmptyText) {
    // Covers a negative number, gaps between existing entries and a number far beyond 2274, the
    // highest one these tests name.
    for (long nId : {-1L, 2L, 2033L, 2138L, 100000L}) {
        EXPECT_FALSE(OrmetI18Nres::hasEntry(nId)) << nId;
        ASSERT_NE(OrmetI18Nres::getChar(nId), nullptr) << nId;
        EXPECT_STREQ(OrmetI18Nres::getChar(nId), "") << nId;
    }
    // Zero is a real entry and must not be treated as missing.
    EXPECT_TRUE(OrmetI18Nres::hasEntry(0));
    EXPECT_TRUE(OrmetI18Nres::hasEntry(2274));
}

// Texts must differ only within a group. A number may appear in several groups, as 2101 does for
// the Discover and Execute roots.
struct DistinctGroup {
    const char* m_psWhy;
    std::vector<long> m_vIds;
};

TEST(CatalogueTest, textsToldApartInOnePlaceDiffer) {
    const std::vector<DistinctGroup> vGroups = {
        {"qualified names before and around the root", {2036, 2038, 2077}},
        {"SOAP fault children", idRange(2067, 2070)},
        {"children of the Discover root", {2078, 2101}},
        {"children of the Execute root", {2079, 2090, 2095, 2101}},
        {"children of OlapInfo", {2080, 2083, 2086}},
        {"children of a cell error", {2073, 2075}},
        {"ends that pass an omitted slicer", {2084, 2091}},
        {"special floating-point texts", idRange(2229, 2236)},
        {"SOAP actions", idRange(2131, 2134)},
        {"RequestType texts", {2137, 2135, 2136, 2139, 2140, 2141, 2142, 2145, 2143, 2144, 2146, 2150, 2147,
                               2149, 2148}},
        {"request-type log details", {2273, 875, 2274, 877, 878, 879, 880, 882, 2269, 2270, 883, 893, 2061, 2271,
                                      2272}},
        {"log-file name formats", idRange(2213, 2227)},
        {"status and reason fields", {2030, 2031}},
        {"Execute Content values", {2126, 2319}},
        {"children of a statement parameter", {2322, 2323}},
        {"boolean words", {0, 1}},
    };
    for (const DistinctGroup& group : vGroups) {
        std::map<std::string, long> mFirstIdOfText;
        for (long nId : group.m_vIds) {
            ASSERT_TRUE(OrmetI18Nres::hasEntry(nId)) << group.m_psWhy << ": " << nId;
            const auto inserted = mFirstIdOfText.emplace(OrmetI18Nres::getChar(nId), nId);
            EXPECT_TRUE(inserted.second) << group.m_psWhy << ": entries " << inserted.first->second << " and "
                                         << nId << " share \"" << inserted.first->first << "\"";
        }
    }
}

TEST(CatalogueTest, logFileFormatsHaveExactlyTheirConversions) {
    const std::vector<std::string> vBase = {"%s", "%ld", "%d"};
    // All fifteen formats begin with the base three conversions; 2214 and 2220 add a "%s", and
    // 2225 to 2227 add a "%d". Entry 2226 must therefore give "%s", "%ld", "%d", "%d". Order and
    // length modifiers count as well, since printf arguments have to match their conversions.
    for (long nId = 2213; nId <= 2227; ++nId) {
        std::vector<std::string> vExpected = vBase;
        if (nId == 2214 || nId == 2220) {
            vExpected.push_back("%s");
        } else if (nId >= 2225) {
            vExpected.push_back("%d");
        }
        EXPECT_EQ(conversionsOf(OrmetI18Nres::getChar(nId)), vExpected) << "entry " << nId;
    }
}

TEST(CatalogueTest, conversionParserSeesLiteralsAndModifiers) {
    // "100%%" yields nothing, "%-5ld" is kept whole, and the final "%" stands alone because no
    // letter follows it.
    EXPECT_EQ(conversionsOf("100%% %-5ld%s%"), (std::vector<std::string>{"%-5ld", "%s", "%"}));
}

TEST(CatalogueTest, fixedWordsHaveTheShapeTheirUsersNeed) {
    // parseBool tests for a leading "1" before it compares the words.
    EXPECT_NE(OrmetI18Nres::getChar(1)[0], '1');
    EXPECT_STREQ(OrmetI18Nres::getChar(3), "");
    EXPECT_STREQ(OrmetI18Nres::getChar(2212), "UTF-8");
    const std::string sDeclaration = OrmetI18Nres::getChar(2032);
    // Looks for encoding="UTF-8" built from entry 2212, so the declaration and the encoding name
    // can only be changed together.
    EXPECT_NE(sDeclaration.find(std::string("encoding=\"") + OrmetI18Nres::getChar(2212) + "\""),
              std::string::npos)
        << sDeclaration;
}

// The highest %N placeholder of a message text (0 when it has none); "%%" is a percent sign.
int highestPlaceholderOf(const char* psText) {
    int nHighest = 0;
    for (const char* p = psText; *p != '\0'; ++p) {
        // Tested first so that "%%1" reads as a percent sign followed by 1. Reading p[1] is within
        // bounds, since at worst it is the terminating null.
        if (p[0] == '%' && p[1] == '%') {
            ++p;
        } else if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
            // Keeps the highest number and not a count, so "%2 %1" gives 2. Only one digit is
            // read.
            nHighest = std::max(nHighest, p[1] - '0');
            ++p;
        }
    }
    return nHighest;
}

struct MessageCase {
    const char* m_psCatalogue;
    uint32_t m_nId;
    int m_nParameters;
};

const MessageCase g_vMessages[] = {
    {"xmlamsgs", 0x8B1D391A, 2}, // HTTP error
    {"xmlamsgs", 0x8B1FF3CE, 2}, // SOAP fault
    {"xmlamsgs", 0x8B134728, 2}, // bad numeric parse
    {"xmlamsgs", 0x8B1B3CA1, 1}, // bad date/time parse
    {"xmlamsgs", 0x8B19814D, 2}, // missing attribute
    {"xmlamsgs", 0x8B1399BA, 1}, // unexpected element
    {"xmlamsgs", 0x8B1B578A, 1}, // invalid locale
    {"xmlamsgs", 0x8B182E7D, 0}, // query timeout
    {"xmlamsgs", 0x8B16622B, 1}, // unsupported datatype
    {"xmlamsgs", 0x8B1C0F97, 3}, // malformed response
    {"xmlamsgs", 0x8B1F857F, 0}, // server exception
    {"xmlamsgs", 0x8B1318D7, 1}, // path not found
    {"xmlamsgs", 0x8B1D4145, 1}, // UTF-8 conversion
    {"xmlamsgs", 0x8B1EE951, 1}, // user name, status
    {"xmlamsgs", 0x8B1EE952, 2}, // user name, status and offered schemes
    {"xmlamsgs", 0x8B1033B7, 4}, // one server error record
    {"xmlamsgs", 0x8B1D5E2B, 1}, // the description in a fault's detail
    {"Gorvmsgs", 0xA2D44FF0, 0}, // query cancelled
};

TEST(MessageCatalogueTest, everyMessageHasATextUsingAllItsParameters) {
    for (const MessageCase& message : g_vMessages) {
        const char* psText = BrimMessageCatalogue::lookup(message.m_psCatalogue, message.m_nId);
        // highestPlaceholderOf reads through the pointer at once, so an unknown id must end the
        // test here.
        ASSERT_NE(psText, nullptr) << message.m_psCatalogue << std::hex << " 0x" << message.m_nId;
        EXPECT_EQ(highestPlaceholderOf(psText), message.m_nParameters) << psText;
    }
}

TEST(MessageCatalogueTest, httpErrorRendersStatusAndReason) {
    BrimMessage message("xmlamsgs", 0x8B1D391A);
    // Parameters fill the placeholders in the order they are streamed, so swapping these two would
    // swap status and reason.
    message << BrimMessageParm("404") << BrimMessageParm("Not Found");
    EXPECT_EQ(message.render(), "HTTP error 404: Not Found");
}

TEST(MessageCatalogueTest, registeringAgainKeepsTheTexts) {
    const char* psBefore = BrimMessageCatalogue::lookup("Gorvmsgs", 0xA2D44FF0);
    XMLAMessages::registerCatalogues();
    // Compares the pointers themselves and not the characters, so a second registration must leave
    // the stored text at the same address.
    EXPECT_EQ(BrimMessageCatalogue::lookup("Gorvmsgs", 0xA2D44FF0), psBefore);
}

} // namespace
