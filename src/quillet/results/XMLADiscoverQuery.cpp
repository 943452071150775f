/*
 * Looks up the catalogue texts of a request type, gathers restrictions as text pairs and builds
 * the rowset over a run's results. Restrictions are filtered here, before they reach the list,
 * which itself accepts empty texts. Each createRowset call ends the life of the rowset that the
 * call before it returned.
 */
#include "quillet/results/XMLADiscoverQuery.h"

#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLARowset.h"
#include "quillet/util/XMLAUtils.h"

#include <exception>

XMLADiscoverQuery::XMLADiscoverQuery(XMLADiscoverTypeEnum eRequestType) : m_eRequestType(eRequestType) {}

XMLADiscoverQuery::~XMLADiscoverQuery() = default;

const char* XMLADiscoverQuery::GetRequestType() const {
    const XMLADiscoverTypeEntries* pEntries = findDiscoverTypeEntries(m_eRequestType);
    return pEntries != nullptr ? OrmetI18Nres::getChar(pEntries->m_nRequestTypeEntry) : nullptr;
}

const char* XMLADiscoverQuery::GetLogRequestDetail() const {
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
    // Printed with the same codec call that the list uses for its own int32_t entries, so both
    // ways store the same text.
    XMLAUtils::printInt32(value, buffer, &nLength);
    if (psName[0] == '\0' || nLength <= 0) return;
    m_restrictions.addEntry(psName, buffer);
}

XMLARowset* XMLADiscoverQuery::createRowset(XMLAResultArray* pResultArray) {
    Brim_ASSERT(NULL != pResultArray);
    // Owned from here so that the array is freed when building the rowset throws.
    std::unique_ptr<XMLAResultArray> pArray(pResultArray);
    // Dropped before the new one is built, so after a failure getRowset answers null and not the
    // previous run's rowset.
    m_pRowset.reset();
    try {
        m_pRowset = std::make_unique<XMLARowset>(pArray.get());
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLADiscoverQuery::createRowset");
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLADiscoverQuery::createRowset");
    }
    // Given up only once the rowset exists: earlier, a throw would leak the array; without it, the
    // array would be deleted under the new rowset.
    pArray.release();
    return m_pRowset.get();
}
