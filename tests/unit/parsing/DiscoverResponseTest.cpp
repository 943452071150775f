// XMLADiscoverResponseHandler over captured Mondrian rowsets and small hand-made answers:
// columns in order of first appearance, text values, NULL for missing columns, the skipped
// header and schema, Messages with an Exception, and faults under any SOAP prefix.
#include "ParsingTestSupport.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/results/XMLARowset.h"
#include "quillet/results/internal/XMLAElementValues.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Feeds captured and hand-written Discover answers through the SAX parser into a handler, then
// checks the table of rows, columns and cells that comes out. Simple tests parse into the
// fixture's m_handler and read the table directly, while the table-driven ones give each case its
// own handler and parser. Where the reading side is under test, the result array passes to an
// XMLARowset and the handler's pointer is cleared at once. A fault or exception in the answer does
// not stop the parse: it is noted and raised later by checkForFaults or checkForException, so a
// test can look at the table first.
class DiscoverResponseTest : public RowsetHandlerTest<XMLADiscoverResponseHandler> {
protected:
    // The cell's text, or "<null>".
    std::string text(unsigned nRow, const char* psColumn) {
        // A null pointer and a cell that is NULL both come back as "<null>", so this helper cannot
        // tell a row that ends before the column from one that holds a NULL there. The test of the
        // 300 columns looks at columnCount() for that.
        XMLACell* pCell = table().getColumn(nRow, table().getColumnIndex(psColumn));
        if (pCell == nullptr || pCell->isNull()) return "<null>";
        // Discover cells are expected to be strings even where the text looks like a number or a
        // flag, so tests compare with "3" or "false". The check is an EXPECT because a gtest
        // ASSERT returns without a value and does not compile in a function that returns a string.
        EXPECT_EQ(pCell->getType(), brimDTypeString);
        std::string sValue;
        pCell->getString(sValue);
        return sValue;
    }

};

// Cut to low bytes, both names would become 26 35 3D 30. A lookup keyed that way would find one
// column instead of two, and the second value would count as a repeat of the first.
TEST_F(DiscoverResponseTest, ColumnNamesBeyondLatin1StayWholeAndApart) {
    // Ц (U+0426) and Ħ (U+0126) share their low byte, as do the other letters of the two names.
    const std::string sCyrillic = "\xD0\xA6\xD0\xB5\xD0\xBD\xD0\xB0";
    const std::string sLatin = "\xC4\xA6\xC4\xB5\xC4\xBD\xC4\xB0";
    parse("<root><row><" + sCyrillic + ">1</" + sCyrillic + "><" + sLatin + ">2</" + sLatin + "></row></root>");
    // The whole UTF-8 names must come back, in the order in which the row gave them.
    EXPECT_EQ(columnNames(), (std::vector<std::string>{sCyrillic, sLatin}));
    EXPECT_EQ(text(0, sCyrillic.c_str()), "1");
    EXPECT_EQ(text(0, sLatin.c_str()), "2");
}

TEST_F(DiscoverResponseTest, RowsHoldCellsOnlyUpToTheLastColumnTheyName) {
    // One wide row, then rows that name few or none of its columns: each of those must cost
    // what it holds, not a cell for every column, and still read as NULL in the rest.
    std::string sAnswer = "<root><row>";
    // Column Cn holds the text of its own number, so C299 must read "299". A shift by one column
    // would show in the value.
    for (int n = 0; n < 300; ++n) sAnswer += "<C" + std::to_string(n) + ">" + std::to_string(n) + "</C" + std::to_string(n) + ">";
    sAnswer += "</row><row/><row><C2>two</C2></row></root>";
    parse(sAnswer);
    ASSERT_EQ(table().getRowCount(), 3u);
    XMLAResultRow* pRow = nullptr;
    // Pairs of row and expected cell count. Row 0 fills all 300 columns. Row 1 is empty, yet is
    // expected to hold one cell. Row 2 names only C2, whose index is 2, so it holds three cells,
    // the first two of them without a value.
    for (const auto& expected : {std::make_pair(0u, 300u), std::make_pair(1u, 1u), std::make_pair(2u, 3u)}) {
        ASSERT_EQ(table().getRow(expected.first, &pRow), 1);
        EXPECT_EQ(pRow->columnCount(), expected.second) << "row " << expected.first;
    }
    EXPECT_EQ(text(0, "C299"), "299");
    EXPECT_EQ(text(2, "C2"), "two");
    // The array passes to the rowset, and the handler's pointer is cleared so that only one of the
    // two still refers to it. From here on the test reads through the rowset alone.
    XMLARowset rowset(m_handler.m_pResultArray);
    m_handler.m_pResultArray = nullptr;
    for (unsigned nRow : {1u, 2u}) {
        // Index 299 is the last column. Rows 1 and 2 hold one and three cells, so the rowset has
        // to answer with a NULL cell for a place the row does not store.
        XMLACell* pCell = rowset.getRowColumn(nRow, 299);
        ASSERT_NE(pCell, nullptr) << "row " << nRow;
        EXPECT_TRUE(pCell->isNull());
    }
    // One past the last column gives a null pointer, not a NULL cell. Callers can thus tell a
    // column that does not exist from a value that is absent.
    EXPECT_EQ(rowset.getRowColumn(1, 300), nullptr);
}

TEST_F(DiscoverResponseTest, MondrianDataSources) {
    parse(readAnswer("mondrian/01_discover_datasources.http"));
    EXPECT_EQ(columnNames(),
              (std::vector<std::string>{"DataSourceName", "DataSourceDescription", "URL", "DataSourceInfo",
                                        "ProviderName", "ProviderType", "AuthenticationMode"}));
    // The row count is an ASSERT because the lines below read row 0 and make no sense without it.
    ASSERT_EQ(table().getRowCount(), 1u);
    EXPECT_EQ(text(0, "DataSourceInfo"), "Provider=mondrian; JdbcDrivers=org.hsqldb.jdbc.JDBCDriver");
    EXPECT_EQ(text(0, "AuthenticationMode"), "Unauthenticated");
    // Both calls are made without a try: a throw from either would fail the test. That is the
    // check that an ordinary answer raises neither a fault nor a server exception.
    m_handler.checkForFaults("test", nullptr);
    m_handler.checkForException("test", nullptr);
}

// The counts guard the skipping of the schema: if its elements were taken for rows or columns,
// there would be more than 2 rows or 11 columns.
TEST_F(DiscoverResponseTest, MondrianCubesPassOverTheInlineSchema) {
    parse(readAnswer("mondrian/03_mdschema_cubes.http"));
    EXPECT_EQ(table().columnCount(), 11u);
    ASSERT_EQ(table().getRowCount(), 2u);
    EXPECT_EQ(text(0, "CUBE_NAME"), "Inventory");
    EXPECT_EQ(text(1, "CUBE_NAME"), "Sales");
    EXPECT_EQ(text(1, "DESCRIPTION"), "Sales fact, one row per sale");
    // The flag stays the server's word "false"; it is not turned into a boolean or a number.
    EXPECT_EQ(text(1, "IS_WRITE_ENABLED"), "false");
    // No row repeats a column or nests elements in one: nothing is kept beside the cells.
    EXPECT_EQ(table().getElementValues(), nullptr);
}

TEST_F(DiscoverResponseTest, MondrianMembersKeepNonAsciiText) {
    parse(readAnswer("mondrian/08_mdschema_members_level.http"));
    ASSERT_EQ(table().getRowCount(), 12u);
    // The literal is split after \xA9 because a hex escape takes in every hex digit that follows,
    // and the "a" of "al" is one. Written in one piece it would be a single escape too large for a
    // char.
    EXPECT_EQ(text(0, "MEMBER_NAME"),
              "Montr\xC3\xA9"
              "al");
    EXPECT_EQ(text(0, "MEMBER_UNIQUE_NAME"),
              "[Store].[Canada].[Montr\xC3\xA9"
              "al]");
    EXPECT_EQ(text(1, "MEMBER_ORDINAL"), "3");
}

TEST_F(DiscoverResponseTest, MondrianFaultRaisesTheSOAPFault) {
    parse(readAnswer("mondrian/15_discover_bad_requesttype.http"));
    // The table is there even though the answer holds only a fault; it simply has no rows.
    EXPECT_EQ(table().getRowCount(), 0u);
    // The parse itself went through. The fault is raised only here, and the name passed in must
    // turn up at the front of the back trace, as checked below.
    const VexException e = expectVexException([&] { m_handler.checkForFaults("XMLAConnector::discover", nullptr); },
                                              QUILLET_ERROR_SOAP_FAULT);
    // Message 0 carries the fault code and fault string, message 1 the text from the detail. Both
    // are indexed below, hence the ASSERT.
    ASSERT_EQ(e.getMessages().size(), 2u);
    EXPECT_EQ(parametersOf(e.getMessages()[0]),
              (std::vector<std::string>{"SOAP-ENV:Server.00HSBB01", "XMLA SOAP Body processing error"}));
    // The generic fault string says little; Mondrian's own record in the detail says what failed.
    EXPECT_EQ(parametersOf(e.getMessages()[1]),
              (std::vector<std::string>{"The Mondrian XML: No enum constant mondrian.xmla.RowsetDefinition.NO_SUCH_ROWSET"}));
    // front() on an empty back trace would be undefined behaviour, so the test stops here if there
    // is none.
    ASSERT_FALSE(e.getBackTrace().empty());
    EXPECT_EQ(e.getBackTrace().front().m_sFunction, "XMLAConnector::discover");
    EXPECT_EQ(m_handler.getFault()->getFaultActor(), "Mondrian");
}

// One small answer covers the ways a column can be empty, nested, late or repeated, and also
// carries Messages with an Exception, which must raise the server error and not a fault.
TEST_F(DiscoverResponseTest, RowsColumnsAndMessagesOfAHandMadeAnswer) {
    parse(readFixture("handmade/discover_rows_and_messages.xml"));
    EXPECT_EQ(columnNames(), (std::vector<std::string>{"NAME", "EMPTY", "NESTED", "LATE"}));
    ASSERT_EQ(table().getRowCount(), 2u);
    EXPECT_EQ(text(0, "NAME"), "first");
    // An element that is present but empty gives an empty string; only a column the row does not
    // name reads as "<null>".
    EXPECT_EQ(text(0, "EMPTY"), "");
    // The text of an element nested in the column runs into the cell: "a", the inner "b" and "c"
    // make "abc".
    EXPECT_EQ(text(0, "NESTED"), "abc");
    EXPECT_EQ(text(0, "LATE"), "<null>");  // the column came after the row
    EXPECT_EQ(text(1, "NAME"), "one");     // a repeated column's cell keeps the first text
    EXPECT_EQ(text(1, "NESTED"), "<null>");
    EXPECT_EQ(text(1, "LATE"), "late");

    // The Exception inside a column only marks the answer; no fault.
    EXPECT_EQ(m_handler.getFault(), nullptr);
    // This must not throw. Faults and server exceptions are checked apart, and this answer has
    // only the second kind.
    m_handler.checkForFaults("XMLAConnector::discover", nullptr);
    const VexException e = expectVexException([&] { m_handler.checkForException("XMLAConnector::discover", nullptr); },
                                              QUILLET_ERROR_SERVER);
    // Message 0 is the general one and is not compared here; the two error records follow as
    // messages 1 and 2.
    ASSERT_EQ(e.getMessages().size(), 3u);
    EXPECT_EQ(parametersOf(e.getMessages()[1]),
              (std::vector<std::string>{"3238658121", "Cube \"Sales\" is being processed", "Engine", ""}));
    // A record gives four parameters even when parts of it are absent. The gaps are empty strings,
    // so the last one keeps its place: "17", "", "", "help.chm".
    EXPECT_EQ(parametersOf(e.getMessages()[2]), (std::vector<std::string>{"17", "", "", "help.chm"}));
}

// Every value of the column in the row as the rowset gives them, " | " between values, a value
// with children as {name=text, ...}; "<none>" when the row has no value there.
std::string valuesOf(XMLARowset& rowset, unsigned nRow, const char* psColumn) {
    const int nColumn = rowset.getColumnIndex(I18NString(psColumn));
    // The value and child calls below take no row number; they read the row set here, so this has
    // to come first.
    EXPECT_EQ(rowset.setRow(nRow), 1);
    const unsigned nValues = rowset.valueCount(nColumn);
    // Leaving here also skips the checks at the end, which need a first value to compare with the
    // cell.
    if (nValues == 0) return "<none>";
    std::string sValues;
    I18NString sName;
    I18NString sText;
    for (unsigned nValue = 0; nValue < nValues; ++nValue) {
        if (nValue > 0) sValues += " | ";
        const unsigned nChildren = rowset.childCount(nColumn, nValue);
        // Only a value without child elements is written as plain text. For one with children, its
        // own text shows in the cell but not in this form: "abc" with a nested b becomes {b=b}.
        if (nChildren == 0) {
            EXPECT_EQ(rowset.stringFromColumnValue(nColumn, nValue, sText), 1);
            sValues += sText.toUTF8();
            continue;
        }
        sValues += "{";
        for (unsigned nChild = 0; nChild < nChildren; ++nChild) {
            // A child comes back as a pair, its element name in sName and its text in sText.
            EXPECT_EQ(rowset.childFromColumnValue(nColumn, nValue, nChild, sName, sText), 1);
            sValues += (nChild > 0 ? ", " : "") + sName.toUTF8() + "=" + sText.toUTF8();
        }
        sValues += "}";
    }
    // Past the last value and child there is nothing, and the first value is the cell's text.
    EXPECT_EQ(rowset.stringFromColumnValue(nColumn, nValues, sText), 0);
    EXPECT_TRUE(sText.toUTF8().empty());
    EXPECT_EQ(rowset.childCount(nColumn, nValues), 0u);
    // The child count of the first value is again one past its last child; for a value without
    // children this asks for child 0.
    EXPECT_EQ(rowset.childFromColumnValue(nColumn, 0, rowset.childCount(nColumn, 0), sName, sText), 0);
    I18NString sCell;
    I18NString sFirst;
    // The cell and value 0 have to agree even when the value has children, since the cell holds
    // the text of the first occurrence whole.
    rowset.stringFromColumn(nColumn, sCell);
    rowset.stringFromColumnValue(nColumn, 0, sFirst);
    EXPECT_EQ(sFirst.toUTF8(), sCell.toUTF8()) << psColumn;
    return sValues;
}

// A cell has room for one text, so a repeated column or one with child elements would lose data if
// the rowset did not offer the rest through its value and child calls.
TEST_F(DiscoverResponseTest, RepeatedColumnsAndColumnsWithChildrenLoseNoValue) {
    const std::string sParameter =
        "{NAME=Set, DESCRIPTION=The set to take from, OPTIONAL=false, REPEATABLE=false, REPEATGROUP=0}";
    const struct {
        std::string sAnswer;
        unsigned nRow;
        const char* psColumn;
        const char* psCell;
        std::string sValues;
    } vCases[] = {
        {readFixture("handmade/discover_datasources_provider_types.xml"), 0, "ProviderType", "TDP", "TDP | MDP | DMP"},
        {readFixture("handmade/discover_datasources_provider_types.xml"), 1, "ProviderType", "MDP", "MDP"},
        {readFixture("handmade/discover_datasources_provider_types.xml"), 1, "URL", "", "<none>"},
        {readFixture("handmade/mdschema_functions_parameterinfo.xml"), 0, "PARAMETERINFO",
         "SetThe set to take fromfalsefalse0",
         sParameter + " | {NAME=Count, DESCRIPTION=How many, OPTIONAL=false, REPEATABLE=false, REPEATGROUP=0}"},
        // Deeper elements run into their child's text; blanks between the children stay in the cell.
        {readFixture("handmade/mdschema_functions_parameterinfo.xml"), 1, "PARAMETERINFO",
         "\n      Precision\n      Digits after the second\n      true\n    ",
         "{NAME=Precision, DESCRIPTION=Digits after the second, OPTIONAL=true}"},
        {readFixture("handmade/mdschema_functions_parameterinfo.xml"), 1, "FUNCTION_NAME", "NOW", "NOW"},
        {readAnswer("mondrian/40_discover_schema_rowsets.http"), 1, "Restrictions",
         "\n          TABLE_CATALOG\n          xsd:string\n        ",
         "{Name=TABLE_CATALOG, Type=xsd:string} | {Name=TABLE_SCHEMA, Type=xsd:string} | "
         "{Name=TABLE_NAME, Type=xsd:string} | {Name=COLUMN_NAME, Type=xsd:string}"},
        {readFixture("handmade/discover_rows_and_messages.xml"), 1, "NAME", "one", "one | two"},
        {readFixture("handmade/discover_rows_and_messages.xml"), 0, "NESTED", "abc", "{b=b}"},
        // A column element holding one of its own name ends with the outer end tag.
        {"<root><row><A>x<A>y</A>z</A><B>b</B></row></root>", 0, "A", "xyz", "{A=y}"},
        {"<root><row><A>x<A>y</A>z</A><B>b</B></row></root>", 0, "B", "b", "b"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(std::string(c.psColumn) + " of row " + std::to_string(c.nRow));
        // Each case gets a new handler, because the previous one has given its result array away
        // and a handler keeps state from its parse.
        XMLADiscoverResponseHandler handler(m_converter, nullptr);
        XMLASAXParser parser(&handler);
        ASSERT_EQ(parser.parse(c.sAnswer.data(), static_cast<int>(c.sAnswer.size())), 1) << parser.errorString();
        XMLARowset rowset(handler.m_pResultArray);
        handler.m_pResultArray = nullptr;
        I18NString sCell;
        // Read by row and column, without a current row; valuesOf() then sets the row itself and
        // reads the same data the other way.
        rowset.stringFromRowColumn(c.nRow, rowset.getColumnIndex(I18NString(c.psColumn)), sCell);
        EXPECT_EQ(sCell.toUTF8(), c.psCell);
        EXPECT_EQ(valuesOf(rowset, c.nRow, c.psColumn), c.sValues);
    }
}

// The column's content whole, as a host reads it back to parse it as the document it is.
std::string markupOf(XMLARowset& rowset, unsigned nRow, const char* psColumn, unsigned nValue) {
    EXPECT_EQ(rowset.setRow(nRow), 1);
    I18NString sMarkup;
    if (rowset.markupFromColumnValue(rowset.getColumnIndex(I18NString(psColumn)), nValue, sMarkup) == 0) {
        EXPECT_TRUE(sMarkup.toUTF8().empty());
        return "<none>";
    }
    return sMarkup.toUTF8();
}

// A column can hold an XML document. Its markup is written anew from what was parsed, so it need
// not match the input byte for byte, but parsing it again has to give the same content.
TEST_F(DiscoverResponseTest, ColumnHoldingADocumentReadsBackWhole) {
    const std::string sEngine = "http://schemas.microsoft.com/analysisservices/2003/engine";
    const std::string sServer = "<Server xmlns=\"" + sEngine + "\" xmlns:ddl2=\"" + sEngine + "/2\">";
    // The spellings are chosen to change on the way. The attribute in single quotes comes back in
    // double quotes, so its inner quote becomes &quot;. The CDATA text becomes 1 &lt; 2. The empty
    // element gets a start and an end tag. Line feed, tab and carriage return stay character
    // references, because a parser would turn the bare characters into blanks or line feeds.
    const std::string sMetadata = "<root xmlns=\"urn:schemas-microsoft-com:xml-analysis:rowset\" "
                                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><row><METADATA>\n" +
                                  sServer +
                                  "<ID>Sales &amp; Co</ID><Annotation ddl2:Visibility='a\"b&#10;c&#9;d'>"
                                  "<Value><![CDATA[1 < 2]]>&#13;</Value></Annotation><Empty xsi:nil=\"true\"/>"
                                  "</Server>\n</METADATA><NAME>a &lt; b</NAME></row></root>";
    // The namespaces declared on Server lie inside the column and are kept, while the xsi binding
    // sits on the outer root and does not appear here.
    const std::string sMarkup = "\n" + sServer +
                                "<ID>Sales &amp; Co</ID><Annotation ddl2:Visibility=\"a&quot;b&#10;c&#9;d\">"
                                "<Value>1 &lt; 2&#13;</Value></Annotation><Empty xsi:nil=\"true\"></Empty>"
                                "</Server>\n";
    // A fault inside a column cuts it short; the column of the rowset that follows starts anew.
    const std::string sCut = "<root><row><A><b>1</b><SOAP-ENV:Fault xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/"
                             "soap/envelope/\"/><root><row><A>x<c k=\"v\">2</c></A></row></root></A></row></root>";
    // nValue picks the occurrence of a repeated column: with A sent as "one" and then as t<b/>o,
    // value 1 is t<b></b>o. For the answer cut short by a fault, the expected markup holds nothing
    // of the <b>1</b> read before the fault.
    const struct {
        std::string sAnswer;
        unsigned nRow;
        const char* psColumn;
        unsigned nValue;
        std::string sMarkup;
    } vCases[] = {
        {sMetadata, 0, "METADATA", 0, sMarkup},
        // A value without elements reads as its text escaped; beyond the values there is none.
        {sMetadata, 0, "NAME", 0, "a &lt; b"},
        {sMetadata, 0, "NAME", 1, "<none>"},
        // Bindings declared outside the column are not repeated; deeper elements stay.
        {readFixture("handmade/mdschema_functions_parameterinfo.xml"), 1, "PARAMETERINFO", 0,
         "\n      <NAME>Precision</NAME>\n      <DESCRIPTION>Digits <b>after</b> the second</DESCRIPTION>\n"
         "      <OPTIONAL>true</OPTIONAL>\n    "},
        {"<root><row><A>one</A><A>t<b/>o</A></row></root>", 0, "A", 0, "one"},
        {"<root><row><A>one</A><A>t<b/>o</A></row></root>", 0, "A", 1, "t<b></b>o"},
        {sCut, 0, "A", 0, "x<c k=\"v\">2</c>"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(std::string(c.psColumn) + " of row " + std::to_string(c.nRow) + ", value " +
                     std::to_string(c.nValue));
        XMLADiscoverResponseHandler handler(m_converter, nullptr);
        XMLASAXParser parser(&handler);
        ASSERT_EQ(parser.parse(c.sAnswer.data(), static_cast<int>(c.sAnswer.size())), 1) << parser.errorString();
        XMLARowset rowset(handler.m_pResultArray);
        handler.m_pResultArray = nullptr;
        // markupOf() looks the column up by name and sets the row itself, so nothing has to be
        // prepared on the rowset.
        EXPECT_EQ(markupOf(rowset, c.nRow, c.psColumn, c.nValue), c.sMarkup);
    }

    // Read again as a column's content, the markup gives the same cell text and the same markup.
    parse(sMetadata);
    XMLARowset rowset(m_handler.m_pResultArray);
    m_handler.m_pResultArray = nullptr;
    // The markup uses xsi:nil without declaring the prefix, since that was bound outside the
    // column. The new root has to bind it again for the text to be well formed with namespaces.
    const std::string sAgain = "<root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><row><METADATA>" +
                               markupOf(rowset, 0, "METADATA", 0) + "</METADATA></row></root>";
    // A second handler is used, as m_handler has already read one answer and given up its array.
    // Both rowsets stay alive so their cells can be compared.
    XMLADiscoverResponseHandler handler(m_converter, nullptr);
    XMLASAXParser parser(&handler);
    ASSERT_EQ(parser.parse(sAgain.data(), static_cast<int>(sAgain.size())), 1) << parser.errorString();
    XMLARowset again(handler.m_pResultArray);
    handler.m_pResultArray = nullptr;
    EXPECT_EQ(markupOf(again, 0, "METADATA", 0), sMarkup);
    I18NString sCell;
    I18NString sCellAgain;
    // METADATA is the first column of both answers, so index 0 fits both, though only the first
    // has a NAME column after it.
    rowset.stringFromRowColumn(0, 0, sCell);
    again.stringFromRowColumn(0, 0, sCellAgain);
    // The cell is the character data alone: a line feed, "Sales & Co" from ID, "1 < 2" and a
    // carriage return from Value, then the closing line feed. Tags and attributes leave nothing
    // behind.
    EXPECT_EQ(sCell.toUTF8(), "\nSales & Co1 < 2\r\n");
    EXPECT_EQ(sCellAgain.toUTF8(), sCell.toUTF8());
}

TEST_F(DiscoverResponseTest, FaultUnderAnotherPrefixWithItsErrorRecords) {
    parse(readFixture("handmade/fault_prefixed_with_errors.xml"));
    ASSERT_NE(m_handler.getFault(), nullptr);
    // Once the answer is read, the handler must be back outside every element it knows. A fault
    // whose end tag went unrecognised under its prefix would leave it somewhere inside.
    EXPECT_EQ(m_handler.getPlace(), XMLAAnswerHandler::Outside);
    const VexException e = expectVexException([&] { m_handler.checkForFaults("XMLAConnector::discover", nullptr); },
                                              QUILLET_ERROR_SOAP_FAULT);
    // The fault itself comes first, followed by its two error records.
    ASSERT_EQ(e.getMessages().size(), 3u);
    EXPECT_EQ(parametersOf(e.getMessages()[0]),
              (std::vector<std::string>{"XMLAnalysisError.0xc10a0001", "The query could not be processed"}));
    EXPECT_EQ(parametersOf(e.getMessages()[1]),
              (std::vector<std::string>{"3238658049", "Syntax error near 'SELEC'", "Parser", ""}));
    EXPECT_EQ(m_handler.getFault()->getFaultActor(), "Engine");
}

TEST_F(DiscoverResponseTest, FaultAfterRowsKeepsTheRows) {
    parse(readFixture("handmade/fault_after_rows.xml"));
    // The row came before the fault and is still in the table, so callers have to ask
    // checkForFaults before they take the rows for a full answer.
    EXPECT_EQ(table().getRowCount(), 1u);
    EXPECT_EQ(text(0, "A"), "1");
    expectVexException([&] { m_handler.checkForFaults("f", nullptr); }, QUILLET_ERROR_SOAP_FAULT);
}

TEST_F(DiscoverResponseTest, ExceptionDirectlyInARowIsNotedAndTheRowKept) {
    parse("<root xmlns='urn:schemas-microsoft-com:xml-analysis:rowset'><row><A>1</A><Exception/></row></root>");
    // The Exception is only noted here, and the column read before it in the same row keeps its
    // value.
    EXPECT_EQ(m_handler.isExceptionSeen(), 1);
    ASSERT_EQ(table().getRowCount(), 1u);
    EXPECT_EQ(text(0, "A"), "1");
}

TEST(DiscoverRootRecognition, ByXMLANamespaceOrByTheCatalogueName) {
    // A prefixed root counts only by its namespace, while a bare root is accepted without one. The
    // name must match to its end or go on as a sub-name: xml-analysis and xml-analysis:rowset are
    // taken, xml-analysisX is not, although it begins the same way.
    const struct {
        const char* psAnswer;
        unsigned nRows;
    } vCases[] = {
        {"<r:root xmlns:r='urn:schemas-microsoft-com:xml-analysis:rowset'><r:row><A>1</A></r:row></r:root>", 1},
        {"<root xmlns='urn:schemas-microsoft-com:xml-analysis'><row><A>1</A></row></root>", 1},
        {"<root><row><A>1</A></row></root>", 1},
        {"<r:root xmlns:r='urn:other'><row><A>1</A></row></r:root>", 0},
        {"<r:root xmlns:r='urn:schemas-microsoft-com:xml-analysisX'><row><A>1</A></row></r:root>", 0},
    };
    for (const auto& c : vCases) {
        I18NConverter converter("UTF-8");
        XMLADiscoverResponseHandler handler(converter, nullptr);
        XMLASAXParser parser(&handler);
        // An unrecognised root is no error: the parse still returns 1 and the rows inside are
        // passed over.
        ASSERT_EQ(parser.parse(c.psAnswer, static_cast<int>(std::strlen(c.psAnswer))), 1) << c.psAnswer;
        // The result array is read without a null check, so it has to exist even when no row was
        // taken.
        EXPECT_EQ(handler.m_pResultArray->getRowCount(), c.nRows) << c.psAnswer;
    }
}

}  // namespace
