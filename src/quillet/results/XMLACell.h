// XMLACell: one typed value of a result row (a string, 32- or 64-bit integer, float, double,
// date, time or timestamp), or NULL, or an error marker whose code reads as an Int32. Rows of an
// XMLAResultArray hold their cells in one block, the response handlers fill them through
// XMLAUtils::updateCellValue, and hosts read them through XMLARowset with getters that convert
// between types. An Execute answer makes millions of cells, so a cell is kept to its type, two
// flags, an eight-to-twelve-byte payload and a context pointer (24 bytes on 64-bit builds); its
// owned string copy is the only memory it allocates. The response handlers store texts in the
// result array instead, each distinct text once, and the cells only borrow them.
#pragma once

#include "quillet/platform/base/BrimDBDatatype.h"
#include "quillet/platform/base/BrimDateTypes.h"
#include "quillet/platform/base/QuilletExport.h"
#include "quillet/platform/trace/VexaRequestContext.h"

#include <cstdint>
#include <string>

class I18NString;

class QUILLET_API XMLACell {
public:
    // A new cell is NULL: type brimDTypeUnknown, no error, no context, zero value.
    constexpr XMLACell()
        : m_eType(brimDTypeUnknown), m_bNull(1), m_bError(0), m_bShared(0), m_value(), m_pRequestContext(nullptr) {}
    ~XMLACell() { freeString(); }
    // A cell owns its string; rows create cells in place and never copy them.
    XMLACell(const XMLACell&) = delete;
    XMLACell& operator=(const XMLACell&) = delete;

    int isNull() const { return m_bNull; }
    int isError() const { return m_bError; }
    BrimDBDatatype getType() const { return m_eType; }
    void setContext(REQUEST_CONTEXT* pRequestContext) { m_pRequestContext = pRequestContext; }

    // Copies the text; on a failed allocation the cell keeps its previous value.
    void setStringValue(const char* psValue);
    // Borrows the text, which its owner (the cell's result array) keeps for the cell's life.
    void setSharedStringValue(const char* psValue);
    void setInt32Value(int32_t value);
    void setInt64Value(int64_t value);
    void setFloat32Value(float value);
    void setFloat64Value(double value);
    // A Double cell takes the text its value was read from, as the server wrote it, which the
    // cell's owner (its result array) keeps for the cell's life: text reads give that text, the
    // value getters the text's nearest double. For a decimal beyond a double's precision.
    void keepDecimalText(const char* psSharedText);
    // 1 for a Double cell that keeps the decimal text it was read from.
    int hasDecimalText() const { return m_eType == brimDTypeDouble && m_bShared != 0 ? 1 : 0; }
    void setDate2Value(const BrimDate2& value);
    void setTime2Value(const BrimTime2& value);
    void setTimestamp2Value(const BrimTimestamp2& value);
    // An error cell is an Int32 cell holding the code, so the integer getters answer the code.
    void setError(int nCode);
    void setNull() {
        freeString();
        m_eType = brimDTypeUnknown;
        m_bNull = 1;
        m_bError = 0;
        m_value = Value();
    }

    // The one process-wide NULL cell, which result arrays answer for a column a row does not
    // have. Callers must not change it.
    static XMLACell* getNullCell(REQUEST_CONTEXT* pRequestContext);

    // The value as text: a string cell's own text, else text printed into pConvBuf (at least
    // XMLA_PRINT_BUFFER_SIZE bytes); "?" for a NULL cell. Flags are not looked at, so an error
    // cell prints its code. Date, time and timestamp cells raise the assertion error.
    const char* c_str(char* pConvBuf) const;

    // 1 and the text, or 0 and an emptied string for a NULL or error cell.
    int getString(I18NString& sValue) const;
    int getString(std::string& sValue) const;

    // Converted values; 0 for a NULL cell. The integer getters ignore the error flag (an error
    // cell gives its code), the float getters answer 0 for an error cell.
    int32_t getInt32Value() const;
    int64_t getInt64Value() const;
    float getFloat32Value() const;
    double getFloat64Value() const;

    // The record is zeroed first; 1 when it was filled, 0 when the value has no such part.
    int getDate2Value(BrimDate2& value) const;
    int getTime2Value(BrimTime2& value) const;
    int getTimestamp2Value(BrimTimestamp2& value) const;

    // Appends "cell dump: type=<name>; value=<text>" to sText.
    void dump(I18NString& sText) const;

private:
    void freeString() {
        if (m_eType == brimDTypeString && m_bShared == 0) delete[] m_value.psString;
        m_bShared = 0;
    }
    // A Double cell's value, read again from its decimal text when it keeps one.
    double doubleValue() const {
        return m_bShared != 0 ? parseDecimalText() : m_value.fFloat64;
    }
    double parseDecimalText() const;
    // Every value setter goes through here: the old string goes, the flags clear.
    void becomeValue(BrimDBDatatype eType) {
        freeString();
        m_eType = eType;
        m_bNull = 0;
        m_bError = 0;
    }

    // Type and flags share one 32-bit word and the payload is packed to four-byte alignment,
    // so that the widest payload (a timestamp, 12 bytes) and the word fill 16 bytes exactly.
    BrimDBDatatype m_eType : 8;
    uint8_t m_bNull;
    uint8_t m_bError;
    // The payload is a borrowed text: a string cell's string, or the text a Double cell's
    // value was read from (in place of the double).
    uint8_t m_bShared;
#pragma pack(push, 4)
    union Value {
        int32_t nInt32;
        int64_t nInt64;
        float fFloat32;
        double fFloat64;
        // Owned, new[]-allocated, while m_eType is brimDTypeString and m_bShared is 0;
        // otherwise borrowed.
        char* psString;
        BrimDate2 date;
        BrimTime2 time;
        BrimTimestamp2 timestamp;
    } m_value;
#pragma pack(pop)
    // Handed to the parses of a string value's conversions; not owned.
    REQUEST_CONTEXT* m_pRequestContext;
};
