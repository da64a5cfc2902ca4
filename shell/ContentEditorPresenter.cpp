/*
 * Decides which clip the editors show and keeps the container in step with the selection. An
 * intent goes through selectContent, which dispatches to the store, tells the arrangement and
 * loads the matching editor directly. showBeatsContent instead takes a state, finds the selected
 * clip in it and has the container bring up the editor, which asks back through contentKindOf.
 * showContentInEditors hands a clip to the editor of its kind and empties the others. Dependencies
 * that are not set are skipped, and the remembered clip ids tell a new selection from a repeated
 * one.
 */
#include "shell/ContentEditorPresenter.h"

#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"
#include "engine/TrackContent.h"
#include "editors/IContentEditor.h"
#include "shell/ContentEditorContainer.h"
#include "store/AppState.h"
#include "store/StateStore.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "sync/TransportCoordinator.h"

namespace Virodad
{
namespace
{
VirodadStore::ActionUndoInfo noEntry (const char* label)
{
    return VirodadStore::makeActionUndoInfo (label, false, false);
}

// A start past 0 counts even when the range is empty: 0 to 0 is false, 0 to 8 is true, and 4 to 4
// is true as well.
bool hasLoopRange (const VirodadStore::AppState& state)
{
    const auto& p = state.project;
    return p.loopStartBeat < p.loopEndBeat || p.loopStartBeat > 0.0;
}
} // namespace

ContentEditorPresenter::ContentEditorPresenter (Dependencies d) : deps (std::move (d))
{
    // The callback captures this object, so the destructor takes it back; the container must still
    // exist then.
    if (deps.container != nullptr)
        deps.container->contentKindOf = [this] (juce::int64 id) { return editorKindOf (id); };
}

ContentEditorPresenter::~ContentEditorPresenter()
{
    if (deps.container != nullptr)
        deps.container->contentKindOf = nullptr;
}

int ContentEditorPresenter::editorKindOf (juce::int64 contentId) const
{
    // During showBeatsContent the kind comes from the state that was passed in, otherwise from the
    // store. A clip found in neither case gives 0, on which the container shows no editor.
    const auto* state = followedState != nullptr ? followedState
                                                 : deps.store != nullptr ? &deps.store->getState() : nullptr;
    const auto* clip = state != nullptr ? state->findContent (contentId) : nullptr;
    if (clip == nullptr)
        return 0;
    using Type = VirodadStore::ContentState::Type;
    switch (clip->type)
    {
        case Type::Notes: return 1;
        case Type::Sample: return 2;
        case Type::Beats: return 3;
        default: return 0;
    }
}

// Opening is selecting plus bringing the tab forward. An intent that is neither of the two is
// handled as a deselection.
void ContentEditorPresenter::handleIntent (const ContentEditor::ContentEditorIntent& intent)
{
    if (const auto* select = std::get_if<ContentEditor::SelectContentIntent> (&intent))
    {
        selectContent (select->trackIndex, select->contentId);
    }
    else if (const auto* open = std::get_if<ContentEditor::OpenContentIntent> (&intent))
    {
        selectContent (open->trackIndex, open->contentId);
        if (deps.showContentTab)
            deps.showContentTab();
    }
    else
    {
        if (deps.store != nullptr)
            deps.store->dispatch (VirodadStore::DeselectAllAction{noEntry ("Deselect all")});
        if (deps.setSelectedContent)
            deps.setSelectedContent (nullptr);
        if (deps.setArrangementActiveContent)
            deps.setArrangementActiveContent (0);
        if (deps.container != nullptr)
            deps.container->clearActiveEditor();
        if (deps.hideContentTab)
            deps.hideContentTab();
    }
}

// With id 0 or an id that findContent does not know, nothing is dispatched and the store keeps its
// selection, yet the track is still selected and the views receive null.
void ContentEditorPresenter::selectContent (int trackIndex, juce::int64 contentId)
{
    TrackContent* clip = contentId != 0 && deps.findContent ? deps.findContent (contentId) : nullptr;
    if (clip != nullptr)
    {
        if (deps.clearNoteSelection)
            deps.clearNoteSelection();
        if (deps.store != nullptr)
            deps.store->dispatch (VirodadStore::SelectContentAction{contentId, false, noEntry ("Select clip")});
    }
    if (deps.selectTrackByIndex)
        deps.selectTrackByIndex (trackIndex);
    if (deps.setSelectedContent)
        deps.setSelectedContent (clip);
    if (deps.selectContentInArrangement)
        deps.selectContentInArrangement (clip);
    // Must run before the editors are filled: it also clears their loop ranges and would wipe the
    // one synced to the sample editor below.
    stopLoopPreview();
    const auto colour = colourFor (clip);
    // -1 matches none of the clip kinds, so a missing clip ends in the last branch.
    const int kind = clip != nullptr ? clip->type : -1;
    if (kind == TrackContent::notesKind)
    {
        if (deps.pianoRoll != nullptr && deps.showNotesContent)
            deps.showNotesContent (clip);
        if (deps.container != nullptr)
            deps.container->showPianoRoll();
    }
    else if (kind == TrackContent::sampleKind)
    {
        // A pick of the clip the editor shows reads it again, as it is now.
        if (auto* sample = deps.sampleEditor)
        {
            sample->setTrackColour (colour);
            if (sample->getContent() == clip->uniqueId)
            {
                if (deps.reloadSampleContent)
                    deps.reloadSampleContent();
            }
            else
            {
                sample->setContent (clip->uniqueId);
                // Only a newly loaded clip gets the project loop here; reloading the same clip
                // does not sync it.
                if (deps.store != nullptr && hasLoopRange (deps.store->getState()) && deps.syncSampleLoopRange)
                    deps.syncSampleLoopRange (deps.store->getState(), clip);
            }
            sample->setActive (true);
            sample->setTitle (clip->name);
        }
        if (deps.container != nullptr)
            deps.container->showSampleEditor();
    }
    else if (kind == TrackContent::beatsKind)
    {
        if (auto* beats = deps.beatsEditor)
        {
            if (deps.bindBeatsContent)
                deps.bindBeatsContent (clip, beatsEngineHolding (clip));
            beats->setTrackColour (colour);
            beats->setActive (true);
            beats->setTitle (clip->name);
            if (deps.refreshBeatsTrackChoices)
                deps.refreshBeatsTrackChoices();
        }
        // Goes by id, so the kind is looked up in the store's state; a clip the store does not
        // hold leaves no editor in front.
        if (deps.container != nullptr)
            deps.container->showEditorForContent (clip->uniqueId);
    }
    else if (deps.pianoRoll != nullptr)
    {
        // A clip that is gone, or of a kind no editor edits, leaves the empty roll in front.
        deps.pianoRoll->setActive (true);
        deps.pianoRoll->setTitle ({});
        if (deps.container != nullptr)
            deps.container->showPianoRoll();
    }
    if (deps.ensureContentTab)
        deps.ensureContentTab();
    // The state is fetched here rather than kept from the start, so the panels see the selection
    // dispatched above.
    if (deps.updateSidePanels && deps.store != nullptr)
        deps.updateSidePanels (deps.store->getState());
}

// The drum engine of the first track slot that holds the pattern and has one.
BeatsEngine* ContentEditorPresenter::beatsEngineHolding (TrackContent* clip) const
{
    if (deps.engine == nullptr || clip == nullptr)
        return nullptr;
    for (int index = 0; index < HostAudioProcessor::maxTracks; ++index)
        if (auto* track = deps.engine->getTrack (index); track != nullptr && track->beatsEngine != nullptr
                                                         && track->contents.contains (clip))
            return track->beatsEngine;
    // Null is passed on to bindBeatsContent as it is, so a pattern can be bound without a drum
    // engine.
    return nullptr;
}

juce::Colour ContentEditorPresenter::colourFor (TrackContent* clip) const
{
    // A null clip still reaches the lookup; the fixed colour is used only when no lookup is set.
    return deps.trackColourForContent ? deps.trackColourForContent (clip) : juce::Colour (0xff4488ff);
}

// Null empties all three editors. Editors of another kind get id 0 or a null clip and are made
// inactive, so none stays on a clip shown earlier.
void ContentEditorPresenter::showContentInEditors (TrackContent* clip)
{
    const auto kind = clip != nullptr ? clip->type : -1;
    // Arguments are evaluated even when the callback is not set, so those that read the clip must
    // rule out null themselves, as the recording lock does with its test of notes.
    const auto call = [] (const auto& f, auto&&... args) {
        if (f)
            f (std::forward<decltype (args)> (args)...);
    };

    if (auto* sample = deps.sampleEditor)
    {
        if (kind == TrackContent::sampleKind)
        {
            // Only a step from one sample clip to another counts: 0 to 7 and 7 to 7 do not, 7 to 9
            // does. On such a change the loop range is not synced.
            const bool changed = lastSampleContentId != 0 && lastSampleContentId != clip->uniqueId;
            if (changed)
                call (deps.setSampleContentChanged, true);
            sample->setTrackColour (colourFor (clip));
            if (sample->getContent() == clip->uniqueId)
                call (deps.reloadSampleContent);
            else
                sample->setContent (clip->uniqueId);
            sample->setActive (true);
            sample->setTitle (clip->name);
            if (!changed && deps.store != nullptr && hasLoopRange (deps.store->getState()))
                call (deps.syncSampleLoopRange, deps.store->getState(), clip);
            lastSampleContentId = clip->uniqueId;
        }
        else
        {
            sample->setContent (0);
            sample->setActive (false);
            // Forgetting the id makes the next sample clip count as a first one, not as a change.
            lastSampleContentId = 0;
        }
    }

    if (auto* roll = deps.pianoRoll)
    {
        const bool notes = kind == TrackContent::notesKind;
        if (notes)
            roll->setTrackColour (colourFor (clip));
        roll->setContent (notes ? clip->uniqueId : 0);
        roll->setActive (notes);
        if (notes)
            roll->setTitle (clip->name);
        // A take being recorded is written by the recorder, not by hand.
        call (deps.setNotesInteractionLocked, notes && clip->isRecording);
        call (deps.refreshClipAutomationParameters);
        call (deps.refreshGhostNotesIfClipChanged);
    }

    if (auto* beats = deps.beatsEditor)
    {
        const bool pattern = kind == TrackContent::beatsKind;
        if (pattern)
            beats->setTrackColour (colourFor (clip));
        // Stays null when the clip lies on no track or its track has no drum engine; the binding
        // below is called in any case.
        BeatsEngine* kit = nullptr;
        if (pattern && deps.engine != nullptr && deps.trackIndexForContent)
            if (const int index = deps.trackIndexForContent (clip); index >= 0 && index < HostAudioProcessor::maxTracks)
                if (auto* track = deps.engine->getTrack (index))
                    kit = track->beatsEngine;
        call (deps.bindBeatsContent, pattern ? clip : nullptr, kit);
        beats->setActive (pattern);
        if (pattern)
            beats->setTitle (clip->name);
        call (deps.refreshBeatsTrackChoices);
        call (deps.refreshInstrumentOutputChoices);
    }
}

// Follows the selection for notes, audio and beats clips alike, not just beats.
void ContentEditorPresenter::showBeatsContent (const VirodadStore::AppState& state)
{
    if (deps.refreshSelectionViews)
        deps.refreshSelectionViews();
    auto* container = deps.container;
    if (container == nullptr)
        return;

    using Type = VirodadStore::ContentState::Type;
    const VirodadStore::ContentState* selected = nullptr;
    // The first selected id that the state still holds wins: with 5 and 7 selected and 5 gone, 7
    // is taken. If that clip is an automation clip, later ids are not tried.
    for (const auto id : state.editorView.selectedContentIds)
        if ((selected = state.findContent (id)) != nullptr)
            break;

    if (selected != nullptr && selected->type == Type::Automation)
        selected = nullptr; // a kind no editor follows

    if (selected == nullptr)
    {
        // Nothing to edit: no editor, and no empty "Content" tab left in front
        // (the tab is put aside once, when the selection goes; a user may open it again).
        if (container->getActiveEditor() != nullptr)
            container->clearActiveEditor();
        if (lastSelectedContentId != 0 && deps.hideContentTab)
            deps.hideContentTab();
        lastSelectedContentId = 0;
        return;
    }

    // The same editor again keeps its layout.
    followedState = &state;
    container->showEditorForContent (selected->id);
    followedState = nullptr;

    const auto id = selected->id;
    // While pendingContentId names the selected clip the tab is not revealed and the id is kept;
    // any other clip resets it. The flag passed on is true for 7 after 5 and false for 7 again.
    if (pendingContentId == 0 || pendingContentId != id)
    {
        pendingContentId = 0;
        if (deps.revealContentTab)
            deps.revealContentTab (id != lastSelectedContentId);
    }
    lastSelectedContentId = id;
}

void ContentEditorPresenter::stopLoopPreview()
{
    if (deps.engine == nullptr)
        return;
    auto& loop = deps.engine->loopState;
    // A preview that no clip owns (the browser's sample preview) keeps playing.
    if (loop.state.load() == LoopStateManager::playingWithoutSource)
        return;
    const bool midiLoop = loop.active.load() == 1 && loop.kind.load() == LoopStateManager::midiPreview;
    // For an active midi loop on a playing engine, live automation is ended first, then the
    // transport, and only then the preview.
    if (midiLoop && deps.engine->playing.load() && deps.transport != nullptr)
    {
        if (deps.endLiveAutomation)
            deps.endLiveAutomation();
        deps.transport->stopEngineAndSyncStore();
    }
    loop.stopPreview();
    if (deps.container != nullptr)
        deps.container->clearAllLoopRanges();
}
} // namespace Virodad
