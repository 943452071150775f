// XMLAUtils::updateCellValue: the single entry point through which response values reach
// result cells. It sits with the result model rather than with the codec because it is the
// model's rule for turning one text into one typed cell and one column datatype.
#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/util/XMLAUtils.h"

#include <cstring>

namespace {

// Texts a server's C runtime writes for a float value it could not express, in the order they
// are tried, with the error code the cell then holds. They are numbers in no schema. The
// infinities and NaN that XML Schema writes (INF, -INF, NaN) and that Java servers write
// (Infinity, -Infinity) are values of the double type and are read as such.
struct SpecialFloatText {
    long m_nEntry;
    int m_nCode;
};

constexpr SpecialFloatText kSpecialFloatTexts[] = {
    {2230, 32},
    {2231, 32},
    {2232, 32},
};
constexpr size_t kSpecialFloatTextCount = sizeof(kSpecialFloatTexts) / sizeof(kSpecialFloatTexts[0]);

// Every float value of a response is tried against these texts, so they are looked up in the
// catalogue once; catalogue texts are constant for the life of the process.
struct SpecialFloatTexts {
    const char* m_vTexts[kSpecialFloatTextCount];
    SpecialFloatTexts() {
        for (size_t n = 0; n < kSpecialFloatTextCount; ++n) {
            m_vTexts[n] = OrmetI18Nres::getChar(kSpecialFloatTexts[n].m_nEntry);
        }
    }
};

// The error code of a special float text, or 0 when psValue is an ordinary text.
int specialFloatCode(const char* psValue) {
    static const SpecialFloatTexts texts;
    for (size_t n = 0; n < kSpecialFloatTextCount; ++n) {
        const char* psText = texts.m_vTexts[n];
        if (psText[0] == psValue[0] && std::strcmp(psText, psValue) == 0) return kSpecialFloatTexts[n].m_nCode;
    }
    return 0;
}

}  // namespace

void XMLAUtils::updateCellValue(XMLACell* pCell, XMLAColumnInfo* pColInfo, const char* psValue, BrimDBDatatype type,
                                REQUEST_CONTEXT* pRequestContext) {
    Brim_ASSERT(NULL != pCell);
    Brim_ASSERT(NULL != pColInfo);
    Brim_ASSERT(NULL != psValue);

    if (type == brimDTypeFloat || type == brimDTypeDouble) {
        const int nCode = specialFloatCode(psValue);
        if (nCode != 0) {
            pCell->setError(nCode);
            return;
        }
    }

    // Each value is parsed before the cell is touched, so a text that fails to parse leaves the
    // cell and the column as they were.
    switch (type) {
        case brimDTypeUnknown:
        case brimDTypeString:
            pCell->setStringValue(psValue);
            pColInfo->updateDatatype(brimDTypeString);
            break;
        case brimDTypeInt32:
            pCell->setInt32Value(parseInt32(psValue, pRequestContext));
            pColInfo->updateDatatype(brimDTypeInt32);
            break;
        case brimDTypeInt64:
            pCell->setInt64Value(parseInt64(psValue, pRequestContext));
            pColInfo->updateDatatype(brimDTypeInt64);
            break;
        case brimDTypeFloat:
            pCell->setFloat32Value(parseFloat32(psValue, pRequestContext));
            pColInfo->updateDatatype(brimDTypeFloat);
            break;
        case brimDTypeDouble:
            pCell->setFloat64Value(parseFloat64(psValue, pRequestContext));
            pColInfo->updateDatatype(brimDTypeDouble);
            break;
        case brimDTypeDate:
            pCell->setDate2Value(parseDate2(psValue, pRequestContext));
            pColInfo->updateDatatype(brimDTypeDate);
            break;
        case brimDTypeTime:
            pCell->setTime2Value(parseTime2(psValue, pRequestContext));
            pColInfo->updateDatatype(brimDTypeTime);
            break;
        case brimDTypeDateTime:
            pCell->setTimestamp2Value(parseTimestamp2(psValue, pRequestContext));
            pColInfo->updateDatatype(brimDTypeDateTime);
            break;
        case brimDTypeBoolean:
            pCell->setInt32Value(parseBool(psValue, pRequestContext) ? 1 : 0);
            pColInfo->updateDatatype(brimDTypeInt32);
            break;
        default:
            Brim_ASSERT_NAMED(false, "Unsupported cell datatype");
    }
}
