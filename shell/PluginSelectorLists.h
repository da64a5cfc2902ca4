#pragma once

#include "widgets/PluginTypeFilter.h"
#include "widgets/SelectorComponentBase.h"

#include <vector>

// How the device pickers fill their lists from the catalogue: one A-Z list
// of everything, or the built-in devices grouped by category ("Other" last).
namespace Virodad
{
struct DeviceCatalogueEntry
{
    int kind = 0; // 0 none (never listed), 1 hosted plug-in, 2 built-in device
    juce::String name, source, category;
    juce::StringArray tags;
    bool starred = false;
};

struct DeviceListFilters
{
    juce::String query; // trimmed, lower case
    bool starredOnly = false;
    const PluginTypeFilter* typeFilter = nullptr;
};

bool passesDeviceFilters (const DeviceCatalogueEntry& entry, const DeviceListFilters& filters);
void appendAlphabeticalDeviceList (const std::vector<DeviceCatalogueEntry>& catalogue, const DeviceListFilters& filters,
                                   std::vector<SelectorComponentBase::Entry>& out);
void appendGroupedBuiltInList (const std::vector<DeviceCatalogueEntry>& catalogue, const DeviceListFilters& filters,
                               std::vector<SelectorComponentBase::Entry>& out);
} // namespace Virodad
