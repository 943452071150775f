/*
 * Keeps one process-wide table from catalogue name to message id to text, which registerCatalogue
 * fills and lookup searches.
 */
#include "quillet/platform/base/internal/BrimMessageCatalogue.h"

#include <map>
#include <string>
#include <unordered_map>

namespace {

using Catalogue = std::unordered_map<uint32_t, const char*>;

// The static is built on first use, so another file's static initialiser can already register.
std::map<std::string, Catalogue>& registry() {
    static std::map<std::string, Catalogue> catalogues;
    return catalogues;
}

}  // namespace

void BrimMessageCatalogue::registerCatalogue(const char* psName, const BrimMessageText* pEntries, size_t nCount) {
    Catalogue& catalogue = registry()[psName];
    // A repeated id takes the later text. Only pointers are kept, so the texts must outlive the
    // table.
    for (size_t i = 0; i < nCount; ++i) catalogue[pEntries[i].m_nId] = pEntries[i].m_psText;
}

const char* BrimMessageCatalogue::lookup(const char* psName, uint32_t nId) {
    const auto catalogue = registry().find(psName);
    if (catalogue == registry().end()) return nullptr;
    const auto entry = catalogue->second.find(nId);
    return entry == catalogue->second.end() ? nullptr : entry->second;
}
