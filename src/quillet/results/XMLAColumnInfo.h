// XMLAColumnInfo: the description of one column of an XMLAResultArray, read by hosts straight
// from its public fields: its name, the hierarchy whose property it holds (Execute axis tuples;
// empty elsewhere) and the datatype that the values stored in it so far have had, with the
// length, precision and scale figures of that datatype. XMLAUtils::updateCellValue records each
// stored value's datatype through updateDatatype; the array looks columns up by the two names.
#pragma once

#include "quillet/platform/base/BrimDBDatatype.h"
#include "quillet/platform/base/QuilletExport.h"

#include <cstdint>
#include <string>

class QUILLET_API XMLAColumnInfo {
public:
    XMLAColumnInfo() = default;
    explicit XMLAColumnInfo(const char* psName);
    XMLAColumnInfo(const char* psHierarchyName, const char* psName);
    XMLAColumnInfo(const XMLAColumnInfo& other) = default;
    XMLAColumnInfo& operator=(const XMLAColumnInfo& other) = default;
    virtual ~XMLAColumnInfo();

    // The first datatype a column sees fixes its figures; a later, different one makes the
    // column brimDTypeMixed for good. A datatype without figures raises the assertion error.
    void updateDatatype(BrimDBDatatype eType);

    BrimDBDatatype m_eDatatype = brimDTypeUnknown;
    int32_t m_nLength = -1;
    int32_t m_nPrecision = 0;
    int32_t m_nScale = 0;
    int32_t m_nReserved = 0;
    std::string m_sHierarchyName;
    std::string m_sName;
};
