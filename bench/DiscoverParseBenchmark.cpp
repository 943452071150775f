// The Discover parse of one wide rowset: every value finds its column by name, so the cost per
// value must not grow with the number of columns. Run:
// build/bench/quillet_benchmarks --benchmark_filter=Discover
#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/platform/base/I18NConverter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// One row of nColumns columns, each with its own element name.
std::string wideRowset(int nColumns) {
    std::string sAnswer = "<root><row>";
    for (int n = 0; n < nColumns; ++n) {
        const std::string sName = "Column" + std::to_string(n);
        sAnswer += "<" + sName + ">" + std::to_string(n) + "</" + sName + ">";
    }
    return sAnswer + "</row></root>";
}

void BM_DiscoverWideRow(benchmark::State& state) {
    const std::string sAnswer = wideRowset(static_cast<int>(state.range(0)));
    I18NConverter converter("UTF-8");
    for (auto _ : state) {
        XMLADiscoverResponseHandler handler(converter, nullptr);
        XMLASAXParser parser(&handler);
        if (parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size())) == 0) {
            state.SkipWithError(parser.errorString());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_DiscoverWideRow)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
