/*
 * Picks the tracks a freeze may touch, renders them to files, writes the results to the store and
 * later tells whether a frozen track still matches its render. The link between these steps is a
 * signature, a hash over the track's sound-related state, its clips and the project's tempo and
 * meter. It is stored when results are applied and computed again by the status cache. Rendering
 * works only on the engine and the items; the store changes in the apply and unfreeze steps.
 */
#include "shell/ops/TrackFreeze.h"

#include "engine/export/TrackFreeze.h"
#include "store/actions/TrackActions.h"
#include "store/json/AutomationLaneJson.h"
#include "store/json/ContentJson.h"
#include "store/json/DeviceSlotJson.h"
#include "store/dispatch/TypedDispatch.h"

#include <algorithm>

namespace Virodad
{
namespace
{
using Type = VirodadStore::TrackState::Type;

// Both ends of the range are included.
bool isLiveInputId (juce::int64 id)
{
    return id >= -999999 && id <= -1000;
}

// Feeds the signature, so a change to this format makes stored signatures stop matching.
juce::String json (const juce::var& v)
{
    return juce::JSON::toString (v, false, 15);
}

// As juce::String::hashCode64 over the text's code points.
juce::int64 hashText (const juce::String& text)
{
    // Unsigned, so overflow wraps in a defined way. "ab" gives 97 * 101 + 98 = 9895.
    juce::uint64 h = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        h = h * 101 + (juce::uint64)p.getAndAdvance();
    return (juce::int64)h;
}
} // namespace

// Keeps the requested order and drops bus tracks, repeats and indices out of range: with five
// non-bus tracks, {3, 3, 9} gives {3}.
std::vector<int> collectFreezableTrackIndices (const VirodadStore::AppState& state, const std::vector<int>& requested)
{
    std::vector<int> kept;
    for (const int index : requested)
        if (index >= 0 && index < (int)state.tracks.size() && state.tracks[(size_t)index].type != Type::Bus
            && std::find (kept.begin(), kept.end(), index) == kept.end())
            kept.push_back (index);
    return kept;
}

// True when the instrument or at least one effect takes its sidechain from an id in the live input
// range.
bool isKeyedByLiveInput (const VirodadStore::TrackState& track)
{
    if (isLiveInputId (track.instrumentSidechainSourceTrackId))
        return true;
    return std::any_of (track.effects.begin(), track.effects.end(),
                        [] (const auto& slot) { return isLiveInputId (slot.sidechainSourceTrackId); });
}

// The order of the parts and their separators belong to the signature: altering either makes
// existing freezes read as changed. The track's name and its own freeze fields are not read, so
// renaming or applying a freeze result leaves the signature alone. An index out of range gives 0.
juce::int64 computeFreezeSignature (const VirodadStore::AppState& state, int trackIndex)
{
    if (trackIndex < 0 || trackIndex >= (int)state.tracks.size())
        return 0;
    const auto& t = state.tracks[(size_t)trackIndex];
    juce::String text;
    text << t.instrumentPluginPath << "|" << t.internalInstrumentId << "|";
    text << json (t.internalInstrumentState) << "|" << json (t.instrumentModulatorSlots) << "|";
    text << t.beatsKitName << "|" << json (t.beatsEngineState) << "|";
    text << juce::String (t.instrumentOutputGainDb) << "|" << juce::String (t.instrumentOutputPan) << "|"
         << (t.effectChainBypassed ? "1" : "0") << "|";
    // Written only when set, so a track without an offset has the same text as if this part did
    // not exist.
    if (t.midiPlaybackOffsetMs != 0)
        text << "midiPlaybackOffsetMs=" << juce::String (t.midiPlaybackOffsetMs) << "|";
    for (const auto& slot : t.effects)
        text << json (VirodadStore::effectSlotStateToVar (slot)) << "|";
    for (const auto& slot : t.midiEffects)
        text << json (VirodadStore::midiEffectSlotStateToVar (slot)) << "|";
    for (const auto& lane : t.automationLanes)
        text << json (VirodadStore::automationLaneToVar (lane)) << "|";
    // An id without a clip in the state is skipped.
    for (const auto id : t.contentIds)
        if (const auto* clip = state.findContent (id))
            text << json (VirodadStore::contentStateToVar (*clip)) << "|";
    text << juce::String (state.project.bpm) << "|";
    for (const auto& p : state.project.tempoPoints)
        text << juce::String (p.beat) << "," << juce::String (p.bpm) << ";";
    for (const auto& m : state.project.meterPoints)
        text << juce::String (m.bar) << "," << juce::String (m.numerator) << "/" << juce::String (m.denominator) << ";";
    return hashText (text);
}

// Gives 0 for a track that isn't frozen or doesn't exist, 1 when the signature still matches and 2
// when it differs. Hashing serialises the whole track, so a result is reused for up to 500 ms and
// an edit may show that much later.
int FreezeStatusCache::statusOf (const VirodadStore::AppState& state, int trackIndex, juce::uint32 nowMs)
{
    if (trackIndex < 0 || trackIndex >= (int)state.tracks.size())
        return 0;
    const auto& track = state.tracks[(size_t)trackIndex];
    if (!track.frozen)
    {
        // Dropping the entry makes a track that is frozen again get checked at once.
        entries.erase (track.index);
        return 0;
    }
    auto& entry = entries[track.index];
    // Status 0 marks a new entry. The unsigned difference survives the counter's wrap: checked at
    // 4294967200 and asked at 100 gives 196 ms.
    if (entry.status != 0 && nowMs - entry.checkedMs <= 500)
        return entry.status;
    entry.status = computeFreezeSignature (state, trackIndex) == track.freezeSignature ? 1 : 2;
    entry.checkedMs = nowMs;
    return entry.status;
}

// Renders one item after another and stops at the first failure or exit request. Items finished
// before that keep `rendered` set, so the caller can tell which files were completed. On an exit
// seen between items, `errorText` isn't written here.
bool renderFreezeItems (HostAudioProcessor& engine, std::vector<FreezeItem>& items,
                        const std::function<bool()>& shouldExit,
                        const std::function<void (const juce::String&, double)>& report, juce::String& errorText)
{
    const int n = (int)items.size();
    for (int j = 0; j < n; ++j)
    {
        if (shouldExit())
            return false;
        auto& item = items[(size_t)j];
        const auto status = n > 1 ? "Rendering " + item.trackName + " (" + juce::String (j + 1) + "/" + juce::String (n) + ")..."
                                  : "Rendering " + item.trackName + "...";
        report (status, (double)j / n);
        item.sampleRate = engine.getEngineSampleRate();
        item.rendered = engine.renderTrackFreezeToWavFile (
            item.trackIndex, item.file,
            [&] (double fraction)
            {
                // Spreads progress evenly over the items: the second of four, half done, reports
                // (1 + 0.5) / 4 = 0.375. Returning false asks the engine to stop.
                report (status, ((double)j + fraction) / n);
                return !shouldExit();
            },
            errorText, item.lengthSeconds);
        if (!item.rendered)
            return false;
    }
    // An exit request that arrives after the last render still counts as a cancel.
    return !shouldExit();
}

// Applies each item without looking at `rendered`, so it expects a list whose renders all
// succeeded.
void applyFreezeResults (VirodadStore::StateStore& store, const std::vector<FreezeItem>& items)
{
    const VirodadStore::StateStore::ScopedTransaction group (store, items.size() > 1 ? "Freeze tracks" : "Freeze track");
    for (const auto& item : items)
    {
        VirodadStore::ApplyFreezeResultAction apply;
        apply.trackIndex = item.trackIndex;
        apply.freezeFilePath = item.file.getFullPathName();
        apply.freezeSampleRate = item.sampleRate;
        apply.freezeLengthSeconds = item.lengthSeconds;
        // Taken from the store as it stands now; FreezeStatusCache compares later states with this
        // value.
        apply.freezeSignature = computeFreezeSignature (store.getState(), item.trackIndex);
        apply.undo = VirodadStore::makeActionUndoInfo ("Freeze track", true, false);
        store.dispatch (apply);
    }
}

bool unfreezeTracks (VirodadStore::StateStore& store, const std::vector<int>& requested)
{
    std::vector<int> frozen;
    for (const int index : collectFreezableTrackIndices (store.getState(), requested))
        if (store.getState().tracks[(size_t)index].frozen)
            frozen.push_back (index);
    // Leaves before the transaction opens, so a request without frozen tracks dispatches nothing.
    if (frozen.empty())
        return false;
    const VirodadStore::StateStore::ScopedTransaction group (store,
                                                             frozen.size() > 1 ? "Unfreeze tracks" : "Unfreeze track");
    for (const int index : frozen)
    {
        VirodadStore::SetTrackFrozenAction thaw;
        thaw.trackIndex = index;
        thaw.frozen = false;
        thaw.undo = VirodadStore::makeActionUndoInfo ("Freeze track", true, false);
        VirodadStore::dispatchSetTrackFrozenAction (store, thaw);
    }
    return true;
}
} // namespace Virodad
