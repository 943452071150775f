// The Google Benchmark suites, all on the same generated answers and in one run, so that their
// ratios can be read against each other: a bare parse of each answer with an empty handler and
// the library's reader settings (the baseline); the Execute parse with the dataset it builds,
// full and concise form; the Discover parse; the parse of an Execute's tabular answer; reading
// every cell of a dataset through the rowset accessors; and an Execute over loopback HTTP from
// the scripted server, streaming and buffered. Every suite records its answer's bytes and cells as counters and names, as its
// label, the answer whose bare parse is its baseline; bench/run turns them into one table.
//
// --quillet_cells=N sets the cells of the Execute answers (100,000 by default) and the values
// of the tabular answer; the Discover answer has a tenth as many rows.
#include "BenchHttpPeer.h"
#include "BenchParse.h"
#include "DiscoverRowsetGenerator.h"
#include "MDDataSetGenerator.h"
#include "TabularRowsetGenerator.h"

#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADatasetReceiver.h"
#include "quillet/results/XMLARowsetReceiver.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLARowset.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

size_t g_nCells = 100000;

// A generated answer, made at its first use, and what it holds.
struct BenchAnswer {
    const char* m_psLabel;
    MDDataSetShape m_shape;
    std::string m_sBytes;
    double m_nCells;
};

const BenchAnswer& executeAnswer(bool bConcise) {
    static const auto make = [](bool bConcise) {
        const MDDataSetShape shape = shapeForCells(g_nCells, bConcise);
        return BenchAnswer{bConcise ? "execute_concise" : "execute_full", shape, makeMDDataSetAnswer(shape),
                           static_cast<double>(shape.cellCount())};
    };
    static const BenchAnswer s_full = make(false);
    static const BenchAnswer s_concise = make(true);
    return bConcise ? s_concise : s_full;
}

const BenchAnswer& discoverAnswer() {
    static const size_t s_nRows = g_nCells / 10;
    static const BenchAnswer s_answer{"discover", MDDataSetShape(), makeDiscoverAnswer(s_nRows),
                                      static_cast<double>(s_nRows * DISCOVER_COLUMN_COUNT)};
    return s_answer;
}

const BenchAnswer& tabularAnswer() {
    static const std::string s_sBytes = makeTabularAnswer(g_nCells);
    static const double s_nValues =
        static_cast<double>((g_nCells + TABULAR_COLUMN_COUNT - 1) / TABULAR_COLUMN_COUNT * TABULAR_COLUMN_COUNT);
    static const BenchAnswer s_answer{"tabular", MDDataSetShape(), s_sBytes, s_nValues};
    return s_answer;
}

// The full form's dataset, built once for the reading suites.
XMLADataset& fullDataset() {
    static const std::unique_ptr<XMLADataset> s_pDataset =
        parseExecuteAnswer(executeAnswer(false).m_shape, executeAnswer(false).m_sBytes);
    return *s_pDataset;
}

void describe(benchmark::State& state, const char* psLabel, double dBytes, double dCells) {
    state.SetLabel(psLabel);
    state.counters["bytes"] = dBytes;
    state.counters["cells"] = dCells;
}

void describe(benchmark::State& state, const BenchAnswer& answer) {
    describe(state, answer.m_psLabel, static_cast<double>(answer.m_sBytes.size()), answer.m_nCells);
}

void bareParse(benchmark::State& state, const BenchAnswer& answer) {
    for (auto _ : state) parseWithEmptyHandler(answer.m_sBytes);
    describe(state, answer);
}

// Freeing the results is not part of what is timed.
template <typename Result>
void discardUntimed(benchmark::State& state, Result& pResult) {
    state.PauseTiming();
    pResult.reset();
    state.ResumeTiming();
}

void executeParse(benchmark::State& state, bool bConcise) {
    const BenchAnswer& answer = executeAnswer(bConcise);
    for (auto _ : state) {
        std::unique_ptr<XMLADataset> pDataset = parseExecuteAnswer(answer.m_shape, answer.m_sBytes);
        benchmark::DoNotOptimize(pDataset.get());
        discardUntimed(state, pDataset);
    }
    describe(state, answer);
}

void rowsetParse(benchmark::State& state, const BenchAnswer& answer,
                 std::unique_ptr<XMLAResultArray> (*parse)(const std::string&)) {
    for (auto _ : state) {
        std::unique_ptr<XMLAResultArray> pArray = parse(answer.m_sBytes);
        benchmark::DoNotOptimize(pArray.get());
        discardUntimed(state, pArray);
    }
    describe(state, answer);
}

// Every cell of the full form's dataset, the cursor walking the cells by ordinal: the Value as
// a double, and with bAllProperties also FmtValue and FormatString as strings.
void readCells(benchmark::State& state, bool bAllProperties) {
    XMLARowset& cells = *fullDataset().m_pCellRowset;
    const int nValue = cells.getColumnIndex(I18NString("VALUE"));
    const int nFormatted = cells.getColumnIndex(I18NString("FORMATTED_VALUE"));
    const int nFormat = cells.getColumnIndex(I18NString("FORMAT_STRING"));
    I18NString sText;
    for (auto _ : state) {
        double dSum = 0;
        size_t nTextLength = 0;
        cells.rewind();
        while (cells.nextRow() != 0) {
            dSum += cells.float64FromColumn(nValue);
            if (bAllProperties) {
                cells.stringFromColumn(nFormatted, sText);
                nTextLength += sText.length();
                cells.stringFromColumn(nFormat, sText);
                nTextLength += sText.length();
            }
        }
        benchmark::DoNotOptimize(dSum);
        benchmark::DoNotOptimize(nTextLength);
    }
    describe(state, "dataset", 0, static_cast<double>(cells.rowCount()));
}

// Reads each cell's Value as a double while it is handed over, as an export would.
class ValueSumReceiver : public XMLADatasetReceiver {
public:
    bool receiveAxes(XMLADataset&) override { return true; }
    bool receiveCell(unsigned, const XMLACellView& cell) override {
        if (m_nValue < 0) m_nValue = cell.getColumnIndex("VALUE");
        const XMLACell* pValue = cell.getColumn(static_cast<unsigned>(m_nValue));
        if (pValue != nullptr) m_dSum += pValue->getFloat64Value();
        return true;
    }
    void receiveEnd() override {}

    int m_nValue = -1;
    double m_dSum = 0;
};

// Reads each row's first column as text while it is handed over, as an export would.
class FirstColumnReceiver : public XMLARowsetReceiver {
public:
    bool receiveColumns(const XMLAResultArray&) override { return true; }
    bool receiveRow(XMLARowView& row) override {
        row.stringFromColumn(0, m_sText);
        m_nTextLength += m_sText.length();
        return true;
    }
    void receiveEnd() override {}

    I18NString m_sText;
    size_t m_nTextLength = 0;
};

void discoverParseToReceiver(benchmark::State& state) {
    const BenchAnswer& answer = discoverAnswer();
    for (auto _ : state) {
        FirstColumnReceiver receiver;
        parseDiscoverAnswer(answer.m_sBytes, receiver);
        benchmark::DoNotOptimize(receiver.m_nTextLength);
    }
    describe(state, answer);
}

void executeParseToReceiver(benchmark::State& state) {
    const BenchAnswer& answer = executeAnswer(false);
    for (auto _ : state) {
        ValueSumReceiver receiver;
        parseExecuteAnswer(answer.m_shape, answer.m_sBytes, receiver);
        benchmark::DoNotOptimize(receiver.m_dSum);
    }
    describe(state, answer);
}

void executeOverHttp(benchmark::State& state, bool bStreaming) {
    const BenchAnswer& answer = executeAnswer(false);
    BenchHttpPeer peer(answer.m_shape, answer.m_sBytes);
    for (auto _ : state) {
        std::unique_ptr<XMLADataset> pDataset = peer.execute(bStreaming);
        benchmark::DoNotOptimize(pDataset.get());
        discardUntimed(state, pDataset);
    }
    describe(state, answer);
}

void registerSuites() {
    using Suite = std::function<void(benchmark::State&)>;
    const std::vector<std::pair<const char*, Suite>> vSuites = {
        {"BareParse/ExecuteFull", [](benchmark::State& s) { bareParse(s, executeAnswer(false)); }},
        {"BareParse/ExecuteConcise", [](benchmark::State& s) { bareParse(s, executeAnswer(true)); }},
        {"BareParse/Discover", [](benchmark::State& s) { bareParse(s, discoverAnswer()); }},
        {"BareParse/Tabular", [](benchmark::State& s) { bareParse(s, tabularAnswer()); }},
        {"ExecuteParse/Full", [](benchmark::State& s) { executeParse(s, false); }},
        {"ExecuteParse/Concise", [](benchmark::State& s) { executeParse(s, true); }},
        {"ExecuteParse/FullToReceiver", executeParseToReceiver},
        {"DiscoverParse", [](benchmark::State& s) { rowsetParse(s, discoverAnswer(), parseDiscoverAnswer); }},
        {"TabularParse", [](benchmark::State& s) { rowsetParse(s, tabularAnswer(), parseTabularAnswer); }},
        {"DiscoverParse/ToReceiver", discoverParseToReceiver},
        {"ReadCells/Value", [](benchmark::State& s) { readCells(s, false); }},
        {"ReadCells/AllProperties", [](benchmark::State& s) { readCells(s, true); }},
        {"ExecuteHttp/Streaming", [](benchmark::State& s) { executeOverHttp(s, true); }},
        {"ExecuteHttp/Buffered", [](benchmark::State& s) { executeOverHttp(s, false); }},
    };
    // On a shared machine other work only ever adds time, so the fastest repetition is the
    // steadiest estimate; bench/run reports it beside the spread.
    const auto fastest = [](const std::vector<double>& vTimes) { return *std::min_element(vTimes.begin(), vTimes.end()); };
    for (const auto& suite : vSuites) {
        benchmark::RegisterBenchmark(suite.first, suite.second)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->ComputeStatistics("min", fastest);
    }
}

// Takes --quillet_cells=N out of the arguments before Google Benchmark reads them.
void readOwnFlags(int& argc, char** argv) {
    static const char FLAG[] = "--quillet_cells=";
    int nKept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], FLAG, sizeof FLAG - 1) == 0) {
            g_nCells = std::strtoul(argv[i] + sizeof FLAG - 1, nullptr, 10);
        } else {
            argv[nKept++] = argv[i];
        }
    }
    argc = nKept;
}

}  // namespace

int main(int argc, char** argv) {
    readOwnFlags(argc, argv);
    QuilletInitialize();
    registerSuites();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QuilletTerminate();
    return 0;
}
