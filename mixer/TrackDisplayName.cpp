/*
 * Numbers unnamed tracks from one: index 0 gives "Track 1".
 */
#include "mixer/TrackDisplayName.h"

#include "store/TrackState.h"

namespace Virodad
{
juce::String trackDisplayName (const VirodadStore::TrackState& t)
{
    return t.name.isNotEmpty() ? t.name : "Track " + juce::String (t.index + 1);
}
} // namespace Virodad
