/*
 * Carries the consequences of a store change or an engine event over to the message thread and
 * applies them there. UI updates travel as a copy of the state with a generation stamp, clip
 * removals as an id plus an address to compare, and automatic mutes as requests that become store
 * actions. Posted work holds a weak reference to the shell's component and looks the shell up
 * again when it runs, so it ends quietly once the shell is gone. Mute requests are matched to
 * tracks and slots at dispatch time, against the state the store holds then.
 */
#include "shell/StateSyncCallbacks.h"

#include "engine/TrackContent.h"
#include "shell/ContentEditorContainer.h"
#include "store/AppState.h"
#include "store/StateStore.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "store/actions/MidiAndMasterEffectActions.h"
#include "store/actions/TrackActions.h"
#include "store/dispatch/TypedDispatch.h"

#include <algorithm>
#include <optional>

namespace Virodad
{
namespace
{
using ShellRef = juce::Component::SafePointer<juce::Component>;

// The weak reference has to go through the component, since a SafePointer tracks components and
// the shell interface is not one itself.
ShellRef weakRefTo (StateSyncShell& shell)
{
    return ShellRef (&shell.getShellComponent());
}

// The shell behind a weak reference, or null once it is gone.
StateSyncShell* resolve (const ShellRef& ref)
{
    // This casts sideways from the component to the interface it also implements. A deleted
    // component gives a null pointer, and the cast of null is null, so callers need one check.
    return dynamic_cast<StateSyncShell*> (ref.getComponent());
}

//==============================================================================
void runDeferredUiApply (const ShellRef& ref, const VirodadStore::AppState& state, juce::int64 generation)
{
    // The generation was taken when the message was posted. Posted under 4 and run under 5, the
    // state belongs to a store content that has since been replaced, and showing it would put the
    // old project back on screen.
    auto* shell = resolve (ref);
    if (shell == nullptr || shell->getStateGeneration() != generation)
        return;

    applyStateToUiSteps (*shell, state);
}

//==============================================================================
// `identity` names the removed clip by address only: off the message thread
// the clip is deleted before these steps run, so it is compared, never read.
void letGoOfContent (StateSyncShell& shell, const TrackContent* identity, juce::int64 contentId)
{
    // Id 0 stands for no clip here, so editors are not told about it; the steps below that compare
    // the address still run.
    if (auto* container = shell.getContentEditorContainer(); container != nullptr && contentId != 0)
    {
        const auto editors = container->getEditors(); // an editor may re-register while told
        for (auto* editor : editors)
            editor->contentRemoved (contentId);

        // Checked after the editors were told, because an editor that showed the clip may have
        // dropped to content 0 in response. An active editor on another clip stays active.
        if (auto* active = container->getActiveEditor(); active != nullptr && active->getContent() == 0)
            container->clearActiveEditor();
    }

    shell.forgetRemovedContent (identity);
    if (shell.getActiveContent() == identity)
        shell.clearActiveContent();

    if (const auto shown = shell.getArrangementActiveContentId(); shown.has_value() && *shown == contentId)
        shell.clearArrangementActiveContent();

    // Entries for the clip leave both recording lists, so that a take still running no longer
    // holds a pointer to it.
    const auto namesIt = [identity] (const RecordingTakeClip& take) { return take.content == identity; };
    std::erase_if (shell.getRecordingNoteClips(), namesIt);
    std::erase_if (shell.getRecordingAudioClips(), namesIt);
}

//==============================================================================
std::optional<int> resolveTrackIndex (const VirodadStore::AppState& state, const AutoMuteRequest& request)
{
    // Without an id the index is passed on as it was recorded, with no range check here.
    if (request.trackId == 0)
        return request.trackIndex;

    // An id that is not found gives nothing rather than falling back to the index, which may by
    // now belong to another track. For example, a request made for id 7 at index 2 mutes index 1
    // if that track has moved there.
    const int index = state.findTrackIndex (request.trackId);
    return index >= 0 ? std::optional<int> (index) : std::nullopt;
}

// Finds the slot's present position by uid: with slots "a", "b", "c" and uid "b" the result is 1,
// whatever slotIndex says. An unknown uid gives nothing; an empty one returns slotIndex unchanged.
std::optional<int> resolveSlotIndex (const std::vector<VirodadStore::EffectSlotState>& slots,
                                     const AutoMuteRequest& request)
{
    if (request.slotUid.isEmpty())
        return request.slotIndex;

    const auto it = std::find_if (slots.begin(), slots.end(),
                                  [&request] (const VirodadStore::EffectSlotState& s) { return s.uid == request.slotUid; });
    return it != slots.end() ? std::optional<int> ((int)std::distance (slots.begin(), it)) : std::nullopt;
}

void dispatchTrackMute (VirodadStore::StateStore& store, const AutoMuteRequest& request, bool mute)
{
    const auto track = resolveTrackIndex (store.getState(), request);
    if (!track)
        return;

    VirodadStore::SetTrackMuteAction action;
    action.trackIndex = *track;
    action.mute = mute;
    action.undo = VirodadStore::makeActionUndoInfo ("Toggle mute", true, false);
    VirodadStore::dispatchSetTrackMuteAction (store, action);
}

void dispatchEffectMute (VirodadStore::StateStore& store, const AutoMuteRequest& request, bool mute)
{
    const auto& state = store.getState();
    const auto track = resolveTrackIndex (state, request);
    if (!track)
        return;

    // A slot named by uid on a track that is not there is not found.
    static const std::vector<VirodadStore::EffectSlotState> noSlots;
    // The range check guards the lookup in the track list, as an index taken straight from the
    // request can be -1 or past the end. The shared empty list lets both branches yield a
    // reference, so the slots are not copied.
    const bool trackExists = *track >= 0 && *track < (int)state.tracks.size();
    const auto slot = resolveSlotIndex (trackExists ? state.tracks[(size_t)*track].effects : noSlots, request);
    if (!slot)
        return;

    VirodadStore::SetEffectMuteAction action;
    action.trackIndex = *track;
    action.slotIndex = *slot;
    action.mute = mute;
    action.undo = VirodadStore::makeActionUndoInfo ("Toggle effect mute", true, false);
    VirodadStore::dispatchSetEffectMuteAction (store, action);
}

void dispatchMasterEffectMute (VirodadStore::StateStore& store, const AutoMuteRequest& request, bool mute)
{
    // The master chain belongs to the project, so no track is resolved and the action carries a
    // slot alone.
    const auto slot = resolveSlotIndex (store.getState().project.masterEffects, request);
    if (!slot)
        return;

    VirodadStore::SetMasterEffectMuteAction action;
    action.slotIndex = *slot;
    action.mute = mute;
    action.undo = VirodadStore::makeActionUndoInfo ("Toggle master effect mute", true, false);
    VirodadStore::dispatchSetMasterEffectMuteAction (store, action);
}
} // namespace

//==============================================================================
void applyStateToUiSteps (StateSyncShell& shell, const VirodadStore::AppState& state)
{
    shell.applyStateWithUiApplier (state);
    shell.refreshRunningSamplePreview();

    const double before = juce::Time::getMillisecondCounterHiRes();
    shell.showStateInContentEditorPresenter (state);
    shell.setReconcileTimeMs (juce::Time::getMillisecondCounterHiRes() - before);
}

void postDeferredUiApply (StateSyncShell& shell, const VirodadStore::AppState& state)
{
    // The state is captured by value, since the caller's reference may have changed or ended
    // before the message runs. The generation is read now, at posting, to be compared with the one
    // at run time.
    juce::MessageManager::callAsync ([ref = weakRefTo (shell), state, generation = shell.getStateGeneration()]
                                     { runDeferredUiApply (ref, state, generation); });
}

//==============================================================================
namespace
{
void removeContentOrPost (StateSyncShell& shell, const ShellRef& ref, TrackContent* content)
{
    if (content == nullptr)
        return;

    // Read before anything is posted: the clip is still alive during this call but may be deleted
    // by the time the message runs.
    const juce::int64 contentId = content->uniqueId;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        letGoOfContent (shell, content, contentId);
        return;
    }

    // UI objects belong to the message thread.
    juce::MessageManager::callAsync (
        [ref, identity = static_cast<const TrackContent*> (content), contentId]
        {
            if (auto* s = resolve (ref))
                letGoOfContent (*s, identity, contentId);
        });
}
} // namespace

void handleRemovedContent (StateSyncShell& shell, TrackContent* content)
{
    removeContentOrPost (shell, weakRefTo (shell), content);
}

std::function<void (TrackContent*)> makeContentRemovedCallback (StateSyncShell& shell)
{
    // The callback holds a weak reference, so it may outlive the shell and then does nothing.
    return [ref = weakRefTo (shell)] (TrackContent* content)
    {
        if (auto* s = resolve (ref))
            handleRemovedContent (*s, content);
    };
}

//==============================================================================
void postAutoMuteRequests (StateSyncShell& shell, std::vector<AutoMuteRequest> requests)
{
    if (requests.empty())
        return;

    juce::MessageManager::callAsync (
        [ref = weakRefTo (shell), requests = std::move (requests)]
        {
            auto* s = resolve (ref);
            // Tested when the message runs, not when it is posted: the component can still exist
            // while the shell is already shutting down.
            if (s == nullptr || s->isShuttingDown())
                return;

            dispatchAutoMuteRequests (s->getStore(), requests);
        });
}

void dispatchAutoMuteRequests (VirodadStore::StateStore& store, const std::vector<AutoMuteRequest>& requests)
{
    for (const auto& request : requests)
    {
        // Kinds 3 to 5 repeat 0 to 2 with mute off, so kind 4 unmutes a track effect. Each helper
        // reads the store afresh and so sees the result of the requests before it.
        switch (request.kind)
        {
            case 0: dispatchTrackMute (store, request, true); break;
            case 1: dispatchEffectMute (store, request, true); break;
            case 2: dispatchMasterEffectMute (store, request, true); break;
            case 3: dispatchTrackMute (store, request, false); break;
            case 4: dispatchEffectMute (store, request, false); break;
            case 5: dispatchMasterEffectMute (store, request, false); break;
            default: break;
        }
    }
}
} // namespace Virodad
