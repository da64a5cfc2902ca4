/*
 * Keeps constant tables of pan, frequency and depth zones, one table per arrangement style, and a
 * profile list that points into them. Callers walk the list by count and index, or turn an id into
 * an index first and then fetch that entry. All of it has static storage, so returned references
 * and the zone pointers inside them stay valid for the whole run. Table rows are filled by
 * position, so the order of the struct's fields must not change without them.
 */
#include "mixer/visual/MixGuideProfiles.h"

#include <cstring>
#include <iterator>

namespace Virodad::VisualMixer
{
namespace
{
// clang-format off
const MixGuideZone rockZones[] = {
    {"Kick", -0.1f, 0.1f, 35.0f, 180.0f, -1.0f, -0.3f},
    {"Bass", -0.12f, 0.12f, 40.0f, 800.0f, -1.0f, -0.3f},
    {"Snare", -0.1f, 0.1f, 150.0f, 8000.0f, -1.0f, -0.3f},
    {"Lead vocal", -0.15f, 0.15f, 180.0f, 12000.0f, -1.0f, -0.3f},
    {"Toms", -0.65f, -0.2f, 70.0f, 1200.0f, -0.45f, 0.35f},
    {"Toms", 0.2f, 0.65f, 70.0f, 1200.0f, -0.45f, 0.35f},
    {"Rhythm guitar", -0.95f, -0.5f, 100.0f, 7000.0f, -0.45f, 0.35f},
    {"Rhythm guitar", 0.5f, 0.95f, 100.0f, 7000.0f, -0.45f, 0.35f},
    {"Keys", -0.45f, 0.45f, 150.0f, 7000.0f, -0.45f, 0.35f},
    {"Backing vocals", -0.85f, -0.35f, 250.0f, 10000.0f, 0.15f, 1.0f},
    {"Backing vocals", 0.35f, 0.85f, 250.0f, 10000.0f, 0.15f, 1.0f},
    {"Cymbals", -0.8f, 0.8f, 4000.0f, 18000.0f, 0.15f, 1.0f},
};
// Zones may overlap: a centred sound at 80 Hz lies in Kick, Sub bass and Bass at once.
const MixGuideZone clubZones[] = {
    {"Kick", -0.08f, 0.08f, 35.0f, 150.0f, -1.0f, -0.3f},
    {"Sub bass", -0.08f, 0.08f, 25.0f, 110.0f, -1.0f, -0.3f},
    {"Bass", -0.12f, 0.12f, 60.0f, 700.0f, -1.0f, -0.3f},
    {"Clap", -0.12f, 0.12f, 400.0f, 9000.0f, -1.0f, -0.3f},
    {"Lead synth", -0.3f, 0.3f, 300.0f, 10000.0f, -1.0f, 0.35f},
    {"Vocal", -0.18f, 0.18f, 200.0f, 11000.0f, -1.0f, -0.3f},
    {"Hi-hats", 0.1f, 0.55f, 5000.0f, 18000.0f, -0.45f, 0.35f},
    {"Percussion", -0.55f, -0.1f, 2000.0f, 16000.0f, -0.45f, 0.35f},
    {"Pluck", -0.75f, -0.3f, 700.0f, 9000.0f, -0.45f, 1.0f},
    {"Pluck", 0.3f, 0.75f, 700.0f, 9000.0f, -0.45f, 1.0f},
    {"Pad", -0.95f, 0.95f, 300.0f, 9000.0f, 0.15f, 1.0f},
    {"FX", -0.95f, 0.95f, 1500.0f, 16000.0f, 0.15f, 1.0f},
};
// A label is not a unique key: Ad-libs has one row per side, with mirrored pan ranges.
const MixGuideZone hiphopZones[] = {
    {"808", -0.08f, 0.08f, 25.0f, 200.0f, -1.0f, -0.3f},
    {"Kick", -0.08f, 0.08f, 40.0f, 160.0f, -1.0f, -0.3f},
    {"Snare", -0.1f, 0.1f, 180.0f, 9000.0f, -1.0f, -0.3f},
    {"Lead vocal", -0.12f, 0.12f, 180.0f, 11000.0f, -1.0f, -0.3f},
    {"Hi-hats", -0.05f, 0.45f, 5000.0f, 18000.0f, -0.45f, 0.35f},
    {"Percussion", -0.5f, -0.1f, 1500.0f, 16000.0f, -0.45f, 0.35f},
    {"Sample", -0.55f, 0.55f, 150.0f, 8000.0f, -0.45f, 1.0f},
    {"Ad-libs", -0.85f, -0.35f, 400.0f, 10000.0f, 0.15f, 1.0f},
    {"Ad-libs", 0.35f, 0.85f, 400.0f, 10000.0f, 0.15f, 1.0f},
    {"Pad", -0.9f, 0.9f, 400.0f, 8000.0f, 0.15f, 1.0f},
};
// Kick reaches back to depth 0.35 here, while the Kick rows of the other tables stop at -0.3.
const MixGuideZone balladZones[] = {
    {"Lead vocal", -0.1f, 0.1f, 180.0f, 12000.0f, -1.0f, -0.3f},
    {"Kick", -0.1f, 0.1f, 40.0f, 160.0f, -1.0f, 0.35f},
    {"Bass", -0.12f, 0.12f, 40.0f, 700.0f, -1.0f, -0.3f},
    {"Snare", -0.12f, 0.12f, 170.0f, 7000.0f, -0.45f, 0.35f},
    {"Piano", -0.5f, 0.5f, 80.0f, 10000.0f, -0.45f, 0.35f},
    {"Acoustic guitar", -0.85f, -0.4f, 90.0f, 9000.0f, -0.45f, 0.35f},
    {"Acoustic guitar", 0.4f, 0.85f, 90.0f, 9000.0f, -0.45f, 0.35f},
    {"Shaker", 0.2f, 0.6f, 4000.0f, 16000.0f, -0.45f, 1.0f},
    {"Backing vocals", -0.8f, -0.35f, 250.0f, 10000.0f, 0.15f, 1.0f},
    {"Backing vocals", 0.35f, 0.8f, 250.0f, 10000.0f, 0.15f, 1.0f},
    {"Strings", -0.95f, 0.95f, 150.0f, 9000.0f, 0.15f, 1.0f},
};
const MixGuideZone genericZones[] = {
    {"Low end", -0.15f, 0.15f, 20.0f, 200.0f, -1.0f, 1.0f},
    {"Lead", -0.18f, 0.18f, 200.0f, 12000.0f, -1.0f, 0.35f},
    {"Support", -0.7f, -0.25f, 200.0f, 12000.0f, -0.45f, 1.0f},
    {"Support", 0.25f, 0.7f, 200.0f, 12000.0f, -0.45f, 1.0f},
    {"Air", -0.9f, 0.9f, 6000.0f, 18000.0f, 0.15f, 1.0f},
};

// The "none" entry must stay first, because mixGuideProfileAt() falls back to index 0. Its null
// zones pointer goes with a count of 0, so a loop over zoneCount never reads it. The other counts
// come from std::size, so rows can be added to a table without touching this list.
const MixGuideProfile profiles[] = {
    MixGuideProfile{"none", "None", nullptr, 0},
    MixGuideProfile{"rock", "Rock band", rockZones, (int)std::size (rockZones)},
    MixGuideProfile{"club", "Club / EDM", clubZones, (int)std::size (clubZones)},
    MixGuideProfile{"hiphop", "Hip-hop", hiphopZones, (int)std::size (hiphopZones)},
    MixGuideProfile{"ballad", "Vocal ballad", balladZones, (int)std::size (balladZones)},
    MixGuideProfile{"generic", "Generic", genericZones, (int)std::size (genericZones)}
};
// clang-format on
} // namespace

int mixGuideProfileCount() { return (int)std::size (profiles); }

const MixGuideProfile& mixGuideProfileAt (int index)
{
    return index >= 0 && index < mixGuideProfileCount() ? profiles[index] : profiles[0];
}

std::optional<int> findMixGuideProfile (const char* id)
{
    // Compares the id, not the display name, and case counts: "rock" gives 1, "Rock" gives no
    // match. A null id skips strcmp and falls through to the empty result.
    for (int i = 0; i < mixGuideProfileCount(); ++i)
        if (id != nullptr && std::strcmp (profiles[i].id, id) == 0)
            return i;
    // An unknown id stays distinct from "none", which is found at index 0.
    return std::nullopt;
}
} // namespace Virodad::VisualMixer
