/*
 * Turns answer bytes into result objects through one pattern: build a handler, run a parser over
 * it in an inner scope, check the handler for faults, then take the result out. The string
 * overloads wrap the text in a parse call and forward to the general ones, so memory and stream
 * sources share the same steps. A rejected parse raises before any result is taken.
 */
#include "BenchParse.h"

#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/parsing/XMLAExecuteResponse.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLAResultArray.h"

#include <xercesc/sax2/DefaultHandler.hpp>

#include <stdexcept>

namespace {

const char* const FUNCTION = "XMLAConnector::execute";

// A return of 0 means rejection. The error text belongs to the parser, so it is copied into the
// exception while the parser still exists.
void parseOrRaise(XMLASAXParser& parser, const BenchParseCall& parse) {
    if (parse(parser) == 0) {
        throw std::runtime_error(std::string("answer rejected: ") +
                                 (parser.errorString() != nullptr ? parser.errorString() : "no reason given"));
    }
}

// The call keeps a reference, not a copy: the string must outlive it. The length is passed as an
// int, which bounds the answer's size.
BenchParseCall fromMemory(const std::string& sAnswer) {
    return [&sAnswer](XMLASAXParser& parser) {
        return parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size()));
    };
}

}  // namespace

std::unique_ptr<XMLADataset> parseExecuteAnswer(const MDDataSetShape& shape, const BenchParseCall& parse) {
    I18NConverter converter("UTF-8");
    // The dictionary limit must equal the generator's, or concise indexes would point at other
    // texts. The full form has no indexes and passes 0.
    XMLAExecuteResponseHandler handler(converter, shape.m_bConcise ? 1 : 0,
                                       shape.m_bConcise ? shape.m_nDictionaryLimit : 0, 1, 0, nullptr);
    {
        XMLASAXParser parser(&handler);
        parseOrRaise(parser, parse);
    }
    handler.checkForFaults(FUNCTION, nullptr);
    handler.checkForException(FUNCTION, nullptr);
    std::unique_ptr<XMLADataset> pDataset(new XMLADataset());
    pDataset->init(&handler, 0);
    return pDataset;
}

std::unique_ptr<XMLADataset> parseExecuteAnswer(const MDDataSetShape& shape, const std::string& sAnswer) {
    return parseExecuteAnswer(shape, fromMemory(sAnswer));
}

std::unique_ptr<XMLAResultArray> parseDiscoverAnswer(const std::string& sAnswer) {
    I18NConverter converter("UTF-8");
    XMLADiscoverResponseHandler handler(converter, nullptr);
    {
        XMLASAXParser parser(&handler);
        parseOrRaise(parser, fromMemory(sAnswer));
    }
    handler.checkForFaults("XMLAConnector::discover", nullptr);
    handler.checkForException("XMLAConnector::discover", nullptr);
    // Ownership moves to the caller only after both checks; clearing the field leaves the handler
    // without a pointer to the array.
    std::unique_ptr<XMLAResultArray> pArray(handler.m_pResultArray);
    handler.m_pResultArray = nullptr;
    return pArray;
}

void parseWithEmptyHandler(const std::string& sAnswer) {
    parseWithEmptyHandler(fromMemory(sAnswer));
}

void parseWithEmptyHandler(const BenchParseCall& parse) {
    XERCES_CPP_NAMESPACE::DefaultHandler handler;
    XMLASAXParser parser(&handler);
    parseOrRaise(parser, parse);
}
