#pragma once

#include <optional>

// The built-in guides of the visual mixer: labelled zones where the parts of
// a typical arrangement sit in pan, frequency and depth. Constant data.
namespace Virodad::VisualMixer
{
struct MixGuideZone
{
    const char* label;
    float panMin, panMax, lowHz, highHz, depthMin, depthMax; // depth -1 nearest (loudest) .. 1 farthest
};

struct MixGuideProfile
{
    const char* id;
    const char* name;
    const MixGuideZone* zones;
    int zoneCount;
};

int mixGuideProfileCount();
// Any index outside 0..5 gives the "none" profile.
const MixGuideProfile& mixGuideProfileAt (int index);
std::optional<int> findMixGuideProfile (const char* id);
} // namespace Virodad::VisualMixer
