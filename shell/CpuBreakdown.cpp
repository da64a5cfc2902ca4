/*
 * Collects one labelled load for each instrument, effect slot and connection, then hands the rows
 * to the ranking, which cleans, sorts, cuts and sums them. Loads come from the engine's meter
 * bank, except those of the connections, which the caller passes in. Only the slot lists need a
 * lock, and it is merely tried, so a snapshot can lack the rows of a chain that was busy at that
 * moment.
 */
#include "shell/CpuBreakdown.h"

#include "engine/HostAudioProcessor.h"
#include "engine/render/EffectChainRender.h"
#include "store/AppState.h"

#include <algorithm>

namespace Virodad
{
namespace
{
constexpr float shownAbove = 0.0005f;
constexpr size_t keptRows = 24;

// A hosted instrument takes precedence over a built-in one; a track with neither gives an empty
// string.
juce::String instrumentNameOf (Track& track)
{
    if (track.hostedInstrument != nullptr)
        return track.hostedInstrument->getName();
    if (track.builtInInstrument != nullptr)
        return track.builtInInstrument->getName();
    return {};
}

// The slot list only when it is free this moment: the breakdown never waits on the render.
template <typename Slots, typename Add>
void addSlotLoads (juce::SpinLock& lock, const Slots& slots, const EngineMeterBank& meters, int meterTrack,
                   const juce::String& prefix, Add&& add)
{
    // When the try fails, the chain's load is absent from the total too, until a later gather gets
    // the lock.
    const juce::SpinLock::ScopedTryLockType held (lock);
    if (! held.isLocked())
        return;
    for (auto* slot : slots)
        if (slot != nullptr)
            add (prefix + slot->name, meters.readSlotMeter (meterTrack, slotMeterKey (slot)).value2);
}
} // namespace

CpuBreakdownSnapshot rankCpuBreakdown (std::vector<CpuBreakdownSnapshot::Entry> entries)
{
    // Must precede the sort, because a NaN would break the ordering the comparison has to provide.
    // 1.7 becomes 1, NaN and infinity become 0.
    for (auto& e : entries)
        e.fraction = std::isfinite (e.fraction) ? juce::jlimit (0.0f, 1.0f, e.fraction) : 0.0f;
    // Stable, so rows with equal loads keep the order they were gathered in.
    std::stable_sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b) { return a.fraction > b.fraction; });
    if (entries.size() > keptRows)
        entries.resize (keptRows);
    CpuBreakdownSnapshot snapshot;
    for (const auto& e : entries)
        snapshot.total += e.fraction;
    snapshot.total = juce::jlimit (0.0f, 1.0f, snapshot.total);
    snapshot.entries = std::move (entries);
    return snapshot;
}

CpuBreakdownSnapshot gatherCpuBreakdown (HostAudioProcessor& engine, const VirodadStore::AppState& state,
                                         const std::vector<std::pair<juce::String, float>>& connectionLoads)
{
    std::vector<CpuBreakdownSnapshot::Entry> entries;
    entries.reserve (64);
    const auto add = [&entries] (const juce::String& label, float load)
    {
        // A NaN load fails this comparison as well and gets no row.
        if (load > shownAbove)
            entries.push_back ({label, load});
    };
    const auto& meters = engine.meterBank;
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
    {
        auto* track = engine.getTrack (i);
        if (track == nullptr)
            continue;
        const auto instrument = instrumentNameOf (*track);
        // The first track named Bass gives "Track 1 - Bass". The stored track list may be shorter
        // than maxTracks, hence the bounds check; without a stored name the instrument's name
        // stands in.
        auto label = "Track " + juce::String (i + 1);
        if (i < (int) state.tracks.size() && state.tracks[(size_t) i].name.isNotEmpty())
            label << " - " << state.tracks[(size_t) i].name;
        else if (instrument.isNotEmpty())
            label << " - " << instrument;
        if (track->hostedInstrument != nullptr || track->builtInInstrument != nullptr)
            add (label + " | " + (instrument.isNotEmpty() ? instrument : juce::String ("Instrument")) + " (instr)",
                 meters.getTrackInstrumentLoad (i));
        addSlotLoads (track->effectChainLock, track->effectSlots, meters, i, label + " | ", add);
    }
    // The master's slot meters are read under masterSlotsIndex where a track's are read under its
    // index.
    addSlotLoads (engine.masterChainLock, engine.masterEffectSlots, meters, EngineMeterBank::masterSlotsIndex, "Master | ", add);
    for (const auto& [name, load] : connectionLoads)
        add ("WS | " + name, load);
    return rankCpuBreakdown (std::move (entries));
}
} // namespace Virodad
