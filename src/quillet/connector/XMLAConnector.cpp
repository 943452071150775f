/*
 * Prepares a connector's converter, buffers and retry count, and on destruction disconnects before
 * it frees the response buffer.
 */
#include "quillet/connector/XMLAConnector.h"

#include "quillet/lib/internal/OrmetI18Nres.h"

XMLAConnector::XMLAConnector(int retries)
    : m_converter(OrmetI18Nres::getChar(2212)),
      m_requestStream(204800, 204800),
      m_escapeBuffer(256),
      m_nRetries(retries) {
    m_nStartClock = std::clock();
}

XMLAConnector::~XMLAConnector() {
    // An exception leaving a destructor would end the process.
    try {
        disconnect();
    } catch (...) {
        // A destructor reports nothing; disconnect already swallows what it can.
    }
    delete m_pSOAPResponseBuffer;
    m_pSOAPResponseBuffer = nullptr;
    // The loggers and the request context were handed in through setters, so they are cleared but
    // not deleted.
    m_pTraceLogger = nullptr;
    m_pConnectionLogger = nullptr;
    m_pRequestContext = nullptr;
}

void XMLAConnector::updateParameterizedXMLABehavior(int concise, unsigned dictionaryLimit) {
    m_bConcise = concise;
    m_nDictionaryLimit = dictionaryLimit;
}
