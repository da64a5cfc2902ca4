// The recent-projects file: whatever the bytes, a load finishes with at most
// the list's limit, every local entry a path that exists, and a save of what
// was loaded reads back the same entries.

#include "fuzz/FuzzInput.h"

#include "shell/RecentProjectsList.h"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("virodad-fuzz-recent-" + juce::String (getpid()));
    const auto file = folder.getChildFile ("Virodad_RecentProjects.json");
    folder.createDirectory();
    file.replaceWithData (data, size);

    RecentProjectsList list{file};
    list.load();
    const auto& entries = list.getEntries();
    VirodadFuzz::check ((int) entries.size() <= RecentProjectsList::maxEntries, "at most the limit");
    for (const auto& e : entries)
        VirodadFuzz::check (e.cloudId.isNotEmpty() || juce::File (e.path).existsAsFile(), "local entries exist");

    const auto loaded = entries;
    VirodadFuzz::check (list.save(), "saved");
    RecentProjectsList again{file};
    again.load();
    VirodadFuzz::check (again.getEntries().size() == loaded.size(), "read back whole");
    for (size_t i = 0; i < loaded.size() && i < again.getEntries().size(); ++i)
    {
        const auto& back = again.getEntries()[i];
        // A cloud entry is written by id and title; its path is not kept.
        VirodadFuzz::check (back.cloudId == loaded[i].cloudId
                                && (loaded[i].cloudId.isNotEmpty() ? back.title == loaded[i].title : back.path == loaded[i].path),
                            "read back in order");
    }
    return 0;
}
