/*
 * Decides whether an incoming action may fold into the newest undo entry. The kinds are sorted
 * into groups, each with a rule naming the fields that must agree, and the first group containing
 * the newest action's kind settles the answer. Timing plays no part here; the caller checks it.
 */
#include "store/UndoHistory.h"

#include "store/Action.h"

namespace VirodadStore
{
namespace
{
// Applies the rule when the newest action is of kind Kind; returns whether it was.
template <typename Kind, typename Rule>
bool tryKind (const Action& newest, const Action& incoming, Rule rule, bool& result)
{
    // The return value and the result are separate answers: true means the kind was recognised and
    // the search can end, even when result is false. A different incoming kind gives false, so
    // moving clip 5 and then resizing it does not merge, although both kinds share a group.
    const auto* a = std::get_if<Kind> (&newest);
    if (a == nullptr)
        return false;

    const auto* b = std::get_if<Kind> (&incoming);
    result = b != nullptr && rule (*a, *b);
    return true;
}

template <typename... Kinds, typename Rule>
bool tryKinds (const Action& newest, const Action& incoming, Rule rule, bool& result)
{
    // The fold over || stops at the first kind that matches, so result is written at most once and
    // stays untouched when none does.
    return (tryKind<Kinds> (newest, incoming, rule, result) || ...);
}

const auto anyTarget = [] (const auto&, const auto&) { return true; };
const auto sameTrack = [] (const auto& a, const auto& b) { return a.trackIndex == b.trackIndex; };
const auto sameSlot = [] (const auto& a, const auto& b) { return a.slotIndex == b.slotIndex; };
const auto sameTrackSlot = [] (const auto& a, const auto& b)
{ return a.trackIndex == b.trackIndex && a.slotIndex == b.slotIndex; };
const auto sameContent = [] (const auto& a, const auto& b) { return a.contentId == b.contentId; };

} // namespace

bool actionsShareMergeTarget (const Action& newest, const Action& incoming)
{
    bool result = false;

    // Continuous global edits, and track fader moves: quick edits of two tracks fold into one step.
    if (tryKinds<SetBpmAction, SetMasterVolumeAction, SetMasterPanAction, SetProjectScaleRootAction,
                 SetProjectScaleTypeAction, SetInstrumentOutputGainAction, SetInstrumentOutputPanAction,
                 SetTrackVolumeAction, SetTrackPanAction, SetTrackSurroundPanAction> (newest, incoming, anyTarget,
                                                                                      result))
        return result;

    // The target is part of the key, so level edits to two sends of one track remain separate
    // steps.
    if (tryKinds<SetEffectOutputBusTargetLevelAction> (
            newest, incoming,
            [] (const auto& a, const auto& b)
            { return a.trackIndex == b.trackIndex && a.targetTrackId == b.targetTrackId; },
            result))
        return result;

    if (tryKinds<SetEffectChainOutputGainAction, SetTrackInputGainAction, SetTrackDelayOffsetAction,
                 SetTrackMidiPlaybackOffsetAction, SetInternalInstrumentStateAction, SetInstrumentModulatorStateAction,
                 SetBeatsEngineStateAction> (newest, incoming, sameTrack, result))
        return result;

    // Slot numbers repeat from track to track, so the track has to match too. The master effects
    // below have the slot alone as their key.
    if (tryKinds<SetEffectPropertiesAction, SetEffectColorAction, SetInternalEffectStateAction,
                 SetEffectModulatorStateAction, SetMidiEffectStateAction, SetMidiEffectColorAction,
                 SetMidiEffectModulatorStateAction> (newest, incoming, sameTrackSlot, result))
        return result;

    if (tryKinds<SetMasterEffectPropertiesAction, SetMasterInternalEffectStateAction,
                 SetMasterEffectModulatorStateAction> (newest, incoming, sameSlot, result))
        return result;

    // Two moves of point 3 in the same lane merge; a move of point 3 followed by one of point 4
    // does not.
    if (tryKinds<MoveAutomationPointAction, SetAutomationPointCurveAction> (
            newest, incoming,
            [] (const auto& a, const auto& b)
            { return a.trackIndex == b.trackIndex && a.parameterId == b.parameterId && a.pointIndex == b.pointIndex; },
            result))
        return result;

    if (tryKinds<MoveContentAction, ResizeContentAction, SetContentNotesAction, SetContentSelectedNotesAction,
                 SetContentSingerLyricsAction, SetContentSingerLyricGroupsAction,
                 SetContentSingerPhonemeOverridesAction, SetContentSingerPhonemeTimingAction,
                 SetContentSingerSubbankAction, SetSampleGainAction, SetContentFadesAction,
                 SetContentGeneratorConfigAction> (newest, incoming, sameContent, result))
        return result;

    if (tryKinds<SetBeatsDrumParamAction> (
            newest, incoming,
            [] (const auto& a, const auto& b)
            { return a.trackIndex == b.trackIndex && a.drumTrack == b.drumTrack && a.param == b.param; },
            result))
        return result;

    // A kind in none of the groups does not merge, even with identical fields: two
    // AddAutomationPointAction records remain two steps. A new kind that should merge has to be
    // listed above.
    return false;
}

} // namespace VirodadStore
