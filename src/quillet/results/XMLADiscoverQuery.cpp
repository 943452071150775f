/*
 * Turns a request type, given as an enumeration value or as a name, into the catalogue texts that
 * the request and the log use, and collects the restrictions to send with it. A name is checked
 * and matched against the catalogue once, in the constructor; only a name without a match is
 * stored, and the two text getters then return it in place of a catalogue text. After a run,
 * createRowset wraps the result array in a rowset that the query owns until the next run or its
 * own end.
 */
#include "quillet/results/XMLADiscoverQuery.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLARowset.h"
#include "quillet/util/XMLAUtils.h"

#include <cctype>
#include <cstring>
#include <exception>

XMLADiscoverQuery::XMLADiscoverQuery(XMLADiscoverTypeEnum eRequestType) : m_eRequestType(eRequestType) {}

namespace {

// The enumerated type of the name, or XMLADiscoverNamed; raises for a name that would not be a
// safe RequestType text and log-file word.
XMLADiscoverTypeEnum typeOfName(const char* psRequestType) {
    Brim_ASSERT(NULL != psRequestType);
    bool bSafe = psRequestType[0] != '\0';
    for (const char* p = psRequestType; bSafe && *p != '\0'; ++p) {
        // The cast matters because isalnum is undefined for negative values, which bytes above 127
        // have where char is signed.
        bSafe = std::isalnum(static_cast<unsigned char>(*p)) != 0 || *p == '_';
    }
    if (!bSafe) {
        Brim_THROW(XMLAException::CreateInvalidNameException(psRequestType, nullptr, nullptr),
                   "XMLADiscoverQuery::XMLADiscoverQuery");
    }
    // The enumeration runs without gaps from 1 to 15 and the table has an entry for each, so the
    // lookup cannot give null here. A type added after XMLADiscoverFunctions needs a table entry
    // and a new loop end. The comparison is case-sensitive.
    for (int nType = XMLADiscoverDataSources; nType <= XMLADiscoverFunctions; ++nType) {
        const XMLADiscoverTypeEntries* pEntries = findDiscoverTypeEntries(static_cast<XMLADiscoverTypeEnum>(nType));
        if (std::strcmp(OrmetI18Nres::getChar(pEntries->m_nRequestTypeEntry), psRequestType) == 0) {
            return static_cast<XMLADiscoverTypeEnum>(nType);
        }
    }
    return XMLADiscoverNamed;
}

}  // namespace

XMLADiscoverQuery::XMLADiscoverQuery(const char* psRequestType) : m_eRequestType(typeOfName(psRequestType)) {
    if (m_eRequestType == XMLADiscoverNamed) m_sRequestTypeName = psRequestType;
}

XMLADiscoverQuery::~XMLADiscoverQuery() = default;

const char* XMLADiscoverQuery::GetRequestType() const {
    if (m_eRequestType == XMLADiscoverNamed) return m_sRequestTypeName.c_str();
    const XMLADiscoverTypeEntries* pEntries = findDiscoverTypeEntries(m_eRequestType);
    return pEntries != nullptr ? OrmetI18Nres::getChar(pEntries->m_nRequestTypeEntry) : nullptr;
}

const char* XMLADiscoverQuery::GetLogRequestDetail() const {
    if (m_eRequestType == XMLADiscoverNamed) return m_sRequestTypeName.c_str();
    const XMLADiscoverTypeEntries* pEntries = findDiscoverTypeEntries(m_eRequestType);
    return pEntries != nullptr ? OrmetI18Nres::getChar(pEntries->m_nLogDetailEntry) : nullptr;
}

void XMLADiscoverQuery::addRestriction(const char* psName, const I18NString& value) {
    Brim_ASSERT(psName != NULL);
    if (psName[0] == '\0' || value.isEmpty()) return;
    m_restrictions.addEntry(psName, value);
}

void XMLADiscoverQuery::addRestriction(const char* psName, const char* psValue) {
    Brim_ASSERT(psName != NULL);
    Brim_ASSERT(psValue != NULL);
    if (psName[0] == '\0' || psValue[0] == '\0') return;
    m_restrictions.addEntry(psName, psValue);
}

void XMLADiscoverQuery::addRestriction(const char* psName, int value) {
    Brim_ASSERT(psName != NULL);
    char buffer[XMLA_PRINT_BUFFER_SIZE];
    int nLength = 0;
    XMLAUtils::printInt32(value, buffer, &nLength);
    // The printed length decides, not the number, so a value of 0 is still added as a restriction.
    if (psName[0] == '\0' || nLength <= 0) return;
    m_restrictions.addEntry(psName, buffer);
}

XMLARowset* XMLADiscoverQuery::createRowset(XMLAResultArray* pResultArray) {
    Brim_ASSERT(NULL != pResultArray);
    std::unique_ptr<XMLAResultArray> pArray(pResultArray);
    // The previous rowset goes first, so pointers to it end here even if building the new one
    // fails; getRowset then gives null.
    m_pRowset.reset();
    try {
        m_pRowset = std::make_unique<XMLARowset>(pArray.get());
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLADiscoverQuery::createRowset");
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLADiscoverQuery::createRowset");
    }
    // Until this point pArray frees the array if an exception leaves the function. Once the rowset
    // exists it has charge of the array, and keeping both owners would free it twice.
    pArray.release();
    return m_pRowset.get();
}
