// A parse process and nothing else, for its peak memory: it parses an Execute answer from a
// file, streamed from the disk as an answer streams from the network, builds the dataset,
// and reports the cells and its peak resident set size. bench/run starts it on a generated
// answer.
//
// Usage: quillet_bench_parse FILE [--concise] [--bare]; prints one JSON object. With --bare the
// answer is only read by the XML parser (an empty handler), the baseline a profile of the
// handler is compared with.
#include "BenchArguments.h"
#include "BenchParse.h"
#include "MDDataSetGenerator.h"

#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLARowset.h"

#include <sys/resource.h>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    const BenchArguments arguments(argc, argv, 0);
    if (arguments.m_vPlain.size() != 1) {
        std::fprintf(stderr, "usage: %s FILE [--concise] [--bare]\n", argv[0]);
        return 2;
    }
    const char* psFile = arguments.m_vPlain[0];
    const auto parseFile = [psFile](XMLASAXParser& parser) { return parser.parse(psFile); };
    MDDataSetShape shape;
    shape.m_bConcise = arguments.m_bConcise;
    QuilletInitialize();
    int nResult = 0;
    try {
        unsigned nCells = 0;
        if (arguments.m_bBare) {
            parseWithEmptyHandler(parseFile);
        } else {
            nCells = parseExecuteAnswer(shape, parseFile)->m_pCellRowset->rowCount();
        }
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("{\"cells\": %u, \"max_rss_kb\": %ld}\n", nCells, usage.ru_maxrss);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", psFile, e.what());
        nResult = 1;
    }
    QuilletTerminate();
    return nResult;
}
