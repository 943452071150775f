#include "quillet/results/XMLADiscoverTypeEnum.h"

namespace {

// Indexed by request type minus one.
constexpr XMLADiscoverTypeEntries kDiscoverTypeEntries[] = {
    {2137, 2273},  // XMLADiscoverDataSources
    {2135, 875},   // XMLADiscoverProviderProperties
    {2136, 2274},  // XMLADiscoverEnumerators
    {2139, 877},   // XMLADiscoverCatalogs
    {2140, 878},   // XMLADiscoverSchemata
    {2141, 879},   // XMLADiscoverCubes
    {2142, 880},   // XMLADiscoverDimensions
    {2145, 882},   // XMLADiscoverHierarchies
    {2143, 2269},  // XMLADiscoverLevels
    {2144, 2270},  // XMLADiscoverMembers
    {2146, 883},   // XMLADiscoverMeasures
    {2150, 893},   // XMLADiscoverSets
    {2147, 2061},  // XMLADiscoverProperties
    {2149, 2271},  // XMLADiscoverActions
    {2148, 2272},  // XMLADiscoverFunctions
};

}  // namespace

const XMLADiscoverTypeEntries* findDiscoverTypeEntries(XMLADiscoverTypeEnum eType) {
    const int nIndex = static_cast<int>(eType) - 1;
    constexpr int nCount = static_cast<int>(sizeof(kDiscoverTypeEntries) / sizeof(kDiscoverTypeEntries[0]));
    return nIndex >= 0 && nIndex < nCount ? &kDiscoverTypeEntries[nIndex] : nullptr;
}
