// The parses every benchmark runs, done as the connector does them: an Execute answer through
// an XMLAExecuteResponseHandler into an XMLADataset (the fault checks passed, handler and parser
// gone when the dataset is handed back), and a Discover answer into its result array. The
// caller picks the source by the parse call it passes (memory, a Kiv stream, a file).
#pragma once

#include "MDDataSetGenerator.h"

#include <functional>
#include <memory>
#include <string>

class XMLADataset;
class XMLADatasetReceiver;
class XMLAResultArray;
class XMLARowsetReceiver;
class XMLASAXParser;

// One call of an XMLASAXParser parse operation; answers what parse answered.
using BenchParseCall = std::function<int(XMLASAXParser&)>;

// Raises std::runtime_error with the reader's text when the answer is rejected.
std::unique_ptr<XMLADataset> parseExecuteAnswer(const MDDataSetShape& shape, const BenchParseCall& parse);
std::unique_ptr<XMLADataset> parseExecuteAnswer(const MDDataSetShape& shape, const std::string& sAnswer);
// The same answer handed to the receiver while it is parsed, as executeStreaming hands it.
void parseExecuteAnswer(const MDDataSetShape& shape, const std::string& sAnswer, XMLADatasetReceiver& receiver);

std::unique_ptr<XMLAResultArray> parseDiscoverAnswer(const std::string& sAnswer);
// An answer to an Execute in the tabular form into its result array.
std::unique_ptr<XMLAResultArray> parseTabularAnswer(const std::string& sAnswer);
// The same answer handed to the receiver row by row, as discoverStreaming hands it.
void parseDiscoverAnswer(const std::string& sAnswer, XMLARowsetReceiver& receiver);

// A parse with a handler that does nothing, through the library's own reader settings: the
// cost of the XML alone.
void parseWithEmptyHandler(const std::string& sAnswer);
void parseWithEmptyHandler(const BenchParseCall& parse);
