/*
 * Looks up the track's kit engine, searches its pattern names in index order and converts the
 * first match that yields a pattern. The result is a copy, apart from the engine's own data.
 */
#include "shell/ops/KitPatternSource.h"

#include "engine/HostAudioProcessor.h"
#include "engine/beats/KitBeatsEngine.h"

namespace Virodad
{
std::optional<DrumPattern> findKitPattern (HostAudioProcessor& engine, int trackIndex, const juce::String& name,
                                           juce::StringArray& drumRows)
{
    // The index is checked before the engine is asked for the track.
    const auto* track = trackIndex >= 0 && trackIndex < HostAudioProcessor::maxTracks ? engine.getTrack (trackIndex) : nullptr;
    const auto* kit = track != nullptr ? dynamic_cast<const KitBeatsEngine*> (track->beatsEngine) : nullptr;
    if (kit == nullptr)
        return std::nullopt;
    const auto names = kit->getPatternNames();
    for (int i = 0; i < names.size(); ++i)
    {
        const auto* stored = names[i] == name ? kit->getPattern (i) : nullptr;
        if (stored == nullptr)
            continue;
        DrumPattern pattern;
        pattern.name = stored->name;
        // A stored length of 2 becomes 4 and one of 100 becomes 64; velocities and pans are
        // requested for this limited count.
        pattern.steps = juce::jlimit (4, 64, stored->length);
        for (const auto& [drum, steps] : stored->steps)
            pattern.rows[drum] = {steps, ::DrumPattern::velocityValues (*stored, drum, pattern.steps),
                                  ::DrumPattern::panValues (*stored, drum, pattern.steps)};
        // Written on success alone; a failed search leaves the caller's list as it was.
        drumRows = kit->getRowNames();
        return pattern;
    }
    return std::nullopt;
}
} // namespace Virodad
