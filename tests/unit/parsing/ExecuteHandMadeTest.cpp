// Execute answers no server here sends: the concise form and its string dictionary, defaults,
// error cells, repeated ordinals, server exceptions, the slicer rules, and the errors a
// malformed dataset raises.
#include "ExecuteTestSupport.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/errors/internal/XMLAInterruptedException.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/util/XMLAUtils.h"

#include <atomic>
#include <cmath>
#include <iterator>
#include <limits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Parses whole or broken Execute answers and checks the axes, cells and errors they produce,
// comparing values as short typed texts such as "i:7", "s:x", "null" or "gap". A test sets the
// options, builds an ExecuteParse, makes sure m_nResult is 1 and then reads the dataset or takes
// the arrays from the handler. A malformed answer throws while the ExecuteParse is being built, so
// those tests construct it inside a lambda. Server faults and exceptions are raised only by a
// later check call. Arrays leave the handler once, so their taking is the last step.
std::string handMade(const char* psName) {
    return readFixture(std::string("handmade/") + psName);
}

// --- Concise form -------------------------------------------------------------------------

TEST(ConciseForm, DictionaryIndicesOrdinalsAndOneLetterNames) {
    ExecuteOptions options;
    options.nConcise = 1;
    // The limit equals the number of entries expected below, so index 4 is the highest that can
    // resolve. The next test lowers the limit and the same answer fails.
    options.nDictionaryLimit = 5;
    ExecuteParse parse(handMade("execute_concise.xml"), options);
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    // The order matters, as an index is a position in this list. The empty text takes a place too:
    // without it, "1.5" would move from 4 to 3.
    EXPECT_EQ(parse.m_handler.getStringDictionary(), (std::vector<std::string>{"[H].[a]", "a", "[H].[b]", "", "1.5"}));
    XMLADataset& dataset = parse.dataset();

    // An ASSERT, because the axis rowsets are indexed right after it.
    ASSERT_EQ(dataset.m_nAxisCount, 1u);
    XMLARowset& tuples = dataset.m_pAxisRowsets[0];
    ASSERT_EQ(tuples.rowCount(), 3u);
    EXPECT_EQ(describe(tuples, 1, 0), "s:[H].[b]");
    EXPECT_EQ(describe(tuples, 1, 1), "s:a");  // index 1
    EXPECT_EQ(describe(tuples, 2, 0), "s:[H].[a]");
    // A member without the property leaves NULL, which is not the same as the empty text of
    // dictionary entry 3.
    EXPECT_EQ(describe(tuples, 2, 1), "null");

    XMLARowset& cells = *dataset.m_pCellRowset;
    // The row count is that of the cell space, one row for each of the three tuples, even though
    // the answer holds four Cell elements or more with the repeated ordinal.
    ASSERT_EQ(cells.rowCount(), 3u);
    // Columns VALUE, A_FLAG, FORMATTED_VALUE.
    EXPECT_EQ(describe(cells, 0, 0), "i:7");  // O="0"
    EXPECT_EQ(describe(cells, 0, 2), "s:seven");
    // Ordinal 1 twice: the later Cell makes the value NULL and the text empty, the flag stays.
    EXPECT_EQ(describe(cells, 1, 0), "null");
    EXPECT_EQ(describe(cells, 1, 1), "s:x");
    EXPECT_EQ(describe(cells, 1, 2), "s:");
    // The ordinal after 1; index 4 is 1.5 because the A-tag texts never entered the dictionary.
    EXPECT_EQ(describe(cells, 2, 0), "d:1.5");
    EXPECT_EQ(describe(cells, 2, 1), "s:y");
    EXPECT_EQ(describe(cells, 2, 2), "s:[H].[b]");
}

TEST(ConciseForm, IndicesBeyondASmallerDictionaryFail) {
    // With a limit of 0 nothing is remembered, and with 3 only indices 0 to 2 exist. The answer
    // also uses index 4, so both must be refused rather than read as some other text.
    for (unsigned nLimit : {0u, 3u}) {
        ExecuteOptions options;
        options.nConcise = 1;
        options.nDictionaryLimit = nLimit;
        const VexException e = expectVexException(
            [&] { ExecuteParse parse(handMade("execute_concise.xml"), options); }, QUILLET_ERROR_MALFORMED_RESPONSE);
        // Other faults of form raise the same error code, so the message is searched as well, to
        // be sure that the index was the cause.
        EXPECT_NE(std::string(e.what()).find("String dictionary index is out of bounds."), std::string::npos)
            << nLimit << ": " << e.what();
    }
}

// A Cell without an ordinal takes the one after the previous Cell. Starting at 2147483647, the
// next two are 2147483648 and 2147483649, which a signed 32-bit counter cannot hold.
TEST(ConciseForm, OrdinalsCountOnPastTheLargestInt) {
    ExecuteOptions options;
    options.nConcise = 1;
    // Axes of 65536 and 32769 tuples make a cell space of 2147549184 cells.
    std::string sAxes;
    // 65536 times 32769 is 2147549184, just enough to keep the three ordinals inside the cell
    // space. Cells beyond it would be dropped and the test would have nothing to read.
    for (int nTuples : {65536, 32769}) {
        sAxes += "<Axis n='A" + std::to_string(nTuples) + "'><Tuples>";
        for (int i = 0; i < nTuples; ++i) sAxes += "<T/>";
        sAxes += "</Tuples></Axis>";
    }
    ExecuteParse parse(
        "<root><OlapInfo><AxesInfo><AxisInfo n='A65536'/><AxisInfo n='A32769'/></AxesInfo><CellInfo><V n='VALUE'/>"
        "</CellInfo></OlapInfo><Axes>" + sAxes + "</Axes><CellData>"
        "<C O='2147483647'><V>1</V></C><C><V>2</V></C><C><V>3</V></C></CellData></root>",
        options);
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    // The array is taken straight from the handler. The argument 0 counts all axes, and the
    // unique_ptr frees the array at the end.
    const std::unique_ptr<XMLAResultArray> pCells(parse.m_handler.hijackDataResultArray(0));
    ASSERT_EQ(pCells->getRowCount(), 2147549184u);
    EXPECT_EQ(describe(pCells->getColumn(2147483647u, 0)), "s:1");
    EXPECT_EQ(describe(pCells->getColumn(2147483648u, 0)), "s:2");
    EXPECT_EQ(describe(pCells->getColumn(2147483649u, 0)), "s:3");
}

// Every axis tuple and every cell of a dataset, as short typed texts.
std::string datasetText(XMLADataset& dataset) {
    // The axes come first and a line "cells" parts them from the cell rows, so a failed comparison
    // shows which half differs.
    return axesText(dataset) + "cells\n" + rowsetText(*dataset.m_pCellRowset);
}

// A server may ignore the request for the concise form: the answer's own attributes tell its
// form, at its first axis declaration, cell property declaration or cell, whichever comes
// first, and the dataset is the same whichever form was asked for.
TEST(ConciseForm, TheAnswerTellsItsFormWhateverWasAskedFor) {
    const struct {
        const char* psCase;
        std::string sAnswer;
        unsigned nTuples;  // of the first axis, or cells when there is none
    } vCases[] = {
        {"full, known by its axis declaration",
         readAnswer("mondrian/20_execute_md_tuple_2axes_slicer_content_data.http"), 3},
        {"full, known by its cell properties", readAnswer("mondrian/29_execute_zero_axes_content_data.http"), 1},
        {"full, known by its cell ordinal",
         "<root><CellData><Cell CellOrdinal='0'><Value>1</Value></Cell></CellData></root>", 1},
        {"concise", handMade("execute_concise.xml"), 3},
    };
    // Each answer is parsed twice, once asked for in the full form and once in the concise form.
    // The text of each run is kept under its nConcise value, and the two must be equal.
    for (const auto& c : vCases) {
        std::string sTexts[2];
        for (int nConcise : {0, 1}) {
            ExecuteOptions options;
            options.nConcise = nConcise;
            // The concise answer needs all five entries. The limit is therefore set for both runs,
            // also where the full form was asked for.
            options.nDictionaryLimit = 5;
            ExecuteParse parse(c.sAnswer, options);
            ASSERT_EQ(parse.m_nResult, 1) << c.psCase << parse.m_sError;
            XMLADataset& dataset = parse.dataset();
            // An answer without axes has no first axis to count, so its cells are counted instead;
            // here that is the single cell.
            const unsigned nRows =
                dataset.m_nAxisCount > 0 ? dataset.m_pAxisRowsets[0].rowCount() : dataset.m_pCellRowset->rowCount();
            EXPECT_EQ(nRows, c.nTuples) << c.psCase << ", concise asked " << nConcise;
            sTexts[nConcise] = datasetText(dataset);
        }
        EXPECT_EQ(sTexts[1], sTexts[0]) << c.psCase;
    }
}

// A few bytes of index name a long entry: each array keeps it once however often it is named.
TEST(ConciseForm, EntriesNamedByIndexAreSharedNotCopied) {
    ExecuteOptions options;
    options.nConcise = 1;
    options.nDictionaryLimit = 5;
    // A thousand characters make a copy costly. The text appears once, in the first tuple; the
    // other two tuples and both cells name it with i='0'.
    const std::string sEntry(1000, 'e');
    ExecuteParse parse("<root><OlapInfo><AxesInfo><AxisInfo n='A'><HierarchyInfo n='H'><U n='u'/></HierarchyInfo>"
                       "</AxisInfo></AxesInfo><CellInfo><V n='VALUE'/></CellInfo></OlapInfo><Axes><Axis n='A'>"
                       "<Tuples><T><M H='H'><U>" + sEntry + "</U></M></T><T><M H='H'><U i='0'/></M></T>"
                       "<T><M H='H'><U i='0'/></M></T></Tuples></Axis></Axes><CellData><C><V i='0'/></C>"
                       "<C><V i='0'/></C></CellData></root>",
                       options);
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    // Two buffers are needed: c_str() is handed one to use, and if it wrote the text there, the
    // two calls would return different addresses and the equality checks would fail.
    char vBuffer[XMLA_PRINT_BUFFER_SIZE];
    char vOther[XMLA_PRINT_BUFFER_SIZE];
    const std::unique_ptr<XMLAResultArray> pCells(parse.m_handler.hijackDataResultArray(0));
    const std::unique_ptr<XMLAResultArray> pTuples(parse.m_handler.hijackAxisResultArray(0));
    EXPECT_EQ(describe(pTuples->getColumn(2, 0)), "s:" + sEntry);
    // Equal addresses mean one stored text. Comparing the contents would pass for copies as well.
    EXPECT_EQ(pTuples->getColumn(1, 0)->c_str(vBuffer), pTuples->getColumn(2, 0)->c_str(vOther));
    EXPECT_EQ(describe(pCells->getColumn(1, 0)), "s:" + sEntry);
    EXPECT_EQ(pCells->getColumn(0, 0)->c_str(vBuffer), pCells->getColumn(1, 0)->c_str(vOther));
    // Tuples and cells are separate arrays that are taken and freed on their own, so each has a
    // copy of the entry and the addresses must differ.
    EXPECT_NE(pCells->getColumn(0, 0)->c_str(vBuffer), pTuples->getColumn(1, 0)->c_str(vOther));
}

TEST(ConciseForm, MalformedIndicesAndIndexWithText) {
    // The head stores "first" as the only dictionary entry, index 0, and stops inside the open
    // Tuples. So i='0' resolves, i='1' is one too far, and i='-' is not an index at all.
    const std::string sHead =
        "<root><OlapInfo><AxesInfo><AxisInfo n='A'><HierarchyInfo n='H'><UName n='u'/></HierarchyInfo></AxisInfo>"
        "</AxesInfo><CellInfo><V n='VALUE'/></CellInfo></OlapInfo><Axes><Axis n='A'><Tuples>"
        "<T><M H='H'><UName>first</UName></M></T>";
    const struct {
        const char* psRest;
        const char* psMessage;
    } vCases[] = {
        {"<T><M H='H'><UName i='0'>text</UName></M></T>",
         "Member element should not have a text value when a string dictionary index attribute is specified."},
        {"<T><M H='H'><UName i='-'/></M></T>", "String dictionary index failed to decode."},
        {"<T><M H='H'><UName i='1'/></M></T>", "String dictionary index is out of bounds."},
        {"</Tuples></Axis></Axes><CellData><C><V i='0'>text</V></C>",
         "Cell tag should not have a text value when a string dictionary index attribute is specified."},
    };
    // None of these answers is ever closed, so the error has to come from the faulty element
    // itself and not from a check at the end of the document.
    for (const auto& c : vCases) {
        ExecuteOptions options;
        options.nConcise = 1;
        // Ten is more than these answers use, so the out-of-bounds case is due to the index and
        // not to the limit.
        options.nDictionaryLimit = 10;
        const VexException e = expectVexException([&] { ExecuteParse parse(sHead + c.psRest, options); },
                                                  QUILLET_ERROR_MALFORMED_RESPONSE);
        EXPECT_NE(std::string(e.what()).find(c.psMessage), std::string::npos) << e.what();
    }
}

// --- Full form: defaults, errors, nil, repeated ordinals ----------------------------------

TEST(CellsAndDefaults, DefaultsErrorCellsNilAndRepeatedOrdinals) {
    ExecuteParse parse(handMade("execute_cells_defaults_errors.xml"));
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    XMLADataset& dataset = parse.dataset();
    ASSERT_EQ(dataset.m_nAxisCount, 2u);

    XMLARowset& measures = dataset.m_pAxisRowsets[0];
    // The server leaves out a property equal to its default, and the row then takes the text
    // declared for it. A value that is sent replaces it, as in the next row.
    EXPECT_EQ(describe(measures, 0, 1), "s:0");  // the default
    EXPECT_EQ(describe(measures, 1, 1), "s:131072");
    XMLARowset& stores = dataset.m_pAxisRowsets[1];
    EXPECT_EQ(describe(stores, 0, 2), "s:2");  // the second Default wins
    EXPECT_EQ(describe(stores, 1, 1), "null");
    EXPECT_EQ(describe(stores, 1, 2), "null");  // nil "1" overrides the default

    XMLARowset& cells = *dataset.m_pCellRowset;
    // Four rows are read by number below, so the count is settled first.
    ASSERT_EQ(cells.rowCount(), 4u);
    EXPECT_EQ(describe(cells, 0, 0), "d:12.5");
    EXPECT_EQ(describe(cells, 0, 1), "s:12.50 (rounded)");  // an Error outside Value is only text
    // An Error inside Value makes the cell an error cell with its code. FORMATTED_VALUE beside it
    // is still an ordinary text.
    EXPECT_EQ(describe(cells, 1, 0), "error:32");
    EXPECT_EQ(describe(cells, 1, 1), "s:#DIV/0");
    EXPECT_EQ(describe(cells, 2, 0), "null");
    EXPECT_EQ(describe(cells, 2, 1), "s:n/a");
    EXPECT_EQ(describe(cells, 2, 2), "i:9");
    // Ordinal 3 twice: the later Cell's value and the default overwrite, FontSize stays.
    EXPECT_EQ(describe(cells, 3, 0), "l:5");
    EXPECT_EQ(describe(cells, 3, 1), "s:n/a");
    EXPECT_EQ(describe(cells, 3, 2), "i:10");
}

// Ordinals are read as parseInt32 reads them, whether short plain digits or anything else.
// A decimal reads as a double, and as text exactly as the server wrote it however many digits
// it has; infinities and NaN, however the server spells them, are doubles, not errors.
TEST(CellsAndDefaults, DecimalsKeepTheirTextAndInfinitiesAreDoubles) {
    ExecuteParse parse(handMade("execute_numbers.xml"));
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    XMLARowset& cells = *parse.dataset().m_pCellRowset;
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* psText;
        double nValue;
    } vCells[] = {
        {"12345678901234567", 12345678901234568.0},
        {"19.90", 19.9},
        {"+0.1234567890123456789", 0.12345678901234568},
        {"0.25", 0.25},
        {"12345678901234568", 12345678901234568.0},  // a double's own text
        {"INF", inf},
        {"-INF", -inf},
        {"INF", inf},
        {"NaN", std::numeric_limits<double>::quiet_NaN()},
    };
    // The table and the answer go by position, so their lengths have to match before the loop.
    ASSERT_EQ(cells.rowCount(), std::size(vCells));
    for (unsigned nCell = 0; nCell < std::size(vCells); ++nCell) {
        const XMLACell* pCell = cells.getRowColumn(nCell, 0);
        ASSERT_NE(pCell, nullptr) << nCell;
        EXPECT_EQ(pCell->isError(), 0) << nCell;
        EXPECT_EQ(pCell->getType(), brimDTypeDouble) << nCell;
        std::string sText;
        // getString() has to return what the server wrote. Formatting the double again would lose
        // digits or trailing zeros.
        pCell->getString(sText);
        EXPECT_EQ(sText, vCells[nCell].psText) << nCell;
        const double nValue = pCell->getFloat64Value();
        const double nExpected = vCells[nCell].nValue;
        // NaN is not equal to itself, so that case is tested with isnan; the others must match
        // exactly, without a tolerance.
        EXPECT_TRUE(std::isnan(nExpected) ? std::isnan(nValue) : nValue == nExpected) << nCell << ": " << nValue;
    }
    EXPECT_EQ(cells.getColumnInfo(0)->m_eDatatype, brimDTypeDouble);
}

// Leading zeros and a plus sign do not change an ordinal: "7", "0007" and "+7" all name row 7.
// Nine and ten digits are both tried to cover long ordinals.
TEST(CellsAndDefaults, OrdinalTextsReadAsIntegers) {
    const struct {
        const char* psOrdinal;
        unsigned nRow;
    } vCases[] = {{"7", 7}, {"0007", 7}, {"+7", 7}, {"123456789", 123456789}, {"1234567890", 1234567890}};
    // Three axes of 1100 tuples span the largest ordinal.
    std::string sAxesInfo = "<AxesInfo>";
    std::string sAxes = "<Axes>";
    // 1100 tuples on each of three axes give 1331000000 cells, more than the largest ordinal
    // tried, 1234567890. With a smaller space that cell would be dropped.
    for (const char* psAxis : {"Axis0", "Axis1", "Axis2"}) {
        sAxesInfo += std::string("<AxisInfo name='") + psAxis + "'/>";
        sAxes += std::string("<Axis name='") + psAxis + "'><Tuples>";
        for (int n = 0; n < 1100; ++n) sAxes += "<Tuple/>";
        sAxes += "</Tuples></Axis>";
    }
    sAxesInfo += "</AxesInfo>";
    sAxes += "</Axes>";
    for (const auto& c : vCases) {
        ExecuteParse parse("<root><OlapInfo>" + sAxesInfo + "<CellInfo><Value name='VALUE'/></CellInfo></OlapInfo>" +
                           sAxes + "<CellData><Cell CellOrdinal='" + c.psOrdinal +
                           "'><Value>v</Value></Cell></CellData></root>");
        ASSERT_EQ(parse.m_nResult, 1) << c.psOrdinal << parse.m_sError;
        XMLARowset& cells = *parse.dataset().m_pCellRowset;
        EXPECT_EQ(describe(cells, c.nRow, 0), "s:v") << c.psOrdinal;
        // The row just before must have no cell. This shows that the value sits at exactly its
        // ordinal and that unsent cells are told apart from NULL ones.
        EXPECT_EQ(describe(cells, c.nRow - 1, 0), "gap") << c.psOrdinal;
    }
}

TEST(CellsAndDefaults, TypeAndNilAreKnownByTheSchemaInstanceNamespaceNotByPrefix) {
    const char* const psInstance = "http://www.w3.org/2001/XMLSchema-instance";
    // With the prefix bound to another namespace the attributes mean nothing: the typed 7 stays
    // the text "s:7", and the nil value is an empty text, not NULL. Attributes without a prefix
    // belong to no namespace and are passed over as well. In the last case t='d' is ignored in the
    // full form and xsi:type decides.
    const struct {
        const char* psPrefix;
        const char* psNamespace;
        const char* psValue;
        const char* psExpected;
    } vCases[] = {
        {"xsi", psInstance, "<Value xsi:type='xsd:double'>1.5</Value>", "d:1.5"},
        {"i", psInstance, "<Value i:type='xsd:int'>7</Value>", "i:7"},
        {"i", psInstance, "<Value i:nil='true'/>", "null"},
        {"xsi", "urn:not-the-instance", "<Value xsi:type='xsd:int'>7</Value>", "s:7"},
        {"xsi", "urn:not-the-instance", "<Value xsi:nil='true'/>", "s:"},
        {"xsi", psInstance, "<Value type='xsd:int' nil='true'>7</Value>", "s:7"},
        {"xsi", psInstance, "<Value t='d' xsi:type='xsd:int'>7</Value>", "i:7"},
    };
    // The prefix is bound on the root, away from the Value that uses it, so the binding has to be
    // followed down the tree.
    for (const auto& c : vCases) {
        ExecuteParse parse(std::string("<root xmlns:") + c.psPrefix + "='" + c.psNamespace +
                           "'><OlapInfo><CellInfo><Value name='VALUE'/></CellInfo></OlapInfo><CellData>"
                           "<Cell CellOrdinal='0'>" + c.psValue + "</Cell></CellData></root>");
        ASSERT_EQ(parse.m_nResult, 1) << c.psValue << parse.m_sError;
        EXPECT_EQ(describe(*parse.dataset().m_pCellRowset, 0, 0), c.psExpected) << c.psPrefix << " " << c.psValue;
    }
}

// Ц (U+0426) and Ħ (U+0126) share their low byte, as do the other letters of the two tags.
TEST(PropertyTags, NamesBeyondLatin1AreMatchedWholeAndKeptApart) {
    // The first tag is the one already in the answer, so the replacement changes nothing. The
    // second lies wholly within Latin-1 and goes through the same checks beside the other tag that
    // does not.
    for (const char* psTag : {"\xD0\xA6\xD0\xB5\xD0\xBD\xD0\xB0", "Gr\xC3\xB6\xC3\x9F" "e"}) {
        std::string sAnswer = handMade("execute_names_beyond_latin1.xml");
        const std::string sCyrillic = "\xD0\xA6\xD0\xB5\xD0\xBD\xD0\xB0";
        // The search goes on behind the text just put in. Going on from nAt itself would find the
        // same place again for the first tag and never end.
        for (size_t nAt = sAnswer.find(sCyrillic); nAt != std::string::npos;
             nAt = sAnswer.find(sCyrillic, nAt + std::strlen(psTag))) {
            sAnswer.replace(nAt, sCyrillic.size(), psTag);
        }
        ExecuteParse parse(sAnswer);
        ASSERT_EQ(parse.m_nResult, 1) << psTag << parse.m_sError;
        XMLADataset& dataset = parse.dataset();
        XMLARowset& tuples = dataset.m_pAxisRowsets[0];
        // Three columns means both long tags kept their own. Tags compared by low byte alone would
        // run together and their values would overwrite each other.
        ASSERT_EQ(tuples.columnCount(), 3u) << psTag;
        EXPECT_EQ(tuples.getColumnInfo(1)->m_sName, std::string("[Product].[") + psTag + "]");
        EXPECT_EQ(tuples.getColumnInfo(2)->m_sName, "[Product].[\xC4\xA6\xC4\xB5\xC4\xBD\xC4\xB0]");
        EXPECT_EQ(dataset.m_pEdgeInfo[0].dimensionColumnCount(0), 3u);
        EXPECT_EQ(describe(tuples, 0, 1), "s:3") << psTag;
        EXPECT_EQ(describe(tuples, 1, 1), "s:5") << psTag;
        EXPECT_EQ(describe(tuples, 1, 2), "s:black") << psTag;
        XMLARowset& cells = *dataset.m_pCellRowset;
        // The cell property goes by the same replaced tag, so its column must be named after it
        // too.
        EXPECT_EQ(cells.getColumnInfo(1)->m_sName, psTag);
        EXPECT_EQ(describe(cells, 1, 0), "s:20") << psTag;
        EXPECT_EQ(describe(cells, 1, 1), "s:\xD0\xB4\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xBE\xD0\xB9") << psTag;
    }
}

// A default is one text however many rows start with it, and cells no reader can reach are not
// kept: memory stays within what the answer holds.
TEST(CellsAndDefaults, DefaultsAreSharedAndCellsOutsideTheCellSpaceAreDropped) {
    // The same long text is the default of an axis property and of a cell property, so sharing is
    // checked in both arrays.
    const std::string sDefault(1000, 'd');
    std::string sAnswer =
        "<root><OlapInfo><AxesInfo><AxisInfo name='A'><HierarchyInfo name='H'><U name='u'><Default>" + sDefault +
        "</Default></U></HierarchyInfo></AxisInfo></AxesInfo><CellInfo><Value name='VALUE'/><Fmt name='FMT'>"
        "<Default>" + sDefault + "</Default></Fmt></CellInfo></OlapInfo><Axes><Axis name='A'><Tuples>";
    for (int i = 0; i < 3; ++i) sAnswer += "<Tuple><Member Hierarchy='H'/></Tuple>";
    sAnswer += "</Tuples></Axis></Axes><CellData>";
    // One axis of three tuples makes a cell space of 0 to 2, so ordinals 3 and 2000000000 lie
    // outside it. Ordinal 1 is sent last, out of order, and brings its own FMT in place of the
    // default.
    for (const char* psOrdinal : {"0", "2", "3", "2000000000"}) {
        sAnswer += std::string("<Cell CellOrdinal='") + psOrdinal + "'><Value>1</Value></Cell>";
    }
    sAnswer += "<Cell CellOrdinal='1'><Value>2</Value><Fmt>own</Fmt></Cell></CellData></root>";
    ExecuteParse parse(sAnswer);
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    char vBuffer[XMLA_PRINT_BUFFER_SIZE];
    char vOther[XMLA_PRINT_BUFFER_SIZE];

    const std::unique_ptr<XMLAResultArray> pCells(parse.m_handler.hijackDataResultArray(0));
    EXPECT_EQ(describe(pCells->getColumn(0, 1)), "s:" + sDefault);
    EXPECT_EQ(describe(pCells->getColumn(1, 1)), "s:own");
    // Rows 0 and 2 both fell back to the default and must point to the same stored text, not to
    // two equal ones.
    EXPECT_EQ(pCells->getColumn(0, 1)->c_str(vBuffer), pCells->getColumn(2, 1)->c_str(vOther));
    EXPECT_EQ(pCells->getColumnInfo(1)->m_eDatatype, brimDTypeString);
    pCells->m_nRowCount = 2000000001u;  // uncover the ordinals beyond the three coordinates
    XMLAResultRow* pRow = nullptr;
    for (unsigned nOrdinal : {3u, 2000000000u}) {
        // getRow() succeeds for a number below the row count, and a null pRow says that nothing is
        // stored there. Without the raised count the test could not tell a dropped cell from one
        // that is merely hidden.
        EXPECT_EQ(pCells->getRow(nOrdinal, &pRow), 1);
        EXPECT_EQ(pRow, nullptr) << nOrdinal;
    }

    const std::unique_ptr<XMLAResultArray> pTuples(parse.m_handler.hijackAxisResultArray(0));
    EXPECT_EQ(describe(pTuples->getColumn(2, 0)), "s:" + sDefault);
    // The first and the last tuple share the default text too.
    EXPECT_EQ(pTuples->getColumn(0, 0)->c_str(vBuffer), pTuples->getColumn(2, 0)->c_str(vOther));
}

// Forty tags on one hierarchy check that the lookup does not stop after a few. The Q at the end is
// not declared and must not add a column, so the count stays at 40.
TEST(PropertyTags, ManyDeclaredTagsAreEachFound) {
    std::string sDeclared;
    std::string sValues;
    for (int n = 0; n < 40; ++n) {
        const std::string sTag = "P" + std::to_string(n);
        sDeclared += "<" + sTag + " name='" + sTag + "'/>";
        sValues += "<" + sTag + ">" + std::to_string(n) + "</" + sTag + ">";
    }
    ExecuteParse parse("<root><OlapInfo><AxesInfo><AxisInfo name='A'><HierarchyInfo name='H'>" + sDeclared +
                       "</HierarchyInfo></AxisInfo></AxesInfo></OlapInfo><Axes><Axis name='A'><Tuples><Tuple>"
                       "<Member Hierarchy='H'>" + sValues + "<Q>x</Q></Member></Tuple></Tuples></Axis></Axes></root>");
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    XMLARowset& tuples = parse.dataset().m_pAxisRowsets[0];
    ASSERT_EQ(tuples.columnCount(), 40u);
    // Column n holds the text n, so a tag matched to the wrong column shows at once. The first,
    // one in the middle and the last stand for the rest.
    for (int n : {0, 17, 39}) EXPECT_EQ(describe(tuples, 0, n), "s:" + std::to_string(n));
}

// More tags than the handler remembers with their columns: the ones beyond are found in their
// map, in every tuple, and undeclared tags stay unstored however often they come.
TEST(PropertyTags, TagsBeyondTheRememberedOnesAreFoundInEveryTuple) {
    // A Q goes before each declared tag, so known and unknown tags alternate all the way through.
    std::string sDeclared;
    std::string sValues;
    for (int n = 0; n < 60; ++n) {
        const std::string sTag = "P" + std::to_string(n);
        sDeclared += "<" + sTag + " name='" + sTag + "'/>";
        sValues += "<Q>q</Q><" + sTag + ">" + std::to_string(n) + "</" + sTag + ">";
    }
    const std::string sTuple = "<Tuple><Member Hierarchy='H'>" + sValues + "</Member></Tuple>";
    // The same tuple is sent twice: the second one meets tags that were already looked up in the
    // first, and must get the same columns for them.
    ExecuteParse parse("<root><OlapInfo><AxesInfo><AxisInfo name='A'><HierarchyInfo name='H'>" + sDeclared +
                       "</HierarchyInfo></AxisInfo></AxesInfo></OlapInfo><Axes><Axis name='A'><Tuples>" + sTuple +
                       sTuple + "</Tuples></Axis></Axes></root>");
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    XMLARowset& tuples = parse.dataset().m_pAxisRowsets[0];
    ASSERT_EQ(tuples.columnCount(), 60u);
    for (unsigned nRow : {0u, 1u}) {
        // The columns are spread over the whole range, with 23 and 24 as neighbours, and are read
        // in both tuples.
        for (int n : {0, 23, 24, 47, 59}) EXPECT_EQ(describe(tuples, nRow, n), "s:" + std::to_string(n)) << nRow;
    }
}

TEST(ServerMessages, ExceptionRaisesTheServerErrorWithItsRecords) {
    ExecuteParse parse(handMade("execute_server_exception.xml"));
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    // This must pass without a throw: an Exception with Messages is a server error, not a SOAP
    // fault, and only the next check may raise it.
    parse.m_handler.checkForFaults("XMLAConnector::execute", nullptr);
    const VexException e = expectVexException(
        [&] { parse.m_handler.checkForException("XMLAConnector::execute", nullptr); }, QUILLET_ERROR_SERVER);
    // The general message comes first and the server's two records after it. Parts a record does
    // not give are empty strings, as the second one shows.
    ASSERT_EQ(e.getMessages().size(), 3u);
    EXPECT_EQ(parametersOf(e.getMessages()[1]),
              (std::vector<std::string>{"3238658056", "Memory limit reached", "Engine", "limits.html"}));
    EXPECT_EQ(parametersOf(e.getMessages()[2]),
              (std::vector<std::string>{"3238658057", "Query cancelled by the server", "", ""}));
}

// The Execute handler has to read a fault in the same way as the Discover handler: same answer,
// same codes, same order of messages.
TEST(ServerMessages, FaultWithErrorRecordsUnderAnotherPrefix) {
    ExecuteParse parse(handMade("fault_prefixed_with_errors.xml"));
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    // The fault and its detail must have been closed properly, whatever their prefix.
    EXPECT_EQ(parse.m_handler.getPlace(), XMLAAnswerHandler::Outside);
    const VexException e = expectVexException(
        [&] { parse.m_handler.checkForFaults("XMLAConnector::execute", nullptr); }, QUILLET_ERROR_SOAP_FAULT);
    ASSERT_EQ(e.getMessages().size(), 3u);
    EXPECT_EQ(parametersOf(e.getMessages()[0]),
              (std::vector<std::string>{"XMLAnalysisError.0xc10a0001", "The query could not be processed"}));
    EXPECT_EQ(parametersOf(e.getMessages()[2]), (std::vector<std::string>{"3238658050", "Second record", "", ""}));
}

// --- Slicer -------------------------------------------------------------------------------

TEST(SlicerRules, ReturnedOrOmittedByReturnSlicerAndExpectedAxisCount) {
    // The answer has three axes, the last being the slicer. It is kept when asked for (1), when no
    // count is expected (0, 0) and when three are expected (0, 3). Only when it is not wanted and
    // two axes are expected is the third one extra and left out.
    const struct {
        int nReturnSlicer;
        unsigned nExpected;
        unsigned nAxes;
        int bOmitted;
    } vCases[] = {{1, 2, 3, 0}, {0, 0, 3, 0}, {0, 3, 3, 0}, {0, 2, 2, 1}};
    for (const auto& c : vCases) {
        ExecuteOptions options;
        options.nReturnSlicer = c.nReturnSlicer;
        options.nExpectedAxisCount = c.nExpected;
        ExecuteParse parse(handMade("execute_slicer.xml"), options);
        ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
        XMLADataset& dataset = parse.dataset();
        EXPECT_EQ(dataset.m_nAxisCount, c.nAxes) << c.nReturnSlicer << "/" << c.nExpected;
        EXPECT_EQ(dataset.m_bSlicerOmitted, c.bOmitted) << c.nReturnSlicer << "/" << c.nExpected;
        // The third rowset may only be read where the dataset has three axes.
        if (c.nAxes == 3) {
            EXPECT_EQ(describe(dataset.m_pAxisRowsets[2], 0, 0), "s:2024");
        }
        // The slicer holds a single tuple, so the cell space is 2 x 3 = 6 with or without it, and
        // the last cell keeps ordinal 5.
        EXPECT_EQ(dataset.m_pCellRowset->rowCount(), 6u);
        EXPECT_EQ(describe(*dataset.m_pCellRowset, 5, 0), "s:15");
    }
}

TEST(SlicerRules, AnOmittedSlicerIsSkippedWhateverItHolds) {
    std::string sAnswer = handMade("execute_slicer.xml");
    const std::string sSlicerTuple = "<Tuple><Member Hierarchy=\"Time\"><Caption>2024</Caption></Member></Tuple>";
    // The text must match the answer exactly. If it were not found, replace() would get npos and
    // throw out_of_range, so a changed answer file cannot go unnoticed.
    sAnswer.replace(sAnswer.find(sSlicerTuple), sSlicerTuple.size(),
                    "<Bogus>text</Bogus><Tuple><Member Hierarchy=\"Nowhere\"><X><Y/></X></Member></Tuple>");
    ExecuteOptions options;
    // These options make the third axis the omitted one, the same pair as the last case of the
    // test before. Its odd content must then be passed over without an error.
    options.nReturnSlicer = 0;
    options.nExpectedAxisCount = 2;
    ExecuteParse parse(sAnswer, options);
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    EXPECT_EQ(parse.m_handler.m_bSlicerOmitted, 1);
    EXPECT_EQ(parse.dataset().m_nAxisCount, 2u);
}

TEST(SlicerRules, DatasetLeavesTheLastAxisWhenTheExpectedCountDiffers) {
    ExecuteParse parse(handMade("execute_slicer.xml"));
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    // The parse kept the slicer, as no options asked for anything else. Here it is the dataset
    // that is told to expect two axes and so does not take the third.
    XMLADataset& dataset = parse.dataset(2);
    ASSERT_EQ(dataset.m_nAxisCount, 3u);
    EXPECT_EQ(dataset.m_pAxisRowsets[0].rowCount(), 2u);
    EXPECT_EQ(dataset.m_pAxisRowsets[1].rowCount(), 3u);
    EXPECT_EQ(dataset.m_pAxisRowsets[2].columnCount(), 0u);  // no array
    // The tuple count is still known for the axis whose array was not taken.
    EXPECT_EQ(dataset.m_pEdgeInfo[2].m_nTupleCount, 1u);
    // Taking the array proves that it stayed behind, and the unique_ptr then frees it.
    const std::unique_ptr<XMLAResultArray> pLeft(parse.m_handler.hijackAxisResultArray(2));
    EXPECT_NE(pLeft, nullptr);  // still the handler's
}

// --- Malformed datasets -------------------------------------------------------------------

const char g_sStart[] = "XMLAExecuteResponseHandler::startElement";

TEST(MalformedDatasets, UnexpectedElementsMissingAttributesAndBadValues) {
    // Opens an answer as far as the inside of a Tuple. sCell below does the same up to CellData.
    // The cases add one faulty element and leave everything open, so the error must arise at that
    // element.
    const std::string sAxes =
        "<OlapInfo><AxesInfo><AxisInfo name='A'><HierarchyInfo name='H'><U name='u'/></HierarchyInfo></AxisInfo>"
        "</AxesInfo></OlapInfo><Axes><Axis name='A'><Tuples><Tuple>";
    const std::string sCell = "<OlapInfo><CellInfo><Value name='VALUE'/></CellInfo></OlapInfo><CellData>";
    // The parameters have a fixed order: the attribute and then its element for a missing
    // attribute, the type and then the text for a number that does not parse. 2147483648 is one
    // more than an Int32 holds, and "1 " fails for its trailing blank.
    const struct {
        std::string sRoot;
        int nCode;
        std::vector<std::string> vParameters;
    } vCases[] = {
        {"<Bogus/>", QUILLET_ERROR_UNEXPECTED_ELEMENT, {"Bogus"}},
        {"<OlapInfo><Bogus/>", QUILLET_ERROR_UNEXPECTED_ELEMENT, {"Bogus"}},
        {"<OlapInfo><AxesInfo><Bogus/>", QUILLET_ERROR_UNEXPECTED_ELEMENT, {"Bogus"}},
        {"<OlapInfo><CubeInfo><Cube><CubeName>a<b/>", QUILLET_ERROR_UNEXPECTED_ELEMENT, {"b"}},
        {sAxes + "<Member Hierarchy='H'><U>a<b/>", QUILLET_ERROR_UNEXPECTED_ELEMENT, {"b"}},
        {sAxes + "<Bogus/>", QUILLET_ERROR_UNEXPECTED_ELEMENT, {"Bogus"}},
        {sCell + "<Cell CellOrdinal='0'><Value><Error><ErrorCode>1<x/>", QUILLET_ERROR_UNEXPECTED_ELEMENT, {"x"}},
        {"<CellData><Bogus/>", QUILLET_ERROR_UNEXPECTED_ELEMENT, {"Bogus"}},
        // Cells are known again by the parser's text of their name, which no other name shares.
        {"<CellData><Cell CellOrdinal='0'/><Cell CellOrdinal='1'/><Cells/>", QUILLET_ERROR_UNEXPECTED_ELEMENT, {"Cells"}},
        {"<OlapInfo><AxesInfo><AxisInfo/>", QUILLET_ERROR_MISSING_ATTRIBUTE, {"name", "AxisInfo"}},
        {"<OlapInfo><AxesInfo><AxisInfo name='A'><HierarchyInfo/>",
         QUILLET_ERROR_MISSING_ATTRIBUTE,
         {"name", "HierarchyInfo"}},
        {"<OlapInfo><CellInfo><Value/>", QUILLET_ERROR_MISSING_ATTRIBUTE, {"name", "Value"}},
        {"<Axes><Axis/>", QUILLET_ERROR_MISSING_ATTRIBUTE, {"name", "Axis"}},
        {sAxes + "<Member/>", QUILLET_ERROR_MISSING_ATTRIBUTE, {"Hierarchy", "Member"}},
        {"<CellData><Cell/>", QUILLET_ERROR_MISSING_ATTRIBUTE, {"CellOrdinal", "Cell"}},
        {"<CellData><Cell CellOrdinal='x'/>", QUILLET_ERROR_BAD_NUMERIC_PARSE, {"Int32", "x"}},
        {"<CellData><Cell CellOrdinal=''/>", QUILLET_ERROR_BAD_NUMERIC_PARSE, {"Int32", ""}},
        {"<CellData><Cell CellOrdinal='2147483648'/>", QUILLET_ERROR_BAD_NUMERIC_PARSE, {"Int32", "2147483648"}},
        {"<CellData><Cell CellOrdinal='1 '/>", QUILLET_ERROR_BAD_NUMERIC_PARSE, {"Int32", "1 "}},
        // Only the unprefixed name is the ordinal: an attribute of that local name in a
        // namespace is another attribute.
        {"<CellData><Cell xsi:CellOrdinal='0'/>", QUILLET_ERROR_MISSING_ATTRIBUTE, {"CellOrdinal", "Cell"}},
        {sCell + "<Cell CellOrdinal='0'><Value xsi:type='xsd:duration'>",
         QUILLET_ERROR_UNSUPPORTED_DATATYPE,
         {"xsd:duration"}},
    };
    for (const auto& c : vCases) {
        const VexException e = expectVexException(
            [&] { ExecuteParse parse("<root xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>" + c.sRoot); },
            c.nCode);
        // The first message is read next, so there has to be one.
        ASSERT_FALSE(e.getMessages().empty()) << c.sRoot;
        EXPECT_EQ(parametersOf(e.getMessages()[0]), c.vParameters) << c.sRoot;
        // Counts the back trace entries that name startElement. There must be exactly one, so an
        // error is neither left without its origin nor noted twice on its way out.
        size_t nNamed = 0;
        for (const auto& entry : e.getBackTrace()) nNamed += entry.m_sFunction == g_sStart ? 1 : 0;
        EXPECT_EQ(nNamed, 1u) << c.sRoot;
    }

    // A value the row cannot read by its declared type fails at the property's end.
    const VexException e = expectVexException(
        [&] {
            // The start tag is fine here, as xsd:int is a supported type; the text 1.5 does not
            // fit it.
            ExecuteParse parse("<root xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>" + sCell +
                               "<Cell CellOrdinal='0'><Value xsi:type='xsd:int'>1.5</Value>");
        },
        QUILLET_ERROR_BAD_NUMERIC_PARSE);
    EXPECT_EQ(parametersOf(e.getMessages()[0]), (std::vector<std::string>{"Int32", "1.5"}));
}

// Datasets that contradict themselves are the server's fault, not the library's: the
// malformed-response error.
TEST(MalformedDatasets, ContradictionsAreMalformedAnswers) {
    // In the first answer the tag U stands for both u and v, and the name u belongs to both U and
    // C, so values could not be assigned to one column. In the second, nil says there is no value
    // while the element holds one.
    const struct {
        std::string sRoot;
        const char* psText;
    } vCases[] = {
        {"<OlapInfo><AxesInfo><AxisInfo name='A'><HierarchyInfo name='H'><U name='u'/><C name='u'/><U name='v'/>",
         "Non-unique tags in HierarchyInfo section"},
        {"<OlapInfo><CellInfo><Value name='VALUE'/></CellInfo></OlapInfo><CellData><Cell CellOrdinal='0'>"
         "<Value xsi:nil='true'>1</Value>",
         "A value marked nil holds text."},
    };
    for (const auto& c : vCases) {
        const VexException e = expectVexException(
            [&] { ExecuteParse parse("<root xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>" + c.sRoot); },
            QUILLET_ERROR_MALFORMED_RESPONSE);
        // The code is shared by many faults, so the text tells which rule was broken.
        EXPECT_NE(std::string(e.what()).find(c.psText), std::string::npos) << e.what();
    }
}

TEST(MalformedDatasets, SameTagAndNameDeclaresOneColumn) {
    // An exact repeat of a declaration contradicts nothing and is accepted, unlike a tag with two
    // names. If it made a second column, c would be at index 2 and the last check would not find
    // "2" at index 1.
    ExecuteParse parse(
        "<root><OlapInfo><AxesInfo><AxisInfo name='A'><HierarchyInfo name='H'><U name='u'/><U name='u'/><C name='c'/>"
        "</HierarchyInfo></AxisInfo></AxesInfo></OlapInfo><Axes><Axis name='A'><Tuples><Tuple><Member Hierarchy='H'>"
        "<U>1</U><C>2</C></Member></Tuple></Tuples></Axis></Axes></root>");
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    // Two columns, u and c, for the first hierarchy of the first axis.
    EXPECT_EQ(parse.m_handler.getAxisDimensionColumnCount(0, 0), 2u);
    I18NString sName;
    parse.m_handler.getAxisDimensionName(0, 0, sName);
    EXPECT_EQ(sName.toUTF8(), "H");
    EXPECT_EQ(describe(parse.dataset().m_pAxisRowsets[0], 0, 1), "s:2");
}

TEST(Recognition, RootHeaderAndExceptionByNamespaceAnywhere) {
    const struct {
        const char* psAnswer;
        unsigned nCellRows;
        int bException;
    } vCases[] = {
        // A prefixed root in the mddataset namespace.
        {"<m:root xmlns:m='urn:schemas-microsoft-com:xml-analysis:mddataset'><m:CellData><m:Cell CellOrdinal='0'/>"
         "</m:CellData></m:root>",
         1, 0},
        // A root under a foreign namespace and prefix is not the dataset.
        {"<m:root xmlns:m='urn:other'><CellData><Bogus/></CellData></m:root>", 0, 0},
        // An Exception deep in OlapInfo is noted and its content read as if it were not there.
        {"<root><OlapInfo><CubeInfo><Exception><Cube><CubeName>x</CubeName></Cube></Exception></CubeInfo></OlapInfo>"
         "</root>",
         0, 1},
        // A Header under any SOAP prefix is skipped, its children included.
        {"<e:Envelope xmlns:e='http://schemas.xmlsoap.org/soap/envelope/'><e:Header><root><Bogus/></root></e:Header>"
         "<e:Body><root><CellData><Cell CellOrdinal='0'/></CellData></root></e:Body></e:Envelope>",
         1, 0},
    };
    // Each parse has to succeed, even where a Bogus element stands under a foreign root or in a
    // skipped Header. The same element inside a recognised dataset would raise an error.
    for (const auto& c : vCases) {
        ExecuteParse parse(c.psAnswer);
        ASSERT_EQ(parse.m_nResult, 1) << c.psAnswer << parse.m_sError;
        EXPECT_EQ(parse.m_handler.isExceptionSeen(), c.bException) << c.psAnswer;
        XMLAResultArray* pCells = parse.m_handler.hijackDataResultArray(0);
        XMLARowset rowset(pCells);
        XMLAResultRow* pRow = nullptr;
        // Whether a cell was read is told by the row pointer and not by a count. It starts as
        // null, so a call that finds nothing leaves the answer at 0 rows.
        rowset.getResultRow(0, &pRow);
        EXPECT_EQ(pRow != nullptr ? 1u : 0u, c.nCellRows) << c.psAnswer;
    }
}

// --- Interruption and hand-over -----------------------------------------------------------

TEST(Interruption, TheNextElementStartStopsTheParse) {
    I18NConverter converter("UTF-8");
    XMLAExecuteResponseHandler handler(converter, 0, 0, 1, 0, nullptr);
    std::atomic<int> cancelled{0};
    // The handler keeps the address of the flag, so the host can change it while a parse is
    // running and the handler sees the new value.
    handler.m_pInterruptFlag = &cancelled;
    EXPECT_EQ(handler.isInterrupted(), 0);
    cancelled = 1;
    EXPECT_EQ(handler.isInterrupted(), 1);
    const std::string sAnswer = handMade("execute_slicer.xml");
    XMLASAXParser parser(&handler);
    // The flag is already set, so the parse has to end with this exception instead of a result.
    EXPECT_THROW(parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size())), XMLAInterruptedException);
    // An interruption is not a fault in the XML, so the parser must not report an error of its
    // own.
    EXPECT_EQ(parser.getErrorCode(), 0);
    // The host clearing its flag does not make the half-read answer a whole one.
    cancelled = 0;
    EXPECT_EQ(handler.isInterrupted(), 1);
}

TEST(HandOver, ArraysAreTakenOnce) {
    ExecuteParse parse(handMade("execute_slicer.xml"));
    ASSERT_EQ(parse.m_nResult, 1);
    // The argument says how many leading axes count, with 0 for all of them: 2 x 3 x 1 = 6 for the
    // whole answer, and 2 for the first axis alone.
    EXPECT_EQ(parse.m_handler.coordinateCount(0), 6u);
    EXPECT_EQ(parse.m_handler.coordinateCount(1), 2u);
    std::unique_ptr<XMLAResultArray> pAxis(parse.m_handler.hijackAxisResultArray(1));
    EXPECT_NE(pAxis, nullptr);
    // A second request for the same axis gives null, as the first caller now owns the array.
    EXPECT_EQ(parse.m_handler.hijackAxisResultArray(1), nullptr);
    std::unique_ptr<XMLAResultArray> pCells(parse.m_handler.hijackDataResultArray(1));
    // Taken for one axis, the cell array has only two rows, in line with coordinateCount(1).
    EXPECT_EQ(pCells->getRowCount(), 2u);
    // Unlike an axis, the cell array may not be asked for twice: that is a mistake of the caller
    // and trips an assertion.
    EXPECT_THROW(parse.m_handler.hijackDataResultArray(1), BrimAssertError);
}

// nAxes axes of 256 tuples each, and one cell.
std::string axesOf256Tuples(unsigned nAxes) {
    std::string sInfo;
    std::string sAxes;
    std::string sTuples;
    // The 256 tuples are written once and used for every axis, which keeps the answer small beside
    // the cell space it spans.
    for (int i = 0; i < 256; ++i) sTuples += "<Tuple/>";
    for (unsigned n = 0; n < nAxes; ++n) {
        const std::string sName = "Axis" + std::to_string(n);
        sInfo += "<AxisInfo name='" + sName + "'/>";
        sAxes += "<Axis name='" + sName + "'><Tuples>" + sTuples + "</Tuples></Axis>";
    }
    return "<root><OlapInfo><AxesInfo>" + sInfo +
           "</AxesInfo><CellInfo><Value name='VALUE'/></CellInfo></OlapInfo><Axes>" + sAxes +
           "</Axes><CellData><Cell CellOrdinal='1'><Value>1</Value></Cell></CellData></root>";
}

// Three axes give 256 x 256 x 256 = 16777216 cells, which fits. Four give 4294967296, one more
// than 32 bits can hold; a 32-bit product would wrap to 0 and the cell space would look empty.
TEST(HandOver, TheCellSpaceIsCountedIn64BitsAndRefusedBeyond32) {
    ExecuteParse three(axesOf256Tuples(3));
    ASSERT_EQ(three.m_nResult, 1) << three.m_sError;
    EXPECT_EQ(three.m_handler.coordinateCount(0), 16777216u);
    EXPECT_EQ(three.dataset().m_pCellRowset->rowCount(), 16777216u);
    // Read from the member, because dataset() has already taken the arrays in the line above and
    // they are handed over only once.
    EXPECT_EQ(describe(*three.m_dataset.m_pCellRowset, 1, 0), "s:1");

    ExecuteParse four(axesOf256Tuples(4));
    ASSERT_EQ(four.m_nResult, 1) << four.m_sError;
    // The parse and the count both succeed; only taking the array is refused, since its row
    // numbers are 32 bits wide.
    EXPECT_EQ(four.m_handler.coordinateCount(0), 4294967296u);
    expectVexException([&] { four.m_handler.hijackDataResultArray(0); }, QUILLET_ERROR_MALFORMED_RESPONSE);
    // Still the handler's, so the dataset cannot be built either.
    expectVexException([&] { four.dataset(); }, QUILLET_ERROR_MALFORMED_RESPONSE);
}

TEST(Internaliser, EqualStringsShareOneCopy) {
    XMLADataset dataset;
    const I18NString* pFirst = dataset.internalise("M\xC3\xBCnchen");
    // A UTF-8 literal and an I18NString of the same text must lead to the same stored string, so
    // callers may compare the pointers instead of the texts.
    EXPECT_EQ(dataset.internalise(I18NString("M\xC3\xBCnchen")), pFirst);
    EXPECT_EQ(dataset.getInternaliserSize(), 1);
    EXPECT_EQ(dataset.internalisedId("M\xC3\xBCnchen"), 1);
    // Asking for the id of an unknown string gives -1 and does not store it, as the size of 1 in
    // the next line shows. Ids start at 1 and go up in the order of storing, so Bonn becomes 2
    // once it is internalised.
    EXPECT_EQ(dataset.internalisedId("Bonn"), -1);
    EXPECT_EQ(dataset.getInternaliserSize(), 1);
    EXPECT_NE(dataset.internalise("Bonn"), pFirst);
    EXPECT_EQ(dataset.internalisedId("Bonn"), 2);
    // The first pointer must still be good after another string was added, as callers keep such
    // pointers.
    EXPECT_EQ(*pFirst, I18NString("M\xC3\xBCnchen"));
}

}  // namespace
