// The toolkit's header list: names match whatever their case, an answer's repeated field joins
// its values, and removing a field leaves every other one where it was.
#include "quillet/platform/soap/PloverException.h"
#include "quillet/platform/soap/PloverHeaderList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the header list through add, set, find, clear and getEntries. Fields added under one name
// share one entry, which keeps the spelling and place of the first and joins the values with a
// comma and a space. Setting a field replaces its value instead, and setting an empty value takes
// the entry out. The helper reduces the list to its names, so one comparison checks both spelling
// and order.
std::vector<std::string> namesOf(const PloverHeaderList& list) {
    std::vector<std::string> vNames;
    for (const PloverHeaderList::Entry& entry : list.getEntries()) vNames.push_back(entry.first);
    return vNames;
}

TEST(PloverHeaderList, AnswerFieldsJoinByNameWhateverTheCase) {
    PloverHeaderList list;
    list.add("Set-Cookie", "a=1");
    list.add("Content-Type", "text/xml");
    list.add("set-cookie", "b=2");
    list.add("SET-COOKIE", "c=3");
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"Set-Cookie", "Content-Type"}));
    ASSERT_NE(list.find("set-COOKIE"), nullptr);
    EXPECT_EQ(*list.find("set-COOKIE"), "a=1, b=2, c=3");
    EXPECT_EQ(list.find("Cookie"), nullptr);
    list.clear();
    EXPECT_EQ(list.find("Set-Cookie"), nullptr);
    list.add("set-cookie", "d=4");
    EXPECT_EQ(*list.find("Set-Cookie"), "d=4");
}

TEST(PloverHeaderList, SetReplacesAndAnEmptyValueRemovesKeepingTheOthers) {
    PloverHeaderList list;
    for (const char* psName : {"A", "B", "C", "D"}) list.set(psName, std::string("v") + psName);
    // B goes from the middle, so C and D move up and the lookups below must still reach their own
    // values.
    list.set("b", "");
    list.set("c", "new");
    list.set("Missing", "");
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(list.find("B"), nullptr);
    EXPECT_EQ(*list.find("a"), "vA");
    EXPECT_EQ(*list.find("C"), "new");
    EXPECT_EQ(*list.find("d"), "vD");
    // A removed name has lost its place: set again, it goes to the end.
    list.set("B", "again");
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"A", "C", "D", "B"}));
    EXPECT_EQ(*list.find("b"), "again");
    EXPECT_THROW(list.set("Bad Name", "x"), PloverException);
    // A line break in a value would end the field and start another.
    EXPECT_THROW(list.set("X", "line\r\nInjected: 1"), PloverException);
}

}  // namespace
