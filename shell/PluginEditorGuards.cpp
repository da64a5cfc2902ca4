/*
 * Brings the open editor windows in line with a new state before the engine is synced to it. First
 * the window keys move from engine track indices to the indices their tracks have in the new
 * state, and windows of vanished tracks are dropped. Then each remaining window is checked, with
 * its key now read as a state index, and closed if its plug-in will not survive. The beats
 * editor's bindings are checked separately. All of it compares the new state with the engine's old
 * contents, so it has to run before the sync.
 */
#include "shell/PluginEditorGuards.h"

#include "Common/AppLog.h"
#include "plugins/PluginGestureUndo.h"

#include <algorithm>

namespace Virodad
{
namespace
{
// Gives null for any index outside the state, including the master's -1.
const VirodadStore::TrackState* stateTrack (const VirodadStore::AppState& state, int i)
{
    return i >= 0 && i < (int)state.tracks.size() ? &state.tracks[(size_t)i] : nullptr;
}

void unwatch (juce::AudioPluginInstance* instance)
{
    if (instance != nullptr)
        PluginGestureUndo::instance().unwatchProcessor (instance);
}

// The engine track that becomes state track i: the one with its uid, else
// the one at that index (a state whose tracks carry no engine uid yet).
Track* engineTrackFor (const VirodadStore::AppState& state, HostAudioProcessor& engine, int i)
{
    // If state track 0 carries the uid that engine track 2 has, engine track 2 is returned. The
    // index fallback below also applies when the state has a uid but no engine track matches it.
    if (const auto* s = stateTrack (state, i); s != nullptr && s->trackUid.isNotEmpty())
        for (int k = 0; k < HostAudioProcessor::maxTracks; ++k)
            if (auto* t = engine.getTrack (k); t != nullptr && t->uid == s->trackUid)
                return t;
    return engine.getTrack (i);
}

// The effect slot the window shows: its plug-in path and instance, when it exists.
std::pair<juce::String, juce::AudioPluginInstance*> engineEffect (const VirodadStore::AppState& state,
                                                                  HostAudioProcessor& engine, int t,
                                                                  const juce::String& uid)
{
    // An empty path and null instance stand for every miss: no such track, an empty uid or no
    // matching slot. Callers treat the empty path as a plug-in that does not survive.
    const juce::OwnedArray<EffectSlot>* chain = nullptr;
    if (t == -1)
        chain = &engine.masterEffectSlots;
    else if (auto* track = engineTrackFor (state, engine, t))
        chain = &track->effectSlots;
    if (chain == nullptr || uid.isEmpty())
        return {};
    for (const auto* slot : *chain)
        if (slot != nullptr && slot->uid == uid)
            return {slot->description.fileOrIdentifier, slot->hostedPlugin};
    return {};
}

// The master's entries (-1) keep their key; a new index below -1 drops the entry.
int remapKey (int key, const std::function<int (int)>& newIndexOf) { return key == -1 ? key : newIndexOf (key); }
PluginEditorWindows::SlotKey remapKey (const PluginEditorWindows::SlotKey& key,
                                       const std::function<int (int)>& newIndexOf)
{
    // Only the track half of the key moves; the slot uid stays with its window.
    return {remapKey (key.first, newIndexOf), key.second};
}
bool kept (int key) { return key >= -1; }
bool kept (const PluginEditorWindows::SlotKey& key) { return key.first >= -1; }

template <typename Map> void remapMap (Map& map, const std::function<int (int)>& newIndexOf)
{
    // Filling a fresh map lets tracks swap places: with 0 going to 1 and 1 to 0, renaming keys in
    // place would collide. If two keys ever map to the same index, the one met first stays.
    Map moved;
    for (auto& [key, value] : map)
        if (const auto k = remapKey (key, newIndexOf); kept (k))
            moved.emplace (k, std::move (value));
    map.swap (moved); // the dropped windows close with `moved`
}
} // namespace

// Matches by slot uid and takes an engine track index, or -1 for the master. The result is a
// position in the chain as it is now, and -1 if nothing matches.
int findEffectSlotIndexByName (HostAudioProcessor& engine, int trackIndex, const juce::String& uid)
{
    const juce::OwnedArray<EffectSlot>* slots = nullptr;
    if (trackIndex == -1)
        slots = &engine.masterEffectSlots;
    else if (auto* track = engine.getTrack (trackIndex))
        slots = &track->effectSlots;
    if (slots == nullptr || uid.isEmpty())
        return -1;
    for (int k = 0; k < slots->size(); ++k)
        if (const auto* slot = (*slots)[k]; slot != nullptr && slot->uid == uid)
            return k;
    return -1;
}

// Applies one mapping to the windows and to the lists of open editors, so both keep naming the
// same tracks. The callback is asked once per entry, not once per track, and must give the same
// answer each time.
void remapEditorWindowTracks (PluginEditorWindows& windows, const std::function<int (int)>& newIndexOf)
{
    remapMap (windows.instrumentWindows, newIndexOf);
    remapMap (windows.effectWindows, newIndexOf);
    remapMap (windows.midiEffectWindows, newIndexOf);
    std::vector<int> instruments;
    for (const int i : windows.openInstrumentEditors)
        if (const int k = remapKey (i, newIndexOf); k >= 0)
            instruments.push_back (k);
    windows.openInstrumentEditors = instruments;
    std::vector<PluginEditorWindows::SlotKey> effects;
    for (const auto& key : windows.openEffectEditors)
        if (const auto k = remapKey (key, newIndexOf); kept (k))
            effects.push_back (k);
    windows.openEffectEditors = effects;
}

void followTracksOfEditorWindows (const VirodadStore::AppState& state, HostAudioProcessor& engine,
                                  PluginEditorWindows& windows)
{
    if (windows.instrumentWindows.empty() && windows.effectWindows.empty() && windows.midiEffectWindows.empty())
        return;
    // Here i is still an engine index. If the engine's track 1 has the uid that the new state
    // lists at position 0, its windows move from key 1 to key 0.
    remapEditorWindowTracks (windows, [&] (int i)
    {
        const auto* track = engine.getTrack (i);
        if (track == nullptr || track->uid.isEmpty())
            return i; // not yet synced: nothing to follow
        for (size_t k = 0; k < state.tracks.size(); ++k)
            if (state.tracks[k].trackUid == track->uid)
                return (int) k;
        AppLog::write ("[PluginWindow] closing the editors of track " + juce::String (i) + " - the track goes");
        // Any value below -1 drops the entry; -1 itself would turn the window into one of the
        // master's.
        return -2;
    });
}

// Expects window keys that are already state indices, so followTracksOfEditorWindows has to come
// first. In each loop a closed window's entry is erased through the iterator that erase returns,
// since the old one is no longer valid.
void closeEditorsOfDoomedPlugins (const VirodadStore::AppState& state, HostAudioProcessor& engine,
                                  PluginEditorWindows& windows)
{
    for (auto it = windows.instrumentWindows.begin(); it != windows.instrumentWindows.end();)
    {
        const int i = it->first;
        auto* track = engineTrackFor (state, engine, i);
        const auto enginePath = track != nullptr ? track->loadedInstrumentPath : juce::String();
        const auto* s = stateTrack (state, i);
        // The editor stays only if engine and state name the same non-empty plug-in path. A track
        // that loses its instrument or gets a different one has its window closed.
        if (s != nullptr && enginePath.isNotEmpty() && enginePath == s->instrumentPluginPath)
        {
            ++it;
            continue;
        }
        AppLog::write ("[PluginWindow] closing instrument editor for track " + juce::String (i) +
                       " - upcoming state sync destroys its plugin");
        // The instance is released from gesture watching while the engine still holds it, before
        // the window goes.
        if (track != nullptr)
            unwatch (track->hostedInstrument);
        std::erase (windows.openInstrumentEditors, i);
        it = windows.instrumentWindows.erase (it);
    }

    for (auto it = windows.effectWindows.begin(); it != windows.effectWindows.end();)
    {
        // These names refer into the map entry, so they may be used only until the erase at the
        // end of the round.
        const auto& [t, uid] = it->first;
        // Windows showing a built-in detail are not matched against a plug-in path, so they stay
        // open.
        if (it->second.showsBuiltInDetail)
        {
            ++it;
            continue;
        }
        const auto [enginePath, instance] = engineEffect (state, engine, t, uid);
        const std::vector<VirodadStore::EffectSlotState>* chain = nullptr;
        if (t == -1)
            chain = &state.project.masterEffects;
        else if (const auto* s = stateTrack (state, t))
            chain = &s->effects;
        // The slot must keep its uid, its path and its external kind on the same chain. Its
        // position is not compared, so reordering effects leaves their editors open.
        const bool kept = uid.isNotEmpty() && enginePath.isNotEmpty() && chain != nullptr &&
                          std::any_of (chain->begin(), chain->end(),
                                       [&] (const VirodadStore::EffectSlotState& slot)
                                       { return slot.uid == uid && !slot.isInternal && slot.pluginPath == enginePath; });
        if (kept)
        {
            ++it;
            continue;
        }
        AppLog::write ("[PluginWindow] closing effect editor (track " + juce::String (t) + ", uid " + uid +
                       ") - upcoming state sync destroys its plugin");
        unwatch (instance);
        // The key is read from the map entry, so this must come before the entry is erased.
        std::erase (windows.openEffectEditors, it->first);
        it = windows.effectWindows.erase (it);
    }

    for (auto it = windows.midiEffectWindows.begin(); it != windows.midiEffectWindows.end();)
    {
        const auto& [t, uid] = it->first;
        const MidiEffectSlot* slot = nullptr;
        if (auto* track = engineTrackFor (state, engine, t))
            for (auto* candidate : track->midiEffectSlots)
                if (candidate != nullptr && candidate->uid == uid)
                    slot = candidate;
        const auto enginePath = slot != nullptr ? slot->description.fileOrIdentifier : juce::String();
        const auto* s = stateTrack (state, t);
        // As for effects, uid and path must both match and the position is ignored. A track
        // missing from the state closes the window.
        const bool kept = uid.isNotEmpty() && enginePath.isNotEmpty() && s != nullptr &&
                          std::any_of (s->midiEffects.begin(), s->midiEffects.end(),
                                       [&] (const VirodadStore::MidiEffectSlotState& m)
                                       { return m.uid == uid && m.pluginPath.isNotEmpty() && m.pluginPath == enginePath; });
        if (kept)
        {
            ++it;
            continue;
        }
        AppLog::write ("[PluginWindow] closing MIDI effect editor (track " + juce::String (t) + ", uid " + uid +
                       ") - upcoming state sync destroys its plugin");
        if (slot != nullptr)
            unwatch (slot->hostedPlugin);
        it = windows.midiEffectWindows.erase (it);
    }
}

void clearStaleBeatsEditorBindings (const VirodadStore::AppState& state, HostAudioProcessor& engine,
                                    BeatsEditorBinding* editor)
{
    if (editor == nullptr)
        return;

    // A binding without a key is left alone. Otherwise the engine survives only if some drum track
    // in the new state finds that same beats engine at its index.
    if (auto* bound = editor->getBoundEngine(); bound != nullptr && editor->hasBindingKey())
    {
        const bool survives = std::any_of (state.tracks.begin(), state.tracks.end(),
                                           [&] (const VirodadStore::TrackState& s)
                                           {
                                               const auto* track = engine.getTrack (s.index);
                                               return s.type == VirodadStore::TrackState::Type::Drums &&
                                                      track != nullptr && track->beatsEngine == bound;
                                           });
        if (!survives)
        {
            AppLog::write ("[BeatsEditor] clearing engine binding - upcoming state sync destroys it");
            editor->setEngine (nullptr);
        }
    }

    // Checked apart from the engine binding, since a clip can vanish while its track stays. An id
    // of 0 means no clip is shown.
    if (const auto shown = editor->getShownContentId(); shown != 0 && state.contents.count (shown) == 0)
        editor->bindContent (nullptr);
}
} // namespace Virodad
