/*
 * Connects the sample editor to the state store in both directions. An edit reported by the editor
 * is packed into an action with the clip's id and an undo label, dispatched, and then announced
 * through onEdited so other views refresh after the store has changed. In return the editor asks
 * here for tempo, meter, sample files and the engine track of a clip, and gets answers from the
 * current state at each call. The constructor installs these callbacks and the destructor removes
 * them, so the editor and the store must outlive the binding.
 */
#include "shell/SampleEditorStoreBinding.h"

#include "editors/sample/SampleEditorContainer.h"
#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"
#include "store/Action.h"
#include "store/StateStore.h"

#include <cmath>
#include <utility>

namespace Virodad
{
SampleEditorStoreBinding::SampleEditorStoreBinding (SampleEditorContainer& e, VirodadStore::StateStore& s,
                                                    HostAudioProcessor* en)
    : editor (e), store (s), engine (en)
{
    // onEdited is looked up when an edit arrives, not when this is built, so the owner can set it
    // after construction.
    const auto edited = [this]
    {
        if (onEdited)
            onEdited();
    };
    editor.onSampleBufferModified = [this, edited] (juce::int64 id, const juce::var& ops, const juce::String& label,
                                                    double length)
    {
        VirodadStore::ModifySampleBufferAction action;
        action.contentId = id;
        action.description = label;
        action.sampleEditOpsData = ops;
        action.sampleLengthSeconds = length;
        action.undo = VirodadStore::makeActionUndoInfo ("Modify sample", true, false);
        store.dispatch (action);
        edited();
    };
    editor.onPlaybackFlagsChanged = [this, edited] (juce::int64 id, bool reverse, bool removeDc, bool polarity,
                                                    bool normalize)
    {
        VirodadStore::SetSamplePlaybackOptionsAction action;
        action.contentId = id;
        action.reverse = reverse;
        action.removeDc = removeDc;
        action.reversePolarity = polarity;
        action.normalize = normalize;
        action.undo = VirodadStore::makeActionUndoInfo ("Set sample playback options", true, false);
        store.dispatch (action);
        edited();
    };
    editor.onSliceMarkersChanged = [this, edited] (juce::int64 id, const std::vector<int>& markers)
    {
        // The action carries its markers as a var, so the integers are wrapped in an array of
        // vars, in the order the editor gave them.
        juce::Array<juce::var> points;
        for (auto m : markers)
            points.add (m);
        VirodadStore::SetSliceMarkersAction action;
        action.contentId = id;
        action.slicePointsData = points;
        action.undo = VirodadStore::makeActionUndoInfo ("Set slice markers", true, false);
        store.dispatch (action);
        edited();
    };
    editor.onSampleGainCommitted = [this, edited] (juce::int64 id, float gain)
    {
        // Without a predicate each gain is accepted; a refusal leaves the store and the undo
        // history untouched.
        if (acceptsGainEdits && !acceptsGainEdits())
            return;
        VirodadStore::SetSampleGainAction action;
        action.contentId = id;
        action.gain = gain;
        action.undo = VirodadStore::makeActionUndoInfo ("Set sample gain", true, true);
        store.dispatch (action);
        edited();
    };
    editor.onClipFadesCommitted = [this, edited] (juce::int64 id, double fadeIn, double fadeOut, float inCurve,
                                                  float outCurve)
    {
        VirodadStore::SetContentFadesAction action;
        action.contentId = id;
        action.fadeInBeats = fadeIn;
        action.fadeOutBeats = fadeOut;
        action.fadeInCurveY = inCurve;
        action.fadeOutCurveY = outCurve;
        // An automatic fade stays automatic; it counts as sized by the user once its length moved.
        // A handle moved again and again in a row is one undo step.
        if (const auto* stored = store.getState().findContent (id))
        {
            // An automatic fade stored at 0.5 beats and committed at 0.5 with a new curve is not
            // sized; committed at 0.75 it is, and it stays so even if later moved back. A fade
            // that is not automatic is never marked as sized.
            const auto sized = [] (bool isAuto, bool wasSized, double before, double after)
            { return isAuto && (wasSized || std::abs (after - before) > 1.0e-9); };
            action.fadeInIsAuto = stored->fadeInIsAuto;
            action.fadeOutIsAuto = stored->fadeOutIsAuto;
            action.fadeInUserSized = sized (stored->fadeInIsAuto, stored->fadeInUserSized, stored->fadeInBeats, fadeIn);
            action.fadeOutUserSized =
                sized (stored->fadeOutIsAuto, stored->fadeOutUserSized, stored->fadeOutBeats, fadeOut);
        }
        action.undo = VirodadStore::makeActionUndoInfo ("Adjust clip fades", true, true);
        store.dispatch (action);
        edited();
    };
    editor.onPitchEditsChanged = [this, edited] (juce::int64 id, const juce::var& record)
    {
        VirodadStore::SetPitchEditsAction action;
        action.contentId = id;
        action.pitchEditsData = record;
        action.undo = VirodadStore::makeActionUndoInfo ("Edit pitch", true, false);
        store.dispatch (action);
        edited();
    };
    editor.onRunUndoableEdit = [this] (const juce::String& label, std::function<void()> step)
    {
        // The transaction lasts until this lambda returns. The step runs inside it, so the actions
        // its edits dispatch through the callbacks above are gathered into one; the object needs
        // its name, as an unnamed temporary would end before the step began.
        const VirodadStore::StateStore::ScopedTransaction transaction (store, label);
        if (step)
            step();
    };
    editor.projectTempoProvider = [this] { return store.getState().project.bpm; };
    editor.beatsPerBarProvider = [this]
    {
        // The meter at the song's start; without meter points the project's own.
        const auto& project = store.getState().project;
        if (project.meterPoints.empty())
            return project.beatsPerBar;
        MeterMap meters;
        meters.setPoints (project.meterPoints);
        return (int)meters.meterAtBar (0).numerator;
    };
    editor.secondsPerBeatProvider = [this] (juce::int64 id)
    {
        // The tempo at the clip's start; the song's start without the clip.
        const auto& state = store.getState();
        const auto* clip = state.findContent (id);
        const double tempo = state.project.buildTempoMap().tempoAtBeat (clip != nullptr ? clip->startBeat : 0.0);
        // At 120 BPM this gives 0.5 seconds. The floor of 1 BPM keeps a zero or negative tempo
        // from reaching the division and caps the answer at 60 seconds.
        return 60.0 / juce::jmax (1.0, tempo);
    };
    editor.samplePathResolver = [this] (const juce::File& stored)
    {
        // The original wins while it exists; the project's copy is only the fallback. An empty
        // file tells the editor that neither was found.
        if (stored.existsAsFile())
            return stored;
        const auto copy = knownSampleCopy ? knownSampleCopy (stored.getFullPathName()) : juce::File();
        return copy.existsAsFile() ? copy : juce::File();
    };
    editor.onPitchControlsEnabled = [this]
    {
        // The side panel was measured before the pitch group had anything to
        // show; lay it out once when the controls first come alive.
        if (std::exchange (pitchControlsShown, true))
            return;
        editor.layoutSidePanel();
        if (onSidePanelWanted)
            onSidePanelWanted();
    };
    // Searches the tracks' clips by id on each request, so the answer follows a clip that moved to
    // another track. Id 0 counts as no clip.
    editor.trackProvider = [this] (juce::int64 id) -> Track*
    {
        if (engine == nullptr || id == 0)
            return nullptr;
        for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
            if (auto* track = engine->getTrack (i))
                for (auto* clip : track->contents)
                    if (clip != nullptr && clip->uniqueId == id)
                        return track;
        return nullptr;
    };
}

SampleEditorStoreBinding::~SampleEditorStoreBinding()
{
    // The callbacks capture this binding, so a call after its end would reach a dead object. A
    // callback added to the constructor needs its line here too.
    editor.onSampleBufferModified = nullptr;
    editor.onSampleGainCommitted = nullptr;
    editor.onClipFadesCommitted = nullptr;
    editor.onPitchEditsChanged = nullptr;
    editor.onPlaybackFlagsChanged = nullptr;
    editor.onSliceMarkersChanged = nullptr;
    editor.onRunUndoableEdit = nullptr;
    editor.projectTempoProvider = nullptr;
    editor.beatsPerBarProvider = nullptr;
    editor.secondsPerBeatProvider = nullptr;
    editor.samplePathResolver = nullptr;
    editor.onPitchControlsEnabled = nullptr;
    editor.trackProvider = nullptr;
}
} // namespace Virodad
