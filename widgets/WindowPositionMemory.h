#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <optional>

// Where each floating window was last put, by an opaque key the shell forms
// ("tab:Mixer", "effect:..."). At most 200 keys; the least recently
// remembered goes first. Kept in the settings file's "WindowPositions".
// Message thread only.
class WindowPositionMemory
{
public:
    struct Entry
    {
        juce::Rectangle<int> bounds;
        bool parented = false;
        juce::int64 sequence = 0;
    };

    struct Found
    {
        juce::Rectangle<int> bounds;
        bool parented = false;
    };

    static constexpr int capacity = 200;

    // Ignored for an empty key or a size of 0 or less.
    void remember (const juce::String& key, juce::Rectangle<int> bounds, bool parented);
    std::optional<Found> lookup (const juce::String& key) const;
    int size() const noexcept { return (int) entries.size(); }

    // Without a "WindowPositions" child the current entries stay.
    void loadFromXml (const juce::XmlElement& settingsRoot);
    void saveToXml (juce::XmlElement& settingsRoot) const;

private:
    std::map<juce::String, Entry> entries;
    juce::int64 nextSequence = 0;
};
