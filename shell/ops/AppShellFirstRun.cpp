// The small song a first start opens: a synth track (armed), a drums track
// with its kit and "Pattern 1", and a limiter on the master. Each step is an
// ordinary store action under its own label.

#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"

#include "effects/processors/LimiterEffectState.h"
#include "shell/ops/DrumPatternTexts.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/MidiAndMasterEffectActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"

namespace
{
VirodadStore::ActionUndoInfo step (const char* label, bool mergeable = false)
{
    return VirodadStore::makeActionUndoInfo (label, true, mergeable);
}
} // namespace

// The first start's song (shell/ops/AppShellFirstRun.cpp), and a named
// pattern of the drums track's kit into a beats clip. The kit's pattern
// library answers through the hook (the pattern and the engine's drum
// rows by name); without it no pattern is written.
void AppShell::createFirstRunProject()
{
    auto addTrack = [this] (int type, int position)
    {
        VirodadStore::AddTrackAction add;
        add.trackType = type;
        add.insertIndex = position;
        add.colorIndex = -1;
        add.undo = step ("Add track");
        store.dispatch (add);
    };
    auto arm = [this] (int track, bool armed)
    {
        VirodadStore::SetTrackArmedAction a;
        a.trackIndex = track;
        a.armed = armed;
        a.undo = step ("Arm track");
        store.dispatch (a);
    };

    addTrack (0, 0);
    loadInternalInstrument (0, "synth");
    VirodadStore::SetTrackNameAction rename;
    rename.trackIndex = 0;
    rename.name = "Synth";
    rename.undo = step ("Rename track");
    store.dispatch (rename);

    addTrack (2, 1);
    VirodadStore::LoadBeatsKitAction kit;
    kit.trackIndex = 1;
    kit.kitName = "808 kit";
    kit.undo = step ("Load drumkit");
    store.dispatch (kit);
    arm (1, false);
    arm (0, true);

    const auto clipId = store.getState().nextContentId;
    VirodadStore::CreateContentAction clip;
    clip.trackIndex = 1;
    clip.type = 3;
    clip.startBeat = 0.0;
    clip.lengthBeats = 8.0;
    clip.name = "Pattern 1";
    clip.sampleRate = 44100.0;
    clip.undo = step ("Create clip");
    store.dispatch (clip);
    applyDrumsPattern (1, clipId, "Virodad Beat");

    VirodadStore::DeselectAllAction deselect;
    deselect.undo = VirodadStore::makeActionUndoInfo ("Deselect all", false, false);
    store.dispatch (deselect);

    const int slot = (int)store.getState().project.masterEffects.size();
    VirodadStore::AddMasterEffectAction limiter;
    limiter.isInternal = true;
    limiter.internalPluginId = "limiter";
    limiter.name = "Limiter";
    limiter.color = juce::Colour (0xffcc3333);
    limiter.insertIndex = -1;
    limiter.undo = step ("Add master effect slot");
    store.dispatch (limiter);
    LimiterEffectState state;
    state.threshold = 0.0f;
    state.gain = 0.0f;
    state.brickwall = true;
    state.truePeak = true;
    VirodadStore::SetMasterInternalEffectStateAction setState;
    setState.slotIndex = slot;
    setState.newState = state.toVar();
    setState.undo = step ("Update master internal effect", true);
    store.dispatch (setState);

    refreshArrangementAndMixerViews();
    selectTrack (0);
}

void AppShell::applyDrumsPattern (int trackIndex, juce::int64 contentId, const juce::String& patternName)
{
    if (trackIndex < 0 || trackIndex >= HostAudioProcessor::maxTracks || !drumPatternSource)
        return;
    const auto* track = engine.getTrack (trackIndex);
    if (track == nullptr || track->beatsEngine == nullptr)
        return;
    juce::StringArray drumRows;
    const auto pattern = drumPatternSource (trackIndex, patternName, drumRows);
    if (!pattern)
        return;
    const auto texts = Virodad::makeBeatsPatternTexts (*pattern, drumRows);
    VirodadStore::SetBeatsPatternAction set;
    set.contentId = contentId;
    set.gridData = texts.grid;
    set.velocityData = texts.velocities;
    set.panData = texts.pans;
    set.numSteps = texts.steps;
    set.undo = step ("Set drums pattern");
    store.dispatch (set);
}
