#pragma once

#include "instrumentpanels/sfz/SfzSelectorComponent.h"

#include <juce_core/juce_core.h>

#include <set>
#include <vector>

// The orchestra's SFZ files: a scan of the library folder into categories
// and the chooser's entries with their stars. Message thread.
namespace Virodad
{
struct SfzLibraryEntry
{
    juce::String category, relativePath; // forward slashes, relative to the folder
};

// Every "*.sfz" below the folder, sorted by category then path. Links are
// followed once: a loop of folder links is refused, never walked for ever.
std::vector<SfzLibraryEntry> scanSfzLibrary (const juce::File& folder);
// The same over the orchestra's own folder (found once per process).
std::vector<SfzLibraryEntry> scanSfzLibrary();

// "(None)" first, then one entry per file: its name without the extension,
// "-" read as a blank; its star key "star:sfz:" and the path.
std::vector<SfzSelectorComponent::Entry> buildSfzPopupEntries (const std::vector<SfzLibraryEntry>& list,
                                                               const std::set<juce::String>& starred);
} // namespace Virodad
