// Tests of XMLARestrictions and XMLADiscoverQuery: which restrictions are kept and how their
// values are printed, the elements a list writes (values escaped, names not), the request-type
// table against the catalogue, and the query's ownership of the rowset of its latest run.
#include "quillet/errors/XMLAException.h"
#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/platform/base/KivStreams.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLARowset.h"

#include "ResultsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Returns exactly the bytes the list wrote. The text is built from the stream's count, so it does
// not depend on a terminator. Whatever writeEntries throws passes through to the caller, which the
// test of refused names relies on.
std::string written(const XMLARestrictions& list) {
    KivMemoryOutputStream stream(64, 64);
    BrimByteBuffer scratch;
    list.writeEntries(stream, scratch);
    return std::string(stream.getContents(), stream.getCount());
}

TEST(XMLARestrictions, AddEntryPrintsNumbersAndKeepsEveryPairInOrder) {
    XMLARestrictions list;
    list.addEntry("S", "text");
    // One UTF-16 unit, U+00E9, is kept as the two UTF-8 bytes C3 A9, so entries hold UTF-8
    // whichever string type came in.
    list.addEntry("U", I18NString(u"\u00e9", 1));
    list.addEntry("Std", std::string("s"));
    list.addEntry("I", int32_t(-5));
    // Too large for 32 bits, so a value narrowed on its way to text would print a different
    // number.
    list.addEntry("L", int64_t(9000000000));
    // 0.5 and -2.25 are exact in binary, so the expected texts do not hinge on rounding.
    list.addEntry("F", 0.5f);
    list.addEntry("D", -2.25);
    // The list itself keeps an empty value and a repeated name. Dropping empty values is left to
    // XMLADiscoverQuery::addRestriction.
    list.addEntry("S", "");
    EXPECT_EQ(list.m_vEntries, (Entries{{"S", "text"}, {"U", "\xc3\xa9"}, {"Std", "s"}, {"I", "-5"},
                                        {"L", "9000000000"}, {"F", "0.5"}, {"D", "-2.25"}, {"S", ""}}));
    // The cast selects the const char* overload. The count of 8 afterwards shows that the refused
    // call left no half-made entry.
    expectAssert([&] { list.addEntry("X", static_cast<const char*>(nullptr)); }, "Brim_ASSERT(NULL != psValue);");
    EXPECT_EQ(list.m_vEntries.size(), 8u);
}

TEST(XMLARestrictions, AppendAllCopiesInOrderEvenFromItself) {
    XMLARestrictions list;
    list.addEntry("A", "1");
    list.addEntry("B", "2");
    XMLARestrictions other;
    other.addEntry("C", "3");
    other.appendAll(list);
    EXPECT_EQ(other.m_vEntries, (Entries{{"C", "3"}, {"A", "1"}, {"B", "2"}}));
    // Source and target are the same vector here. A loop up to the live end would never finish,
    // and growth can move the entries while they are being read. Two entries must become exactly
    // four.
    list.appendAll(list);
    EXPECT_EQ(list.m_vEntries, (Entries{{"A", "1"}, {"B", "2"}, {"A", "1"}, {"B", "2"}}));
}

TEST(XMLARestrictions, WritesOneElementPerPairWithTheValueEscaped) {
    XMLARestrictions list;
    // An empty list writes nothing at all, not even an enclosing element.
    EXPECT_EQ(written(list), "");
    list.addEntry("CUBE_NAME", "Sales & <Plan>");
    list.addEntry("CUBE_NAME", "\"HR\"");
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break, the "e" would become part of \x9F. The name also shows that non-ASCII letters,
    // digits, underscore, dot and hyphen are accepted after the first character.
    list.addEntry("Gr\xC3\xB6\xC3\x9F" "e_1.a-b", "x");
    EXPECT_EQ(written(list), "<CUBE_NAME>Sales &amp; &lt;Plan&gt;</CUBE_NAME><CUBE_NAME>&quot;HR&quot;</CUBE_NAME>"
                             "<Gr\xC3\xB6\xC3\x9F" "e_1.a-b>x</Gr\xC3\xB6\xC3\x9F" "e_1.a-b>");
}

TEST(XMLARestrictions, NamesThatAreNoElementNamesAreRefusedNotWritten) {
    // Names go into the request unescaped: any of these would change its structure.
    for (const char* psName : {"a&b", "CUBE_NAME><Injected/", "a b", "1st", "-x", "x:y", "", "a\nb"}) {
        SCOPED_TRACE(psName);
        XMLARestrictions list;
        // Adding such a name succeeds. The check comes only when the list is written, so the
        // exception is expected around written() and each name needs a fresh list.
        list.addEntry(psName, "x");
        const VexException e = expectVexException([&] { written(list); }, QUILLET_ERROR_INVALID_NAME);
        EXPECT_NE(std::string(e.what()).find("is no XML element name"), std::string::npos) << e.what();
    }
}

TEST(XMLADiscoverQuery, RestrictionsWithAnEmptyNameOrValueAreIgnored) {
    XMLADiscoverQuery query(XMLADiscoverCubes);
    query.addRestriction("CATALOG_NAME", "FoodMart");
    query.addRestriction("CUBE_NAME", "");
    query.addRestriction("", "x");
    query.addRestriction("CUBE_NAME", I18NString());
    query.addRestriction("", I18NString("x"));
    query.addRestriction("CUBE_NAME", I18NString("Sales"));
    // Zero is a value, not an absent one, so it is kept as "0". For numbers only an empty name
    // drops the restriction, as with the 7 below.
    query.addRestriction("LEVEL", 0);
    query.addRestriction("DEPTH", -5);
    query.addRestriction("", 7);
    query.addRestriction("CATALOG_NAME", "FoodMart");
    // Five of the ten calls leave an entry. The repeated CATALOG_NAME pair stays, since nothing is
    // merged.
    EXPECT_EQ(query.m_restrictions.m_vEntries, (Entries{{"CATALOG_NAME", "FoodMart"}, {"CUBE_NAME", "Sales"},
                                                        {"LEVEL", "0"}, {"DEPTH", "-5"}, {"CATALOG_NAME", "FoodMart"}}));
    // Null asserts, while an empty string is silently ignored. The final count of 5 shows that
    // none of the refused calls added anything.
    expectAssert([&] { query.addRestriction(nullptr, "x"); }, "Brim_ASSERT(psName != NULL);");
    expectAssert([&] { query.addRestriction(nullptr, I18NString("x")); }, "Brim_ASSERT(psName != NULL);");
    expectAssert([&] { query.addRestriction(nullptr, 1); }, "Brim_ASSERT(psName != NULL);");
    expectAssert([&] { query.addRestriction("N", static_cast<const char*>(nullptr)); },
                 "Brim_ASSERT(psValue != NULL);");
    EXPECT_EQ(query.m_restrictions.m_vEntries.size(), 5u);
}

TEST(XMLADiscoverQuery, RequestTypeSelectsItsCatalogueTexts) {
    const struct {
        int nType;
        const char* psRequestType;
        const char* psLogDetail;
    } vCases[] = {
        {1, "DISCOVER_DATASOURCES", "DataSources"},   {2, "DISCOVER_PROPERTIES", "ProviderProperties"},
        {3, "DISCOVER_ENUMERATORS", "Enumerators"},   {4, "DBSCHEMA_CATALOGS", "Catalogs"},
        {5, "DBSCHEMA_SCHEMATA", "Schemata"},         {6, "MDSCHEMA_CUBES", "Cubes"},
        {7, "MDSCHEMA_DIMENSIONS", "Dimensions"},     {8, "MDSCHEMA_HIERARCHIES", "Hierarchies"},
        {9, "MDSCHEMA_LEVELS", "Levels"},             {10, "MDSCHEMA_MEMBERS", "Members"},
        {11, "MDSCHEMA_MEASURES", "Measures"},        {12, "MDSCHEMA_SETS", "Sets"},
        {13, "MDSCHEMA_PROPERTIES", "Properties"},    {14, "MDSCHEMA_ACTIONS", "Actions"},
        {15, "MDSCHEMA_FUNCTIONS", "Functions"},      {0, nullptr, nullptr},
        {16, nullptr, nullptr},                       {-1, nullptr, nullptr},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.nType);
        // Casting from the plain number pins each enumerator's value to its texts, so a shifted
        // table would show. 0, 16 and -1 lie just outside the range 1 to 15: construction accepts
        // them and both getters answer null.
        const XMLADiscoverQuery query(static_cast<XMLADiscoverTypeEnum>(c.nType));
        EXPECT_EQ(query.m_eRequestType, c.nType);
        if (c.psRequestType == nullptr) {
            EXPECT_EQ(query.GetRequestType(), nullptr);
            EXPECT_EQ(query.GetLogRequestDetail(), nullptr);
            continue;
        }
        ASSERT_NE(query.GetRequestType(), nullptr);
        EXPECT_STREQ(query.GetRequestType(), c.psRequestType);
        EXPECT_STREQ(query.GetLogRequestDetail(), c.psLogDetail);
    }
    // The properties request logs under the name of the element around a property list.
    EXPECT_EQ(XMLADiscoverQuery(XMLADiscoverProperties).GetLogRequestDetail(), OrmetI18Nres::getChar(2061));
}

TEST(XMLADiscoverQuery, KeepsTheRowsetOfItsLatestRun) {
    XMLADiscoverQuery query(XMLADiscoverDataSources);
    EXPECT_EQ(query.getRowset(), nullptr);
    // Not deleted here, because createRowset passes the array on to the rowset, which the query
    // owns.
    auto* pFirst = new XMLAResultArray(nullptr);
    pFirst->newRow(0);
    XMLARowset* pRowset = query.createRowset(pFirst);
    ASSERT_NE(pRowset, nullptr);
    EXPECT_EQ(query.getRowset(), pRowset);
    EXPECT_EQ(pRowset->rowCount(), 1u);

    // The second run's rowset replaces the first, whose array goes with it.
    auto* pSecond = new XMLAResultArray(nullptr);
    // Creating row 2 directly makes the row count 3, the highest index plus one, which tells this
    // array apart from the first with its single row.
    pSecond->newRow(2);
    // The earlier pointer must be overwritten, since the rowset it named does not outlive this
    // call.
    pRowset = query.createRowset(pSecond);
    EXPECT_EQ(query.getRowset(), pRowset);
    EXPECT_EQ(pRowset->rowCount(), 3u);

    // The null array is refused before the held rowset is given up, so the previous result stays
    // available.
    expectAssert([&] { query.createRowset(nullptr); }, "Brim_ASSERT(NULL != pResultArray);");
    EXPECT_EQ(query.getRowset(), pRowset);
}

}  // namespace

TEST(XMLADiscoverQuery, RowsetByNameTakesAnEnumeratedTypeOrIsSentAsNamed) {
    const struct {
        const char* psName;
        XMLADiscoverTypeEnum eType;
    } vCases[] = {
        {"MDSCHEMA_CUBES", XMLADiscoverCubes},
        {"DISCOVER_DATASOURCES", XMLADiscoverDataSources},
        {"DBSCHEMA_TABLES", XMLADiscoverNamed},
        {"MDSCHEMA_KPIS", XMLADiscoverNamed},
        // Names are compared exactly, as servers compare them.
        {"mdschema_cubes", XMLADiscoverNamed},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.psName);
        XMLADiscoverQuery query(c.psName);
        EXPECT_EQ(query.m_eRequestType, c.eType);
        EXPECT_STREQ(query.GetRequestType(), c.psName);
        // A name found in the table logs under its catalogue text instead, such as "Cubes" for
        // MDSCHEMA_CUBES, so only the others are compared with their own name.
        if (c.eType == XMLADiscoverNamed) {
            EXPECT_STREQ(query.GetLogRequestDetail(), c.psName);
        }
    }
    // The name is written unescaped and names log files: only letters, digits and underscores.
    for (const char* psName : {"", "DBSCHEMA TABLES", "X</RequestType>", "../x", "A.B", "\xC3\xA9"}) {
        SCOPED_TRACE(psName);
        // The constructor itself refuses, so no query with such a name can exist. This is stricter
        // than for restriction names, where a dot or a non-ASCII letter passes and the check waits
        // until writing.
        expectVexException([&] { XMLADiscoverQuery query(psName); }, QUILLET_ERROR_INVALID_NAME);
    }
}
