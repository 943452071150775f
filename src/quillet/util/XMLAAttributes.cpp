/*
 * Turns the UTF-16 text that Xerces delivers into byte strings. convertXMLAttributes walks an
 * element's attributes in order, takes each name through the cheap fastXMLChToAscii and each value
 * through encodeString, which uses the converter and retries with a larger buffer when the output
 * does not fit. Both write into the caller's scratch buffer, so a result must be copied before the
 * buffer is used again.
 */
#include "quillet/errors/XMLAException.h"
#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/util/XMLAUtils.h"

#include <xercesc/sax2/Attributes.hpp>

#include <cstdint>
#include <exception>
#include <limits>

namespace {

// The converter takes its sizes as int32_t, so a larger buffer could not be described to it.
constexpr size_t kLargestCapacity = static_cast<size_t>(std::numeric_limits<int32_t>::max());

// Counts UTF-16 units without the terminator, not characters: a surrogate pair counts as 2.
size_t unitCount(const char16_t* pText) {
    size_t count = 0;
    while (pText[count] != u'\0') ++count;
    return count;
}

}  // namespace

const char* XMLAUtils::encodeString(I18NConverter& converter, const char16_t* pInBuf, unsigned int nLength,
                                    BrimByteBuffer& scratch, REQUEST_CONTEXT* pRequestContext,
                                    I18NErrorCodes* pErrorCode) {
    Brim_ASSERT(nullptr != pInBuf);
    if (pErrorCode != nullptr) *pErrorCode = I18N_SUCCESS;
    // Three bytes hold any UTF-16 unit in UTF-8; other encodings may need the doubling below.
    size_t capacity = 3 * static_cast<size_t>(nLength) + 3;
    for (;;) {
        // For 800000000 units the estimate is 2400000003 bytes, which is cut to 2147483647 so that
        // the cast to int32_t stays positive.
        if (capacity > kLargestCapacity) capacity = kLargestCapacity;
        scratch.reset();
        scratch.reserve(capacity);
        I18NErrorCodes status = I18N_SUCCESS;
        // Exactly nLength units are read, so a chunk need not be terminated where it ends.
        const int32_t length = converter.fromUnicode(scratch.getData(), static_cast<int32_t>(capacity), pInBuf,
                                                     static_cast<int32_t>(nLength), &status);
        if (status == I18N_SUCCESS) {
            scratch.setCount(static_cast<size_t>(length));
            return scratch.getContents();
        }
        if (status == I18N_CONVERSION_TRUNCATED_ERROR) {
            // Doubling ends at the limit: output that does not fit there raises an error even when
            // the caller passed pErrorCode.
            if (capacity == kLargestCapacity) Brim_THROW(BrimOutOfMemoryError(), "XMLAUtils::encodeString");
            capacity *= 2;
            continue;
        }
        // A caller that passed pErrorCode gets the status and a null answer; without it the same
        // failure is thrown.
        if (pErrorCode != nullptr) {
            *pErrorCode = status;
            return nullptr;
        }
        Brim_THROW(XMLAException::CreateUTF8ConversionException(status, pRequestContext, nullptr),
                   "XMLAUtils::encodeString");
    }
}

const char* XMLAUtils::encodeString(I18NConverter& converter, const char16_t* pInBuf, BrimByteBuffer& scratch,
                                    REQUEST_CONTEXT* pRequestContext, I18NErrorCodes* pErrorCode) {
    Brim_ASSERT(nullptr != pInBuf);
    return encodeString(converter, pInBuf, static_cast<unsigned int>(unitCount(pInBuf)), scratch, pRequestContext,
                        pErrorCode);
}

// Keeps only the low byte of each unit, which is exact for ASCII text; other text needs
// encodeString.
const char* XMLAUtils::fastXMLChToAscii(const char16_t* pInBuf, BrimByteBuffer& scratch) {
    Brim_ASSERT(nullptr != pInBuf);
    const size_t count = unitCount(pInBuf);
    scratch.reset();
    scratch.reserve(count + 1);
    char* pOut = scratch.getData();
    for (size_t i = 0; i < count; ++i) pOut[i] = static_cast<char>(pInBuf[i] & 0xFF);
    scratch.setCount(count);
    return scratch.getContents();
}

void XMLAUtils::convertXMLAttributes(I18NConverter& converter, BrimByteBuffer& scratch,
                                     const XERCES_CPP_NAMESPACE::Attributes& attributes, XMLAttributeList& list,
                                     REQUEST_CONTEXT* pRequestContext, int useQualifiedNames) {
    try {
        const XMLSize_t count = attributes.getLength();
        // Earlier contents are dropped first, and an error part way leaves the pairs converted so
        // far in the list.
        list.clear();
        list.reserve(count);
        for (XMLSize_t i = 0; i < count; ++i) {
            const char16_t* pName = useQualifiedNames != 0 ? attributes.getQName(i) : attributes.getLocalName(i);
            // Copied into a string at once, because converting the value reuses scratch.
            std::string sName(fastXMLChToAscii(pName, scratch));
            // No error pointer is passed, so a failed conversion throws; a null answer could not
            // be made into a string.
            std::string sValue(encodeString(converter, attributes.getValue(i), scratch, pRequestContext, nullptr));
            list.emplace_back(std::move(sName), std::move(sValue));
        }
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLAUtils::convertXMLAttributes");
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLAUtils::convertXMLAttributes");
    }
}
