// A Discover answer through the parser and the Discover handler, the fault and exception checks
// the connector runs next, and the rowset read back as a host reads it. Each answer is parsed
// twice, from memory (as a logged answer is) and streamed in pieces of a size its length
// picks, and both must give the same result.
#include "FuzzSupport.h"

#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/results/XMLARowset.h"

namespace {

// What the connector would make of the answer: the parser's verdict, the checks' error or the
// rowset's description.
std::string readAnswer(const std::string& sAnswer, size_t nPiece) {
    I18NConverter converter("UTF-8");
    XMLADiscoverResponseHandler handler(converter, nullptr);
    FuzzDigest digest;
    std::string sRejected;
    const std::string sRefusal = fuzzRefusing([&] {
        if (!fuzzParse(handler, sAnswer, nPiece, sRejected)) return;
        handler.checkForFaults("XMLAConnector::discover", nullptr);
        handler.checkForException("XMLAConnector::discover", nullptr);
        XMLARowset rowset(handler.m_pResultArray);
        handler.m_pResultArray = nullptr;
        fuzzExpectBounded(fuzzReadBack(rowset, ~0u, digest), sAnswer.size());
    });
    if (!sRefusal.empty()) return sRefusal;
    return sRejected.empty() ? digest.str() : sRejected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    fuzzStartLibrary();
    const std::string sAnswer = fuzzAnswerBody(pData, nSize);
    fuzzExpectSame(readAnswer(sAnswer, 0), readAnswer(sAnswer, 1 + nSize % 61), fuzzHoldsNul(sAnswer));
    return 0;
}
