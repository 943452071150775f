/*
 * Writes an Execute answer front to back into a single string: declarations, both axes, then the
 * cells in ordinal order. AnswerWriter carries the state, namely the output and, for the concise
 * form, a dictionary of texts already written. Member properties and cell values all go through
 * property, the one place that reads or extends the dictionary, so the order of writing decides
 * every index. Contents are computed from position alone, so equal shapes give equal answers.
 */
#include "MDDataSetGenerator.h"

#include "BenchFormat.h"
#include "quillet/util/XMLAUtils.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

// Ends with AxesInfo still open; write adds the axis declarations and closes it. The tail likewise
// closes the CellData that write opens.
const char* const ENVELOPE_HEAD =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Header/>"
    "<SOAP-ENV:Body><cxmla:ExecuteResponse xmlns:cxmla=\"urn:schemas-microsoft-com:xml-analysis\">"
    "<cxmla:return><root xmlns=\"urn:schemas-microsoft-com:xml-analysis:mddataset\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
    "<OlapInfo><CubeInfo><Cube><CubeName>Sales</CubeName></Cube></CubeInfo><AxesInfo>";
const char* const ENVELOPE_TAIL =
    "</CellData></root></cxmla:return></cxmla:ExecuteResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>\n";

// Parallel to the column names below and to Member::m_sValues: entry p of each describes the same
// property. The loops over them run to a literal 5, so a new property needs all of these changed.
const char* const MEMBER_PROPERTIES[] = {"UName", "Caption", "LName", "LNum", "DisplayInfo"};
const char* const MEMBER_PROPERTY_COLUMNS[] = {"MEMBER_UNIQUE_NAME", "MEMBER_CAPTION", "LEVEL_UNIQUE_NAME",
                                               "LEVEL_NUMBER", "DISPLAY_INFO"};

struct Member {
    std::string m_sValues[5];
};

// One measure kind per column, cycling: how its Value is typed and formatted.
struct Measure {
    const char* m_psXsType;
    char m_cConciseType;
    const char* m_psFormatString;
};
const Measure MEASURES[] = {
    {"xsd:double", 'd', "#,##0.00"},
    {"xsd:int", 'i', "#,##0"},
    {"xsd:long", 'l', "#,##0"},
    {"xsd:double", 'd', "Currency"},
};

// 1234567 as "1,234,567".
std::string grouped(uint64_t n) {
    const std::string sDigits = formatNumber("%" PRIu64, n);
    std::string sOut;
    for (size_t i = 0; i < sDigits.size(); ++i) {
        if (i > 0 && (sDigits.size() - i) % 3 == 0) sOut += ',';
        sOut += sDigits[i];
    }
    return sOut;
}

// Writes the answer, keeping the concise form's dictionary in step with the handler's.
class AnswerWriter {
public:
    // Keeps a reference to the shape, which must outlive the writer.
    explicit AnswerWriter(const MDDataSetShape& shape) : m_shape(shape) {}

    // Meant for one call per writer: the output is moved out at the end while the dictionary stays
    // filled, so a second answer would start with indexes its reader has never seen.
    std::string write() {
        m_sOut.reserve(m_shape.cellCount() * (m_shape.m_bConcise ? 90 : 160) + 4096);
        m_sOut += ENVELOPE_HEAD;
        declareAxis("Axis0", {"Product"});
        declareAxis("Axis1", {"Store", "Time"});
        m_sOut += "</AxesInfo><CellInfo>";
        // Only Value has a short name here; FmtValue and FormatString are spelled the same in both
        // forms. Declarations bypass property and so take no dictionary entries.
        declare(conciseName("Value", "V"), "VALUE");
        declare("FmtValue", "FORMATTED_VALUE");
        declare("FormatString", "FORMAT_STRING");
        m_sOut += "</CellInfo></OlapInfo><Axes>\n";
        writeAxis("Axis0", m_shape.m_nColumns, [](size_t i) {
            return std::vector<Member>{productMember(i)};
        });
        writeAxis("Axis1", m_shape.m_nRows, [](size_t i) {
            return std::vector<Member>{storeMember(i), timeMember(i)};
        });
        m_sOut += "</Axes><CellData>\n";
        // Cells follow the axes, so axis texts take the first dictionary indexes. The concise form
        // writes no ordinals, so a cell's place in this sequence is its only coordinate and none
        // may be skipped.
        for (size_t nOrdinal = 0; nOrdinal < m_shape.cellCount(); ++nOrdinal) writeCell(nOrdinal);
        m_sOut += ENVELOPE_TAIL;
        return std::move(m_sOut);
    }

private:
    static Member productMember(size_t i) {
        return {{formatNumber("[Product].[All Products].[P%" PRIu64 "]", i), formatNumber("P%" PRIu64, i),
                 "[Product].[Product Name]", "2", "0"}};
    }
    static Member storeMember(size_t i) {
        return {{formatNumber("[Store].[All Stores].[S%" PRIu64 "]", i), formatNumber("Store %" PRIu64, i),
                 "[Store].[Store Name]", "3", "0"}};
    }
    // Twelve months over and over: repeated texts, as in real row axes.
    static Member timeMember(size_t i) {
        // Rows 0 to 11 give months 1 to 12, and row 12 starts again at 1.
        const uint64_t nMonth = i % 12 + 1;
        return {{formatNumber("[Time].[1997].[%" PRIu64 "]", nMonth), formatNumber("%" PRIu64, nMonth), "[Time].[Month]", "2",
                 "0"}};
    }

    const char* conciseName(const char* psFull, const char* psConcise) const {
        return m_shape.m_bConcise ? psConcise : psFull;
    }

    void declare(const char* psTag, const std::string& sColumn) {
        m_sOut += '<';
        m_sOut += psTag;
        m_sOut += m_shape.m_bConcise ? " n=\"" : " name=\"";
        m_sOut += sColumn;
        m_sOut += "\"/>";
    }

    void openNamed(const char* psTag, const char* psName) {
        m_sOut += '<';
        m_sOut += psTag;
        m_sOut += m_shape.m_bConcise ? " n=\"" : " name=\"";
        m_sOut += psName;
        m_sOut += "\">";
    }

    // The hierarchy names given here must equal the first bracketed part of the members' unique
    // names, because writeAxis takes each member's hierarchy from there.
    void declareAxis(const char* psAxis, std::initializer_list<const char*> hierarchies) {
        openNamed("AxisInfo", psAxis);
        for (const char* psHierarchy : hierarchies) {
            openNamed("HierarchyInfo", psHierarchy);
            for (size_t p = 0; p < 5; ++p) {
                declare(MEMBER_PROPERTIES[p], std::string("[") + psHierarchy + "].[" + MEMBER_PROPERTY_COLUMNS[p] + "]");
            }
            m_sOut += "</HierarchyInfo>";
        }
        m_sOut += "</AxisInfo>";
    }

    // membersOf gives the members of tuple i, in the order the axis declared its hierarchies. For
    // "[Product].[All Products].[P0]" the first ']' is at 8, so 7 characters from position 1 give
    // "Product".
    template <typename MembersOf>
    void writeAxis(const char* psAxis, size_t nTuples, MembersOf membersOf) {
        openNamed("Axis", psAxis);
        m_sOut += "<Tuples>";
        const char* psTuple = conciseName("Tuple", "T");
        const char* psMember = conciseName("Member", "M");
        for (size_t i = 0; i < nTuples; ++i) {
            open(psTuple);
            for (const Member& member : membersOf(i)) {
                m_sOut += '<';
                m_sOut += psMember;
                m_sOut += m_shape.m_bConcise ? " H=\"" : " Hierarchy=\"";
                // The hierarchy is the first bracketed part of the unique name.
                m_sOut.append(member.m_sValues[0], 1, member.m_sValues[0].find(']') - 1);
                m_sOut += "\">";
                for (size_t p = 0; p < 5; ++p) property(MEMBER_PROPERTIES[p], nullptr, member.m_sValues[p]);
                close(psMember);
            }
            close(psTuple);
            m_sOut += '\n';
        }
        m_sOut += "</Tuples></Axis>";
    }

    void writeCell(size_t nOrdinal) {
        // Ordinals run along the columns first, so the remainder by m_nColumns is the column, and
        // four measures cycle over the columns. A shape with no columns has no cells, so the
        // division is never reached with zero.
        const Measure& measure = MEASURES[nOrdinal % m_shape.m_nColumns % 4];
        // Spreads the values: 7919 shares no factor with 100000, so n repeats only after 100,000
        // cells. With 500 columns, ordinal 1003 is column 3 and n is 42757, giving the value
        // "42757.5" and the text "$42,757.50".
        const uint64_t n = nOrdinal * 7919 % 100000;
        std::string sValue, sFormatted;
        switch (nOrdinal % m_shape.m_nColumns % 4) {
            case 0:
                sValue = formatNumber("%" PRIu64 ".25", n);
                sFormatted = grouped(n) + ".25";
                break;
            case 1:
                sValue = formatNumber("%" PRIu64, n);
                sFormatted = grouped(n);
                break;
            case 2:
                // Makes values that mostly need more than 32 bits; the largest, from n = 99999, is
                // just under 10^13 and fits 64 bits easily. Ordinal 2 gives 15838 * 100000007 =
                // 1583800110866.
                sValue = formatNumber("%" PRIu64, n * 100000007u);
                sFormatted = grouped(n * 100000007u);
                break;
            default:
                sValue = formatNumber("%" PRIu64 ".5", n);
                sFormatted = "$" + grouped(n) + ".50";
        }
        if (m_shape.m_bConcise) {
            m_sOut += "<C>";
            // property takes a zero-terminated string, so the single type letter gets its own
            // terminator.
            const char acType[] = {measure.m_cConciseType, 0};
            property("V", acType, sValue);
        } else {
            m_sOut += "<Cell CellOrdinal=\"";
            m_sOut += formatNumber("%" PRIu64, nOrdinal);
            m_sOut += "\">";
            property("Value", measure.m_psXsType, sValue);
        }
        property("FmtValue", nullptr, sFormatted);
        property("FormatString", nullptr, measure.m_psFormatString);
        close(conciseName("Cell", "C"));
        m_sOut += '\n';
    }

    void open(const char* psTag) {
        m_sOut += '<';
        m_sOut += psTag;
        m_sOut += '>';
    }
    void close(const char* psTag) {
        m_sOut += "</";
        m_sOut += psTag;
        m_sOut += '>';
    }

    // <Tag type>text</Tag>, or in the concise form <Tag type i="index"/> for a text the
    // dictionary holds; a text written out enters the dictionary while there is room.
    void property(const char* psTag, const char* psType, const std::string& sText) {
        m_sOut += '<';
        m_sOut += psTag;
        if (psType != nullptr) {
            m_sOut += m_shape.m_bConcise ? " t=\"" : " xsi:type=\"";
            m_sOut += psType;
            m_sOut += '"';
        }
        if (m_shape.m_bConcise) {
            const auto found = m_mDictionary.find(sText);
            if (found != m_mDictionary.end()) {
                // An int32_t index needs at most six base-62 digits, which leaves room for the
                // terminator.
                char acIndex[8];
                XMLAUtils::encodeBase62(found->second, acIndex);
                m_sOut += " i=\"";
                m_sOut += acIndex;
                m_sOut += "\"/>";
                return;
            }
            // The index is the size before insertion, so the first text gets 0. The first product
            // fills 0 to 4; the second adds its unique name and caption as 5 and 6 and refers back
            // to 2, 3 and 4 for the rest. Once the limit is reached, known texts are still
            // replaced by their index and new ones are written out each time.
            if (m_mDictionary.size() < m_shape.m_nDictionaryLimit) {
                m_mDictionary.emplace(sText, static_cast<int32_t>(m_mDictionary.size()));
            }
        }
        m_sOut += '>';
        m_sOut += sText;
        close(psTag);
    }

    const MDDataSetShape& m_shape;
    std::string m_sOut;
    std::unordered_map<std::string, int32_t> m_mDictionary;
};

}  // namespace

MDDataSetShape shapeForCells(size_t nCells, bool bConcise) {
    MDDataSetShape shape;
    // At most 1000 columns, and at least one so that the division below is defined even for nCells
    // 0, which gives no rows.
    shape.m_nColumns = std::max<size_t>(1, std::min<size_t>(1000, nCells));
    // Rounds up, so the shape may hold more cells than asked for: 2500 gives 1000 columns by 3
    // rows, or 3000 cells, while 300 gives 300 by 1.
    shape.m_nRows = (nCells + shape.m_nColumns - 1) / shape.m_nColumns;
    shape.m_bConcise = bConcise;
    return shape;
}

std::string makeMDDataSetAnswer(const MDDataSetShape& shape) {
    return AnswerWriter(shape).write();
}
