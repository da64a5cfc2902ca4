/*
 * Turns the device catalogue into picker rows. Both builders first collect the catalogue indices
 * that pass the filters and then order those indices, so no catalogue entry is copied while
 * sorting. Rows are appended, which leaves whatever the caller already put in the list.
 */
#include "shell/PluginSelectorLists.h"
#include "shell/PluginFormatNames.h"

#include "widgets/PluginSelectorComponentBase.h"
#include "widgets/SelectorCategoryGroups.h"

#include <algorithm>
#include <map>

namespace Virodad
{
bool passesDeviceFilters (const DeviceCatalogueEntry& e, const DeviceListFilters& f)
{
    return passesDeviceFilters (e.kind, e.starred, e.kind == 2, e.source, e.name, e.tags, f.starredOnly, f.typeFilter,
                                f.query);
}

void appendAlphabeticalDeviceList (const std::vector<DeviceCatalogueEntry>& catalogue, const DeviceListFilters& filters,
                                   std::vector<SelectorComponentBase::Entry>& out)
{
    std::vector<int> order;
    for (int i = 0; i < (int) catalogue.size(); ++i)
        if (passesDeviceFilters (catalogue[(size_t) i], filters))
            order.push_back (i);
    // The sort is stable, so devices whose names compare equal keep their catalogue order.
    std::stable_sort (order.begin(), order.end(), [&] (int a, int b)
                      { return compareNamesNaturally (catalogue[(size_t) a].name, catalogue[(size_t) b].name) < 0; });
    // Each row carries the catalogue index, not its position: for names B, A the first row holds
    // index 1.
    for (const int i : order)
        out.push_back ({2, i, catalogue[(size_t) i].name});
}

void appendGroupedBuiltInList (const std::vector<DeviceCatalogueEntry>& catalogue, const DeviceListFilters& filters,
                               std::vector<SelectorComponentBase::Entry>& out)
{
    std::vector<int> items;
    // Hosted plug-ins drop out here by kind, before the shared filters run.
    for (int i = 0; i < (int) catalogue.size(); ++i)
        if (catalogue[(size_t) i].kind == 2 && passesDeviceFilters (catalogue[(size_t) i], filters))
            items.push_back (i);
    appendByCategory (out, items, [&] (int i) { return catalogue[(size_t) i].category; },
                      [&] (int i) { return catalogue[(size_t) i].name; });
}
} // namespace Virodad
