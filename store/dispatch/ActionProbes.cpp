/*
 * Builds a sample action of a given kind, paired with a note on whether it may be dispatched.
 * makeProbeAction fills a record with common members first, then the values particular to its
 * kind, then the undo info, and moves it into an Action. The action-kind list generates both the
 * template instantiations and the factory table from which makeProbeActionAt picks by index.
 * Nothing is dispatched here, though a probe may read the current tracks and draw new ids from the
 * store.
 */
#include "store/dispatch/ActionProbes.h"

#include "store/ActionKinds.h"
#include "store/StateStore.h"

#include <array>
#include <type_traits>

namespace VirodadStore
{
namespace
{
// Gives the overloads one shared signature, so the call in makeProbeAction stays generic. It holds
// a reference and must not outlive the store.
struct ProbeContext
{
    StateStore& store;
    juce::int64 contentId;
};

// Returns by value, so the probe keeps no reference into the store's track list. The empty test is
// needed because front() on an empty list is undefined.
TrackState firstTrackOrDefault (const StateStore& store)
{
    const auto& tracks = store.getState().tracks;
    return tracks.empty() ? TrackState{} : tracks.front();
}

// Kinds whose probe values differ from the generic zero/empty/-1 filling.
// The generic template catches every other kind.
template <typename Kind> void setProbeValues (Kind&, ProbeContext&) {}

void setProbeValues (SetTimeSignatureAction& a, ProbeContext&)
{
    a.beatUnit = 4;
}
void setProbeValues (SetSongBoundsAction& a, ProbeContext&)
{
    a.endBeat = -1.0;
}

void setProbeValues (AddTrackAction& a, ProbeContext& c)
{
    a.trackId = c.store.nextEntityId();
    a.colorIndex = -1;
}

void setProbeValues (DuplicateTrackAction& a, ProbeContext& c)
{
    a.trackSnapshot = firstTrackOrDefault (c.store);
    a.newTrackId = c.store.nextEntityId();
}

void setProbeValues (SetTrackAudioInputChannelAction& a, ProbeContext&)
{
    a.stereo = true;
}
void setProbeValues (SetTrackFrozenAction& a, ProbeContext&)
{
    a.frozen = true;
}

void setProbeValues (ApplyFreezeResultAction& a, ProbeContext&)
{
    // A path no other machine has, so a peer cannot load anything from it.
    a.freezeFilePath = "X:/this-machine-only/freeze-probe.wav";
    a.freezeSampleRate = 48000.0;
    a.freezeLengthSeconds = 12.5;
    a.freezeSignature = 12345;
}

void setProbeValues (ReplaceTrackStateAction& a, ProbeContext& c)
{
    a.trackState = firstTrackOrDefault (c.store);
    // The rest is a copy of the front track, so the name is what sets the new state apart from it.
    a.trackState.name = "Replace probe";
}

void setProbeValues (SetTrackHeightAction& a, ProbeContext&)
{
    a.automationSpace = -2;
    a.automationLanesInHeight = -2;
}

void setProbeValues (AddMasterEffectAction& a, ProbeContext&)
{
    a.color = juce::Colour (0xff808080);
}
void setProbeValues (DeleteAutomationPointAction& a, ProbeContext&)
{
    a.pointIndex = -1;
}
void setProbeValues (SimplifyAutomationLaneAction& a, ProbeContext&)
{
    a.epsilon = 0.01;
}
void setProbeValues (QuantizeAutomationLaneAction& a, ProbeContext&)
{
    a.snapBeats = 0.25;
}

void setProbeValues (CreateContentAction& a, ProbeContext& c)
{
    a.lengthBeats = 2.0;
    a.sampleRate = 44100.0;
    // Replaces the caller's clip id that makeProbeAction has already put here: a clip to be
    // created needs an id of its own.
    a.contentId = c.store.nextEntityId();
}

void setProbeValues (ResizeContentAction& a, ProbeContext&)
{
    a.newLoopLengthBeats = -1.0;
}
void setProbeValues (SetContentLoopAction& a, ProbeContext&)
{
    a.allowLooping = true;
}
void setProbeValues (DuplicateContentAction& a, ProbeContext& c)
{
    a.newContentId = c.store.nextEntityId();
}

void setProbeValues (SetContentSingerRenderedAudioAction& a, ProbeContext&)
{
    a.audioFilePath = "X:/this-machine-only/sung-probe.wav";
    a.signature = "0123456789abcdef0123456789abcdef";
}

void setProbeValues (ReplaceSampleSourceAction& a, ProbeContext&)
{
    a.sampleRate = 44100.0;
}
void setProbeValues (SetContentGeneratorConfigAction& a, ProbeContext&)
{
    a.regenerateNow = true;
}
void setProbeValues (SetBeatsStepAction& a, ProbeContext&)
{
    a.velocity = 1.0f;
}
void setProbeValues (SetBeatsPatternAction& a, ProbeContext&)
{
    a.numSteps = 32;
}
void setProbeValues (StopAction& a, ProbeContext&)
{
    a.positionBeats = -1.0;
}
void setProbeValues (NewProjectAction& a, ProbeContext&)
{
    a.numTracks = 8;
}

template <typename Kind> const char* probeNote()
{
    // Chosen at compile time. The texts are string literals, so the pointer stays valid for the
    // whole run and needs no freeing.
    if constexpr (std::is_same_v<Kind, NewProjectAction>)
        return "vetoed during an active session (DispatchGate::BlockNewProjectInSession; V6 ledger row closed "
               "2026-07-20) - production additionally tears the session down before any project reset";
    else if constexpr (std::is_same_v<Kind, UndoAction> || std::is_same_v<Kind, RedoAction>)
        return "undo/redo are vetoed during collaboration";
    else
        return nullptr;
}
} // namespace

template <typename Kind>
requires isActionKind<Kind> ActionProbe makeProbeAction (StateStore& store, juce::int64 contentId)
{
    ProbeContext context{store, contentId};
    Kind record;

    // Set explicitly: ReplaceAutomationRangeAction's constructor leaves it to the builder.
    if constexpr (requires { record.trackIndex; })
        record.trackIndex = 0;
    // The requires test drops the assignment for a kind without this member, so one body compiles
    // for the whole list.
    if constexpr (requires { record.insertIndex; })
        record.insertIndex = -1;
    if constexpr (requires { record.contentId; })
        record.contentId = contentId;

    // Must follow the generic filling, which an overload may override, as CreateContentAction does
    // with contentId. A non-template overload wins over the empty template; a kind without one
    // compiles quietly and keeps the values it has.
    setProbeValues (record, context);
    record.undo = makeActionUndoInfoFor<Kind>();
    return {Action (std::move (record)), probeNote<Kind>()};
}

// The template's body is in this file, so callers elsewhere can link only to the kinds
// instantiated here.
#define VIRODAD_STORE_INSTANTIATE_PROBE(name, label, flags)                                                            \
    template ActionProbe makeProbeAction<name> (StateStore&, juce::int64);
VIRODAD_STORE_ACTION_KINDS (VIRODAD_STORE_INSTANTIATE_PROBE)
#undef VIRODAD_STORE_INSTANTIATE_PROBE

std::vector<ProbeFactory> buildProbeActionTable()
{
    std::vector<ProbeFactory> table;
    table.reserve (actionKindCount);
#define VIRODAD_STORE_PROBE_FACTORY(name, label, flags) table.push_back (&makeProbeAction<name>);
    VIRODAD_STORE_ACTION_KINDS (VIRODAD_STORE_PROBE_FACTORY)
#undef VIRODAD_STORE_PROBE_FACTORY
    return table;
}

ActionProbe makeProbeActionAt (int kindIndex, StateStore& store, juce::int64 contentId)
{
    // Built once on first use, thread-safe, freed at exit.
    static const auto table = buildProbeActionTable();

    // Tested as a signed int, before the cast to size_t could turn -1 into a huge index. With 201
    // entries, 200 reaches the table and 201 takes the fallback.
    if (kindIndex < 0 || kindIndex >= (int)table.size())
    {
        UndoAction undo;
        undo.undo = makeActionUndoInfo ("Undo", false, false);
        return {Action (std::move (undo)), "probe index out of range"};
    }

    return table[(std::size_t)kindIndex](store, contentId);
}
} // namespace VirodadStore
