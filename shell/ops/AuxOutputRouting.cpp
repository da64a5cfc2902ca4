/*
 * Lists where an instrument's aux output can go, numbers those targets as menu items, and applies
 * the picked item to the store. instrumentOutputTargets builds the list, the item id functions
 * encode it, decodeAuxMenuResult turns the menu result back into a bus and a choice, and
 * applyAuxMenuChoice dispatches the change. A choice carries only an index, so the list passed
 * when applying must have the order the menu was built from.
 */
#include "shell/ops/AuxOutputRouting.h"

#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "store/actions/TrackActions.h"

#include <algorithm>

namespace Virodad
{
namespace
{
using Type = VirodadStore::TrackState::Type;

// Returns a copy that callers may edit before dispatching it. A bus without a stored entry gives
// an empty list, the same as one routed nowhere.
std::vector<juce::int64> storedTargets (const VirodadStore::TrackState& track, int busIndex)
{
    if (busIndex < 0 || busIndex >= (int)track.instrumentAuxOutputTargets.size())
        return {};
    return track.instrumentAuxOutputTargets[(size_t)busIndex];
}

void dispatchTargets (VirodadStore::StateStore& store, int trackIndex, int busIndex, std::vector<juce::int64> targets)
{
    VirodadStore::SetInstrumentAuxOutputTargetsAction set;
    set.trackIndex = trackIndex;
    set.busIndex = busIndex;
    set.targets = std::move (targets);
    set.undo = VirodadStore::makeActionUndoInfo ("Set instrument aux output targets", true, false);
    store.dispatch (set);
}

// Track indices can shift when tracks are added, so routing to a new bus holds on to ids and looks
// the index up again here.
int findTrackById (const VirodadStore::AppState& state, juce::int64 id)
{
    for (int i = 0; i < (int)state.tracks.size(); ++i)
        if (state.tracks[(size_t)i].trackId == id)
            return i;
    return -1;
}
} // namespace

std::vector<OutputTarget> listBusTrackOutputTargets (const VirodadStore::AppState& state, int trackIndex)
{
    std::vector<OutputTarget> out;
    for (int i = 0; i < (int)state.tracks.size(); ++i)
    {
        const auto& t = state.tracks[(size_t)i];
        // The track itself is left out so that it is not offered as its own destination.
        if (i == trackIndex || t.type != Type::Bus)
            continue;
        out.push_back ({t.trackId, (t.name.isNotEmpty() ? t.name : "Track " + juce::String (i + 1)) + " Bus"});
    }
    return out;
}

std::vector<std::pair<int, juce::String>> audioInterfaceOutputChoices (const juce::StringArray& names,
                                                                       const juce::BigInteger& activeMask)
{
    // An empty mask counts as all channels active. The size test comes first, so asking for the
    // channel after the last one is simply false.
    auto active = [&] (int c) { return c < names.size() && (activeMask.isZero() || activeMask[c]); };
    std::vector<std::pair<int, juce::String>> out;
    for (int c = 0; c < names.size(); ++c)
    {
        if (!active (c))
            continue;
        // Pairs form from neighbouring active channels, wherever they start. With four channels
        // and 0, 2 and 3 active, the result is "Out 1" with value 0 and "Out 3/4" with value 2.
        if (active (c + 1))
        {
            out.emplace_back (c, "Out " + juce::String (c + 1) + "/" + juce::String (c + 2) + " (" + names[c] + " / "
                                     + names[c + 1] + ")");
            // Skips the second channel of the pair, on top of the loop's own step.
            ++c;
        }
        else
        {
            out.emplace_back (c, "Out " + juce::String (c + 1) + " (" + names[c] + ")");
        }
    }
    return out;
}

std::vector<OutputTarget> interfaceOutputTargets (const std::vector<std::pair<int, juce::String>>& choices)
{
    std::vector<OutputTarget> out;
    for (const auto& [channel, label] : choices)
        out.push_back ({interfaceOutputTargetId (channel), label});
    return out;
}

std::vector<OutputTarget> instrumentOutputTargets (const VirodadStore::AppState& state, int trackIndex,
                                                   const std::vector<OutputTarget>& interfaceTargets)
{
    // Master has id 0 and comes first, then bus tracks, then interface outputs; this order sets
    // the target indices used by the menu.
    std::vector<OutputTarget> out{{0, "Master"}};
    for (auto& t : listBusTrackOutputTargets (state, trackIndex))
        out.push_back (std::move (t));
    out.insert (out.end(), interfaceTargets.begin(), interfaceTargets.end());
    return out;
}

// Each bus owns a block of 1000 ids. Bus 0 has targets from 1, none at 999 and new bus at 1000;
// bus 1 starts at 1001. Target indices must stay below 998 or they run into the two fixed items.
int auxNoneItemId (int busIndex) { return 1000 * (busIndex + 1) - 1; }
int auxTargetItemId (int busIndex, int targetIndex) { return 1000 * busIndex + 1 + targetIndex; }
int auxNewBusItemId (int busIndex) { return 1000 * (busIndex + 1); }

AuxMenuChoice decodeAuxMenuResult (int result, int targetCount)
{
    AuxMenuChoice choice;
    if (result <= 0)
        return choice;
    // Subtracting 1 first keeps the last item in its own block: 1000 gives bus 0 with k = 999, and
    // 1001 gives bus 1 with k = 0.
    choice.busIndex = (result - 1) / 1000;
    const int k = (result - 1) % 1000;
    if (k == 998)
        choice.kind = AuxMenuChoice::none;
    else if (k == 999)
        choice.kind = AuxMenuChoice::newBusTrack;
    else if (k < targetCount)
    {
        choice.kind = AuxMenuChoice::toggleTarget;
        choice.targetIndex = k;
    }
    return choice;
}

juce::String auxBusMenuName (const juce::String& pluginBusName, int busIndex, const std::vector<juce::int64>& stored,
                             const std::vector<OutputTarget>& targets, bool withRouting)
{
    // Unnamed buses count from 2, so index 0 reads "Bus 2".
    auto name = pluginBusName.isNotEmpty() ? pluginBusName : "Bus " + juce::String (busIndex + 2);
    if (!withRouting)
        return name;
    // Shows the first stored id that is still among the targets; the suffix counts all other
    // stored ids, found or not. With 7 and 0 stored and no target 7, the name ends in "-> Master
    // +1".
    for (const auto id : stored)
        for (const auto& t : targets)
            if (t.id == id)
            {
                name << "  -> " << t.name;
                if (stored.size() > 1)
                    name << " +" << juce::String ((int)stored.size() - 1);
                return name;
            }
    return name;
}

bool applyAuxMenuChoice (VirodadStore::StateStore& store, int trackIndex, const AuxMenuChoice& choice,
                         const std::vector<OutputTarget>& targets, const juce::String& busName)
{
    const auto& state = store.getState();
    if (trackIndex < 0 || trackIndex >= (int)state.tracks.size())
        return false;
    switch (choice.kind)
    {
        case AuxMenuChoice::none: dispatchTargets (store, trackIndex, choice.busIndex, {}); return true;
        case AuxMenuChoice::newBusTrack:
            return routeInstrumentOutputToNewBus (store, trackIndex, choice.busIndex, busName);
        case AuxMenuChoice::toggleTarget:
        {
            if (choice.targetIndex < 0 || choice.targetIndex >= (int)targets.size())
                return false;
            // The dispatch replaces the bus's whole list, so the toggle starts from the stored one
            // to keep the other targets. With 5 and 0 stored, picking 5 leaves 0.
            auto list = storedTargets (state.tracks[(size_t)trackIndex], choice.busIndex);
            const auto id = targets[(size_t)choice.targetIndex].id;
            if (const auto it = std::find (list.begin(), list.end(), id); it != list.end())
                list.erase (it);
            else
                list.push_back (id);
            dispatchTargets (store, trackIndex, choice.busIndex, std::move (list));
            return true;
        }
        case AuxMenuChoice::invalid: break;
    }
    return false;
}

bool routeInstrumentOutputToNewBus (VirodadStore::StateStore& store, int trackIndex, int busIndex,
                                    const juce::String& busName)
{
    if (busIndex < 0 || busIndex > 15 || trackIndex < 0 || trackIndex >= (int)store.getState().tracks.size())
        return false;
    // Taken as an id because adding the bus track may move the source to another index.
    const auto sourceId = store.getState().tracks[(size_t)trackIndex].trackId;
    const auto newId = store.nextEntityId();
    const auto name = busName.trim().isNotEmpty() ? busName.trim() : "Bus " + juce::String (busIndex + 2);

    // Groups adding, renaming and routing under one name. It opens after the argument checks, so a
    // refused call starts no transaction, and it ends on every return below.
    const VirodadStore::StateStore::ScopedTransaction group (store, "Route instrument output to a new bus");
    VirodadStore::AddTrackAction add;
    add.trackType = (int)Type::Bus;
    add.insertIndex = -1;
    add.trackId = newId;
    add.colorIndex = -1;
    add.undo = VirodadStore::makeActionUndoInfo ("Add track", true, false);
    store.dispatch (add);
    // The new track is found by the id chosen above, not by an assumed position; if it is absent,
    // nothing is renamed or routed.
    const int busTrack = findTrackById (store.getState(), newId);
    if (busTrack < 0)
        return false;
    VirodadStore::SetTrackNameAction rename;
    rename.trackIndex = busTrack;
    rename.name = name;
    rename.undo = VirodadStore::makeActionUndoInfo ("Rename track", true, false);
    store.dispatch (rename);
    const int source = findTrackById (store.getState(), sourceId);
    if (source < 0)
        return false;
    // Read from the state after the add and rename, and extended, so the output keeps its existing
    // targets and gains the new bus once.
    auto list = storedTargets (store.getState().tracks[(size_t)source], busIndex);
    if (std::find (list.begin(), list.end(), newId) == list.end())
        list.push_back (newId);
    dispatchTargets (store, source, busIndex, std::move (list));
    return true;
}
} // namespace Virodad
