// The Execute parse against a bare Xerces parse of the same bytes with the same reader settings
// (an empty handler): the ratio of the two is the cost of the handler, the cells and the
// dataset. Run: build/bench/quillet_benchmarks --benchmark_filter=Parse
#include "MDDataSetGenerator.h"

#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/parsing/XMLAExecuteResponse.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/results/XMLADataset.h"

#include <benchmark/benchmark.h>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <memory>

// Lets the Xerces names below, such as DefaultHandler and XMLUni, stand unqualified.
XERCES_CPP_NAMESPACE_USE

namespace {

// 500 columns by 200 rows: 100,000 cells, about 15 MB.
const std::string& answer() {
    // Built on first use and then shared, so both benchmarks read the same bytes. Each fetches it
    // before its loop, which keeps generation out of the timing.
    static const std::string sAnswer = makeMDDataSetAnswer(500, 200);
    return sAnswer;
}

// One reader is set up outside the loop and reused, so an iteration times the parse and its small
// input source only.
void BM_BareXercesParse(benchmark::State& state) {
    const std::string& sAnswer = answer();
    DefaultHandler handler;
    std::unique_ptr<SAX2XMLReader> pReader(XMLReaderFactory::createXMLReader());
    pReader->setContentHandler(&handler);
    pReader->setErrorHandler(&handler);
    // Validation, schema handling, grammar caching and external DTD loading are all turned off.
    // These settings have to follow those of XMLASAXParser for the ratio to mean anything.
    for (const XMLCh* psFeature : {XMLUni::fgSAX2CoreValidation, XMLUni::fgXercesSchema, XMLUni::fgXercesDynamic,
                                   XMLUni::fgXercesCacheGrammarFromParse, XMLUni::fgXercesUseCachedGrammarInParse,
                                   XMLUni::fgXercesLoadExternalDTD}) {
        pReader->setFeature(psFeature, false);
    }
    pReader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    // This scanner checks well-formedness only. setProperty takes a non-const void pointer, hence
    // the cast.
    pReader->setProperty(XMLUni::fgXercesScannerName, const_cast<XMLCh*>(XMLUni::fgWFXMLScanner));
    for (auto _ : state) {
        // The last argument, false, leaves the buffer with sAnswer; true would make the source
        // delete memory it does not own.
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(sAnswer.data()), sAnswer.size(), "bench", false);
        pReader->parse(source);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sAnswer.size()));
}

// Handler, parser and dataset are made and destroyed in each iteration, so their set-up and
// teardown count towards the time.
void BM_ExecuteParseWithDataset(benchmark::State& state) {
    const std::string& sAnswer = answer();
    I18NConverter converter("UTF-8");
    for (auto _ : state) {
        XMLAExecuteResponseHandler handler(converter, 0, 0, 1, 0, nullptr);
        XMLASAXParser parser(&handler);
        if (parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size())) == 0) {
            state.SkipWithError(parser.errorString());
            return;
        }
        // Declared after the handler it is filled from, so it is destroyed first.
        XMLADataset dataset;
        dataset.init(&handler, 0);
        // Keeps the compiler from dropping the result as unused.
        benchmark::DoNotOptimize(dataset.m_pCellRowset.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sAnswer.size()));
}

BENCHMARK(BM_BareXercesParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExecuteParseWithDataset)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Neither benchmark initialises the libraries itself, so this must come before the run and the
    // matching terminate after it.
    QuilletInitialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QuilletTerminate();
    return 0;
}
