#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// The shell's recent projects, newest first: local files by path, cloud
// projects by id and title. Message thread.
class RecentProjectsList
{
public:
    struct Entry
    {
        juce::String path;
        juce::String cloudId; // empty for a local file
        juce::String title;
    };

    static constexpr int maxEntries = 15;

    // Where save writes; the Documents folder "Virodad" unless set (tests).
    explicit RecentProjectsList (juce::File storage = {});

    // The file read and written; an older list lying directly in Documents is
    // moved into the "Virodad" folder first.
    juce::File getFile() const;
    // Reads the stored list (local files that no longer exist are dropped);
    // a missing or malformed file leaves the list as it is.
    void load();

    void addFile (const juce::File& file);
    void removeLocalProject (const juce::String& path);
    void clear();
    // A cloud project by id; an empty id adds nothing.
    void addCloudProject (const juce::String& cloudId, const juce::String& title);
    bool save() const;

    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    std::function<void()> onChanged;

private:
    juce::File storage;
    bool storageOverridden = false;
    std::vector<Entry> entries;
};
