/*
 * Holds the fixed table of master layouts and translates between layout ids, JUCE channel sets and
 * the graph's bus descriptions. Ids are sanitised before they index the table. The order of
 * speakers in a row is the channel order of the master bus, so the fold-down and panning gains
 * depend on it.
 */
#include "engine/master/MasterLayoutTable.h"

namespace Virodad
{
namespace
{
// One over the square root of two, about -3 dB: the centre goes to both sides at this gain, which
// keeps its power at 0.5 + 0.5 = 1.
constexpr float h = 0.70710677f;

constexpr MasterSpeaker L{"L", -30.0f, 0.0f, false, 1.0f, 0.0f};
constexpr MasterSpeaker R{"R", 30.0f, 0.0f, false, 0.0f, 1.0f};
constexpr MasterSpeaker C{"C", 0.0f, 0.0f, false, h, h};
// Both fold gains are zero, so the stereo fold-down leaves this channel out.
constexpr MasterSpeaker Lfe{"LFE", 0.0f, 0.0f, true, 0.0f, 0.0f};
constexpr MasterSpeaker Ls{"Ls", -110.0f, 0.0f, false, h, 0.0f};
constexpr MasterSpeaker Rs{"Rs", 110.0f, 0.0f, false, 0.0f, h};
constexpr MasterSpeaker Lrs{"Lrs", -135.0f, 0.0f, false, h, 0.0f};
constexpr MasterSpeaker Rrs{"Rrs", 135.0f, 0.0f, false, 0.0f, h};
constexpr MasterSpeaker Lss{"Lss", -90.0f, 0.0f, false, h, 0.0f};
constexpr MasterSpeaker Rss{"Rss", 90.0f, 0.0f, false, 0.0f, h};
constexpr MasterSpeaker Tfl{"Tfl", -45.0f, 45.0f, false, h, 0.0f};
constexpr MasterSpeaker Tfr{"Tfr", 45.0f, 45.0f, false, 0.0f, h};
constexpr MasterSpeaker Trl{"Trl", -135.0f, 45.0f, false, 0.5f, 0.0f};
constexpr MasterSpeaker Trr{"Trr", 135.0f, 45.0f, false, 0.0f, 0.5f};

// Each id must equal its index, and channelCount the number of speakers listed; the remaining
// entries keep their defaults.
const std::array<MasterLayoutInfo, masterLayoutCount> table{{
    {0, "Stereo", 2, false, {L, R}},
    {1, "5.1", 6, false, {L, R, C, Lfe, Ls, Rs}},
    {2, "7.1", 8, false, {L, R, C, Lfe, Lrs, Rrs, Lss, Rss}},
    {3, "5.1.4", 10, true, {L, R, C, Lfe, Ls, Rs, Tfl, Tfr, Trl, Trr}},
    {4, "7.1.4", 12, true, {L, R, C, Lfe, Lrs, Rrs, Lss, Rss, Tfl, Tfr, Trl, Trr}},
}};
} // namespace

const MasterLayoutInfo& masterLayoutInfo (int layoutId) noexcept
{
    return table[(size_t)sanitizeMasterLayout (layoutId)];
}

juce::AudioChannelSet masterLayoutChannelSet (int layoutId)
{
    using T = juce::AudioChannelSet;
    juce::AudioChannelSet set;
    const int id = sanitizeMasterLayout (layoutId);
    set.addChannel (T::left);
    set.addChannel (T::right);
    if (id == 0)
        return set;

    set.addChannel (T::centre);
    set.addChannel (T::LFE);
    set.addChannel (T::leftSurround);
    set.addChannel (T::rightSurround);
    // A JUCE set orders channels by type, not by insertion. The rears of 7.1 use the plain
    // surround types, which come before the side types, and so match the table's Lrs, Rrs, Lss,
    // Rss.
    if (id == 2 || id == 4)
    {
        set.addChannel (T::leftSurroundSide);
        set.addChannel (T::rightSurroundSide);
    }
    if (id == 3 || id == 4)
    {
        set.addChannel (T::topFrontLeft);
        set.addChannel (T::topFrontRight);
        set.addChannel (T::topRearLeft);
        set.addChannel (T::topRearRight);
    }
    return set;
}

BusFormat masterBusDescription (int layoutId) noexcept
{
    const auto& row = masterLayoutInfo (layoutId);
    if (row.id == 0)
        return {1, 2, 0};
    return {2, row.channelCount, row.id};
}

const MasterLayoutInfo& masterLayoutInfo (const BusFormat& description) noexcept
{
    return masterLayoutInfo (description.busKind == 2 ? (int)description.layoutId : 0);
}
} // namespace Virodad
