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
    // instrument does not report yet selects the index once and then only
    // waits for the name, for nameWaitMs: a program the user picks meanwhile
    // is not taken back. The others go. Returns the tracks whose entries went.
    static constexpr juce::uint32 nameWaitMs = 10000;
    std::vector<int> apply (const std::function<juce::AudioPluginInstance* (int trackIndex)>& instrumentOf,
                            juce::uint32 nowMs = juce::Time::getMillisecondCounter());

    bool isPending (int trackIndex) const { return entries.count (trackIndex) != 0; }
    size_t size() const noexcept { return entries.size(); }
    void clear() { entries.clear(); }

private:
    struct Entry
    {
        int programIndex = 0;
        juce::String programName;
        bool indexSelected = false;
        juce::uint32 indexSelectedAtMs = 0;
    };
    std::map<int, Entry> entries;
};

// Only the letters and digits, lower-cased: "Grand Piano (Soft)" -> "grandpianosoft".
juce::String normalisedProgramName (const juce::String& name);
} // namespace Virodad
