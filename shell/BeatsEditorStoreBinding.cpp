/*
 * Connects the drums editor to the store and the engine. The constructor fills the editor's
 * callbacks: edits become store actions, and lookups are answered from the state and the engine's
 * tracks. Kit and gain changes go through recordEngineState, which writes the bound engine's JSON
 * into the state. show() works the other way, finding the engine for a clip and handing both to
 * the editor. The callbacks capture this object, so the editor must outlive it and the destructor
 * takes them back.
 */
#include "shell/BeatsEditorStoreBinding.h"

#include "editors/beats/BeatsEditorContainer.h"
#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"
#include "engine/beats/KitBeatsEngine.h"
#include "shell/AppShell.h"
#include "store/Action.h"
#include "store/StateStore.h"

namespace Virodad
{
namespace
{
VirodadStore::ActionUndoInfo undoEntry (const juce::String& label, bool mergeable = false)
{
    return VirodadStore::makeActionUndoInfo (label, true, mergeable);
}
} // namespace

BeatsEditorStoreBinding::BeatsEditorStoreBinding (BeatsEditorContainer& e, VirodadStore::StateStore& s,
                                                  HostAudioProcessor& en)
    : editor (e), store (s), engine (en)
{
    editor.trackForContent = [this] (TrackContent* clip) { return trackForContent (clip); };
    editor.savedKitName = [this] (const BeatsEngine* kit)
    {
        // The state knows the kit's name but not the engine object, so the track is found by
        // comparing engine pointers. The null test keeps a null kit from matching a track that has
        // no drums engine.
        for (const auto& track : store.getState().tracks)
            if (const auto* t = engine.getTrack (track.index); t != nullptr && kit != nullptr && t->beatsEngine == kit)
                return track.beatsKitName;
        return juce::String();
    };
    editor.onStepChanged = [this] (juce::int64 clipId, int row, int step, bool on, float velocity, float pan)
    {
        VirodadStore::SetBeatsStepAction action;
        action.contentId = clipId;
        action.drumTrack = row;
        action.step = step;
        action.active = on;
        action.velocity = velocity;
        action.pan = pan;
        action.undo = undoEntry ("Toggle drum step");
        store.dispatch (action);
        // Runs after the dispatch, as in the other edit callbacks, so the owner hears of an edit
        // only once its action has been sent.
        if (onEdited)
            onEdited();
    };
    editor.onPatternChanged = [this] (juce::int64 clipId, int steps, const juce::String& cells,
                                      const juce::String& velocities, const juce::String& pans)
    {
        // A clip the engine no longer holds (removed meanwhile) takes no pattern.
        if (!engineHoldsClip (clipId))
            return;
        VirodadStore::SetBeatsPatternAction action;
        action.contentId = clipId;
        action.gridData = cells;
        action.velocityData = velocities;
        action.panData = pans;
        action.numSteps = steps;
        action.undo = undoEntry ("Set drums pattern");
        store.dispatch (action);
        if (onPatternRecorded)
            onPatternRecorded (clipId, steps);
        if (onEdited)
            onEdited();
    };
    // A row operation or a generated pattern: the engine's rows and the grid
    // change together, one undo step.
    editor.onPatternChangedWithLabel = [this] (juce::int64 clipId, const juce::String& label, int steps,
                                               const juce::String& cells, const juce::String& velocities,
                                               const juce::String& pans)
    {
        // A bound engine of another type, or none, gives null here. The pattern is then passed
        // with track -1 and an empty var in place of the kit's JSON.
        const auto* kit = dynamic_cast<const KitBeatsEngine*> (editor.getBoundEngine());
        AppShell::applyDrumsPatternInTransaction (store, label, kit != nullptr ? trackIndexOf (clipId) : -1,
                                                  kit != nullptr ? kit->toKitJson() : juce::var(), clipId, steps, cells,
                                                  velocities, pans);
        if (onEdited)
            onEdited();
    };
    editor.onKitChosen = [this] (juce::int64 clipId, const juce::String& kitName)
    {
        // Looked up before the transaction opens, so a clip the state does not know leaves no
        // empty "Load drumkit" step.
        const int track = trackIndexOf (clipId);
        if (track < 0)
            return;
        // Needs its name: an unnamed temporary would end at once. As a local it lasts to the end
        // of the lambda, so the load and the engine state recorded after it fall into the same
        // transaction.
        const VirodadStore::StateStore::ScopedTransaction transaction (store, "Load drumkit");
        VirodadStore::LoadBeatsKitAction load;
        load.trackIndex = track;
        load.kitName = kitName;
        load.undo = undoEntry ("Load drumkit");
        store.dispatch (load);
        recordEngineState (clipId, true);
    };
    // The gain argument is not used. The whole kit state is read from the bound engine instead,
    // with a mergeable undo entry.
    editor.onOutputGainChanged = [this] (juce::int64 clipId, float) { recordEngineState (clipId, true); };
    editor.onKitEdited = [this] (juce::int64 clipId) { recordEngineState (clipId, true); };
    // A saved kit: every other drums track lists the kits afresh.
    editor.onKitListChanged = [this]
    {
        // Read once and shared by the loop, so the library is not listed again for each track. The
        // bound engine is skipped, and the others get their own track's kit name along with the
        // list.
        const auto kits = DrumkitLibrary::listKits();
        for (const auto& track : store.getState().tracks)
            if (auto* t = engine.getTrack (track.index))
                if (auto* kit = kitBeatsEngineOf (*t); kit != nullptr && kit != editor.getBoundEngine())
                    kit->rescanKits (kits, track.beatsKitName);
    };
    editor.onEditorSettingsChanged = [this] (int scheme, int cellWidth, int voices)
    {
        VirodadStore::SetBeatsEditorSettingsAction action;
        action.colorScheme = scheme;
        action.cellWidth = cellWidth;
        action.maxVoices = voices;
        // Unlike the edits above, this passes false for both undo flags and does not call
        // onEdited.
        action.undo = VirodadStore::makeActionUndoInfo ("Set drums editor settings", false, false);
        store.dispatch (action);
    };
}

BeatsEditorStoreBinding::~BeatsEditorStoreBinding()
{
    // Each callback set in the constructor is cleared here. One left behind would call into a
    // destroyed object, so a callback added there needs its line here too.
    editor.trackForContent = nullptr;
    editor.savedKitName = nullptr;
    editor.onStepChanged = nullptr;
    editor.onPatternChanged = nullptr;
    editor.onPatternChangedWithLabel = nullptr;
    editor.onKitChosen = nullptr;
    editor.onOutputGainChanged = nullptr;
    editor.onKitEdited = nullptr;
    editor.onKitListChanged = nullptr;
    editor.onEditorSettingsChanged = nullptr;
}

bool BeatsEditorStoreBinding::engineHoldsClip (juce::int64 clipId) const
{
    // Asks the engine rather than the state and compares ids, since the editor's callback brings
    // an id and not a clip pointer.
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
        if (const auto* track = engine.getTrack (i))
            for (const auto* clip : track->contents)
                if (clip != nullptr && clip->uniqueId == clipId)
                    return true;
    return false;
}

int BeatsEditorStoreBinding::trackIndexOf (juce::int64 clipId) const
{
    // Reads the track from the state, not the engine. An unknown clip gives -1, on which
    // onKitChosen and recordEngineState stop.
    const auto* content = store.getState().findContent (clipId);
    return content != nullptr ? content->trackIndex : -1;
}

void BeatsEditorStoreBinding::recordEngineState (juce::int64 clipId, bool mergeable)
{
    // The track comes from the clip but the JSON from the bound engine, so clipId must belong to
    // the track whose engine is bound. Otherwise one track's kit would be recorded for another.
    const int track = trackIndexOf (clipId);
    const auto* kit = dynamic_cast<const KitBeatsEngine*> (editor.getBoundEngine());
    if (track < 0 || kit == nullptr)
        return;
    VirodadStore::SetBeatsEngineStateAction action;
    action.trackIndex = track;
    action.newState = kit->toKitJson();
    action.undo = undoEntry ("Update drums engine", mergeable);
    store.dispatch (action);
    if (onEdited)
        onEdited();
}

Track* BeatsEditorStoreBinding::trackForContent (const TrackContent* clip) const
{
    if (clip == nullptr)
        return nullptr;
    // The clip is matched by pointer, so two clips with equal content are still told apart.
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
        if (auto* track = engine.getTrack (i))
            if (track->contents.contains (clip))
                return track;
    return nullptr;
}

void BeatsEditorStoreBinding::show (TrackContent* clip)
{
    auto* track = trackForContent (clip);
    // A null clip, or one that no track holds, sets a null engine, so the engine of the clip shown
    // before does not stay bound.
    editor.setEngine (track != nullptr ? track->beatsEngine : nullptr);
    editor.bindContent (clip);
}

BeatsEngine* BeatsEditorStoreBinding::getBoundEngine() const
{
    return editor.getBoundEngine();
}

bool BeatsEditorStoreBinding::hasBindingKey() const
{
    // Asks for the engine alone. Which clip is shown plays no part, and getShownContentId reports
    // that.
    return editor.getBoundEngine() != nullptr;
}

juce::int64 BeatsEditorStoreBinding::getShownContentId() const
{
    return editor.getContent();
}

void BeatsEditorStoreBinding::setEngine (BeatsEngine* e)
{
    // Sets the engine without touching the clip. A caller using this and bindContent in place of
    // show() must keep the two matched itself.
    editor.setEngine (e);
}

void BeatsEditorStoreBinding::bindContent (TrackContent* content)
{
    editor.bindContent (content);
}
} // namespace Virodad
