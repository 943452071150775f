// XMLAUtils: the library's stateless conversions, shared by the request writer, the response
// handlers, the result model and the connector. The value codec turns XMLA value texts into
// typed values and back (booleans, integers, floats, dates, times, timestamps), maps the XML
// Schema and concise type vocabularies onto BrimDBDatatype and converts dates to and from day
// numbers (days from 1899-12-30, time of day as the fraction). The XML text helpers escape
// text, write text and tags onto a KivOutputStream, turn Xerces attribute lists into narrow
// pairs, transcode UTF-16 text, read and write the base-62 indices of the concise response form
// and write text files. Every operation is static; scratch buffers, converters, lists and
// streams belong to the caller.
#pragma once

#include <cstdint>
#include <string>

#include <xercesc/util/XercesDefs.hpp>

#include "quillet/platform/base/BrimDBDatatype.h"
#include "quillet/platform/base/BrimDateTypes.h"
#include "quillet/platform/base/I18NErrorCodes.h"
#include "quillet/platform/base/QuilletExport.h"
#include "quillet/platform/trace/VexaRequestContext.h"
#include "quillet/util/XMLAttributeList.h"

XERCES_CPP_NAMESPACE_BEGIN
class Attributes;
XERCES_CPP_NAMESPACE_END

class BrimByteBuffer;
class I18NConverter;
class I18NString;
class KivOutputStream;
class XMLACell;
class XMLAColumnInfo;

// Size of the buffers the print operations format into; every printed value fits.
constexpr int XMLA_PRINT_BUFFER_SIZE = 512;

class QUILLET_API XMLAUtils {
public:
    XMLAUtils() = delete;

    // --- Parsing: a text the base library refuses raises the bad-numeric-parse error (numbers,
    // booleans) or the bad-date-time-parse error (dates, times, timestamps). Nothing is trimmed.

    // "1..." or the catalogue's true word give 1; "0..." or the false word give 0.
    static int parseBool(const char* pBuf, REQUEST_CONTEXT* pRequestContext);
    static int32_t parseInt32(const char* pBuf, REQUEST_CONTEXT* pRequestContext);
    static int64_t parseInt64(const char* pBuf, REQUEST_CONTEXT* pRequestContext);
    static float parseFloat32(const char* pBuf, REQUEST_CONTEXT* pRequestContext);
    static double parseFloat64(const char* pBuf, REQUEST_CONTEXT* pRequestContext);
    static BrimDate2 parseDate2(const char* pBuf, REQUEST_CONTEXT* pRequestContext);
    // A trailing "Z" or "z" (UTC designator) is dropped before parsing.
    static BrimTime2 parseTime2(const char* pBuf, REQUEST_CONTEXT* pRequestContext);
    static BrimTimestamp2 parseTimestamp2(const char* pBuf, REQUEST_CONTEXT* pRequestContext);

    // --- Printing into a caller buffer of XMLA_PRINT_BUFFER_SIZE bytes: NUL-terminated; *pLen,
    // when pLen is non-null, receives the length without the terminator.

    static void printBool(int value, char* pBuf, int* pLen);
    static void printInt32(int32_t value, char* pBuf, int* pLen);
    static void printInt64(int64_t value, char* pBuf, int* pLen);
    static void printFloat32(float value, char* pBuf, int* pLen);
    static void printFloat64(double value, char* pBuf, int* pLen);
    static void printDate2(const BrimDate2& value, char* pBuf, int* pLen);
    static void printTime2(const BrimTime2& value, char* pBuf, int* pLen);
    static void printTimestamp2(const BrimTimestamp2& value, char* pBuf, int* pLen);

    // --- Printing onto a stream: the same text as the buffer forms, without the terminator.

    static void printBool(int value, KivOutputStream& stream);
    static void printInt32(int32_t value, KivOutputStream& stream);
    static void printInt64(int64_t value, KivOutputStream& stream);
    static void printFloat32(float value, KivOutputStream& stream);
    static void printFloat64(double value, KivOutputStream& stream);

    // --- Day numbers: days from 1899-12-30 with the time of day as the fraction; `fraction`
    // counts milliseconds. FromDouble inverts ToDouble to the millisecond.

    static double brimDate2ToDouble(const BrimDate2& date);
    static double brimTimestamp2ToDouble(const BrimTimestamp2& timestamp);
    static void brimDate2FromDouble(BrimDate2& date, double dayNumber);
    static void brimTimestamp2FromDouble(BrimTimestamp2& timestamp, double dayNumber);

    // --- Type vocabularies; brimDTypeUnknown for a name not in the table.

    // An XML Schema type name with the prefix "xs:" or "xsd:", e.g. "xsd:dateTime".
    static BrimDBDatatype xsToBrimDBDatatype(const char* xsType);
    // 1 for the XML Schema decimal type under either prefix: a double, whose text may carry
    // more digits than a double holds.
    static int xsIsDecimal(const char* xsType);
    // The one-letter type of the concise response form.
    static BrimDBDatatype conciseToBrimDBDatatype(char conciseType);

    // Stores a response text into a cell by datatype and records the datatype in the column.
    static void updateCellValue(XMLACell* pCell, XMLAColumnInfo* pColInfo, const char* psValue,
                                BrimDBDatatype type, REQUEST_CONTEXT* pRequestContext);

    // The name of a character-conversion error code of the base library ("Unknown" for codes
    // that are not conversion errors); the texts are static.
    static const char* I18NErrorCodeToString(I18NErrorCodes errorCode);

    // --- XML escaping: the five XML special characters become the catalogue's escape texts, and
    // a carriage return its character reference, which a parser does not turn into a line feed.

    // pOutBuf must hold the escaped text and its terminator (at most 6 bytes per input byte + 1).
    static char* escapeString(const char* pInBuf, char* pOutBuf, int* pLen);
    // Resets the scratch buffer and returns its contents, valid until the buffer's next use.
    static const char* escapeString(const char* pInBuf, BrimByteBuffer& scratch);
    // Writes the UTF-8 text escaped, as the content of the element psElement. A text XML cannot
    // carry (a NUL, a control character other than tab, line feed and carriage return, U+FFFE,
    // U+FFFF or bytes that are no UTF-8) raises CreateUnwritableTextException naming psElement,
    // before anything is written.
    static void appendEscapedText(KivOutputStream& stream, const std::string& sText, BrimByteBuffer& scratch,
                                  const char* psElement, REQUEST_CONTEXT* pRequestContext);

    // --- Writing onto a stream, one write call per piece.

    static void appendToStream(KivOutputStream& stream, const char& c);
    static void appendToStream(KivOutputStream& stream, const char* pBuf);
    static void appendToStream(KivOutputStream& stream, const char* pBuf, int len);
    // Written in the encoding of catalogue entry 2212 (UTF-8).
    static void appendToStream(KivOutputStream& stream, const I18NString& text);
    // Embedded NUL bytes are written too.
    static void appendToStream(KivOutputStream& stream, const std::string& text);

    // Tags are written as given: callers escape names and values that need it.
    static void printXMLOpenTag(const char* psName, KivOutputStream& stream);
    static void printXMLOpenTag(const char* psName, const XMLAttributeList& attributes, KivOutputStream& stream);
    static void printXMLCloseTag(const char* psName, KivOutputStream& stream);
    static void printXMLSimpleTag(const char* psName, KivOutputStream& stream);
    static void printXMLSimpleTag(const char* psName, const XMLAttributeList& attributes, KivOutputStream& stream);

    // --- Reading SAX events.

    // The text after the first U+0001 character (the separator of namespace-qualified names
    // that the parser reports), else the whole name; points into the argument.
    static const char* getXMLUnqualifiedName(const char* pQualifiedName);
    // 1 when every character is a blank, tab, line feed or carriage return (empty text too);
    // 0 otherwise and for null.
    static int isWhiteSpace(const char* psText);
    // The value of the first pair named exactly pAttrName, or null; points into the list.
    static const char* findXMLAttribute(const char* pAttrName, const XMLAttributeList& attributes);
    // The value of the first pair whose whole name is the one character c, or null.
    static const char* findXMLConciseAttribute(char c, const XMLAttributeList& attributes);
    // Replaces the list with the Xerces attributes: names (qualified when useQualifiedNames is
    // non-zero, else local) reduced to bytes, values transcoded with the converter.
    static void convertXMLAttributes(I18NConverter& converter, BrimByteBuffer& scratch,
                                     const XERCES_CPP_NAMESPACE::Attributes& attributes,
                                     XMLAttributeList& list, REQUEST_CONTEXT* pRequestContext,
                                     int useQualifiedNames);

    // --- Transcoding.

    // Converts nLength UTF-16 units with the converter into the scratch buffer and returns its
    // contents. A conversion failure stores the status in *pErrorCode and returns null when
    // pErrorCode is non-null, else raises the UTF-8 conversion error.
    static const char* encodeString(I18NConverter& converter, const char16_t* pInBuf, unsigned int nLength,
                                    BrimByteBuffer& scratch, REQUEST_CONTEXT* pRequestContext,
                                    I18NErrorCodes* pErrorCode);
    // The same for NUL-terminated input.
    static const char* encodeString(I18NConverter& converter, const char16_t* pInBuf, BrimByteBuffer& scratch,
                                    REQUEST_CONTEXT* pRequestContext, I18NErrorCodes* pErrorCode);
    // Keeps the low byte of every unit: exact for element and attribute names in U+0000..U+00FF.
    static const char* fastXMLChToAscii(const char16_t* pInBuf, BrimByteBuffer& scratch);

    // --- Base 62 ("0-9a-zA-Z"), the index form of the concise response's string dictionary.

    // pOutBuf needs 7 bytes; a negative value gives the empty text.
    static void encodeBase62(int32_t value, char* pOutBuf);
    // -1 for a text longer than 7 characters, -2 for a character outside the alphabet.
    static int32_t decodeBase62(const char* pInBuf);

    // Writes nLength bytes of the text to the file (created or truncated), NUL bytes included,
    // as a UTF-16 answer holds them; a file that cannot be opened is skipped.
    static void writeTextToFile(const char* psText, size_t nLength, const char* psFilePath);
};
