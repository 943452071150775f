// A tabular Execute answer through the parser and the tabular handler (schema, encoded names,
// typed and untyped values), the fault and exception checks the connector runs next, and the
// rowset read back as a host reads it, from memory and streamed in pieces: both reads must give
// the same result.
#include "FuzzRowsetAnswer.h"

#include "quillet/parsing/XMLATabularResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    fuzzCheckRowsetAnswer<XMLATabularResponseHandler>(pData, nSize, "XMLAConnector::executeTabular");
    return 0;
}
