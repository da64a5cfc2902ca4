// Floating editor windows of hosted plug-ins: one per instrument track, per
// effect slot and per MIDI-effect slot. Slots are keyed by name, so a moved
// slot's window is still found; a window opens where the same plug-in was
// last left; activating one selects its track, and the computer-keyboard
// piano keeps playing while a generic parameter editor has the keys.

#include "shell/AppShell.h"
#include "shell/state/EffectWindowOps.h"
#include "shell/state/EqTabState.h"
#include "shell/state/EditorWindowsState.h"
#include "app/settings/SettingsFile.h"
#include "shell/state/TabSetsState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/PluginEditorGuards.h"
#include "shell/ops/PendingInstrumentPrograms.h"
#include "shell/ops/TypingPianoKeys.h"
#include "shell/FloatingPluginWindow.h"

#include "Common/AppLog.h"
#include "shell/EffectDetailWindow.h"
#include "shell/PluginEditorWindow.h"
#include "shell/ops/EffectDetailSlots.h"
#include "shell/ops/PluginProgramStep.h"
#include "theme/AlertSoundSuppression.h"
#include "widgets/GenericPluginEditor.h"
#include "widgets/PoppableTabSet.h"

#include <climits>
#include <set>

// Creates, finds, places and closes the floating editor windows, which the maps in editorWindows
// own. An ensure method finds the engine slot, raises the window already held under the slot's key
// or builds a new one, and wires its callbacks. Those callbacks look the window up by pointer
// again, because its key can change while it is open. A close asked for by a window is put off to
// a later message, so that no window is deleted inside its own callback. The two open-editor lists
// mirror the instrument and effect maps and have to be changed together with them.
Virodad::ShellEditorWindowsState::ShellEditorWindowsState() = default;
Virodad::ShellEditorWindowsState::~ShellEditorWindowsState() = default;

// The editor windows' own look-ups, which only this file calls.
namespace
{
// Declared but never defined: the tag just picks the specialisation of AppShell::Steps below.
// Being in an unnamed namespace, it cannot clash with a tag of the same name elsewhere.
struct EditorWindowTag;
}
// As a member template of AppShell, Steps has a member's access to the shell, so these look-ups
// can read its state without being declared one by one in the class.
template <>
struct AppShell::Steps<EditorWindowTag>
{
    static int findEditorWindowTrack (const AppShell& shell, const juce::Component* window);
    static juce::Component* findActiveTabWindow (const AppShell& shell);
};

namespace
{
using Windows = Virodad::PluginEditorWindows;

// Log text for an editor creation. The null test comes first, because the kind of editor matters
// only when there is one.
juce::String createdText (const Virodad::EditorCreation& made)
{
    if (made.editor == nullptr)
        return "NULL";
    return made.isPluginEditor ? "OK (plugin UI)" : "OK (no plugin UI - generic parameter editor)";
}

// Linear search by window pointer, needed because the maps are keyed by track or slot. Gives
// map.end() when no entry holds the window. A null pointer also ends there, as an entry with an
// empty window is passed over and cannot match it.
template <typename Map> auto findByWindow (Map& map, const juce::Component* window)
{
    for (auto it = map.begin(); it != map.end(); ++it)
    {
        const juce::Component* held = nullptr;
        // effectWindows maps to a struct that holds the window beside a flag, while the other two
        // maps hold the owning pointer itself. The branch is chosen at compile time, since neither
        // expression would compile for the other kind of map.
        if constexpr (std::is_same_v<typename Map::mapped_type, Windows::EffectWindow>)
            held = it->second.window.get();
        else
            held = it->second.get();
        if (held != nullptr && held == window)
            return it;
    }
    return map.end();
}

// Null and a component that is not a TopLevelWindow both fail the cast and count as inactive, so
// callers need no test of their own.
bool isActiveWindow (const juce::Component* window)
{
    const auto* top = dynamic_cast<const juce::TopLevelWindow*> (window);
    return top != nullptr && top->isActiveWindow();
}

// Null or a window of another type fails the cast and gives false, so a true result means a
// PluginEditorWindow with the generic parameter editor in it.
bool isGenericContent (const juce::Component* window)
{
    const auto* shown = dynamic_cast<const Virodad::PluginEditorWindow*> (window);
    return shown != nullptr && shown->showsGenericEditor();
}

// Tracks count from 0 in the code and from 1 on screen: index 0 reads "Track 1".
juce::String trackText (int trackIndex) { return "Track " + juce::String (trackIndex + 1); }

// A built-in effect's own window in front, if one is.
juce::Component* findActiveEffectDetailWindow (const Windows& windows)
{
    // The map mixes detail windows with those of hosted plug-ins, so the flag is tested first; the
    // hosted ones are left to findActiveGenericEditorWindow.
    for (const auto& [key, entry] : windows.effectWindows)
        if (entry.showsBuiltInDetail && entry.window != nullptr && isActiveWindow (entry.window.get()))
            return entry.window.get();
    return nullptr;
}
} // namespace

// Turns a track and slot index into the engine's slot: -1 is the master chain, 0 to maxTracks - 1
// a track's chain. Another track index, a track the engine does not have, or a slot index outside
// the chain gives null, so callers may pass unchecked indices. The chain owns the slot; look it up
// anew for each use instead of keeping the pointer, as slots can move or go.
EffectSlot* ShellEffectWindowOps::engineEffectSlot (AppShell& shell, int trackIndex, int slotIndex)
{
    const juce::OwnedArray<EffectSlot>* chain = nullptr;
    if (trackIndex == -1)
        chain = &shell.engine.masterEffectSlots;
    else if (trackIndex >= 0 && trackIndex < HostAudioProcessor::maxTracks)
        if (auto* track = shell.engine.getTrack (trackIndex))
            chain = &track->effectSlots;
    if (chain == nullptr || slotIndex < 0 || slotIndex >= chain->size())
        return nullptr;
    return (*chain)[slotIndex];
}

// Hosted plug-in editor windows (AppShellEditorWindows.cpp), one per
// instrument track, effect slot (track -1: the master) and MIDI-effect
// slot, keyed by slot name; activating one selects its track.
void AppShell::createInstrumentEditorWindow (int trackIndex, juce::AudioPluginInstance* plugin, const juce::String& name)
{
    if (plugin == nullptr)
        return;
    // Lives until the method returns, so it covers the creation of the editor, the second prepare
    // and the placing of the window.
    const AlertSoundSuppressionScope quiet;
    // Written before the call as well as after it, so a log that ends here still names the plug-in
    // whose editor creation did not return.
    Virodad::AppLog::write ("[PluginLoad] >>> createEditor (instrument) name='" + name + "' track=" + juce::String (trackIndex));
    const auto made = Virodad::createEditorFor (*plugin);
    Virodad::AppLog::write ("[PluginLoad] <<< createEditor (instrument) returned " + createdText (made));
    if (made.editor == nullptr)
        return;
    // Takes ownership at once, so the editor is freed on any way out until the window takes it
    // over.
    std::unique_ptr<juce::AudioProcessorEditor> editor (made.editor);

    // An index outside the range leaves track null. That skips the second prepare, but the window
    // is still built.
    auto* track = trackIndex >= 0 && trackIndex < HostAudioProcessor::maxTracks ? engine.getTrack (trackIndex) : nullptr;
    if (track != nullptr)
    {
        // A freshly loaded instrument stays silent until its editor exists;
        // one with its own editor is prepared again once that is built.
        const bool pending = track->instrumentLoadingPending.exchange (false);
        // The exchange above reads and clears the flag in one step, so opening the editor a second
        // time finds it false and does not interrupt the instrument with another prepare. A rate
        // or block size of zero also rules the prepare out.
        const double rate = engine.getEngineSampleRate();
        const int block = engine.getEngineBlockSize();
        if (made.isPluginEditor && pending && rate > 0.0 && block > 0)
        {
            // An instrument marked as crashed is not prepared again; it gets a log line, and its
            // window is still made.
            if (track->instrumentCrashed.load())
                Virodad::AppLog::write ("[PluginLoad] re-prepare skipped (plugin already SEH-disabled): " + name);
            else
            {
                Virodad::AppLog::write ("[PluginLoad] >>> re-prepare after editor (FL-style) name='" + name + "'");
                {
                    // The audio thread only try-locks, so it never sees a half-prepared plug-in.
                    const juce::ScopedLock lock (engine.getEngineLock());
                    plugin->releaseResources();
                    // Announces blocks of up to four times the engine's size: with an engine block
                    // of 512 the plug-in is told to expect at most 2048 samples.
                    plugin->prepareToPlay (rate, 4 * block);
                }
                Virodad::AppLog::write ("[PluginLoad] <<< re-prepare after editor (FL-style) name='" + name + "'");
            }
        }
    }

    auto window = std::make_unique<Virodad::PluginEditorWindow> (*this, trackText (trackIndex) + ": " + name,
                                                                 std::move (editor), !made.isPluginEditor);
    // The unique_ptr is moved into the map at the end, so the set-up below works through a plain
    // pointer. Moving the owner does not move the window, and the pointer stays valid.
    auto* shown = window.get();
    // The key holds the instrument's name and no track, so the same instrument on another track
    // opens at the place last remembered for it.
    placeFloatingWindow (*shown, "instrument:" + name, false);
    attachTypingPianoKeys (*shown);
    // With fewer than two programs there is nothing to step to, so both buttons are hidden.
    const bool presets = plugin->getNumPrograms() > 1;
    shown->getPreviousPresetButton().setVisible (presets);
    shown->getNextPresetButton().setVisible (presets);
    // Turns null when the window is deleted, so a callback that runs late finds nothing instead of
    // a dead window.
    juce::Component::SafePointer<juce::Component> safe (shown);
    shown->onCloseRequested = [shell = juce::WeakReference<AppShell> (this), safe]
    {
        // Erasing the map entry deletes the window, and with it the callback that is running now,
        // so the work waits for a later message. By then the shell or the window may be gone,
        // hence the two checks.
        juce::MessageManager::callAsync ([shell, safe]
        {
            if (shell == nullptr || safe == nullptr)
                return;
            auto& windows = shell->editorWindows;
            // The track is read from the map and not captured, because the removal of another
            // track can have renumbered the window since it was opened.
            const auto it = findByWindow (windows.instrumentWindows, safe.getComponent());
            if (it == windows.instrumentWindows.end())
                return;
            // Copied before the erase, which ends the iterator; the track is still needed for the
            // engine call below.
            const int track = it->first;
            std::erase (windows.openInstrumentEditors, track);
            windows.instrumentWindows.erase (it);
            if (shell->engine.refreshInstrumentAuxOutputBuses (track))
                shell->refreshRackView();
            shell->refreshRackViews (shell->store.getState());
        });
    };
    shown->onPreviousPreset = [this] { stepInstrumentPreset (-1); };
    shown->onNextPreset = [this] { stepInstrumentPreset (+1); };
    shown->onActivated = [this, safe] { selectTrackOfEditorWindow (safe.getComponent()); };

    // Taken out before it is added, so the list holds each track once, with the editor opened last
    // at the end.
    std::erase (editorWindows.openInstrumentEditors, trackIndex);
    editorWindows.openInstrumentEditors.push_back (trackIndex);
    // If the map still holds a window for this track, the assignment deletes it.
    editorWindows.instrumentWindows[trackIndex] = std::move (window);
}

// This toggles: with the current track's window already open, the call closes it.
void AppShell::openCurrentTrackInstrumentEditor() { toggleInstrumentEditor (engine.currentTrackIndex); }

// The map decides the direction. An entry for the track means close and refresh the rack; no entry
// means open, which needs a hosted instrument in the engine and otherwise does nothing.
void AppShell::toggleInstrumentEditor (int trackIndex)
{
    if (editorWindows.instrumentWindows.count (trackIndex) != 0)
    {
        closeInstrumentEditorWindow (trackIndex);
        refreshRackViews (store.getState());
        return;
    }
    auto* track = trackIndex >= 0 && trackIndex < HostAudioProcessor::maxTracks ? engine.getTrack (trackIndex) : nullptr;
    if (track == nullptr || track->hostedInstrument == nullptr)
        return;
    // The name goes into both the window title and the key of its remembered place, so it must not
    // be empty. The plug-in's own name comes first, then the one kept on the track, then the plain
    // word.
    juce::String name = track->hostedInstrument->getName();
    if (name.isEmpty())
        name = track->instrumentName;
    if (name.isEmpty())
        name = "Instrument";
    createInstrumentEditorWindow (trackIndex, track->hostedInstrument, name);
}

// Raises the window without giving it the keyboard focus, unlike the effect windows, which are
// raised with focus. It opens nothing when the current track has no window; the rack is refreshed
// in both cases.
void AppShell::bringInstrumentEditorToFront()
{
    if (const auto it = editorWindows.instrumentWindows.find (engine.currentTrackIndex);
        it != editorWindows.instrumentWindows.end() && it->second != nullptr)
        it->second->toFront (false);
    refreshRackView();
}

// Keeps to one window per effect slot: a second call raises the first window. Built-in effects
// branch off to a detail window, which lives in the same map. A missing slot, a slot without a
// plug-in and a plug-in that yields no editor all end without a change to the map.
void AppShell::ensureEffectEditor (int slotIndex, int trackIndex)
{
    auto* slot = ShellEffectWindowOps::engineEffectSlot (*this, trackIndex, slotIndex);
    if (slot == nullptr)
        return;
    if (slot->isBuiltIn)
    {
        ensureInternalEffectDetailWindow (slotIndex, trackIndex);
        return;
    }
    auto* plugin = slot->hostedPlugin;
    if (plugin == nullptr)
        return;
    const auto& state = store.getState();
    const auto* stored = Virodad::stateEffectSlotAt (state, {trackIndex, slotIndex});
    // Has to run before the key is built from the uid: two slots of one track with empty uids
    // would share a key, and thus a window. For the master the uid stored in the state is handed
    // over; for a track the string is empty.
    Virodad::nameUnnamedSlot (*slot, trackIndex == -1 && stored != nullptr ? stored->uid : juce::String());
    const Windows::SlotKey key{trackIndex, slot->uid};
    // An entry whose window is empty does not count as open and is filled below.
    if (const auto found = editorWindows.effectWindows.find (key);
        found != editorWindows.effectWindows.end() && found->second.window != nullptr)
    {
        found->second.window->toFront (true);
        return;
    }

    const AlertSoundSuppressionScope quiet;
    const bool master = trackIndex == -1;
    Virodad::AppLog::write (master ? "[PluginLoad] >>> createEditor (master effect) name='" + slot->name + "' slot="
                                         + juce::String (slotIndex)
                                   : "[PluginLoad] >>> createEditor (effect) name='" + plugin->getName() + "' track="
                                         + juce::String (trackIndex) + " slot=" + juce::String (slotIndex));
    const auto made = Virodad::createEditorFor (*plugin);
    Virodad::AppLog::write (juce::String ("[PluginLoad] <<< createEditor (") + (master ? "master effect" : "effect")
                            + ") returned " + createdText (made));
    // The map entry and the list entry are made at the very end, so leaving here has nothing to
    // undo.
    if (made.editor == nullptr)
        return;
    std::unique_ptr<juce::AudioProcessorEditor> editor (made.editor);

    // A master slot the user named keeps its name; a generic one shows the plug-in's.
    const auto title = Virodad::effectDetailTitle (
        {trackIndex, slotIndex}, trackIndex == -1 ? Virodad::slotDisplayName (slot->name, plugin->getName()) : plugin->getName());
    auto window = std::make_unique<Virodad::PluginEditorWindow> (*this, title, std::move (editor), !made.isPluginEditor);
    auto* shown = window.get();
    // Uses the plug-in's name and not the title, so renaming a master slot does not lose the
    // remembered place.
    placeFloatingWindow (*shown, "effect:" + plugin->getName(), false);
    attachTypingPianoKeys (*shown);
    const bool presets = plugin->getNumPrograms() > 1;
    shown->getPreviousPresetButton().setVisible (presets);
    shown->getNextPresetButton().setVisible (presets);
    juce::Component::SafePointer<juce::Component> safe (shown);
    shown->onCloseRequested = [shell = juce::WeakReference<AppShell> (this), safe]
    {
        // Put off for the same reason as with an instrument window: the erase deletes the window
        // that is calling.
        juce::MessageManager::callAsync ([shell, safe]
        {
            if (shell == nullptr || safe == nullptr)
                return;
            auto& windows = shell->editorWindows;
            if (const auto it = findByWindow (windows.effectWindows, safe.getComponent()); it != windows.effectWindows.end())
            {
                // The key comes from the entry just found, so it is the slot's present one. The
                // list is changed first, while the iterator still points to that key.
                std::erase (windows.openEffectEditors, it->first);
                windows.effectWindows.erase (it);
            }
            shell->refreshRackViews (shell->store.getState());
        });
    };
    // The slot is found again by name at each click: it may have moved.
    auto step = [this, safe] (int delta)
    {
        const auto it = findByWindow (editorWindows.effectWindows, safe.getComponent());
        if (it != editorWindows.effectWindows.end())
            stepEffectSlotProgramByName (it->first.first, it->first.second, delta);
    };
    shown->onPreviousPreset = [step] { step (-1); };
    shown->onNextPreset = [step] { step (+1); };
    shown->onActivated = [this, safe] { selectTrackOfEditorWindow (safe.getComponent()); };

    // Makes the entry or reuses one with an empty window. The flag has to be set along with the
    // window, because the keyboard look-ups tell detail windows from plug-in windows by it.
    auto& entry = editorWindows.effectWindows[key];
    entry.window = std::move (window);
    entry.showsBuiltInDetail = false;
    std::erase (editorWindows.openEffectEditors, key);
    editorWindows.openEffectEditors.push_back (key);
}

void AppShell::ensureEffectEditorOnCurrentTrack (int slotIndex)
{
    ensureEffectEditor (slotIndex, engine.currentTrackIndex);
}

// Follows ensureEffectEditor with three differences: the master (-1) is not accepted, a built-in
// slot gets no window here, and no open-editor list is kept for these windows.
void AppShell::ensureMidiEffectEditor (int slotIndex, int trackIndex)
{
    auto* track = trackIndex >= 0 && trackIndex < HostAudioProcessor::maxTracks ? engine.getTrack (trackIndex) : nullptr;
    if (track == nullptr || slotIndex < 0 || slotIndex >= track->midiEffectSlots.size())
        return;
    auto* slot = track->midiEffectSlots[slotIndex];
    if (slot == nullptr || slot->isBuiltIn || slot->hostedPlugin == nullptr)
        return;
    Virodad::nameUnnamedSlot (*slot, {});
    const Windows::SlotKey key{trackIndex, slot->uid};
    if (const auto found = editorWindows.midiEffectWindows.find (key);
        found != editorWindows.midiEffectWindows.end() && found->second != nullptr)
    {
        found->second->toFront (true);
        return;
    }
    auto* plugin = slot->hostedPlugin;
    const AlertSoundSuppressionScope quiet;
    // The slot's flag remembers a plug-in that has an editor, so it is not asked again.
    const bool ownEditor = Virodad::hasEditorCached (*plugin, slot->hasEditor);
    std::unique_ptr<juce::AudioProcessorEditor> editor (Virodad::createEditor (*plugin, ownEditor));
    if (editor == nullptr)
        return;
    // createEditor returns an editor without saying which kind it is, so the kind is read from its
    // type. This has to happen before the editor is moved into the window.
    const bool generic = dynamic_cast<Virodad::GenericPluginEditor*> (editor.get()) != nullptr;
    const auto prefix = trackText (trackIndex) + " MIDI FX " + juce::String (slotIndex + 1) + ": ";
    auto window = std::make_unique<Virodad::PluginEditorWindow> (*this, prefix + plugin->getName(), std::move (editor),
                                                                 generic);
    auto* shown = window.get();
    // Here the place belongs to the slot position and not to the plug-in. Track index 1 and slot
    // index 0 give "midifx:Track 2 MIDI FX 1: ", whichever plug-in sits there.
    placeFloatingWindow (*shown, "midifx:" + prefix, false);
    attachTypingPianoKeys (*shown);
    // No preset callbacks are set for this kind of window, so its buttons are hidden whatever the
    // number of programs.
    shown->getPreviousPresetButton().setVisible (false);
    shown->getNextPresetButton().setVisible (false);
    juce::Component::SafePointer<juce::Component> safe (shown);
    shown->onCloseRequested = [shell = juce::WeakReference<AppShell> (this), safe]
    {
        juce::MessageManager::callAsync ([shell, safe]
        {
            if (shell == nullptr || safe == nullptr)
                return;
            auto& windows = shell->editorWindows.midiEffectWindows;
            if (const auto it = findByWindow (windows, safe.getComponent()); it != windows.end())
                windows.erase (it);
            shell->refreshRackView();
        });
    };
    shown->onActivated = [this, safe] { selectTrackOfEditorWindow (safe.getComponent()); };
    editorWindows.midiEffectWindows[key] = std::move (window);
}

// INT_MIN stands for the current track, because -1 already means the master. The rack tab is
// brought up for showing and for hiding alike.
void AppShell::setEffectEditorShown (int slotIndex, bool show, int trackIndex)
{
    if (trackIndex == INT_MIN)
        trackIndex = engine.currentTrackIndex;
    showRackTab();
    if (show)
    {
        ensureEffectEditor (slotIndex, trackIndex);
        return;
    }
    // A slot without a uid cannot have a window, as the uid is part of the key. The erase below
    // deletes the window at once, so this path must not run from that window's own callback.
    if (auto* slot = ShellEffectWindowOps::engineEffectSlot (*this, trackIndex, slotIndex); slot != nullptr && slot->uid.isNotEmpty())
    {
        const Windows::SlotKey key{trackIndex, slot->uid};
        std::erase (editorWindows.openEffectEditors, key);
        editorWindows.effectWindows.erase (key);
    }
    refreshRackViews (store.getState());
}

// There is no open-editor list to keep in step here, so erasing the map entry is enough; erasing a
// key that is not in the map does nothing.
void AppShell::setMidiEffectEditorShown (int slotIndex, bool show, int trackIndex)
{
    if (trackIndex == INT_MIN)
        trackIndex = engine.currentTrackIndex;
    showRackTab();
    if (show)
    {
        ensureMidiEffectEditor (slotIndex, trackIndex);
        return;
    }
    if (auto* track = engine.getTrack (trackIndex); track != nullptr && slotIndex >= 0
                                                   && slotIndex < track->midiEffectSlots.size())
        if (auto* slot = track->midiEffectSlots[slotIndex])
            editorWindows.midiEffectWindows.erase ({trackIndex, slot->uid});
    refreshRackView();
}

// Works on the plug-in itself and dispatches nothing here. A slot that is missing or has no hosted
// plug-in is passed over.
void AppShell::stepEffectSlotProgram (int trackIndex, int slotIndex, int delta)
{
    if (auto* slot = ShellEffectWindowOps::engineEffectSlot (*this, trackIndex, slotIndex); slot != nullptr && slot->hostedPlugin != nullptr)
        Virodad::stepPluginProgram (*slot->hostedPlugin, delta);
}

// The track of a registered editor window: -1 for the master's, INT_MIN when none holds it.
int AppShell::Steps<EditorWindowTag>::findEditorWindowTrack (const AppShell& shell, const juce::Component* window)
{
    // The cast lets findByWindow work with plain iterators; the maps are read and not changed.
    auto& windows = const_cast<Windows&> (shell.editorWindows);
    if (const auto it = findByWindow (windows.instrumentWindows, window); it != windows.instrumentWindows.end())
        return it->first;
    // Effect keys are pairs of track and slot name, so the track is the first part of the key.
    if (const auto it = findByWindow (windows.effectWindows, window); it != windows.effectWindows.end())
        return it->first.first;
    if (const auto it = findByWindow (windows.midiEffectWindows, window); it != windows.midiEffectWindows.end())
        return it->first.first;
    return INT_MIN;
}

// A program chosen for a hosted instrument before it can take it; tried
// again by applyPendingInstrumentPrograms until the instrument reports it.
void AppShell::queueInstrumentProgram (int trackIndex, int programIndex, const juce::String& programName)
{
    pendingInstrumentPrograms.queue (trackIndex, programIndex, programName);
}

// Tries every queued program once, then starts a timer chain if entries remain. The function given
// to apply turns a track index into its hosted instrument, or null while there is none.
void AppShell::applyPendingInstrumentPrograms()
{
    const auto done = pendingInstrumentPrograms.apply ([this] (int t) -> juce::AudioPluginInstance*
    {
        auto* track = t >= 0 && t < HostAudioProcessor::maxTracks ? engine.getTrack (t) : nullptr;
        return track != nullptr ? track->hostedInstrument : nullptr;
    });
    // The rack shows the selected instrument's program.
    if (std::find (done.begin(), done.end(), engine.currentTrackIndex.load()) != done.end())
        refreshRackView();
    if (pendingInstrumentPrograms.size() == 0)
        return;
    // A plug-in may arrive after the last state change (its instance is made
    // off the message thread): look again for a while, one chain per shell at
    // a time. An entry whose name the plug-in never reports is left to the
    // next state change after that.
    constexpr int retryMs = 100, maxRetries = 300;
    static std::set<const AppShell*> retrying; // message thread only
    // insert reports false when this shell already has a chain running, so a burst of calls does
    // not start several side by side.
    if (!retrying.insert (this).second)
        return;
    struct Retry
    {
        // Each timer call plans the next one with left lowered by one; 300 tries at 100 ms apart
        // make about 30 seconds. The key is the shell's bare address, used just to find it in the
        // set and not followed, since the shell may be gone when the timer fires.
        static void after (juce::Component::SafePointer<AppShell> shell, const AppShell* key, int left)
        {
            juce::Timer::callAfterDelay (retryMs, [shell, key, left] {
                if (shell == nullptr)
                {
                    retrying.erase (key); // a later shell may sit at its address
                    return;
                }
                auto& self = *shell;
                // With left at 0 or an empty queue no try is made. Control falls through to the
                // erase at the end, after which a later call can start a fresh chain.
                if (self.pendingInstrumentPrograms.size() > 0 && left > 0)
                {
                    const auto done = self.pendingInstrumentPrograms.apply ([&self] (int t) -> juce::AudioPluginInstance* {
                        auto* track = t >= 0 && t < HostAudioProcessor::maxTracks ? self.engine.getTrack (t) : nullptr;
                        return track != nullptr ? track->hostedInstrument : nullptr;
                    });
                    if (std::find (done.begin(), done.end(), self.engine.currentTrackIndex.load()) != done.end())
                        self.refreshRackView();
                    if (self.pendingInstrumentPrograms.size() > 0)
                    {
                        // Returns without the erase, so the shell stays registered while its chain
                        // goes on.
                        after (shell, key, left - 1);
                        return;
                    }
                }
                retrying.erase (&self);
            });
        }
    };
    Retry::after (this, this, maxRetries);
}


// Run when an editor window is activated. A window that is in none of the maps yields INT_MIN,
// which fails the range test below just as the master's -1 does.
void AppShell::selectTrackOfEditorWindow (juce::Component* window)
{
    if (window == nullptr)
        return;
    const int index = Steps<EditorWindowTag>::findEditorWindowTrack (*this, window);
    const auto& state = store.getState();
    // The master's windows (-1) select nothing.
    if (index < 0 || index >= (int) state.tracks.size())
        return;
    // Leaves the state alone when the track is already the sole selection. This also ends the
    // round if raising the window at the end activates it again.
    if (state.editorView.selectedTrackIndices == std::vector<int>{index})
        return;
    // The dispatch can lead to code that closes this window, so the pointer is watched across the
    // call.
    juce::Component::SafePointer<juce::Component> safe (window);
    store.dispatch (VirodadStore::SelectTracksAction{index, {index}, VirodadStore::makeActionUndoInfo ("Select tracks", false, false)});
    // The selection may raise the main window; the editor stays in front.
    if (safe != nullptr)
        safe->toFront (false);
}

// A negative slotIndex closes all effect windows of the track, another one just that slot's. The
// slot is turned into its uid through the engine, so the call has to come while the slot is still
// in the chain.
void AppShell::closeEffectWindowsOfTrack (int trackIndex, int slotIndex)
{
    juce::String only;
    if (slotIndex >= 0)
    {
        auto* slot = ShellEffectWindowOps::engineEffectSlot (*this, trackIndex, slotIndex);
        // Must return here: an empty uid would leave "only" empty, which the loop below takes to
        // mean the whole track.
        if (slot == nullptr || slot->uid.isEmpty())
            return;
        only = slot->uid;
    }
    for (auto it = editorWindows.effectWindows.begin(); it != editorWindows.effectWindows.end();)
    {
        if (it->first.first == trackIndex && (only.isEmpty() || it->first.second == only))
        {
            // The list entry goes first, while the key still exists. The map's erase hands back
            // the next entry, so the loop steps on by itself only when nothing was erased.
            std::erase (editorWindows.openEffectEditors, it->first);
            it = editorWindows.effectWindows.erase (it);
        }
        else
            ++it;
    }
}

// -1 passes the test and closes the master's effect windows; lower values name no chain.
void AppShell::forgetTrackEditorWindows (int trackIndex)
{
    if (trackIndex < -1)
        return;
    closeInstrumentEditorWindow (trackIndex);
    closeEffectWindowsOfTrack (trackIndex, -1);
    std::erase_if (editorWindows.midiEffectWindows, [trackIndex] (const auto& e) { return e.first.first == trackIndex; });
}

// The removed track's windows have to go before the shift, or the next track would take over keys
// that are still in use. With track 2 removed, 3 becomes 2 and 1 stays 1.
void AppShell::renumberEditorWindowsAfterTrackRemoval (int removedIndex)
{
    forgetTrackEditorWindows (removedIndex);
    Virodad::remapEditorWindowTracks (editorWindows, [removedIndex] (int i) { return i > removedIndex ? i - 1 : i; });
}

// Clears the maps and both lists together, so no list names a window that is gone. The EQ tab is
// not touched; closeAllEditorWindows adds that.
void ShellEffectWindowOps::closePluginEditorWindows (AppShell& shell)
{
    shell.editorWindows.instrumentWindows.clear();
    shell.editorWindows.effectWindows.clear();
    shell.editorWindows.midiEffectWindows.clear();
    shell.editorWindows.openInstrumentEditors.clear();
    shell.editorWindows.openEffectEditors.clear();
}

void AppShell::closeAllEditorWindows()
{
    ShellEffectWindowOps::closePluginEditorWindows (*this);
    if (eqTab->view != nullptr)
        closeEqDetailTab();
}

// Places the window first and sets its bounds callback afterwards, so the first placing does not
// reach the store of remembered places through that callback. Detail windows ask for their
// remembered size; plug-in windows pass false.
void AppShell::placeFloatingWindow (::FloatingPluginWindow& window, const juce::String& key, bool restoreSize)
{
    // A place remembered with another parenting than the window has now does not fit it.
    if (const auto saved = values.windowPositions.lookup (key); saved && saved->parented == window.isAttached())
        window.placeWindow (saved->bounds, window.isAttached(), restoreSize);
    else
        window.centreOverOwner();
    const auto remember = [this, key] (juce::Rectangle<int> bounds, bool parented)
    { values.windowPositions.remember (key, bounds, parented); };
    // Each window type has its own onBoundsChanged, so the type has to be found out. A window of a
    // third type would be placed, but its moves would not be remembered.
    if (auto* shown = dynamic_cast<Virodad::PluginEditorWindow*> (&window))
        shown->onBoundsChanged = remember;
    else if (auto* detail = dynamic_cast<Virodad::EffectDetailWindow*> (&window))
        detail->onBoundsChanged = remember;
}

// One listener, made at the first call, serves all the windows. A component does not own its key
// listeners, so the object is kept in editorWindowsState and has to live as long as windows refer
// to it.
void AppShell::attachTypingPianoKeys (juce::Component& window)
{
    if (editorWindowsState->typingKeys == nullptr)
    {
        editorWindowsState->typingKeys = std::make_unique<Virodad::PluginWindowTypingKeys>();
        editorWindowsState->typingKeys->onKeyPressed = [this] (const juce::KeyPress& key, juce::Component* originating)
        {
            // The key may come from a control deep inside the window, so the look-ups start from
            // the top-level component.
            auto* top = originating != nullptr ? originating->getTopLevelComponent() : nullptr;
            // A built-in effect's own window plays like a generic editor's.
            const bool detail = top != nullptr && std::any_of (editorWindows.effectWindows.begin(), editorWindows.effectWindows.end(),
                                                               [top] (const auto& e) { return e.second.showsBuiltInDetail && e.second.window.get() == top; });
            // Returning false leaves the key unused, so it travels on. A plug-in with its own
            // editor ends here, being neither a detail window nor a generic one, and keeps its
            // keys.
            if (!(detail || isGenericEditorWindow (top)) || !shouldRouteKeysToTypingPiano (originating))
                return false;
            return typingPiano.keyDown (key.getKeyCode(), Virodad::TypingPianoKeys::modifierFlags (key.getModifiers()));
        };
        editorWindowsState->typingKeys->onKeyStateChanged = [this] { pollTypingPiano(); };
    }
    window.addKeyListener (editorWindowsState->typingKeys.get());
}

// Generic content is not enough: the window must also be held in one of this shell's three maps.
bool AppShell::isGenericEditorWindow (const juce::Component* component) const
{
    if (component == nullptr || !isGenericContent (component))
        return false;
    auto& windows = const_cast<Windows&> (editorWindows);
    return findByWindow (windows.instrumentWindows, component) != windows.instrumentWindows.end()
           || findByWindow (windows.effectWindows, component) != windows.effectWindows.end()
           || findByWindow (windows.midiEffectWindows, component) != windows.midiEffectWindows.end();
}

// A window has to be active and show generic content. A plug-in's own editor in front gives null,
// so it is not taken for a place to play notes from.
juce::Component* AppShell::findActiveGenericEditorWindow() const
{
    for (const auto& [track, window] : editorWindows.instrumentWindows)
        if (window != nullptr && isActiveWindow (window.get()) && isGenericContent (window.get()))
            return window.get();
    for (const auto& [key, entry] : editorWindows.effectWindows)
        if (entry.window != nullptr && isActiveWindow (entry.window.get()) && isGenericContent (entry.window.get()))
            return entry.window.get();
    for (const auto& [key, window] : editorWindows.midiEffectWindows)
        if (window != nullptr && isActiveWindow (window.get()) && isGenericContent (window.get()))
            return window.get();
    return nullptr;
}

// Looks through the popped-out windows of the bottom tabs, then those of the tracks tab set. A
// missing seam or one of another type fails the cast, and the search goes straight to the second
// set.
juce::Component* AppShell::Steps<EditorWindowTag>::findActiveTabWindow (const AppShell& shell)
{
    if (auto* seam = dynamic_cast<Virodad::PoppableTabSeam*> (shell.tabSets->bottomTabs.getPopOutSeam()))
        if (auto* window = seam->getSet().getActiveWindow())
            return window;
    return shell.tabSets->tracksTabSet.getActiveWindow();
}

// Asks the same look-ups as findTypingPianoFocusWindow. A new kind of window that can play notes
// has to be added to both.
bool AppShell::isTypingPianoPollingWanted() const
{
    return windowActive || Steps<EditorWindowTag>::findActiveTabWindow (*this) != nullptr || findActiveGenericEditorWindow() != nullptr
           || findActiveEffectDetailWindow (editorWindows) != nullptr;
}

// The shell itself is the fallback, so the result is not null.
juce::Component* AppShell::findTypingPianoFocusWindow()
{
    if (auto* tab = Steps<EditorWindowTag>::findActiveTabWindow (*this))
        return tab;
    if (auto* editor = findActiveGenericEditorWindow())
        return editor;
    if (auto* detail = findActiveEffectDetailWindow (editorWindows))
        return detail;
    return this;
}
