// Bytes per cell of a built dataset. Every operator new and delete of this program is counted
// (live bytes, live allocations and the high-water mark of live bytes), so that what the
// dataset of a generated Execute answer holds once handler and parser are gone, and what the
// parse needed at its peak, can be divided by the cells. The answer is generated before the
// count starts. Memory that a library takes with malloc directly (ICU's) is not seen. With
// --tabular the answer is an Execute's tabular form of N values and what is counted is its
// result array, per value.
//
// Usage: quillet_bench_memory [--cells=N] [--concise | --tabular]; prints one JSON object.
#include "BenchArguments.h"
#include "BenchParse.h"
#include "MDDataSetGenerator.h"
#include "TabularRowsetGenerator.h"

#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLAResultArray.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {

std::atomic<long long> g_nLiveBytes{0};
std::atomic<long long> g_nLiveAllocations{0};
std::atomic<long long> g_nPeakBytes{0};

// Each block carries its size in front, padded to keep the caller's alignment.
constexpr size_t HEADER = alignof(std::max_align_t);

void* countedNew(size_t nBytes) {
    void* pBlock = std::malloc(nBytes + HEADER);
    if (pBlock == nullptr) return nullptr;
    *static_cast<size_t*>(pBlock) = nBytes;
    const long long nLive = g_nLiveBytes += static_cast<long long>(nBytes);
    ++g_nLiveAllocations;
    long long nPeak = g_nPeakBytes.load();
    while (nLive > nPeak && !g_nPeakBytes.compare_exchange_weak(nPeak, nLive)) {
    }
    return static_cast<char*>(pBlock) + HEADER;
}

void countedDelete(void* p) {
    if (p == nullptr) return;
    void* pBlock = static_cast<char*>(p) - HEADER;
    g_nLiveBytes -= static_cast<long long>(*static_cast<size_t*>(pBlock));
    --g_nLiveAllocations;
    std::free(pBlock);
}

void* countedNewOrThrow(size_t nBytes) {
    void* p = countedNew(nBytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(size_t nBytes) { return countedNewOrThrow(nBytes); }
void* operator new[](size_t nBytes) { return countedNewOrThrow(nBytes); }
void* operator new(size_t nBytes, const std::nothrow_t&) noexcept { return countedNew(nBytes); }
void* operator new[](size_t nBytes, const std::nothrow_t&) noexcept { return countedNew(nBytes); }
void operator delete(void* p) noexcept { countedDelete(p); }
void operator delete[](void* p) noexcept { countedDelete(p); }
void operator delete(void* p, size_t) noexcept { countedDelete(p); }
void operator delete[](void* p, size_t) noexcept { countedDelete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { countedDelete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { countedDelete(p); }

int main(int argc, char** argv) {
    const BenchArguments arguments(argc, argv, 1000000);
    if (arguments.m_nCells == 0 || !arguments.m_vPlain.empty()) {
        std::fprintf(stderr, "usage: %s [--cells=N] [--concise | --tabular]\n", argv[0]);
        return 2;
    }
    const bool bConcise = arguments.m_bConcise;
    const bool bTabular = arguments.m_bTabular;
    QuilletInitialize();
    const MDDataSetShape shape = shapeForCells(arguments.m_nCells, bConcise);
    const std::string sAnswer = bTabular ? makeTabularAnswer(arguments.m_nCells) : makeMDDataSetAnswer(shape);

    const long long nBytesBefore = g_nLiveBytes;
    const long long nAllocationsBefore = g_nLiveAllocations;
    g_nPeakBytes = nBytesBefore;
    std::unique_ptr<XMLADataset> pDataset;
    std::unique_ptr<XMLAResultArray> pArray;
    size_t nCells = shape.cellCount();
    if (bTabular) {
        pArray = parseTabularAnswer(sAnswer);
        nCells = pArray->getRowCount() * size_t{pArray->columnCount()};
    } else {
        pDataset = parseExecuteAnswer(shape, sAnswer);
    }
    const double dCells = static_cast<double>(nCells);
    const double dBytes = static_cast<double>(g_nLiveBytes - nBytesBefore);
    std::printf("{\"form\": \"%s\", \"cells\": %zu, \"answer_bytes\": %zu, \"dataset_bytes\": %.0f, "
                "\"bytes_per_cell\": %.1f, \"allocations_per_cell\": %.2f, \"peak_bytes_per_cell\": %.1f}\n",
                bTabular ? "tabular" : bConcise ? "concise" : "full", nCells, sAnswer.size(), dBytes, dBytes / dCells,
                static_cast<double>(g_nLiveAllocations - nAllocationsBefore) / dCells,
                static_cast<double>(g_nPeakBytes - nBytesBefore) / dCells);
    pDataset.reset();
    pArray.reset();
    QuilletTerminate();
    return 0;
}
