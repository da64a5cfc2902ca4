#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Finds the theme file at start-up, loads it into the palette and pushes the
// new theme into the look-and-feel and every window; records the theme the
// user picks; can poll the file for changes. A member of the main content
// component, on the message thread.
class ThemeFileWatcher : private juce::Timer
{
public:
    ThemeFileWatcher();
    ~ThemeFileWatcher() override;

    // Called at the end of every application of a theme to the interface.
    std::function<void()> onThemeApplied;

    // Where the theme is looked for: "active_theme.txt", the themes folder's
    // "Default.json", then "_theme.json"; the themes folder's "Default.json"
    // is named even when it is missing.
    static juce::File findThemeFile (const juce::File& exeFolder);
    juce::File findThemeFile() const { return findThemeFile (exeFolder); }

    // Loads the file if it exists (applying it while an owner is set), then
    // polls it with the period (at least 1 ms).
    void startWatching (const juce::File& file, juce::Component* owner, int periodMs);
    void stopWatching() { stopTimer(); }

    void applyThemeToUi();

    // The user's pick: recorded in "active_theme.txt" (even when it then
    // fails to load) and applied.
    void selectThemeFile (const juce::File& file);

    const juce::File& getThemeFile() const noexcept { return themeFile; }

    // Tests point the watcher at another folder than the executable's.
    void setExecutableFolder (const juce::File& folder) { exeFolder = folder; }

    // One poll, as the timer makes it.
    void poll() { timerCallback(); }

private:
    void timerCallback() override;

    juce::File themeFile;
    juce::Component* owner = nullptr; // not owned
    juce::File exeFolder;

    // A changed file is loaded only once two polls in a row saw the same
    // size and modification time, so a file still being written is left
    // alone until the writer is done.
    juce::int64 pendingSize = -1;
    juce::Time pendingTime;

    // A file that failed to load is tried again only once it changes, so a
    // broken theme is not re-read on every poll.
    juce::int64 failedSize = -1;
    juce::Time failedTime;
};
