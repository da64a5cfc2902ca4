#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <vector>

namespace Virodad
{
// Program choices for hosted instruments that could not be applied yet (the
// plug-in still loads, or reports its program names late). One entry per
// track; a newer choice replaces the older. Message thread.
class PendingInstrumentPrograms
{
public:
    void queue (int trackIndex, int programIndex, const juce::String& programName);

    // Applies, in track order, every entry whose track has an instrument with
    // programs: the first program whose name matches (letters and digits,
    // lower-cased), else the stored index, clamped. An entry with a name the
    // instrument does not report yet stays for a later call; the others go.
    // Returns the tracks whose entries went.
    std::vector<int> apply (const std::function<juce::AudioPluginInstance* (int trackIndex)>& instrumentOf);

    bool isPending (int trackIndex) const { return entries.count (trackIndex) != 0; }
    size_t size() const noexcept { return entries.size(); }
    void clear() { entries.clear(); }

private:
    struct Entry
    {
        int programIndex = 0;
        juce::String programName;
    };
    std::map<int, Entry> entries;
};

// Only the letters and digits, lower-cased: "Grand Piano (Soft)" -> "grandpianosoft".
juce::String normalisedProgramName (const juce::String& name);
} // namespace Virodad
