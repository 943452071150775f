/*
 * Runs an XMLASAXParser over a response handler and takes the result from that handler once its
 * fault checks have passed. Two runners share this work, one for Execute answers and one for
 * rowset answers; the public functions choose the handler, the byte source and whether a receiver
 * gets the data during the parse or a result is built after it. The converter is a local of the
 * calling function, so it outlives the handler made with it. The bare parse makes no fault checks.
 */
#include "BenchParse.h"

#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/parsing/XMLAExecuteResponse.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/parsing/XMLATabularResponse.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADatasetReceiver.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLARowsetReceiver.h"

#include <xercesc/sax2/DefaultHandler.hpp>

#include <memory>
#include <stdexcept>

namespace {

const char* const FUNCTION = "XMLAConnector::execute";

// A parse that answers 0 was rejected. The reader's text is copied into the exception while the
// parser still exists, and the fallback covers a null errorString, which cannot be appended to a
// std::string.
void parseOrRaise(XMLASAXParser& parser, const BenchParseCall& parse) {
    if (parse(parser) == 0) {
        throw std::runtime_error(std::string("answer rejected: ") +
                                 (parser.errorString() != nullptr ? parser.errorString() : "no reason given"));
    }
}

// The call holds a reference, not a copy, so sAnswer must outlive it.
BenchParseCall fromMemory(const std::string& sAnswer) {
    return [&sAnswer](XMLASAXParser& parser) {
        return parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size()));
    };
}

// The parse and the fault checks of one Execute answer; pReceiver null builds the cell array.
std::unique_ptr<XMLAExecuteResponseHandler> runExecuteHandler(I18NConverter& converter, const MDDataSetShape& shape,
                                                              const BenchParseCall& parse,
                                                              XMLADatasetReceiver* pReceiver) {
    // A concise shape with the default limit passes 1 and 65536; a full one passes 0 and 0,
    // whatever limit it carries.
    auto pHandler = std::make_unique<XMLAExecuteResponseHandler>(
        converter, shape.m_bConcise ? 1 : 0, shape.m_bConcise ? shape.m_nDictionaryLimit : 0, 1, 0, nullptr);
    pHandler->m_pReceiver = pReceiver;
    {
        // The block ends the parser before the handler it was given is checked and handed on.
        XMLASAXParser parser(pHandler.get());
        parseOrRaise(parser, parse);
    }
    // A fault can arrive as well-formed XML, so an accepted parse alone does not show that the
    // request succeeded.
    pHandler->checkForFaults(FUNCTION, nullptr);
    pHandler->checkForException(FUNCTION, nullptr);
    return pHandler;
}

// The parse and the fault checks of one rowset answer; pReceiver null keeps the rows.
template <typename Handler>
std::unique_ptr<Handler> runRowsetHandler(I18NConverter& converter, const std::string& sAnswer,
                                          XMLARowsetReceiver* pReceiver, const char* psFunction) {
    auto pHandler = std::make_unique<Handler>(converter, nullptr);
    pHandler->m_pReceiver = pReceiver;
    {
        XMLASAXParser parser(pHandler.get());
        parseOrRaise(parser, fromMemory(sAnswer));
    }
    pHandler->checkForFaults(psFunction, nullptr);
    pHandler->checkForException(psFunction, nullptr);
    return pHandler;
}

}  // namespace

std::unique_ptr<XMLADataset> parseExecuteAnswer(const MDDataSetShape& shape, const BenchParseCall& parse) {
    I18NConverter converter("UTF-8");
    const std::unique_ptr<XMLAExecuteResponseHandler> pHandler = runExecuteHandler(converter, shape, parse, nullptr);
    std::unique_ptr<XMLADataset> pDataset(new XMLADataset());
    pDataset->init(pHandler.get(), 0);
    return pDataset;
}

void parseExecuteAnswer(const MDDataSetShape& shape, const std::string& sAnswer, XMLADatasetReceiver& receiver) {
    I18NConverter converter("UTF-8");
    runExecuteHandler(converter, shape, fromMemory(sAnswer), &receiver);
    // Reached only if the parse and both checks raised nothing; after an exception the receiver
    // gets no receiveEnd from here.
    receiver.receiveEnd();
}

std::unique_ptr<XMLADataset> parseExecuteAnswer(const MDDataSetShape& shape, const std::string& sAnswer) {
    return parseExecuteAnswer(shape, fromMemory(sAnswer));
}

namespace {

// The parse and the fault checks of a rowset answer, and the table the handler hands over.
template <typename Handler>
std::unique_ptr<XMLAResultArray> parseRowsetAnswer(const std::string& sAnswer, const char* psFunction) {
    I18NConverter converter("UTF-8");
    // The handler is a temporary that dies with this statement, so the table is taken from it here
    // and owned by the returned pointer.
    return std::unique_ptr<XMLAResultArray>(
        runRowsetHandler<Handler>(converter, sAnswer, nullptr, psFunction)->takeResultArray());
}

}  // namespace

std::unique_ptr<XMLAResultArray> parseDiscoverAnswer(const std::string& sAnswer) {
    return parseRowsetAnswer<XMLADiscoverResponseHandler>(sAnswer, "XMLAConnector::discover");
}

std::unique_ptr<XMLAResultArray> parseTabularAnswer(const std::string& sAnswer) {
    return parseRowsetAnswer<XMLATabularResponseHandler>(sAnswer, "XMLAConnector::executeTabular");
}

void parseDiscoverAnswer(const std::string& sAnswer, XMLARowsetReceiver& receiver) {
    I18NConverter converter("UTF-8");
    runRowsetHandler<XMLADiscoverResponseHandler>(converter, sAnswer, &receiver, "XMLAConnector::discover");
    receiver.receiveEnd();
}

void parseWithEmptyHandler(const std::string& sAnswer) {
    parseWithEmptyHandler(fromMemory(sAnswer));
}

void parseWithEmptyHandler(const BenchParseCall& parse) {
    XERCES_CPP_NAMESPACE::DefaultHandler handler;
    XMLASAXParser parser(&handler);
    parseOrRaise(parser, parse);
}
