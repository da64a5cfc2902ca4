#include "shell/PluginEditorGuards.h"

#include "Common/AppLog.h"
#include "plugins/PluginGestureUndo.h"

#include <algorithm>

namespace Virodad
{
namespace
{
const VirodadStore::TrackState* stateTrack (const VirodadStore::AppState& state, int i)
{
    return i >= 0 && i < (int)state.tracks.size() ? &state.tracks[(size_t)i] : nullptr;
}

void unwatch (juce::AudioPluginInstance* instance)
{
    if (instance != nullptr)
        PluginGestureUndo::instance().unwatchProcessor (instance);
}

// The effect slot the window shows: its plug-in path and instance, when it exists.
std::pair<juce::String, juce::AudioPluginInstance*> engineEffect (HostAudioProcessor& engine, int t,
                                                                  const juce::String& uid)
{
    const int k = findEffectSlotIndexByName (engine, t, uid);
    if (k < 0)
        return {};
    const EffectSlot* slot = nullptr;
    if (t == -1)
        slot = engine.masterEffectSlots[k];
    else if (auto* track = engine.getTrack (t))
        slot = track->effectSlots[k];
    if (slot == nullptr)
        return {};
    return {slot->description.fileOrIdentifier, slot->hostedPlugin};
}
} // namespace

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

void closeEditorsOfDoomedPlugins (const VirodadStore::AppState& state, HostAudioProcessor& engine,
                                  PluginEditorWindows& windows)
{
    for (auto it = windows.instrumentWindows.begin(); it != windows.instrumentWindows.end();)
    {
        const int i = it->first;
        auto* track = engine.getTrack (i);
        const auto enginePath = track != nullptr ? track->loadedInstrumentPath : juce::String();
        const auto* s = stateTrack (state, i);
        if (s != nullptr && enginePath.isNotEmpty() && enginePath == s->instrumentPluginPath)
        {
            ++it;
            continue;
        }
        AppLog::write ("[PluginWindow] closing instrument editor for track " + juce::String (i) +
                       " - upcoming state sync destroys its plugin");
        if (track != nullptr)
            unwatch (track->hostedInstrument);
        std::erase (windows.openInstrumentEditors, i);
        it = windows.instrumentWindows.erase (it);
    }

    for (auto it = windows.effectWindows.begin(); it != windows.effectWindows.end();)
    {
        const auto& [t, uid] = it->first;
        if (it->second.showsBuiltInDetail)
        {
            ++it;
            continue;
        }
        const auto [enginePath, instance] = engineEffect (engine, t, uid);
        const std::vector<VirodadStore::EffectSlotState>* chain = nullptr;
        if (t == -1)
            chain = &state.project.masterEffects;
        else if (const auto* s = stateTrack (state, t))
            chain = &s->effects;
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
        std::erase (windows.openEffectEditors, it->first);
        it = windows.effectWindows.erase (it);
    }

    for (auto it = windows.midiEffectWindows.begin(); it != windows.midiEffectWindows.end();)
    {
        const auto& [t, uid] = it->first;
        const MidiEffectSlot* slot = nullptr;
        if (auto* track = engine.getTrack (t))
            for (auto* candidate : track->midiEffectSlots)
                if (candidate != nullptr && candidate->uid == uid)
                    slot = candidate;
        const auto enginePath = slot != nullptr ? slot->description.fileOrIdentifier : juce::String();
        const auto* s = stateTrack (state, t);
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

    if (const auto shown = editor->getShownContentId(); shown != 0 && state.contents.count (shown) == 0)
        editor->bindContent (nullptr);
}
} // namespace Virodad
