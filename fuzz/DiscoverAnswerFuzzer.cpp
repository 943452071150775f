// A Discover answer through the parser and the Discover handler, the fault and exception checks
// the connector runs next, and the rowset read back as a host reads it. Each answer is parsed
// twice, from memory (as a logged answer is) and streamed in pieces of a size its length
// picks, and both must give the same result.
#include "FuzzRowsetAnswer.h"

#include "quillet/parsing/XMLADiscoverResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    fuzzCheckRowsetAnswer<XMLADiscoverResponseHandler>(pData, nSize, "XMLAConnector::discover");
    return 0;
}
