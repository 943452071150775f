// A Discover answer from memory through the parser and the Discover handler, the fault and
// exception checks the connector runs next, and the rowset read back as a host reads it.
#include "FuzzSupport.h"

#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/results/XMLARowset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    fuzzStartLibrary();
    const std::string sAnswer = fuzzAnswerBody(pData, nSize);
    I18NConverter converter("UTF-8");
    XMLADiscoverResponseHandler handler(converter, nullptr);
    fuzzRefusing([&] {
        XMLASAXParser parser(&handler);
        // Odd lengths stream in pieces, even ones are parsed from memory as a logged answer is.
        FuzzPieceStream stream(sAnswer.data(), sAnswer.size(), 1 + (nSize >> 1) % 61);
        const int nParsed = (nSize & 1) != 0 ? parser.parse(stream)
                                             : parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size()));
        if (nParsed == 0) return;
        handler.checkForFaults("XMLAConnector::discover", nullptr);
        handler.checkForException("XMLAConnector::discover", nullptr);
        XMLARowset rowset(handler.m_pResultArray);
        handler.m_pResultArray = nullptr;
        volatile unsigned nFold = fuzzReadBack(rowset, ~0u);
        (void)nFold;
    });
    return 0;
}
