/*
 * Works out a column's datatype from the values stored in it, one updateDatatype call at a time.
 * The first call takes the column from unknown to a type and sets its figures, an equal type keeps
 * them, and a different one makes the column mixed. No call leads back from mixed to a single
 * type.
 */
#include "quillet/results/XMLAColumnInfo.h"

#include "quillet/platform/base/BrimThrowable.h"

namespace {

// The figure every column of a mixed type reports for length, precision and scale.
constexpr int32_t kMixedFigure = 255;

}  // namespace

XMLAColumnInfo::XMLAColumnInfo(const char* psName) {
    Brim_ASSERT(NULL != psName);
    m_sName = psName;
}

XMLAColumnInfo::XMLAColumnInfo(const char* psHierarchyName, const char* psName) {
    Brim_ASSERT(NULL != psHierarchyName);
    Brim_ASSERT(NULL != psName);
    m_sHierarchyName = psHierarchyName;
    m_sName = psName;
}

XMLAColumnInfo::~XMLAColumnInfo() = default;

void XMLAColumnInfo::updateDatatype(BrimDBDatatype eType) {
    m_nScale = 0;
    m_nReserved = 0;
    if (m_eDatatype != brimDTypeUnknown) {
        // A column that is already mixed comes through here again for a later single type, which
        // restores the scale zeroed above: Int32, String, Int32 ends with 255 in all three
        // figures.
        if (eType != m_eDatatype) {
            m_eDatatype = brimDTypeMixed;
            m_nLength = kMixedFigure;
            m_nPrecision = kMixedFigure;
            m_nScale = kMixedFigure;
        }
        return;
    }
    m_eDatatype = eType;
    switch (eType) {
        case brimDTypeString: m_nLength = -1; m_nPrecision = 0; break;
        case brimDTypeInt32: m_nLength = 4; m_nPrecision = 10; break;
        case brimDTypeInt64: m_nLength = 8; m_nPrecision = 19; break;
        case brimDTypeFloat: m_nLength = 4; m_nPrecision = 7; break;
        case brimDTypeDouble: m_nLength = 8; m_nPrecision = 16; break;
        case brimDTypeDate: m_nLength = 4; m_nPrecision = 0; break;
        case brimDTypeTime: m_nLength = 4; m_nPrecision = 0; break;
        case brimDTypeDateTime: m_nLength = 8; m_nPrecision = 0; break;
        case brimDTypeMixed:
            m_nLength = kMixedFigure;
            m_nPrecision = kMixedFigure;
            m_nScale = kMixedFigure;
            break;
        default: Brim_ASSERT_NAMED(false, "Unsupported column type");
    }
}
