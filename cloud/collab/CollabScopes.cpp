/*
 * Works out which part of the document an action touches, and rewrites an action's track index.
 * Scopes are derived from the kind's name and its JSON fields: clip kinds give a content scope,
 * track kinds a track scope, and what fits neither falls to "global". scopeOfAction encodes the
 * action and hands it to scopeOfActionPayload, so both give the same answer. The session uses the
 * scopes for locks, and setTrackIndex to aim an action at the same track when indices differ
 * between peers.
 */
#include "cloud/collab/CollabScopes.h"

#include "store/Action.h"
#include "store/ActionKinds.h"
#include "store/codec/ActionJson.h"

#include "Common/JsonReaders.h"

#include <set>
#include <string_view>

namespace VirodadCollab
{
namespace
{
// Kinds on one clip, named by their content id.
const std::set<std::string_view> contentKinds{
    "DeleteContentAction", "UpsertContentAction", "SetContentSampleHashAction", "SetContentSamplePathLocalAction",
    "MoveContentAction", "MoveContentToTrackAction", "ResizeContentAction", "SetContentLoopAction",
    "ResetContentLengthToAutoAction", "RenameContentAction", "DuplicateContentAction",
    "DuplicateContentToTrackAction", "SplitContentAction", "SetContentNotesAction", "SetContentSelectedNotesAction",
    "SetContentClipAutomationAction", "SetContentSingerLyricsAction", "SetContentSingerLyricGroupsAction",
    "SetContentSingerPhonemeOverridesAction", "SetContentSingerPhonemeTimingAction", "SetContentSingerSubbankAction",
    "SetContentSingerRenderedAudioAction", "SetSampleGainAction", "SetContentFadesAction", "ModifySampleBufferAction",
    "ReplaceSampleSourceAction", "SetSamplePlaybackOptionsAction", "SetSliceMarkersAction", "SetPitchEditsAction",
    "SetContentGeneratorConfigAction", "RegenerateGeneratedContentAction", "ConvertGeneratedContentToManualAction",
    "SetBeatsStepAction", "SetBeatsPatternAction", "SetBeatsNumStepsAction", "SelectContentAction",
    "SetPreviewModeAction", "SetEditorModeAction"};

// Kinds on one track, named by their track index.
const std::set<std::string_view> trackKinds{
    "SetTrackNameAction", "SetEffectOutputBusAction", "AddEffectOutputBusTargetAction",
    "RemoveEffectOutputBusTargetAction", "SetEffectOutputBusTargetLevelAction", "SetEffectChainOutputGainAction",
    "SetInstrumentOutputGainAction", "SetInstrumentOutputPanAction", "SetTrackVolumeAction", "SetTrackPanAction",
    "SetTrackSurroundPanAction", "SetTrackMuteAction", "SetTrackSoloAction", "SetTrackArmedAction",
    "SetTrackMonitorAction", "SetTrackEffectChainBypassedAction", "SetTrackAudioInputChannelAction",
    "SetTrackInputGainAction", "SetTrackDelayOffsetAction", "SetTrackMidiPlaybackOffsetAction",
    "SetTrackFrozenAction", "ApplyFreezeResultAction", "SetTrackMidiInputAction", "SetTrackColorAction",
    "SetTrackIconAction", "SetTrackCollapsedAction", "SetTrackMixerCollapsedAction", "SetAllEffectsCollapsedAction",
    "ReplaceTrackStateAction", "SetTrackHeightAction", "LoadInstrumentAction", "LoadEffectAction", "AddEffectAction",
    "RemoveInstrumentAction", "LoadInternalInstrumentAction", "SetInternalInstrumentStateAction",
    "SetInternalInstrumentVisualStateAction", "SetInstrumentModulatorStateAction", "RemoveEffectAction",
    "PasteEffectSlotsAction", "MoveEffectAction", "SetEffectPropertiesAction", "SetEffectColorAction",
    "SetEffectMuteAction", "SetEffectSoloAction", "SetEffectSidechainSourceAction",
    "SetInstrumentAuxOutputTargetsAction", "SetInstrumentSidechainSourceAction", "SetEffectIconAction",
    "AddInternalEffectAction", "SetInternalEffectStateAction", "SetEffectModulatorStateAction",
    "SetEffectModulatorsOpenAction", "SetMidiEffectModulatorsOpenAction", "SetInstrumentModulatorsOpenAction",
    "SetInternalEffectCollapsedAction", "SetVSTEffectCollapsedAction", "SetInternalEffectBypassAction",
    "AddMidiEffectAction", "LoadMidiEffectAction", "RemoveMidiEffectAction", "MoveMidiEffectAction",
    "PasteMidiEffectSlotsAction", "SetMidiEffectStateAction", "SetMidiEffectBypassAction", "SetMidiEffectSoloAction",
    "SetMidiEffectCollapsedAction", "SetMidiEffectColorAction", "SetMidiEffectModulatorStateAction",
    "AddAutomationPointAction", "MoveAutomationPointAction", "SetAutomationPointCurveAction",
    "SetAutomationPointShapeAction", "ReplaceAutomationRangeAction", "DeleteAutomationPointAction",
    "CollapseColocatedAutomationPointsAction", "SimplifyAutomationLaneAction", "QuantizeAutomationLaneAction",
    "SetAutomationVisibleAction", "SetVisibleAutomationParamAction", "ClearAutomationLaneAction",
    "SetAutomationLaneEnabledAction", "RenameAutomationLaneAction", "SetBeatsDrumParamAction", "LoadBeatsKitAction",
    "SetBeatsEngineStateAction", "SelectTrackAction"
};

// Kinds whose index field is read and re-aimed, besides the ones a lock names.
bool holdsTrackIndex (const juce::String& typeName)
{
    // The two extra kinds carry a track index but take their scope from another field, the track
    // id or the clip id, so they stay out of trackKinds.
    return hasTrackIndexTarget (typeName) || typeName == "RemoveTrackAction" || typeName == "CreateContentAction";
}

juce::String scopeFor (const char* prefix, juce::int64 id)
{
    // An id of 0 means that none was given, and the whole document is claimed. The prefix
    // "content/" with id 42 gives "content/42".
    return id == 0 ? juce::String ("global") : juce::String (prefix) + juce::String (id);
}
} // namespace

bool hasTrackIndexTarget (const juce::String& typeName)
{
    return trackKinds.count (typeName.toStdString()) > 0 || typeName == "PasteAction";
}

int trackIndexOf (const VirodadStore::Action& action)
{
    // Other kinds are turned away by name, which spares them the encoding of the payload.
    if (! holdsTrackIndex (VirodadStore::getActionTypeName (action)))
        return -1;
    return Virodad::readJsonInt (VirodadStore::encodeActionPayload (action), "trackIndex", -1);
}

// Through the action's JSON form: a visit over every kind would be compiled here once more.
void setTrackIndex (VirodadStore::Action& action, int index)
{
    const auto name = VirodadStore::getActionTypeName (action);
    if (! holdsTrackIndex (name))
        return;
    auto data = VirodadStore::encodeActionPayload (action);
    auto* object = data.getDynamicObject();
    if (object == nullptr)
        return;
    // This changes the encoded copy only. The action itself stays as it was until decoding has
    // succeeded, so the early returns leave it whole.
    object->setProperty ("trackIndex", index);
    bool known = false;
    auto aimed = VirodadStore::decodeAction (name, data, known);
    if (! known)
        return;
    // Decoding builds a fresh action, so the undo information is carried over by hand before the
    // original is replaced.
    VirodadStore::getActionUndoInfo (aimed) = VirodadStore::getActionUndoInfo (action);
    action = std::move (aimed);
}

bool isReapplicableTypeName (const juce::String& typeName)
{
    // Judged by the beginning of the name alone: a new kind with one of these prefixes counts as
    // repeatable, and the session will then apply it again on top of remote actions.
    return typeName.startsWith ("Set") || typeName.startsWith ("Replace") || typeName.startsWith ("Upsert")
           || typeName == "DeleteContentAction";
}

juce::String scopeOfActionPayload (const juce::String& typeName, const juce::var& data)
{
    const auto name = typeName.toStdString();
    // A new clip is scoped by its own id although the action also holds a track index, so creating
    // a clip does not claim the track it lands on.
    if (contentKinds.count (name) > 0 || name == "CreateContentAction")
        return scopeFor ("content/", Virodad::readJsonInt64 (data, "contentId", 0));
    if (trackKinds.count (name) > 0 || name == "PasteAction")
    {
        // A missing or negative index claims the whole document; index 3 gives "track/3".
        const auto index = Virodad::readJsonInt64 (data, "trackIndex", -1);
        return index < 0 ? juce::String ("global") : "track/" + juce::String (index);
    }
    if (name == "AddTrackAction")
    {
        const auto id = Virodad::readJsonInt64 (data, "trackId", 0);
        // Only a track appended under a known id gets a scope of its own: insertIndex -1 with
        // trackId 12 gives "track/12". An insertion shifts the tracks behind it and is therefore
        // global. A missing insertIndex reads as 0 and counts as an insertion.
        return Virodad::readJsonInt64 (data, "insertIndex", 0) < 0 && id != 0 ? "track/" + juce::String (id) : juce::String ("global");
    }
    if (name == "RemoveTrackAction")
        return scopeFor ("track/", Virodad::readJsonInt64 (data, "trackId", 0));
    // Kinds found in neither table, such as SetBpmAction, concern the document as a whole.
    return "global";
}

juce::String scopeOfAction (const VirodadStore::Action& action)
{
    return scopeOfActionPayload (VirodadStore::getActionTypeName (action), VirodadStore::encodeActionPayload (action));
}
} // namespace VirodadCollab
